/*
 * Walks the house import wizard through its steps: choosing a source, picking a sheet, mapping
 * fields, previewing the result and importing. The sources are CSV files written into a temporary
 * directory, fixture workbooks, and one workbook written with XlsxWriter. openWizard() builds a
 * fresh wizard on the fixture database and types the source path. The tests then press the
 * wizard's buttons and keys and read step(), the title of its single tab and the preview model.
 * Messages go through a MessageRecorder and modal pickers and dialogs are answered through
 * WhenModal; stored houses are counted in the House table after the last step.
 */
#include "CodeTreeWindow.h"
#include "Database.h"
#include "FileChooser.h"
#include "ImportWizard.h"
#include "LoginSession.h"
#include "NameInputDialog.h"
#include "StoredNames.h"
#include "TreePath.h"
#include "ClickButton.h"
#include "TestSupport.h"
#include "ValueInputDialog.h"
#include "WhenModal.h"
#include "XlsxWriter.h"
#include "TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Quellon;
using QuellonTest::click;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {
// The start of the message of a finished import, which goes on with the counts.
const QString Succeeded = QStringLiteral("导入完成：已导入 ");
// The start of the refusal shown when a source cannot be read as a table; only this prefix is
// compared, because some refusals go on to give a reason.
const QString ChooseSource = QStringLiteral("请选择要导入的excel源文件！");
} // namespace

class TestImportWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fromFileToFinish();
    void sourceThatIsNoWorkbook_data();
    void sourceThatIsNoWorkbook();
    void emptySheetsArePassedOver_data();
    void emptySheetsArePassedOver();
    void badCellsAreListedBeforeImporting_data();
    void badCellsAreListedBeforeImporting();
    void previewCommandsWorkOnSelectedRows();
    void badRegionsAreFixedThroughTheTreePicker();
    void sameFileTwiceIsMarkedTheSecondTime();
    void goingBackRebuildsThePreview();
    void nothingMappedImportsNothing();
    void chooserOffersTheThreeKinds();
    void textEncodingCanBeChosen();

private:
    // Writes the text as UTF-8 into the temporary directory and returns the path, or an empty
    // string when the file cannot be opened.
    QString writeCsv(const QString &name, const QString &text);
    void openWizard(const QString &source);
    QTableView *preview() const { return m_wizard->findChild<QTableView *>(QStringLiteral("previewView")); }
    // Returns the preview column whose horizontal header equals caption, or -1 when no column
    // does.
    int previewColumn(const QString &caption) const;
    qint64 houses() { return m_fixture->dm().queryInt(QStringLiteral("select count(*) from House")); }

    QTemporaryDir m_dir;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<FixtureDatabase> m_fixture;
    LoginSession m_session;
    // Reset first in cleanup(), before the fixture database it was constructed on.
    std::unique_ptr<ImportWizard> m_wizard;
};

void TestImportWizard::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_fixture = std::make_unique<FixtureDatabase>();
    QVERIFY(m_fixture->isValid());
    // Reset for each test so that no session field set earlier carries over; only the operator
    // name is set.
    m_session = LoginSession();
    m_session.operatorName = QStringLiteral("admin");
}

void TestImportWizard::cleanup()
{
    m_wizard.reset();
    m_fixture.reset();
    m_messages.reset();
}

QString TestImportWizard::writeCsv(const QString &name, const QString &text)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    return path;
}

void TestImportWizard::openWizard(const QString &source)
{
    // No test writes sample1.xlsx, so the template button reports the sample as missing.
    ImportWizard::Template sample{m_dir.filePath(QStringLiteral("sample1.xlsx")), [] { return false; }};
    // Replacing m_wizard destroys any wizard opened before, which the second round of
    // sameFileTwiceIsMarkedTheSecondTime relies on.
    m_wizard = std::make_unique<ImportWizard>(m_fixture->dm(), m_session, RecordKind::House, sample);
    m_wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
    auto *edit = m_wizard->findChild<QLineEdit *>(QStringLiteral("sourceEdit"));
    QVERIFY(edit);
    edit->setFocus();
    // The path is only typed here. The file is read, and any refusal given, when the wizard goes
    // past step 0, and focus in the field lets Return go on.
    edit->setText(source);
}

