/*
 * Drives a recycle bin page through its user interface against a fixture database of four houses
 * and four clients, three of each recycled, and checks tabs, lists, count labels, column captions,
 * masking and the two buttons. Each test function and data row gets fresh state: init fills the
 * database through OfficeBuilder, then creates, sizes and shows the page, and cleanup tears it
 * down again and fails if a queued answer was never used. Tests call open with a session, which
 * applies it, loads the layouts and waits until every grid has finished loading. showTab and
 * clickRow then act with real mouse clicks and wait for the page to follow. Questions are answered
 * through the MessageRecorder, whose answer must be queued before the click that asks.
 */
#include "DataGrid.h"
#include "GridLayoutNames.h"
#include "GridModel.h"
#include "LoginSession.h"
#include "RecycleBinPage.h"
#include "GridCodes.h"
#include "OfficeBuilder.h"
#include "StoredNames.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace Quellon;
using QuellonTest::OfficeBuilder;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {

// Text expected in a masked cell, compared exactly against what the model shows for a colleague's
// contact field.
const QString Mask = QStringLiteral("********");

// By default the operator sees all records unmasked with no listed salespersons, so callers pass
// only what a test changes.
LoginSession login(const QString &name, int scope = LoginSession::AllRecords, bool masked = false, const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.masked = masked;
    s.salespersons = listed;
    return s;
}


// Finds the record's row by its code among the codes the grid lists and returns that cell's
// display text, so checks read values without depending on the sort order of rows.
QString shown(const DataGrid *grid, const QString &code, const QString &field)
{
    const GridModel *model = grid->model();
    const int row = QuellonTest::listedCodes(grid).indexOf(code);
    return model->data(model->index(row, model->columnOfField(field))).toString();
}

} // namespace

// The recycle bin page: its tabs, counts and columns, the two buttons with
// their questions answered either way, masking, and an empty bin.
class TestRecycleBinPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tabsListTheBinWithCounts();
    void hiddenBinIsReadWhenFirstShown();
    void buttonsActOnTheCurrentRecord_data();
    void buttonsActOnTheCurrentRecord();
    void masksColleaguesContacts_data();
    void masksColleaguesContacts();
    void emptyBinAsksNothing();
    void doubleClickDoesNothing();

private:
    void open(const LoginSession &session);
    void showTab(int index);
    void clickRow(DataGrid *grid, int row);
    // Every fixture write and state query goes through the database the fixture owns, the same one
    // the page is built over.
    Database &db() { return m_db->dm(); }
    // Tab index and grid index match: 0 holds the house bin and 1 the client bin, as
    // tabsListTheBinWithCounts checks.
    DataGrid *grid(int tab) const { return m_page->grids().at(tab); }

    // Created in init and released in cleanup, so each test function and each data row starts from
    // the same fixture.
    std::unique_ptr<FixtureDatabase> m_db;
    // Records every message the page raises and hands out the answers queued with answerNext.
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<RecycleBinPage> m_page;
};

