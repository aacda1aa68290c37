/*
 * Exercises the data grid as a user would, through mouse clicks, typing, dialogs and the
 * clipboard, against a fixture database of 600 houses. Each test starts from `init`, which fills
 * the table, builds a grid with the five designed columns and loads a query ordered by code.
 * `cleanup` destroys the grid before the database it was built on. The tests cover footer totals,
 * title-click sorting, type-to-find, how the current row is kept across refreshes and deletions,
 * read failures, saved layouts, the field chooser and sort dialogs, copying, and asynchronous
 * queries.
 */
#include "DataGrid.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "ColumnChooserDialog.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "SortDialog.h"
#include "TestMain.h"
#include "WriteTransaction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {
// Builds the five columns most tests start from, in this order: code, name, price, memo and
// salesperson. The code column's footer shows fixed text and the price column's footer shows a
// sum, so `footerShowsTheListTotal` expects the total under model column 2.
GridColumns designed()
{
    GridColumns columns;
    for (const auto &[field, caption] : {std::pair{"F_code", "编号"}, std::pair{"F_name", "居住圈"},
                                         std::pair{"F_salePrice", "售价"}, std::pair{"F_memo3", "备注"},
                                         std::pair{"F_EmpName", "业务员"}}) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        columns << c;
    }
    columns[0].footer = GridColumn::FooterText;
    columns[0].footerText = QStringLiteral("合计");
    columns[2].footer = GridColumn::FooterSum;
    return columns;
}

} // namespace

// The grid in a window, driven as a user drives it.
class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void footerShowsTheListTotal();
    void numberFormatsFollowFieldNames_data();
    void numberFormatsFollowFieldNames();
    void titleClicksAlternate();
    void memoTitleMarksOnly();
    void typingFindsARow();
    void currentRowSurvivesARefresh();
    void deletedCurrentRowGivesWayToTheNext();
    void failedReadIsShownOnceAfterThePaint();
    void layoutSurvivesSavingAndReopening();
    void layoutWithSomeFieldsShowsOnlyThose();
    void fieldChooserShowsAndHides();
    void sortDialogOrdersByPriority();
    void sortDialogCancelRestoresOwnOrder();
    void copyTakesSelectedRowsAsShown();
    void requestedQueryKeepsTheCurrentRow();

private:
    // Reads model column 0, which holds F_code while the designed layout is in place, so tests can
    // name a row by its zero-padded code.
    QString codeAt(int row) { return m_grid->model()->value(row, 0).toString(); }
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<DataGrid> m_grid;
};

// Fills House inside one transaction, so a failed insert or commit stops the test before the grid
// exists.
void TestDataGrid::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    Database &dm = m_db->dm();
    // Codes and names run in opposite orders; prices and memos vary.
    WriteTransaction t(dm);
    // For each i from 1 to 600: code is i padded to 8 digits, name is 楼盘(1000-i), price is
    // (i*37)%500 and memo is 备注(i%7). So row 1 has code 00000001, name 楼盘999 and price 37, and row
    // 600 has code 00000600 and name 楼盘400.
    for (int i = 1; i <= 600; ++i) {
        QVERIFY(insertRow(dm, QStringLiteral("House"),
                          {{"F_mainID", i}, {"F_code", QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))},
                           {"F_name", QStringLiteral("楼盘%1").arg(1000 - i)}, {"F_salePrice", (i * 37) % 500},
                           {"F_memo3", QStringLiteral("备注%1").arg(i % 7)}, {"F_EmpName", QStringLiteral("张三")}}));
    }
    QVERIFY(t.commit());
    m_grid = std::make_unique<DataGrid>(dm);
    // Title-click sorting has to be on before the columns and query are set, because
    // `titleClicksAlternate` and `sortDialogCancelRestoresOwnOrder` rely on it.
    m_grid->setTitleClickSort(true);
    m_grid->setColumns(designed());
    m_grid->resize(800, 400);
    m_grid->show();
    // The window must be exposed before any test paints the viewport or clicks header sections,
    // because those use on-screen positions.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // Orders the list by F_code, so list row r holds code r+1 until a test re-sorts or filters the
    // list.
    QVERIFY(m_grid->setQuery(GridQuery(SqlFragment(QStringLiteral("select * from House where (F_flag=0) ")), QStringLiteral("F_code"))));
}