int TestImportWizard::previewColumn(const QString &caption) const
{
    QAbstractItemModel *model = preview()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

void TestImportWizard::fromFileToFinish()
{
    // A header and four lines; the third line is only commas and so is blank, which leaves 3 rows
    // (codes A1, A2 and A3) and 3 stored houses.
    const QString path = writeCsv(QStringLiteral("houses.csv"),
                                  QStringLiteral("编号,居住圈,租价,联系电话\nA1,东城,3000,13800138000\n,,,\nA2,西城,,\nA3,南城,2500,\n"));
    openWizard(path);
    auto *pages = m_wizard->findChild<QTabWidget *>(QStringLiteral("pages"));
    auto *back = m_wizard->findChild<QPushButton *>(QStringLiteral("backButton"));
    auto *next = m_wizard->findChild<QPushButton *>(QStringLiteral("nextButton"));
    QCOMPARE(pages->tabText(0), QStringLiteral(" 数据准备 "));
    QVERIFY(!back->isEnabled());
    QCOMPARE(next->text(), QStringLiteral("下一步"));

    // Return in the source field goes on with the file typed there.
    QTest::keyClick(m_wizard->findChild<QLineEdit *>(QStringLiteral("sourceEdit")), Qt::Key_Return);
    // The one tab is retitled for each step instead of switching tabs, and back becomes enabled
    // once step 0 is passed.
    QCOMPARE(m_wizard->step(), 1);
    QCOMPARE(pages->tabText(0), QStringLiteral(" 源 文 件 "));
    QVERIFY(back->isEnabled());
    // A CSV source offers a single sheet named after the file without its suffix.
    QCOMPARE(m_wizard->findChild<QComboBox *>(QStringLiteral("sheetCombo"))->currentText(), QStringLiteral("houses"));
    QCOMPARE(m_wizard->findChild<QTableView *>(QStringLiteral("sheetView"))->model()->rowCount(), 3);

    // Ctrl+PageDown in the sheet view moves on to the mapping step, as the next button would.
    QTest::keyClick(m_wizard->findChild<QTableView *>(QStringLiteral("sheetView")), Qt::Key_PageDown,
                    Qt::ControlModifier);
    QCOMPARE(pages->tabText(0), QStringLiteral(" 对应字段 "));
    auto *mapping = m_wizard->findChild<QTableWidget *>(QStringLiteral("mappingTable"));
    // Each mapping row pairs a caption in column 0 with a combo of sheet headers in column 1; 编号
    // is matched with the sheet header of the same name.
    QCOMPARE(mapping->item(0, 0)->text(), QStringLiteral("编号"));
    QCOMPARE(qobject_cast<QComboBox *>(mapping->cellWidget(0, 1))->currentText(), QStringLiteral("编号"));
    // A default header the sheet lacks shows blank.
    for (int r = 0; r < mapping->rowCount(); ++r) {
        if (mapping->item(r, 0)->text() == QStringLiteral("房源地址"))
            QCOMPARE(qobject_cast<QComboBox *>(mapping->cellWidget(r, 1))->currentText(), QString());
    }

    click(m_wizard.get(), "nextButton");
    QCOMPARE(pages->tabText(0), QStringLiteral(" 结果预览 "));
    QCOMPARE(next->text(), QStringLiteral("完成"));
    QCOMPARE(preview()->model()->rowCount(), 3);
    // Building the preview stores nothing; only 完成 on the last step writes.
    QCOMPARE(houses(), 0);

    click(m_wizard.get(), "nextButton");
    QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    QCOMPARE(houses(), 3);
    // Each imported row gets its own F_mainID: three rows give three distinct values.
    QCOMPARE(m_fixture->dm().queryInt(QStringLiteral("select count(distinct F_mainID) from House")), 3);
}

void TestImportWizard::sourceThatIsNoWorkbook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << "missing.xlsx" << QByteArray();
    QTest::newRow("text named xlsx") << "notes.xlsx" << QByteArray("这不是工作簿");
    QTest::newRow("empty xls") << "empty.xls" << QByteArray("");
    QTest::newRow("empty csv") << "empty.csv" << QByteArray("\n\n");
    QTest::newRow("other kind") << "photo.jpg" << QByteArray("\xff\xd8\xff\xe0");
}