void TestRecycleBinPage::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    // QVERIFY returns from init at once if the fixture database is not usable; nothing below could
    // run without it.
    QVERIFY(m_db->isValid());
    // Recycled houses and clients of two salespersons, entered out of code
    // order, each with details under its link number; a live one of each.
    struct Row
    {
        // Written to F_mainID, the link number the follow-ups, deals and pictures below are filed
        // under.
        int link;
        const char *code, *name, *salesperson, *phone;
        // 2 puts the record in the recycle bin and 0 keeps it live; the state query in
        // buttonsActOnTheCurrentRecord reads any non-zero flag as recycled.
        int flag;
    };
    const Row houses[] = {
        {1, "H0002", "阳光花园", "李四", "13900000002", 2},
        {2, "H0001", "幸福家园", "张三", "13800000001", 2},
        {3, "H0003", "翠苑小区", "张三", "13800000003", 2},
        {4, "H0004", "湾畔人家", "李四", "13900000004", 0},
    };
    OfficeBuilder office(db());
    for (const Row &h : houses) {
        QVERIFY(office.house({{"F_mainID", h.link}, {"F_code", QString::fromUtf8(h.code)}, {"F_name", QString::fromUtf8(h.name)},
                              {"F_EmpName", QString::fromUtf8(h.salesperson)}, {"F_LXphone", QString::fromUtf8(h.phone)},
                              {"F_flag", h.flag}}) > 0);
        // One detail row per link in each table, so every detail table holds one row under each of
        // links 1 to 4; buttonsActOnTheCurrentRecord counts on exactly that.
        QVERIFY(office.houseFollowUp(h.link) > 0);
        QVERIFY(office.deal(h.link) > 0);
        QVERIFY(QuellonTest::insertRow(db(), Table::Picture, {{"F_mainID", h.link}}));
    }
    const Row clients[] = {
        {1, "K0002", "李小红", "李四", "13700000002", 2},
        {2, "K0001", "王小明", "张三", "13600000001", 2},
        {3, "K0003", "赵大年", "张三", "13600000003", 2},
        {4, "K0004", "钱多多", "李四", "13700000004", 0},
    };
    for (const Row &c : clients) {
        QVERIFY(office.client({{"F_mainID", c.link}, {"F_code", QString::fromUtf8(c.code)}, {"F_cltName", QString::fromUtf8(c.name)},
                               {"F_empName", QString::fromUtf8(c.salesperson)}, {"F_cltPhone", QString::fromUtf8(c.phone)},
                               {"F_flag", c.flag}}) > 0);
        QVERIFY(office.clientFollowUp(c.link) > 0);
    }
    // Built only after the fixture is complete, so its first read sees all eight records.
    m_page = std::make_unique<RecycleBinPage>(db());
    // A fixed size gives tab and row rectangles for the mouse clicks to hit.
    m_page->resize(1000, 600);
    m_page->show();
    // Mouse clicks need a mapped window; init fails here if the page is never exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestRecycleBinPage::cleanup()
{
    // The page goes first, before the recorder and the database it was built over.
    m_page.reset();
    // Every answer queued with answerNext must have been taken by a question; a leftover means the
    // page asked fewer questions than expected. The guard skips the check when no recorder exists.
    if (m_messages)
        QCOMPARE(m_messages->unusedAnswers(), 0);
    m_messages.reset();
    m_db.reset();
}

void TestRecycleBinPage::open(const LoginSession &session)
{
    // Session first, then layouts; a test may call open a second time to switch operator, as
    // masksColleaguesContacts does.
    m_page->applySession(session);
    m_page->loadLayouts();
    // QTRY_VERIFY polls with the event loop running, so each grid's read can finish before
    // anything is inspected.
    for (DataGrid *g : m_page->grids())
        QTRY_VERIFY(!g->model()->isLoading());
}

void TestRecycleBinPage::showTab(int index)
{
    QTabBar *bar = m_page->tabs()->tabBar();
    // Clicking the centre of the tab's rectangle, not setting the index, sends the change through
    // the tab bar as a user's click would; QTRY_COMPARE then waits for the switch.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QTRY_COMPARE(m_page->tabs()->currentIndex(), index);
}

void TestRecycleBinPage::clickRow(DataGrid *grid, int row)
{
    QTableView *view = grid->view();
    const QModelIndex index = grid->model()->index(row, 0);
    // Scrolling first makes visualRect give an on-screen rectangle even for rows outside the
    // visible area.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // Waits until the grid reports the clicked row as current, since the buttons act on the
    // current record.
    QTRY_COMPARE(grid->currentRow(), row);
}

