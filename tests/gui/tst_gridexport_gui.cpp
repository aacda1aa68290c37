/*
 * Runs the grid export commands with the GUI involved: exportGrid() on a DataGrid over two fixture
 * houses, and exportRows() on a slow in-memory dataset. ChosenFile and RecordingOpener each
 * install a replacement file chooser or document opener in their constructor and restore the
 * previous one in their destructor, so each must live until the export returns. Modal boxes are
 * answered through WhenModal. Each test checks what was offered and which messages appeared, and
 * then reads the written workbook back with readXlsx or checks that the temporary directory stayed
 * empty.
 */
#include "Clock.h"
#include "DataGrid.h"
#include "FileChooser.h"
#include "GridExportDialog.h"
#include "GridModel.h"
#include "HouseListQuery.h"
#include "ListDataset.h"
#include "LoginSession.h"
#include "MessageBoxPresenter.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "XlsxReader.h"
#include "TestMain.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::readXlsx;
using QuellonTest::WhenModal;

namespace {

// Rows that take their time, so that the progress window comes up.
class SlowRows : public TableDataset
{
public:
    using TableDataset::TableDataset;
    bool next() override
    {
        // Sleeps 1.5 ms before each row, so 4000 rows take about six seconds, which leaves time
        // for the progress window to appear and be cancelled.
        QThread::usleep(1500);
        return TableDataset::next();
    }
};

// Answers the file dialog with a path, remembering what was offered.
class ChosenFile
{
public:
    explicit ChosenFile(const QString &path)
    {
        // The lambda captures this, so the object must outlive any export that asks for a file. An
        // empty path is returned unchanged, and the export reads it as a cancelled dialog.
        m_previous = FileChooser::setChooser([this, path](QWidget *, bool save, const QString &suggested,
                                                          const QStringList &filters) {
            offered = suggested;
            asked = save;
            return FileChooser::Choice{path, filters.value(0)};
        });
    }
    ~ChosenFile() { FileChooser::setChooser(m_previous); }
    QString offered;
    bool asked = false;

private:
    FileChooser::Chooser m_previous;
};

// Records what would be opened instead of starting a program.
class RecordingOpener
{
public:
    explicit RecordingOpener(bool works)
    {
        // Records the URL and then reports works as the result, so a test can make the opener fail
        // while still seeing what it was asked to open.
        m_previous = setDocumentOpener([this, works](const QUrl &url) {
            opened << url;
            return works;
        });
    }
    ~RecordingOpener() { setDocumentOpener(m_previous); }
    QList<QUrl> opened;

private:
    DocumentOpener m_previous;
};

} // namespace

// The export command on a real grid: file dialog, progress window, the
// question whether to open the file, and the messages, answered as a user
// would.
class TestGridExportGui : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installMessageBoxPresenter(); }
    void init();
    void cleanup();
    void writesTheGridAsShownAndOffersToOpen_data();
    void writesTheGridAsShownAndOffersToOpen();
    void cancelledFileDialogWritesNothing();
    void cancelInTheProgressWindowLeavesNoFile();
    void failureIsShownInChinese();

private:
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGridExportGui::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    Database &db = m_db->dm();
    // Two houses: 000123 priced at 1250000.5 for 张三, and 000124 priced at 80 for 李四.
    QVERIFY(insertRow(db, QStringLiteral("House"), {{"F_mainID", 1}, {"F_code", "000123"}, {"F_LXphone", "1111"},
                                                    {"F_salePrice", 1250000.5}, {"F_EmpName", "张三"}}));
    QVERIFY(insertRow(db, QStringLiteral("House"), {{"F_mainID", 2}, {"F_code", "000124"}, {"F_LXphone", "2222"},
                                                    {"F_salePrice", 80}, {"F_EmpName", "李四"}}));
    m_grid = std::make_unique<DataGrid>(db);
    GridColumns columns;
    // Columns in model order are 0 编号, 1 电话, 2 售价 and 3 业务员; only 售价 carries a display format, and
    // the export must copy it into the cells.
    for (const auto &[field, caption, format] :
         {std::tuple{"F_code", "编号", ""}, std::tuple{"F_LXphone", "电话", ""}, std::tuple{"F_salePrice", "售价", "#,##0.00"},
          std::tuple{"F_EmpName", "业务员", ""}}) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.displayFormat = QString::fromLatin1(format);
        columns << c;
    }
    m_grid->setColumns(columns);
    m_grid->resize(600, 300);
    m_grid->show();
}