void TestImportWizard::sourceThatIsNoWorkbook()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    // Every case except missing writes its bytes under its name: the empty xls has no bytes and
    // the csv only blank lines.
    if (name != QLatin1String("missing.xlsx"))
        QVERIFY(QuellonTest::writeFile(path, bytes));
    openWizard(path);
    click(m_wizard.get(), "nextButton");
    // Each case leaves the wizard on step 0, with one message starting with ChooseSource and the
    // tab titled for step 0 again.
    QCOMPARE(m_wizard->step(), 0);
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().startsWith(ChooseSource), qPrintable(m_messages->lastText()));
    QCOMPARE(m_wizard->findChild<QTabWidget *>(QStringLiteral("pages"))->tabText(0), QStringLiteral(" 数据准备 "));
}

void TestImportWizard::emptySheetsArePassedOver_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("sheet"); // empty: the file is refused
    // Sheet1 empty, Sheet2 a title alone, the houses on Sheet3.
    QTest::newRow("houses on the third sheet") << "empty-first.xls" << "Sheet3";
    QTest::newRow("every sheet empty") << "all-empty.xls" << "";
}

void TestImportWizard::emptySheetsArePassedOver()
{
    QFETCH(QString, fixture);
    QFETCH(QString, sheet);
    // The fixture workbooks are read from QUELLON_FIXTURES_DIR; the test does not write them.
    openWizard(QStringLiteral(QUELLON_FIXTURES_DIR "/") + fixture);
    click(m_wizard.get(), "nextButton");
    if (sheet.isEmpty()) {
        QCOMPARE(m_wizard->step(), 0);
        QCOMPARE(m_messages->count(), 1);
        QVERIFY2(m_messages->lastText().startsWith(ChooseSource) && m_messages->lastText().contains(QStringLiteral("都是空的")),
                 qPrintable(m_messages->lastText()));
        return;
    }
    // The wizard opens on Sheet3, skipping the empty Sheet1 and Sheet2, which has only a title,
    // yet it keeps all three sheets in the combo.
    QCOMPARE(m_wizard->step(), 1);
    QCOMPARE(m_messages->count(), 0);
    auto *sheets = m_wizard->findChild<QComboBox *>(QStringLiteral("sheetCombo"));
    QCOMPARE(sheets->count(), 3);
    QCOMPARE(sheets->currentText(), sheet);
    QAbstractItemModel *rows = m_wizard->findChild<QTableView *>(QStringLiteral("sheetView"))->model();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("居住圈"));

    // The other sheets stay on offer: the empty first one shows nothing,
    // and has no columns to go on with.
    sheets->setFocus();
    QTest::keyClick(sheets, Qt::Key_Home);
    // Home in the focused combo picks Sheet1 and empties the sheet view at once; next is then
    // refused with a message naming the sheet, and the step stays 1.
    QCOMPARE(sheets->currentText(), QStringLiteral("Sheet1"));
    QCOMPARE(rows->rowCount(), 0);
    click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("工作表“Sheet1”是空的，请选择其他工作表。"));
    // End returns to Sheet3, the last sheet, and its two rows come back.
    QTest::keyClick(sheets, Qt::Key_End);
    QCOMPARE(rows->rowCount(), 2);

    // Two presses pass the mapping step and reach the preview, step 3.
    for (int i = 0; i < 2; ++i)
        click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 3);
    QCOMPARE(preview()->model()->rowCount(), 2);
    click(m_wizard.get(), "nextButton");
    QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    QCOMPARE(houses(), 2);
    // The 居住圈 column is stored in F_name, so the two houses are found by their 居住圈 values.
    QCOMPARE(m_fixture->dm().queryInt(QStringLiteral("select count(*) from House where F_name in ('东城', '西城')")), 2);
}