void TestRecycleBinPage::tabsListTheBinWithCounts()
{
    open(login(QStringLiteral("admin")));
    QTabWidget *tabs = m_page->tabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("房源回收站"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("客户回收站"));
    QCOMPARE(m_page->deleteButton()->text(), QStringLiteral("彻底删除"));
    QCOMPARE(m_page->restoreButton()->text(), QStringLiteral("记录恢复"));

    // Listed in code order although entered out of it, and without the live H0004 and K0004.
    QCOMPARE(QuellonTest::listedCodes(grid(0)), (QStringList{"H0001", "H0002", "H0003"}));
    QCOMPARE(QuellonTest::listedCodes(grid(1)), (QStringList{"K0001", "K0002", "K0003"}));
    // Compared in full, trailing spaces included; the house and client labels use different
    // measure words after the number.
    QCOMPARE(m_page->countLabel(RecordKind::House)->text(), QStringLiteral("房产回收总数： 3 条  "));
    QCOMPARE(m_page->countLabel(RecordKind::Client)->text(), QStringLiteral("客户回收总数： 3 个  "));
    // The saved layouts' captions, and the grids take whole rows, several at once.
    const GridModel *houses = grid(0)->model();
    QCOMPARE(houses->headerData(houses->columnOfField("F_code"), Qt::Horizontal).toString(), QStringLiteral("房源编号"));
    const GridModel *clients = grid(1)->model();
    QCOMPARE(clients->headerData(clients->columnOfField("F_cltName"), Qt::Horizontal).toString(), QStringLiteral("客户姓名"));
    QCOMPARE(grid(0)->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(grid(1)->view()->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The house tab is current on opening; currentGrid and currentLayoutName follow the tab
    // switch.
    QCOMPARE(m_page->currentGrid(), grid(0));
    QCOMPARE(m_page->currentLayoutName(), GridLayoutNames::HouseRecycleBin);
    showTab(1);
    QCOMPARE(m_page->currentGrid(), grid(1));
    QCOMPARE(m_page->currentLayoutName(), GridLayoutNames::ClientRecycleBin);

    // Another workstation recycles a house and restores a client: a refresh
    // shows both, keeping the current row.
    clickRow(grid(1), 2);
    // Written straight to the database, not through the page, so only refresh can bring these
    // changes into the lists.
    QVERIFY(db().execute(QStringLiteral("update House set F_flag = 2 where F_code = 'H0004'")));
    QVERIFY(db().execute(QStringLiteral("update Client set F_flag = 0 where F_code = 'K0001'")));
    m_page->refresh();
    QTRY_COMPARE(QuellonTest::listedCodes(grid(0)), (QStringList{"H0001", "H0002", "H0003", "H0004"}));
    QTRY_COMPARE(QuellonTest::listedCodes(grid(1)), (QStringList{"K0002", "K0003"}));
    QCOMPARE(m_page->countLabel(RecordKind::House)->text(), QStringLiteral("房产回收总数： 4 条  "));
    QCOMPARE(m_page->countLabel(RecordKind::Client)->text(), QStringLiteral("客户回收总数： 2 个  "));
    QCOMPARE(QuellonTest::listedCodes(grid(1)).at(grid(1)->currentRow()), QStringLiteral("K0003"));
    // Neither the tab switch nor the refresh raises a message.
    QCOMPARE(m_messages->count(), 0);
}

void TestRecycleBinPage::hiddenBinIsReadWhenFirstShown()
{
    // On the main window the bin is a tab behind the house list: read at the
    // login it would only compete with the lists the user looks at.
    m_page->hide();
    // Session, layouts and an explicit refresh all arrive while the page is hidden; none of them
    // may start a read.
    m_page->applySession(login(QStringLiteral("admin")));
    m_page->loadLayouts();
    m_page->refresh();
    // Gives a read, had one been started, time to show up before the grids are checked for no rows
    // and no loading.
    QTest::qWait(50);
    for (DataGrid *g : m_page->grids()) {
        QVERIFY(!g->model()->isLoading());
        QCOMPARE(g->model()->rowCount(), 0);
    }
    // Showing the page is what starts the first read; QTRY_COMPARE waits for it.
    m_page->show();
    QTRY_COMPARE(QuellonTest::listedCodes(grid(0)), (QStringList{"H0001", "H0002", "H0003"}));
    QTRY_COMPARE(QuellonTest::listedCodes(grid(1)), (QStringList{"K0001", "K0002", "K0003"}));
    QCOMPARE(m_page->countLabel(RecordKind::House)->text(), QStringLiteral("房产回收总数： 3 条  "));
}

// Each row picks a tab, a button, the answer queued for its question, the exact question expected
// and the link 1 record's state afterwards.
void TestRecycleBinPage::buttonsActOnTheCurrentRecord_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("afterwards"); // of the record: "live", "recycled" or "gone"
    // Row 1 is 李四's, with link number 1.
    QTest::newRow("house restored") << 0 << true << true << "真的要恢复物业名称为 “阳光花园”的房源记录吗？" << "live";
    QTest::newRow("house restore declined") << 0 << true << false << "真的要恢复物业名称为 “阳光花园”的房源记录吗？" << "recycled";
    QTest::newRow("house deleted") << 0 << false << true << "真的要删除物业名称为 “阳光花园”的房源记录吗？" << "gone";
    QTest::newRow("house delete declined") << 0 << false << false << "真的要删除物业名称为 “阳光花园”的房源记录吗？" << "recycled";
    QTest::newRow("client restored") << 1 << true << true << "真的要恢复客户名称为 “李小红”的客户记录吗？" << "live";
    QTest::newRow("client deleted") << 1 << false << true << "真的要删除客户名称为 “李小红”的客户记录吗？" << "gone";
    QTest::newRow("client delete declined") << 1 << false << false << "真的要删除客户名称为 “李小红”的客户记录吗？" << "recycled";
}

void TestRecycleBinPage::buttonsActOnTheCurrentRecord()
{
    QFETCH(int, tab);
    QFETCH(bool, restoring);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QString, afterwards);
    open(login(QStringLiteral("admin")));
    const bool houses = tab == 0;
    const QString table = houses ? QStringLiteral("House") : QStringLiteral("Client");
    const QStringList details = houses ? QStringList{"T_gjREC", "T_cjREC", "t_imageREC"} : QStringList{"T_KHgjREC"};
    const QStringList before = QuellonTest::listedCodes(grid(tab));
    // The house tab is already current after open, so only the client rows need a tab switch.
    if (tab != 0)
        showTab(tab);
    clickRow(grid(tab), 1);
    // Spying starts after the setup clicks, so only the button's effect is counted.
    QSignalSpy changed(&db(), &Database::dataChanged);

    // Queued before the click because the question is asked during the click.
    m_messages->answerNext(yes ? AnswerYes : AnswerNo);
    QTest::mouseClick(restoring ? m_page->restoreButton() : m_page->deleteButton(), Qt::LeftButton);
    // Exactly one message, a question, whose full text names the record by its house or client
    // name.
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Question));
    QCOMPARE(m_messages->lastText(), question);

    // No row for link 1 gives an empty result, which the comparison below reads as gone.
    const QString state = db().queryText(SqlFragment(QStringLiteral("select case F_flag when 0 then 'live' else 'recycled' end "
                                                                    "from %1 where F_mainID = 1").arg(table)));
    QCOMPARE(state.isEmpty() ? QStringLiteral("gone") : state, afterwards);
    // Details go with a deleted record, and only its own: the other kind's
    // under the same link number and every other number's stay.
    for (const QString &detail : QStringList{"T_gjREC", "T_cjREC", "t_imageREC", "T_KHgjREC"}) {
        // After a confirmed house delete T_gjREC, T_cjREC and t_imageREC hold 0 rows under link 1
        // while T_KHgjREC keeps 1; after a restore or a refusal all four keep 1, and every table
        // keeps its 3 rows under links 2 to 4.
        const qint64 left = db().queryInt(SqlFragment(QStringLiteral("select count(*) from %1 where F_mainID = 1").arg(detail)));
        QCOMPARE(left, afterwards == QLatin1String("gone") && details.contains(detail) ? 0 : 1);
        QCOMPARE(db().queryInt(SqlFragment(QStringLiteral("select count(*) from %1 where F_mainID <> 1").arg(detail))), 3);
    }
    // The other tab's list is left alone: still three records.
    QCOMPARE(QuellonTest::listedCodes(grid(1 - tab)).size(), 3);

    if (!yes) {
        // A refused question leaves the data layer silent, the list as it was and the clicked row
        // still current.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(QuellonTest::listedCodes(grid(tab)), before);
        QCOMPARE(grid(tab)->currentRow(), 1);
        return;
    }
    // The list and its count follow at once; the row below moves up into
    // the current place, and the data layer tells which records changed.
    QCOMPARE(changed.count(), 1);
    // The first argument of the only emission, read as a DataChange.
    const auto change = changed.first().first().value<DataChange>();
    QCOMPARE(change.table, table);
    QCOMPARE(change.what, restoring ? DataChange::Restored : DataChange::Deleted);
    // With before as H0001, H0002, H0003 and row 1 removed, the list becomes H0001, H0003; current
    // row 1 now holds H0003, which was before.at(2), and the count label falls from 3 to 2.
    QStringList remaining = before;
    remaining.removeAt(1);
    QCOMPARE(QuellonTest::listedCodes(grid(tab)), remaining);
    QCOMPARE(m_page->countLabel(houses ? RecordKind::House : RecordKind::Client)->text(),
             houses ? QStringLiteral("房产回收总数： 2 条  ") : QStringLiteral("客户回收总数： 2 个  "));
    QCOMPARE(grid(tab)->currentRow(), 1);
    QCOMPARE(QuellonTest::listedCodes(grid(tab)).at(1), before.at(2));
}