// The grid was built on `m_db`'s Database, so it has to be destroyed before that Database is.
void TestDataGrid::cleanup()
{
    m_grid.reset();
    m_db.reset();
}

void TestDataGrid::footerShowsTheListTotal()
{
    QWidget *footer = m_grid->findChild<QWidget *>("gridFooter");
    QVERIFY(footer && footer->isVisible());
    // The footer total is computed after the list loads, so the test waits for it before comparing
    // it with a SUM over the whole table.
    QTRY_VERIFY(!m_grid->model()->footerPending());
    QCOMPARE(m_grid->model()->footerText(2), QString::number(m_db->dm().queryInt("select sum(F_salePrice) from House")));
    // Painted under a scrolled view without trouble.
    m_grid->view()->horizontalScrollBar()->setValue(50);
    // Grabbing the footer forces a paint after the horizontal scroll, which checks that the footer
    // can draw at an offset.
    QVERIFY(!footer->grab().isNull());
}

// Each row feeds a field name into `withNumberFormats`, whose arguments are the amount, price and
// value formats in that order. Fields matching none of these keep the display format they already
// had.
void TestDataGrid::numberFormatsFollowFieldNames_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::newRow("price") << "F_salePrice" << QStringLiteral("￥,0.00");
    // An upper-case field containing PRICE still gets the price format, so the name match ignores
    // case.
    QTest::newRow("price, any case") << "F_SJPRICE1" << QStringLiteral("￥,0.00");
    QTest::newRow("value") << "F_value" << QStringLiteral("￥,0.");
    QTest::newRow("amount") << "F_amount" << "0.##";
    QTest::newRow("other keeps its own") << "F_editDate" << "yyyy-mm-dd";
}

void TestDataGrid::numberFormatsFollowFieldNames()
{
    QFETCH(QString, field);
    QFETCH(QString, format);
    GridColumn c;
    c.field = field;
    c.displayFormat = QStringLiteral("yyyy-mm-dd");
    const GridColumns formatted = GridLayoutStore::withNumberFormats({c}, "0.##", QStringLiteral("￥,0.00"), QStringLiteral("￥,0."));
    QCOMPARE(formatted.at(0).displayFormat, format);
}

void TestDataGrid::titleClicksAlternate()
{
    QHeaderView *titles = m_grid->view()->horizontalHeader();
    // Clicks 10 pixels inside the price section's left edge, halfway down the header, so the click
    // lands on that title whatever the column widths are.
    const QPoint priceTitle(titles->sectionViewportPosition(2) + 10, titles->height() / 2);
    QStringList firstCodes;
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, priceTitle);
        // The clicks go ascending, descending, then ascending again, so click 1 is the only
        // descending one.
        const bool ascending = click != 1;
        QCOMPARE(m_grid->sortMarkerColumn(), 2);
        QCOMPARE(m_grid->sortMarkerAscending(), ascending);
        QCOMPARE(titles->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        const double first = m_grid->model()->value(0, 2).toDouble();
        const double last = m_grid->model()->value(m_grid->model()->rowCount() - 1, 2).toDouble();
        // The test checks only the first and last prices, because the prices repeat (i*37 mod 500)
        // and the order is not strict.
        QVERIFY(ascending ? first <= last : first >= last);
        firstCodes << codeAt(0);
    }
    // Sorting ascending twice must put the same row first, so ties between equal prices are broken
    // the same way each time.
    QCOMPARE(firstCodes.at(0), firstCodes.at(2));
}