void TestImportWizard::badCellsAreListedBeforeImporting_data()
{
    QTest::addColumn<bool>("goodOnly");
    QTest::newRow("back to the preview") << false;
    QTest::newRow("only the good rows") << true;
}

void TestImportWizard::badCellsAreListedBeforeImporting()
{
    QFETCH(bool, goodOnly);
    openWizard(writeCsv(QStringLiteral("prices.csv"),
                        QStringLiteral("居住圈,租价,录入日期\n东城,面议,\n西城,3000,2024/1/5\n南城,,下周\n")));
    for (int i = 0; i < 3; ++i)
        click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 3);
    // The bad cell is marked in the preview itself, with a background and a tooltip, before any
    // import is tried.
    const QModelIndex bad = preview()->model()->index(0, previewColumn(QStringLiteral("租价")));
    QVERIFY(bad.data(Qt::BackgroundRole).isValid());
    QVERIFY(bad.data(Qt::ToolTipRole).toString().contains(QStringLiteral("不是数字")));

    QStringList listed;
    WhenModal<QDialog> answer([&](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("BadCellsDialog"));
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("badCellsTable"));
        for (int r = 0; r < table->rowCount(); ++r)
            listed << QStringLiteral("%1|%2|%3|%4").arg(table->item(r, 0)->text(), table->item(r, 1)->text(),
                                                        table->item(r, 2)->text(), table->item(r, 3)->text());
        // Reads every listed cell as sheet row, column caption, value and reason, then clicks one
        // of the dialog's two buttons.
        click(dialog, goodOnly ? "importGoodRowsButton" : "backToPreviewButton");
    });
    click(m_wizard.get(), "nextButton");
    QCOMPARE(answer.seen, 1);
    // Sheet rows count the header as row 1, so preview row 0 is sheet row 2 and preview row 2 is
    // sheet row 4.
    QCOMPARE(listed, (QStringList{"2|租价|面议|不是数字", "4|录入日期|下周|不是有效的日期"}));
    if (goodOnly) {
        QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
        // Only 西城 has no bad cell, so it alone is stored, and queryText returns its F_name.
        QCOMPARE(m_fixture->dm().queryText(QStringLiteral("select F_name from House")), QStringLiteral("西城"));
    } else {
        QCOMPARE(houses(), 0);
        // Going back stores nothing and leaves the wizard open on the preview, ready for a second
        // 完成.
        QCOMPARE(m_wizard->step(), 3);
        QVERIFY(m_wizard->isVisible());
        QCOMPARE(m_wizard->findChild<QPushButton *>(QStringLiteral("nextButton"))->text(), QStringLiteral("完成"));
    }
}