void TestGridExportGui::cleanup()
{
    // Closes any modal box that a failed test left open, so the next test does not block on it,
    // and clears the fixed clock; the grid then goes before the database it was built on.
    WhenModal<QWidget>::closeModalDialogs();
    Clock::setFixed({});
    m_grid.reset();
    m_db.reset();
}

void TestGridExportGui::writesTheGridAsShownAndOffersToOpen_data()
{
    QTest::addColumn<bool>("open");      // the answer to "open it now?"
    QTest::addColumn<bool>("opens");     // whether a program opens it
    QTest::addColumn<QString>("warning"); // what follows, if anything

    QTest::newRow("opened") << true << true << QString();
    QTest::newRow("not opened") << false << true << QString();
    QTest::newRow("no spreadsheet program") << true << false << QStringLiteral("没有安装电子表格软件");
}

void TestGridExportGui::writesTheGridAsShownAndOffersToOpen()
{
    QFETCH(bool, open);
    QFETCH(bool, opens);
    QFETCH(QString, warning);

    LoginSession session;
    session.operatorName = QStringLiteral("admin");
    session.scope = LoginSession::AllRecords;
    GridQuery query = HouseListQuery::query({}, session, m_db->dm().dialect());
    // Sorting f_code in descending order puts 000124 first, so sheet row 2 holds 000124 and row 3
    // holds 000123.
    query.setSort(GridQuery::parseSort(QStringLiteral("f_code DESC")));
    QVERIFY(m_grid->setQuery(query));
    // The user hid the phone and dragged the salesperson to the front.
    m_grid->setColumnVisible(1, false);
    QHeaderView *titles = m_grid->view()->horizontalHeader();
    // Moves the salesperson section, now at visual position 3, to position 0; the hidden phone
    // column keeps its place.
    titles->moveSection(titles->visualIndex(3), 0);

    const QString file = m_dir->filePath(QStringLiteral("房源资料.xlsx"));
    ChosenFile chooser(file);
    RecordingOpener opener(opens);
    QStringList texts;
    // The answer to the question closes it; a message may follow it.
    std::unique_ptr<WhenModal<QMessageBox>> then;
    WhenModal<QMessageBox> question([&](QMessageBox *box) {
        texts << box->text();
        QTest::keyClick(box, open ? Qt::Key_Return : Qt::Key_Escape);
        then = std::make_unique<WhenModal<QMessageBox>>([&](QMessageBox *next) {
            texts << next->text();
            QTest::keyClick(next, Qt::Key_Return);
        });
    });

    // The name offered carries the program's date, not the computer's.
    Clock::setFixed(QDateTime(QDate(2031, 2, 3), QTime(23, 59)));
    QVERIFY(exportGrid(m_grid.get(), m_db->dm(), *m_grid, QStringLiteral("房源资料")));
    QVERIFY(chooser.asked);
    // With the clock fixed at 2031-02-03, the suggested name is the title followed by _20310203
    // and .xlsx.
    QVERIFY2(chooser.offered.endsWith(QStringLiteral("房源资料_20310203.xlsx")), qPrintable(chooser.offered));
    QVERIFY(!texts.isEmpty());
    QVERIFY2(texts.first().contains(QStringLiteral("房源资料.xlsx")) && texts.first().contains(QStringLiteral("打开")),
             qPrintable(texts.first()));
    // The opener is called only after a yes, with the chosen path as a local-file URL, and this
    // still happens when it then reports failure.
    QCOMPARE(opener.opened, open ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>{});
    if (warning.isEmpty()) {
        QCOMPARE(texts.size(), 1);
    } else {
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.last().contains(warning), qPrintable(texts.last()));
    }

    const auto sheet = readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.name, QStringLiteral("房源资料"));
    // Screen order: 业务员, 编号, (电话 hidden), 售价; rows in the grid's order.
    QCOMPARE(sheet.cell(QStringLiteral("A1")).value, QStringLiteral("业务员"));
    QCOMPARE(sheet.cell(QStringLiteral("B1")).value, QStringLiteral("编号"));
    // The hidden 电话 column leaves column C empty instead of closing the gap, so 售价 lands in D.
    QVERIFY(!sheet.has(QStringLiteral("C1")) && !sheet.has(QStringLiteral("C2")));
    QCOMPARE(sheet.cell(QStringLiteral("D1")).value, QStringLiteral("售价"));
    QCOMPARE(sheet.cell(QStringLiteral("B2")).value, QStringLiteral("000124"));
    QCOMPARE(sheet.cell(QStringLiteral("B3")).value, QStringLiteral("000123"));
    // D3 holds the raw number 1250000.5 for 000123 together with the grid's display format, not
    // the formatted text.
    QCOMPARE(sheet.cell(QStringLiteral("D3")).value.toDouble(), 1250000.5);
    QCOMPARE(sheet.cell(QStringLiteral("D3")).format, QStringLiteral("#,##0.00"));
    QCOMPARE(sheet.lastRow, 3);
}