void TestDataGrid::memoTitleMarksOnly()
{
    const QString before = codeAt(0);
    QHeaderView *titles = m_grid->view()->horizontalHeader();
    // Clicking the memo title moves the sort marker but leaves the rows as they were. The first
    // code before and after the click must therefore match.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(3) + 10, 5));
    QCOMPARE(m_grid->sortMarkerColumn(), 3);
    QCOMPARE(codeAt(0), before);
}

void TestDataGrid::typingFindsARow()
{
    QTableView *view = m_grid->view();
    view->setFocus();
    // The search runs from the current row in the name column, starting at the top of the list.
    view->setCurrentIndex(m_grid->model()->index(0, 1));
    // Names run 楼盘999 down to 楼盘400 in code order: the first in list
    // order that starts with 楼盘42 is 楼盘429.
    const QString wanted = QStringLiteral("楼盘42");
    // Sends the whole string as a single key event with no key code, so the grid receives all four
    // characters at once as typed text.
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, wanted, Qt::NoModifier);
    QCOMPARE(m_grid->searchText(), wanted);
    QVERIFY(m_grid->model()->value(m_grid->currentRow(), 1).toString().startsWith(wanted));
    // 楼盘429 belongs to i = 1000 - 429 = 571, so its code is 00000571. The name 楼盘42 itself would
    // need i = 958 and is not in the table.
    QCOMPARE(codeAt(m_grid->currentRow()), QStringLiteral("00000571"));
    // Backspace removes only the last character of the search text.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(m_grid->searchText(), QStringLiteral("楼盘4"));
}

void TestDataGrid::currentRowSurvivesARefresh()
{
    // Row 300 holds code 00000301. Deleting mainIDs 1 to 10 removes the ten rows ahead of it, so
    // after the refresh the same key should sit at row 290.
    QVERIFY(m_grid->setCurrentKey(m_grid->model()->keyAt(300)));
    const qint64 key = m_grid->currentKey();
    QVERIFY(m_db->dm().execute("delete from House where F_mainID <= 10"));
    QVERIFY(m_grid->refresh());
    QCOMPARE(m_grid->currentKey(), key);
    QCOMPARE(m_grid->currentRow(), 290);
    // When the row itself is gone, the list starts at its top.
    QVERIFY(m_db->dm().deleteById("House", key));
    QVERIFY(m_grid->refresh());
    QCOMPARE(m_grid->currentRow(), 0);
}

// The grid keeps its list of keys while the database row is deleted behind it. The missing row
// only shows up when its chunk of data is read.
void TestDataGrid::deletedCurrentRowGivesWayToTheNext()
{
    GridModel *model = m_grid->model();
    const qint64 gone = model->keyAt(400);
    const qint64 next = model->keyAt(401);
    QVERIFY(m_db->dm().deleteById("House", gone));
    MessageRecorder messages;
    QSignalSpy current(m_grid.get(), &DataGrid::currentKeyChanged);
    // The row's chunk is first read by the paint that shows it.
    QVERIFY(m_grid->setCurrentKey(gone));
    // The paint reads the chunk and finds the row gone. The row count stays 600 at that moment,
    // and the row is dropped later from the event loop.
    QVERIFY(!m_grid->view()->viewport()->grab().isNull());
    QCOMPARE(model->rowCount(), 600);
    QTRY_COMPARE(model->rowCount(), 599);
    QCOMPARE(m_grid->currentKey(), next);
    QCOMPARE(m_grid->currentRow(), 400);
    QCOMPARE(current.constLast().at(0).toLongLong(), next);
    // Row 400 held 00000401. Once that row is removed, 00000402 moves up into row 400 and becomes
    // the current row without any message box.
    QCOMPARE(codeAt(400), QStringLiteral("00000402"));
    QCOMPARE(messages.count(), 0);
}