void TestImportWizard::previewCommandsWorkOnSelectedRows()
{
    openWizard(writeCsv(QStringLiteral("rows.csv"), QStringLiteral("居住圈,租价\n东城,面议\n西城,面议\n南城,100\n")));
    for (int i = 0; i < 3; ++i)
        click(m_wizard.get(), "nextButton");
    QTableView *view = preview();
    auto *fill = view->findChild<QAction *>(QStringLiteral("fillColumnAction"));
    auto *remove = view->findChild<QAction *>(QStringLiteral("deleteRowsAction"));
    QVERIFY(fill && remove);
    QVERIFY(view->actions().contains(fill));

    // Nothing selected: the user is told how to select rows.
    fill->trigger();
    QVERIFY(m_messages->lastText().startsWith(QStringLiteral("请选中要更新的行")));

    // Rows chosen in the fixed column on the left, with Ctrl.
    const int price = previewColumn(QStringLiteral("租价"));
    QHeaderView *rows = view->verticalHeader();
    for (int r : {0, 1})
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, r == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(r) + rows->sectionSize(r) / 2));
    // NoUpdate makes the price cell of row 1 current without changing the row selection, because
    // the fill command writes into the current column.
    view->selectionModel()->setCurrentIndex(view->model()->index(1, price), QItemSelectionModel::NoUpdate);
    WhenModal<ValueInputDialog> typeValue([](ValueInputDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("批量修改当前列"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("valueEdit"));
        // Selecting all first makes the typed 2500 replace whatever the field holds.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2500"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    fill->trigger();
    QCOMPARE(typeValue.seen, 1);
    QCOMPARE(view->model()->index(0, price).data().toString(), QStringLiteral("2500"));
    QCOMPARE(view->model()->index(1, price).data().toString(), QStringLiteral("2500"));
    QCOMPARE(view->model()->index(2, price).data().toString(), QStringLiteral("100"));
    // 面议 was a bad number; after the fill the cell holds a valid one, so its mark is gone.
    QVERIFY(!view->model()->index(0, price).data(Qt::BackgroundRole).isValid());

    // Deleting the selected rows asks first.
    m_messages->answerNext(AnswerYes);
    remove->trigger();
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要删除当前选中的多行数据吗？"));
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, price).data().toString(), QStringLiteral("100"));

    click(m_wizard.get(), "nextButton");
    QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    QCOMPARE(houses(), 1);
}