void TestGridExportGui::cancelledFileDialogWritesNothing()
{
    // An empty chosen path means the dialog was cancelled: exportGrid returns false, no message is
    // shown and the directory stays empty.
    ChosenFile chooser{QString()};
    QuellonTest::MessageRecorder messages;
    QVERIFY(!exportGrid(m_grid.get(), m_db->dm(), *m_grid, QStringLiteral("房源资料")));
    QVERIFY(chooser.asked);
    QCOMPARE(messages.count(), 0);
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestGridExportGui::cancelInTheProgressWindowLeavesNoFile()
{
    // 4000 rows at 1.5 ms each take about 6000 ms; the bound below, 4000 * 3 / 2 - 1000 = 5000 ms,
    // requires the export to stop at least a second early.
    constexpr int Rows = 4000;
    QList<QVariantList> rows;
    for (int i = 0; i < Rows; ++i)
        rows << QVariantList{QStringLiteral("F%1").arg(i)};
    auto slow = std::make_unique<SlowRows>(QStringLiteral("rows"), QStringList{QStringLiteral("F_code")}, QStringList(), rows);
    GridColumn code;
    code.field = QStringLiteral("F_code");
    code.caption = QStringLiteral("编号");

    const QString file = m_dir->filePath(QStringLiteral("慢.xlsx"));
    ChosenFile chooser(file);
    QuellonTest::MessageRecorder messages;
    QString label;
    WhenModal<QProgressDialog> progress([&](QProgressDialog *dialog) {
        label = dialog->labelText();
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!exportRows(m_grid.get(), {code}, std::move(slow), Rows, QStringLiteral("慢")));
    QCOMPARE(progress.seen, 1);
    QVERIFY2(label.contains(QStringLiteral("正在导出")), qPrintable(label));
    // Stopped well before the rows ran out.
    QVERIFY(timer.elapsed() < Rows * 3 / 2 - 1000);
    QCOMPARE(messages.count(), 0);
    // Hidden files are counted too, so no partial or temporary file may remain after the cancel.
    QVERIFY2(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(','))));
}

void TestGridExportGui::failureIsShownInChinese()
{
    // The folder in this path is never created, so writing the workbook fails.
    const QString file = m_dir->filePath(QStringLiteral("没有的文件夹/客户档案资料.xlsx"));
    ChosenFile chooser(file);
    QString text;
    QString title;
    WhenModal<QMessageBox> error([&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!exportGrid(m_grid.get(), m_db->dm(), *m_grid, QStringLiteral("客户档案资料")));
    QCOMPARE(error.seen, 1);
    QCOMPARE(title, QStringLiteral("错误"));
    QVERIFY2(text.startsWith(QStringLiteral("无法导出到文件")) && text.contains(QStringLiteral("客户档案资料.xlsx")),
             qPrintable(text));
}

QUELLON_TEST_MAIN(TestGridExportGui)
#include "tst_gridexport_gui.moc"