void TestDataGrid::failedReadIsShownOnceAfterThePaint()
{
    QTableView *view = m_grid->view();
    MessageRecorder messages;
    QSignalSpy failed(m_grid->model(), &GridModel::readFailed);
    // Renaming the table makes every later read fail while the grid still holds all 600 keys.
    QVERIFY(m_db->dm().execute("alter table House rename to HouseGone"));
    view->scrollToBottom();
    QVERIFY(!view->viewport()->grab().isNull());
    // `readFailed` is emitted once, synchronously during the paint. The message box only opens
    // later from the event loop, which `QTRY_COMPARE` waits for.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(messages.count(), 0); // nothing opened from inside the paint
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("读取列表数据失败")), qPrintable(messages.lastText()));
    // A row that could not be read shows empty data rather than stale or partial values.
    QVERIFY(m_grid->model()->data(m_grid->model()->index(599, 0)).toString().isEmpty());
    // Further paints of rows that cannot be read, and typing, add nothing.
    view->scrollToTop();
    QVERIFY(!view->viewport()->grab().isNull());
    view->setFocus();
    // Typing a digit starts a search over unreadable rows. The short wait lets any deferred
    // failure or message arrive before the counts are checked.
    QTest::keyClick(view, Qt::Key_0);
    QTest::qWait(50);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(m_grid->model()->rowCount(), 600);
}

void TestDataGrid::layoutSurvivesSavingAndReopening()
{
    // Captions are stored per field under the lower-case layout name. The load uses "TestMain",
    // the save "TESTMAIN" and the reload "testmain", so the test expects names to match regardless
    // of case.
    Database &dm = m_db->dm();
    // The layout ships with a row per field; saving only updates them.
    for (const GridColumn &c : designed())
        QVERIFY(insertRow(dm, QStringLiteral("cfg_grid"),
                          {{"F_name", QStringLiteral("testmain")}, {"F_fieldname", c.field}, {"F_caption", c.caption},
                           {"F_width", 80}, {"F_visible", true}}));
    GridLayoutStore store(dm);
    m_grid->setColumns(store.load(QStringLiteral("TestMain")));
    QHeaderView *titles = m_grid->view()->horizontalHeader();
    titles->moveSection(titles->visualIndex(2), 0); // price first
    // Resizes logical section 1, the name column. After the price column is moved to the front,
    // that column is at visual position 2.
    titles->resizeSection(1, 222);
    // Hides the salesperson column, which must come back hidden after the reload.
    m_grid->setColumnVisible(4, false);
    GridColumns arranged = m_grid->columns();
    // The caption mixes an apostrophe, double quotes and a percent sign, to check that the save
    // and load keep them exactly as they are.
    arranged[0].caption = QStringLiteral("O'Brien's \"价\" 50%");
    arranged[0].footer = GridColumn::FooterSum;
    QVERIFY(store.save(QStringLiteral("TESTMAIN"), arranged));

    DataGrid reopened(dm);
    reopened.setColumns(store.load(QStringLiteral("testmain")));
    const GridColumns loaded = reopened.columns();
    // `columns()` follows the visual order, so the reloaded order is price, code, name, memo,
    // salesperson. The width of 222 therefore belongs to the column at index 2.
    QCOMPARE(loaded.size(), 5);
    QCOMPARE(loaded.at(0).field, QStringLiteral("F_salePrice"));
    QCOMPARE(loaded.at(0).caption, QStringLiteral("O'Brien's \"价\" 50%"));
    QCOMPARE(loaded.at(0).footer, int(GridColumn::FooterSum));
    QCOMPARE(loaded.at(2).field, QStringLiteral("F_name"));
    QCOMPARE(loaded.at(2).width, 222);
    QCOMPARE(loaded.at(4).field, QStringLiteral("F_EmpName"));
    QVERIFY(!loaded.at(4).visible);
    QVERIFY(reopened.view()->isColumnHidden(4));
}