// Each row names a contact field and two recycled records of one tab, one belonging to the
// operator and one to a colleague.
void TestRecycleBinPage::masksColleaguesContacts_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("own");        // 张三's record and its value
    QTest::addColumn<QString>("ownValue");
    QTest::addColumn<QString>("colleagues"); // 李四's record
    QTest::newRow("house phone") << 0 << "F_LXphone" << "H0001" << "13800000001" << "H0002";
    QTest::newRow("client name") << 1 << "F_cltName" << "K0001" << "王小明" << "K0002";
    QTest::newRow("client phone") << 1 << "F_cltPhone" << "K0001" << "13600000001" << "K0002";
}

void TestRecycleBinPage::masksColleaguesContacts()
{
    QFETCH(int, tab);
    QFETCH(QString, field);
    QFETCH(QString, own);
    QFETCH(QString, ownValue);
    QFETCH(QString, colleagues);
    open(login(QStringLiteral("张三"), LoginSession::AllRecords, true));
    // The field must be a column of the loaded layout, or the comparisons below would read no
    // cell.
    QVERIFY(grid(tab)->model()->columnOfField(field) >= 0);
    // With masking on, the operator's own record shows its value while the colleague's shows Mask
    // in the same field.
    QCOMPARE(shown(grid(tab), own, field), ownValue);
    QCOMPARE(shown(grid(tab), colleagues, field), Mask);
    // The house's name is no contact: shown on every row.
    if (tab == 0)
        QCOMPARE(shown(grid(0), colleagues, QStringLiteral("F_name")), QStringLiteral("阳光花园"));

    // The same operator unmasked sees everything.
    open(login(QStringLiteral("张三")));
    // Reopening with an unmasked session reloads the grids; the expected value is the one init
    // stored for link 1 on that tab.
    QCOMPARE(shown(grid(tab), colleagues, field), tab == 0 ? QStringLiteral("13900000002")
                                                  : field == QLatin1String("F_cltName") ? QStringLiteral("李小红")
                                                                                        : QStringLiteral("13700000002"));
}