void TestImportWizard::badRegionsAreFixedThroughTheTreePicker()
{
    Database &db = m_fixture->dm();
    // Paths are built before any node is stored; binjiang is the path the picker gives the node it
    // creates under 杭州, and that node is not stored yet.
    const QString hangzhou = TreePath::childPath(TreePath::rootPath(), QStringLiteral("杭州"));
    const QString ningbo = TreePath::childPath(TreePath::rootPath(), QStringLiteral("宁波"));
    const QString gongshu = TreePath::childPath(hangzhou, QStringLiteral("拱墅区"));
    const QString hangzhouNew = TreePath::childPath(hangzhou, QStringLiteral("新区"));
    const QString ningboNew = TreePath::childPath(ningbo, QStringLiteral("新区"));
    const QString binjiang = TreePath::childPath(hangzhou, QStringLiteral("滨江区"));
    // 001 and 002 are the cities, and 001001, 001002 and 002001 their districts; 新区 exists under
    // both cities, 滨江区 under neither.
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001", QStringLiteral("杭州"), hangzhou));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001001", QStringLiteral("拱墅区"), gongshu));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001002", QStringLiteral("新区"), hangzhouNew));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "002", QStringLiteral("宁波"), ningbo));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "002001", QStringLiteral("新区"), ningboNew));
    openWizard(writeCsv(QStringLiteral("regions.csv"),
                        QStringLiteral("居住圈,所在地区\n东城,滨江区\n西城,拱墅区\n南城,滨江区\n北城,新区\n")));
    for (int i = 0; i < 3; ++i)
        click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 3);
    QTableView *view = preview();
    QAbstractItemModel *model = view->model();
    auto *summary = m_wizard->findChild<QLabel *>(QStringLiteral("summaryLabel"));
    const int region = previewColumn(QStringLiteral("所在地区"));
    QVERIFY(model->index(0, region).data(Qt::ToolTipRole).toString().contains(QStringLiteral("区域不在区域树中")));
    QVERIFY(model->index(3, region).data(Qt::ToolTipRole).toString().contains(QStringLiteral("区域名称不唯一")));
    // Three of the four rows cannot be matched; only 拱墅区 resolves to a single node.
    QVERIFY2(summary->text().contains(QStringLiteral("其中3行")), qPrintable(summary->text()));
    auto *pick = view->findChild<QAction *>(QStringLiteral("pickRegionAction"));
    QVERIFY(pick && view->actions().contains(pick));
    // Scrolls the cell into view and clicks its centre, which makes it the current cell for the
    // pick action.
    const auto clickCell = [view, model](int row, int column) {
        const QModelIndex index = model->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    };

    // The node the sheet names is not in the tree yet: it is added in the
    // picker and chosen, and both rows of that name take it.
    clickCell(0, region);
    WhenModal<CodeTreeWindow> addAndChoose([&](CodeTreeWindow *tree) {
        // In the picker: mark 杭州, add a child named 滨江区 through the name dialog, mark the new node
        // and confirm with OK.
        QCOMPARE(tree->mode(), CodeTreeWindow::SelectArea);
        tree->markPath(hangzhou);
        WhenModal<NameInputDialog> name([](NameInputDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            edit->clear();
            // The Chinese name is delivered as the text of a single key event, because it has no
            // key code of its own.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("滨江区"), Qt::NoModifier);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("addChildButton")), Qt::LeftButton);
        QCOMPARE(name.seen, 1);
        tree->markPath(binjiang);
        QCOMPARE(tree->selectedPath(), binjiang);
        QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    pick->trigger();
    QCOMPARE(addAndChoose.seen, 1);
    // One pick gives the new path to both rows that name 滨江区 and clears their marks, while row 1
    // keeps its path.
    for (int row : {0, 2}) {
        QCOMPARE(model->index(row, region).data().toString(), binjiang);
        QVERIFY(!model->index(row, region).data(Qt::BackgroundRole).isValid());
    }
    QCOMPARE(model->index(1, region).data().toString(), gongshu);
    QVERIFY2(summary->text().contains(QStringLiteral("其中1行")), qPrintable(summary->text()));

    // A name of two nodes opens the picker on the first; Esc changes nothing.
    clickCell(3, region);
    QString offered;
    WhenModal<CodeTreeWindow> leave([&](CodeTreeWindow *tree) {
        offered = tree->selectedPath();
        QTest::keyClick(tree->tree(), Qt::Key_Escape);
    });
    pick->trigger();
    QCOMPARE(leave.seen, 1);
    // With two nodes of the same name, the picker opens on the first one stored, under 杭州; Escape
    // leaves the plain name and its mark.
    QCOMPARE(offered, hangzhouNew);
    QCOMPARE(model->index(3, region).data().toString(), QStringLiteral("新区"));
    QVERIFY(model->index(3, region).data(Qt::BackgroundRole).isValid());

    WhenModal<CodeTreeWindow> choose([&](CodeTreeWindow *tree) {
        // Marking the node under 宁波 and pressing Return in the tree chooses it.
        tree->markPath(ningboNew);
        QTest::keyClick(tree->tree(), Qt::Key_Return);
    });
    pick->trigger();
    QCOMPARE(choose.seen, 1);
    QCOMPARE(model->index(3, region).data().toString(), ningboNew);
    QVERIFY2(!summary->text().contains(QStringLiteral("不能导入")), qPrintable(summary->text()));

    click(m_wizard.get(), "nextButton");
    QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    QSqlQuery q(db.database());
    QVERIFY(q.exec(QStringLiteral("select F_name, F_area from House order by F_ID")));
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    // F_area holds the full chosen paths, listed by F_ID in sheet order.
    QCOMPARE(stored, (QStringList{"东城|" + binjiang, "西城|" + gongshu, "南城|" + binjiang, "北城|" + ningboNew}));
}

void TestImportWizard::sameFileTwiceIsMarkedTheSecondTime()
{
    // Listings from another program: a link each, or none, and no codes.
    const QString path = writeCsv(QStringLiteral("links.csv"),
                                  QStringLiteral("居住圈,来源链接\n东城,https://fang.example.com/1?a=1&b='2'\n西城,\n"));
    // Two rounds over the same file, each with a fresh wizard; the second round finds the link of
    // row 0 already stored by the first.
    for (int time = 1; time <= 2; ++time) {
        openWizard(path);
        for (int i = 0; i < 3; ++i)
            click(m_wizard.get(), "nextButton");
        QCOMPARE(m_wizard->step(), 3);
        QAbstractItemModel *model = preview()->model();
        const QString summary = m_wizard->findChild<QLabel *>(QStringLiteral("summaryLabel"))->text();
        if (time == 1) {
            QVERIFY2(!summary.contains(QStringLiteral("已在系统中存在")), qPrintable(summary));
        } else {
            QVERIFY2(summary.contains(QStringLiteral("其中1行的编号、电话、地址或来源链接已在系统中存在")), qPrintable(summary));
            // Only the row with a link is marked; the empty link of 西城 matches nothing, although
            // the first round stored that row too.
            QVERIFY(model->index(0, 0).data(Qt::BackgroundRole).isValid());
            QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("该行的来源链接已在系统中存在"));
            QVERIFY(!model->index(1, 0).data(Qt::BackgroundRole).isValid());
        }
        click(m_wizard.get(), "nextButton");
        // Marked rows are still imported, so the two rounds store 2 + 2 = 4 houses.
        QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    }
    QCOMPARE(houses(), 4);
}

void TestImportWizard::goingBackRebuildsThePreview()
{
    openWizard(writeCsv(QStringLiteral("back.csv"), QStringLiteral("居住圈,租价\n东城,100\n")));
    for (int i = 0; i < 3; ++i)
        click(m_wizard.get(), "nextButton");
    const int price = previewColumn(QStringLiteral("租价"));
    // An edit made in the preview, 999 in place of 100, which the rebuilt preview below must drop.
    QVERIFY(preview()->model()->setData(preview()->model()->index(0, price), QStringLiteral("999"), Qt::EditRole));
    click(m_wizard.get(), "backButton");
    QCOMPARE(m_wizard->step(), 2);
    // Clear the mapping of 居住圈 for this import only.
    auto *mapping = m_wizard->findChild<QTableWidget *>(QStringLiteral("mappingTable"));
    for (int r = 0; r < mapping->rowCount(); ++r) {
        if (mapping->item(r, 0)->text() == QStringLiteral("居住圈"))
            qobject_cast<QComboBox *>(mapping->cellWidget(r, 1))->setCurrentIndex(0);
    }
    click(m_wizard.get(), "nextButton");
    // The preview is rebuilt from the source, so the edit is lost and the price shows 100 again,
    // while the cleared mapping leaves 居住圈 empty.
    QCOMPARE(preview()->model()->index(0, price).data().toString(), QStringLiteral("100"));
    QCOMPARE(preview()->model()->index(0, previewColumn(QStringLiteral("居住圈"))).data().toString(), QString());
    // The stored mapping is untouched.
    click(m_wizard.get(), "backButton");
    for (int r = 0; r < mapping->rowCount(); ++r) {
        if (mapping->item(r, 0)->text() == QStringLiteral("居住圈"))
            QCOMPARE(qobject_cast<QComboBox *>(mapping->cellWidget(r, 1))->currentText(), QStringLiteral("居住圈"));
    }
}

void TestImportWizard::nothingMappedImportsNothing()
{
    openWizard(writeCsv(QStringLiteral("unmapped.csv"), QStringLiteral("居住圈,租价\n东城,100\n")));
    for (int i = 0; i < 2; ++i)
        click(m_wizard.get(), "nextButton");
    auto *mapping = m_wizard->findChild<QTableWidget *>(QStringLiteral("mappingTable"));
    // Index 0 in each combo is the blank choice, so no field stays mapped.
    for (int r = 0; r < mapping->rowCount(); ++r)
        qobject_cast<QComboBox *>(mapping->cellWidget(r, 1))->setCurrentIndex(0);
    click(m_wizard.get(), "nextButton");
    // With no field mapped the preview has no rows, yet 完成 still reports success and stores zero
    // houses.
    QCOMPARE(preview()->model()->rowCount(), 0);
    click(m_wizard.get(), "nextButton");
    QVERIFY2(m_messages->lastText().startsWith(Succeeded), qPrintable(m_messages->lastText()));
    QCOMPARE(houses(), 0);
}

void TestImportWizard::chooserOffersTheThreeKinds()
{
    const QString path = writeCsv(QStringLiteral("chosen.csv"), QStringLiteral("居住圈\n东城\n"));
    QStringList offered;
    // Records the filters offered, and answers a save dialog with an empty path and an open dialog
    // with the CSV.
    FileChooser::Chooser previous =
        FileChooser::setChooser([&](QWidget *, bool save, const QString &, const QStringList &filters) {
            offered = filters;
            return FileChooser::Choice{save ? QString() : path, filters.value(0)};
        });
    openWizard(QString());
    click(m_wizard.get(), "openTemplateButton");
    QCOMPARE(m_messages->lastText(), QStringLiteral("例子Excel文件不存在，请检查！"));
    click(m_wizard.get(), "chooseSourceButton");
    // The previous chooser goes back before the checks, because the lambda refers to this
    // function's locals.
    FileChooser::setChooser(previous);
    // A single filter lists all three kinds: .xls, .xlsx and .csv.
    QVERIFY(offered.value(0).contains(QStringLiteral("*.xls")));
    QVERIFY(offered.value(0).contains(QStringLiteral("*.xlsx")));
    QVERIFY(offered.value(0).contains(QStringLiteral("*.csv")));
    // The separators are normalized so the comparison holds whether or not the field shows the
    // path in native form.
    QCOMPARE(QDir::fromNativeSeparators(m_wizard->findChild<QLineEdit *>(QStringLiteral("sourceEdit"))->text()), path);
    click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 1);
}

void TestImportWizard::textEncodingCanBeChosen()
{
    // A file saved by Chinese Windows: the guess reads it right, UTF-8
    // chosen by hand garbles it, GBK chosen by hand reads it right again.
    QStringEncoder gbk("GB18030");
    const QString path = m_dir.filePath(QStringLiteral("gbk.csv"));
    QVERIFY(QuellonTest::writeFile(path, gbk.encode(QStringLiteral("居住圈,租价\n东城,100\n"))));
    openWizard(path);
    click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 1);
    QAbstractItemModel *sheet = m_wizard->findChild<QTableView *>(QStringLiteral("sheetView"))->model();
    auto *encoding = m_wizard->findChild<QComboBox *>(QStringLiteral("encodingCombo"));
    auto *shown = m_wizard->findChild<QLabel *>(QStringLiteral("encodingLabel"));
    QVERIFY(encoding->isVisible());
    QCOMPARE(sheet->headerData(0, Qt::Horizontal).toString(), QStringLiteral("居住圈"));
    // The guessed encoding is named in the label and the header reads correctly.
    QVERIFY(shown->text().contains(QStringLiteral("GB18030")));

    encoding->setFocus();
    // One Down moves the combo from the guess to UTF-8, and the header no longer decodes to 居住圈.
    QTest::keyClick(encoding, Qt::Key_Down);
    QCOMPARE(encoding->currentData().toString(), QStringLiteral("UTF-8"));
    QVERIFY(sheet->headerData(0, Qt::Horizontal).toString() != QStringLiteral("居住圈"));
    // One more Down reaches an encoding that reads the first cell as 东城 again.
    QTest::keyClick(encoding, Qt::Key_Down);
    QCOMPARE(sheet->index(0, 0).data().toString(), QStringLiteral("东城"));

    // A workbook says its own encoding: no choice is offered.
    const QString book = m_dir.filePath(QStringLiteral("book.xlsx"));
    // A one-sheet workbook with a header and one row, committed before the wizard reads it.
    XlsxWriter writer(book);
    QVERIFY(writer.open(QStringLiteral("房源")) && writer.writeText(0, 0, QStringLiteral("居住圈"))
            && writer.writeText(1, 0, QStringLiteral("东城")) && writer.commit());
    click(m_wizard.get(), "backButton");
    m_wizard->findChild<QLineEdit *>(QStringLiteral("sourceEdit"))->setText(book);
    click(m_wizard.get(), "nextButton");
    QCOMPARE(m_wizard->step(), 1);
    // For a workbook the encoding combo is hidden, and the sheet model taken earlier shows the new
    // rows, so the view keeps the same model object.
    QVERIFY(!encoding->isVisible());
    QCOMPARE(sheet->index(0, 0).data().toString(), QStringLiteral("东城"));
}

QUELLON_TEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