void TestDataGrid::layoutWithSomeFieldsShowsOnlyThose()
{
    Database &dm = m_db->dm();
    // The F_Order values put code before name, whatever order the rows are inserted in. The row
    // with an empty field name is left out, leaving two columns.
    QVERIFY(dm.execute("insert into cfg_grid(F_name,F_fieldname,F_Order,F_caption,F_width,F_visible) values"
                       "('part','F_name',1,'名称',90,true),('part','F_code',0,'编号',70,true),('part','',2,'空',50,true)"));
    GridLayoutStore store(dm);
    m_grid->setColumns(store.load(QStringLiteral("part")));
    const GridColumns columns = m_grid->columns();
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns.at(0).field, QStringLiteral("F_code"));
    QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // A layout without rows has no columns to give.
    QVERIFY(store.load(QStringLiteral("nothing")).isEmpty());
}

void TestDataGrid::fieldChooserShowsAndHides()
{
    m_grid->setColumnVisible(1, false);
    // `WhenModal` runs the lambda once the chooser opens modally, so the `chooseFields` call below
    // does not block the test.
    WhenModal<ColumnChooserDialog> choose([](ColumnChooserDialog *chooser) {
        QListWidget *list = chooser->list();
        QCOMPARE(list->count(), 5);
        // Column 1 was hidden just before, so the chooser shows its entry unchecked.
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        list->item(1)->setCheckState(Qt::Checked);
        list->item(4)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(chooser->findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    ColumnChooserDialog::chooseFields(*m_grid);
    QVERIFY(!m_grid->view()->isColumnHidden(1));
    QVERIFY(m_grid->view()->isColumnHidden(4));

    WhenModal<ColumnChooserDialog> cancel([](ColumnChooserDialog *chooser) {
        chooser->list()->item(0)->setCheckState(Qt::Unchecked);
        // Escape cancels the dialog, so the unchecked column 0 must stay visible.
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    ColumnChooserDialog::chooseFields(*m_grid);
    QVERIFY(!m_grid->view()->isColumnHidden(0));
}

void TestDataGrid::sortDialogOrdersByPriority()
{
    QString text;
    WhenModal<SortDialog> arrange([&text](SortDialog *dialog) {
        QTableWidget *list = dialog->list();
        QCOMPARE(list->rowCount(), 5);
        // Salesperson ascending moved to the top, price descending below it.
        list->setCurrentCell(4, 0);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(dialog->findChild<QPushButton *>("upButton"), Qt::LeftButton);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("业务员"));
        const QPoint first = list->visualItemRect(list->item(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        // The click and double-click on the top cell set that row to sort ascending. The `result`
        // text expected at the end confirms this.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        qobject_cast<QComboBox *>(list->cellWidget(3, 1))->setCurrentIndex(2);
        // `setCurrentIndex` does not emit `activated`, so the signal is emitted by hand to stand
        // in for a user picking descending order.
        emit qobject_cast<QComboBox *>(list->cellWidget(3, 1))->activated(2);
        QCOMPARE(list->item(3, 0)->text(), QStringLiteral("售价"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        text = dialog->result();
    });
    SortDialog::sortGrid(*m_grid);
    // Field names come back in lower case, each with its direction and a trailing comma.
    QCOMPARE(text, QStringLiteral("f_empname ASC,f_saleprice DESC,"));
    QSqlQuery q(m_db->dm().database());
    // Every salesperson is 张三, so the price in descending order decides which row comes first. The
    // query ends with F_ID desc as the expected tie-break between equal prices.
    QVERIFY(q.exec("select F_code from House order by F_EmpName, F_salePrice desc, F_ID desc limit 1") && q.next());
    QCOMPARE(codeAt(0), q.value(0).toString());
}

void TestDataGrid::sortDialogCancelRestoresOwnOrder()
{
    QHeaderView *titles = m_grid->view()->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(1) + 10, 5));
    // Sorting by name ascending puts 楼盘400 first, and that name belongs to i = 600.
    QCOMPARE(codeAt(0), QStringLiteral("00000600")); // by name ascending
    WhenModal<SortDialog> cancel([](SortDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    SortDialog::sortGrid(*m_grid);
    // Cancelling the dialog goes back to the query's own F_code order, while the title marker
    // stays on the name column.
    QCOMPARE(codeAt(0), QStringLiteral("00000001"));
    // The marker stays where the title click put it.
    QCOMPARE(m_grid->sortMarkerColumn(), 1);
}

void TestDataGrid::copyTakesSelectedRowsAsShown()
{
    Database &dm = m_db->dm();
    QVERIFY(dm.execute("update House set F_LXphone = '1380000' || F_mainID"));
    QVERIFY(dm.execute("update House set F_EmpName = '李四' where F_mainID = 2"));
    // The memo is bound as a parameter and holds a tab and a newline, to show how copying deals
    // with separators inside a cell.
    QVERIFY(dm.execute(SqlFragment(QStringLiteral("update House set F_memo3 = ? where F_mainID = 3"), {QStringLiteral("一\t二\n三")})));
    GridColumns columns = designed();
    // Gives the price column a format with two decimals, so 37 is copied as 37.00.
    columns[2].displayFormat = QStringLiteral("0.00");
    GridColumn phone;
    phone.field = QStringLiteral("F_LXphone");
    phone.caption = QStringLiteral("联系电话");
    columns << phone;
    m_grid->setColumns(columns);
    // The phone is masked only on the row whose salesperson is not 张三 (mainID 2). It shows as
    // eight asterisks, the same length as the number it hides.
    m_grid->model()->setMasking({true, QStringLiteral("张三"), {QStringLiteral("F_LXphone")}});
    m_grid->setMultiSelect(true);
    QTableView *view = m_grid->view();
    QHeaderView *titles = view->horizontalHeader();
    titles->moveSection(titles->visualIndex(2), 0); // price first
    m_grid->setColumnVisible(1, false);              // no name
    GridModel *model = m_grid->model();
    view->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0, 0)).center());
    // A click on row 0 followed by a shift-click on row 2 selects the first three rows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->visualRect(model->index(2, 0)).center());
    // Putting text on the clipboard first shows that Ctrl+C replaces it.
    QApplication::clipboard()->setText(QStringLiteral("之前的内容"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Columns come out in visual order with the hidden name left out. Tabs and newlines inside a
    // cell become spaces, and rows are joined by newline with no newline after the last.
    const QString expected = QStringLiteral("37.00\t00000001\t备注1\t张三\t13800001\n"
                                            "74.00\t00000002\t备注2\t李四\t********\n"
                                            "111.00\t00000003\t一 二 三\t张三\t13800003");
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // Typing did not take the keys for a search.
    QCOMPARE(m_grid->searchText(), QString());
}

void TestDataGrid::requestedQueryKeepsTheCurrentRow()
{
    GridModel *model = m_grid->model();
    QVERIFY(m_grid->setCurrentKey(model->keyAt(300)));
    const qint64 key = m_grid->currentKey();
    QSignalSpy reloaded(model, &GridModel::reloaded);
    // Rows with F_mainID of 200 or less are filtered out, which leaves 400 rows, the first of them
    // code 00000201.
    m_grid->requestQuery(GridQuery(SqlFragment(QStringLiteral("select * from House where (F_flag=0) and F_mainID > ?"), {200}),
                                   QStringLiteral("F_code")));
    // The list stays as it was, painted and current, until the keys are in.
    QVERIFY(model->isLoading());
    // While the query loads, the old 600 rows can still be painted and the current key stays as it
    // was.
    QVERIFY(!m_grid->view()->viewport()->grab().isNull());
    QCOMPARE(model->rowCount(), 600);
    QCOMPARE(m_grid->currentKey(), key);
    QVERIFY(reloaded.wait());
    QCOMPARE(model->rowCount(), 400);
    QCOMPARE(codeAt(0), QStringLiteral("00000201"));
    QCOMPARE(m_grid->currentKey(), key);
    // The key that was at row 300 (code 00000301) moves to row 300 - 200 = 100 once the first 200
    // rows are filtered out.
    QCOMPARE(m_grid->currentRow(), 100);
}

QUELLON_TEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