void TestRecycleBinPage::emptyBinAsksNothing()
{
    // Listed salespersons, none of them named: nothing to see, nothing to act on.
    open(login(QStringLiteral("赵六"), LoginSession::ListedSalespersons));
    for (int tab : {0, 1}) {
        if (tab != 0)
            showTab(tab);
        QCOMPARE(QuellonTest::listedCodes(grid(tab)), QStringList{});
        // Both buttons are pressed on both empty tabs; the checks after the loop show no message
        // was raised and no house left the bin.
        QTest::mouseClick(m_page->restoreButton(), Qt::LeftButton);
        QTest::mouseClick(m_page->deleteButton(), Qt::LeftButton);
    }
    QCOMPARE(m_page->countLabel(RecordKind::House)->text(), QStringLiteral("房产回收总数： 0 条  "));
    QCOMPARE(m_page->countLabel(RecordKind::Client)->text(), QStringLiteral("客户回收总数： 0 个  "));
    QCOMPARE(m_messages->count(), 0);
    // All three recycled houses are still there.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House where F_flag = 2")), 3);

    // His own records only: 张三 sees his two of each.
    open(login(QStringLiteral("张三"), LoginSession::OwnRecords));
    // OwnRecords keeps only the records whose salesperson is the operator, and still only recycled
    // ones.
    QCOMPARE(QuellonTest::listedCodes(grid(0)), (QStringList{"H0001", "H0003"}));
    QCOMPARE(QuellonTest::listedCodes(grid(1)), (QStringList{"K0001", "K0003"}));
}

void TestRecycleBinPage::doubleClickDoesNothing()
{
    open(login(QStringLiteral("admin")));
    QSignalSpy changed(&db(), &Database::dataChanged);
    QTableView *view = grid(0)->view();
    // Centre of row 1 in the house list, H0002; the Return key then goes to the view as well.
    const QPoint cell = view->visualRect(grid(0)->model()->index(1, 0)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(view, Qt::Key_Return);
    // Nothing is expected to happen, so there is no condition for QTRY to wait on; a short fixed
    // wait lets any handler run first.
    QTest::qWait(50);
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(QuellonTest::listedCodes(grid(0)), (QStringList{"H0001", "H0002", "H0003"}));
    // No dialog may be left open either.
    QVERIFY(!QApplication::activeModalWidget());
}

QUELLON_TEST_MAIN(TestRecycleBinPage)
#include "tst_recyclebinpage.moc"
