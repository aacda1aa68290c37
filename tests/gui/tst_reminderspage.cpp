/*
 * Drives the reminders page through its widgets against a small fixture database with two houses,
 * two clients and one reminder per owner in each of three reminder tables. init fills the database
 * and pins the clock to 8 May 2024, 09:00. Each test builds a page with makePage, which writes a
 * fresh config file, then applies a login session, loads grid layouts and shows the page as it
 * needs. Checks go through the page's grids, tabs, buttons and signals, and each test ends by
 * asserting that no message was recorded. cleanup unpins the clock and drops the config before the
 * database.
 */
#include "AppConfig.h"
#include "Clock.h"
#include "DataGrid.h"
#include "GridLayoutNames.h"
#include "GridModel.h"
#include "LoginSession.h"
#include "RemindersPage.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::insertRow;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using Kind = ReminderQueries::Kind;

namespace {

// The three reminder tables the fixture fills; every test that adds or deletes reminders walks all
// three, and the data rows of firstTabWithRows name them one by one.
const QStringList ReminderTables{QStringLiteral("T_gjREC"), QStringLiteral("T_cjREC"), QStringLiteral("T_KHgjREC")};

// Inserts one reminder for house or client mainId, running from first to last, and returns
// insertRow's result so callers can wrap it in QVERIFY; the buyer is used only for the deals
// table.
bool addReminder(Database &db, const QString &table, int mainId, const QString &writer, const QString &first,
                 const QString &last, const QString &buyer = {})
{
    QVariantMap row{{"F_mainID", mainId}, {"F_empName", writer}, {"F_SJdate", first}, {"F_awokeDate", last},
                    {"F_GJcaption", QStringLiteral("回访")}};
    // The deals table gets a buyer and a phone built from mainId instead of the caption, e.g.
    // mainId 1 gives 13700000001, which the masking rows expect.
    if (table == QLatin1String("T_cjREC")) {
        row.remove(QStringLiteral("F_GJcaption"));
        row.insert(QStringLiteral("F_cltName"), buyer);
        row.insert(QStringLiteral("F_cltPhone"), QStringLiteral("1370000000%1").arg(mainId));
    }
    return insertRow(db, table, row);
}

// Builds a session with just an operator name and the mask flag; every other field keeps
// LoginSession's default.
LoginSession session(const QString &name, bool masked)
{
    LoginSession s;
    s.operatorName = name;
    s.masked = masked;
    return s;
}

// Row count of the kind's grid as the page's model holds it now; it does not reload.
int rows(RemindersPage &page, Kind kind)
{
    return page.grid(kind)->model()->rowCount();
}

} // namespace

// The reminders page on a small office, driven as a user drives it: what a
// masked operator sees of other salespersons' houses and clients, the
// buttons, the start-up check box and the grid the window's commands act on.
class TestRemindersPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void masksContactsByTheOwnersSalesperson_data();
    void masksContactsByTheOwnersSalesperson();
    void refreshButtonListsTodaysReminders();
    void startupBoxShowsAndSetsTheSetting_data();
    void startupBoxShowsAndSetsTheSetting();
    void closeAndReportButtons();
    void firstTabWithRows_data();
    void firstTabWithRows();
    void currentGridFollowsFocusAndTab();

private:
    // The fixture's database, valid only between init and cleanup.
    Database &db() { return m_db->dm(); }
    // Writes configText as the page's config file, or no file when it is null, and returns a page
    // built on the database and m_config.
    std::unique_ptr<RemindersPage> makePage(const QString &configText = {});

    // Recreated by each init, so every test starts from the same four rows and six reminders.
    std::unique_ptr<FixtureDatabase> m_db;
    // One folder for the whole run; makePage deletes and rewrites config.ini inside it for each
    // page.
    QTemporaryDir m_configDir;
    // Kept here rather than inside makePage so it lives on until cleanup, after each test's page
    // is gone; the page is built from *m_config.
    std::unique_ptr<AppConfig> m_config;
};

void TestRemindersPage::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    // House and client 1 are 张三's, 2 are 李四's. Each reminder is written by
    // the other salesperson: masking goes by the owner.
    for (int n : {1, 2}) {
        const QString salesperson = n == 1 ? QStringLiteral("张三") : QStringLiteral("李四");
        const QString writer = n == 1 ? QStringLiteral("李四") : QStringLiteral("张三");
        QVERIFY(insertRow(db(), QStringLiteral("House"),
                          {{"F_mainID", n}, {"F_code", QStringLiteral("HF%1").arg(n)}, {"F_EmpName", salesperson},
                           {"F_LXempName", QStringLiteral("业主%1").arg(n)}, {"F_LXphone", QStringLiteral("1380000000%1").arg(n)},
                           {"F_FYaddress", QStringLiteral("幸福路%1号").arg(n)}}));
        QVERIFY(insertRow(db(), QStringLiteral("Client"),
                          {{"F_mainID", n}, {"F_code", QStringLiteral("KH%1").arg(n)}, {"F_empName", salesperson},
                           {"F_cltName", QStringLiteral("客户%1").arg(n)}, {"F_cltPhone", QStringLiteral("1390000000%1").arg(n)}}));
        for (const QString &table : ReminderTables)
            QVERIFY(addReminder(db(), table, n, writer, QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10"),
                                QStringLiteral("买方%1").arg(n)));
    }
    // Pinned so today's reminders are stable: 8 May lies inside every fixture reminder's span from
    // 7 to 10 May.
    Clock::setFixed(QDateTime(QDate(2024, 5, 8), QTime(9, 0)));
}

void TestRemindersPage::cleanup()
{
    // An invalid date time unpins the clock, so a later test reads its own time.
    Clock::setFixed(QDateTime());
    // Config first, then the database; the page built by the test is already destroyed with the
    // test's local pointer.
    m_config.reset();
    m_db.reset();
}

std::unique_ptr<RemindersPage> TestRemindersPage::makePage(const QString &configText)
{
    const QString path = m_configDir.filePath(QStringLiteral("config.ini"));
    // Removed first so a null configText really leaves no file, and a page never reads an earlier
    // test's settings.
    QFile::remove(path);
    // Only a null string skips writing; an empty but non-null string still creates an empty file.
    if (!configText.isNull()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(configText.toUtf8());
    }
    m_config = std::make_unique<AppConfig>(path);
    return std::make_unique<RemindersPage>(db(), *m_config);
}

void TestRemindersPage::masksContactsByTheOwnersSalesperson_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("ownRow");   // row of 张三's house or client
    QTest::addColumn<QString>("otherRow"); // row of 李四's
    // Eight asterisks replace a masked value; only the row owned by someone other than the
    // operator gets them.
    const QString mask = QStringLiteral("********");
    QTest::newRow("house follow-up, contact") << int(ReminderQueries::HouseFollowUps) << "F_LXempName" << true << "业主1" << mask;
    QTest::newRow("house follow-up, phone") << int(ReminderQueries::HouseFollowUps) << "F_LXphone" << true << "13800000001" << mask;
    QTest::newRow("house follow-up, address") << int(ReminderQueries::HouseFollowUps) << "F_FYaddress" << true << "幸福路1号" << mask;
    // The house code stays visible to a masked operator; only contact fields are hidden.
    QTest::newRow("house follow-up, code") << int(ReminderQueries::HouseFollowUps) << "F_code" << true << "HF1" << "HF2";
    // The deal on 张三's house was handled by 李四, and the other way round.
    QTest::newRow("house deal, buyer") << int(ReminderQueries::HouseDeals) << "F_cltName" << true << "买方1" << mask;
    QTest::newRow("house deal, buyer's phone") << int(ReminderQueries::HouseDeals) << "F_cltPhone" << true << "13700000001" << mask;
    QTest::newRow("house deal, owner's phone") << int(ReminderQueries::HouseDeals) << "F_LXphone" << true << "13800000001" << mask;
    QTest::newRow("client follow-up, name") << int(ReminderQueries::ClientFollowUps) << "F_cltName" << true << "客户1" << mask;
    QTest::newRow("client follow-up, phone") << int(ReminderQueries::ClientFollowUps) << "F_cltPhone" << true << "13900000001" << mask;
    // With masking off, both owners' values come through unchanged.
    QTest::newRow("unmasked house follow-up") << int(ReminderQueries::HouseFollowUps) << "F_LXphone" << false << "13800000001" << "13800000002";
    QTest::newRow("unmasked house deal") << int(ReminderQueries::HouseDeals) << "F_cltName" << false << "买方1" << "买方2";
    QTest::newRow("unmasked client follow-up") << int(ReminderQueries::ClientFollowUps) << "F_cltPhone" << false << "13900000001" << "13900000002";
}

void TestRemindersPage::masksContactsByTheOwnersSalesperson()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(bool, masked);
    QFETCH(QString, ownRow);
    QFETCH(QString, otherRow);
    MessageRecorder messages;
    auto page = makePage();
    // The operator owns house and client 1, so row 1 shows plain and row 2 masked, though each
    // reminder was written by the other salesperson.
    page->applySession(session(QStringLiteral("张三"), masked));
    page->loadLayouts();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    GridModel *model = page->grid(Kind(kind))->model();
    // One reminder per owner in each table.
    QCOMPARE(model->rowCount(), 2);
    const int column = model->columnOfField(field);
    // A negative column means the grid's layout lacks the field; the field name is printed with
    // the failure.
    QVERIFY2(column >= 0, qPrintable(field));
    // The reminders' keys follow their owners: 1 is 张三's, 2 李四's.
    QCOMPARE(model->data(model->index(model->rowOfKey(1), column)).toString(), ownRow);
    QCOMPARE(model->data(model->index(model->rowOfKey(2), column)).toString(), otherRow);
    QCOMPARE(messages.count(), 0);
}

void TestRemindersPage::refreshButtonListsTodaysReminders()
{
    MessageRecorder messages;
    auto page = makePage();
    page->applySession(session(QStringLiteral("admin"), false));
    page->loadLayouts();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto *refresh = page->findChild<QPushButton *>(QStringLiteral("remindersRefreshButton"));
    QVERIFY(refresh);
    // The & marks R as the button's keyboard accelerator.
    QCOMPARE(refresh->text(), QStringLiteral("刷新(&R)"));
    for (Kind kind : ReminderQueries::kinds())
        QCOMPARE(rows(*page, kind), 2);

    // Written elsewhere since the page was filled: reminders from today to
    // 11 May.
    for (const QString &table : ReminderTables)
        QVERIFY(addReminder(db(), table, 1, QStringLiteral("张三"), QStringLiteral("2024-05-08"), QStringLiteral("2024-05-11"),
                            QStringLiteral("买方3")));
    // Rows written after the page was filled stay out of the grids until the refresh button
    // reloads them.
    for (Kind kind : ReminderQueries::kinds())
        QCOMPARE(rows(*page, kind), 2);
    QTest::mouseClick(refresh, Qt::LeftButton);
    for (Kind kind : ReminderQueries::kinds())
        QCOMPARE(rows(*page, kind), 3);

    // The program left open overnight: the next day's reminders.
    Clock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(8, 30)));
    // Refreshing on 11 May reloads against the new date: the fixture reminders ended on 10 May and
    // drop out, leaving only the one added here, whose key is 3 in each table.
    QTest::mouseClick(refresh, Qt::LeftButton);
    for (Kind kind : ReminderQueries::kinds()) {
        QCOMPARE(rows(*page, kind), 1);
        QCOMPARE(page->grid(kind)->model()->keyAt(0), qint64(3));
    }
    // hasReminders answers from the last load; on 12 May the added reminder has ended too, so the
    // next refresh leaves every list empty.
    QVERIFY(page->hasReminders());
    Clock::setFixed(QDateTime(QDate(2024, 5, 12), QTime(8, 30)));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(!page->hasReminders());
    QCOMPARE(messages.count(), 0);
}

void TestRemindersPage::startupBoxShowsAndSetsTheSetting_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("checked");
    // Section and key are read whatever their letter case, as these two rows show.
    QTest::newRow("set") << "[set]\nawokeflag=1\n" << true;
    QTest::newRow("cleared") << "[SET]\nAwokeFlag=0\n" << false;
    // A file without the key, and no file at all, both leave the box unchecked.
    QTest::newRow("missing key") << "[config]\nds=/x/\n" << false;
    QTest::newRow("missing file") << QString() << false;
}

void TestRemindersPage::startupBoxShowsAndSetsTheSetting()
{
    QFETCH(QString, file);
    QFETCH(bool, checked);
    MessageRecorder messages;
    auto page = makePage(file);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QCheckBox *box = page->startupBox();
    QCOMPARE(box->text(), QStringLiteral("每次启动弹出提醒窗口"));
    QCOMPARE(box->isChecked(), checked);

    const QString path = m_config->path();
    // Reads the setting through a new AppConfig on the same path, so it proves the value reached
    // the file and not just the page's m_config.
    const auto stored = [&path]() { return AppConfig(path).remindersAtStart(); };
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->isChecked(), !checked);
    // Written at once, in the form older installations read.
    QCOMPARE(stored(), !checked);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The flag is stored as 0 or 1, so the file must hold the new value after an equals sign.
    QVERIFY(QString::fromUtf8(f.readAll()).contains(checked ? QStringLiteral("=0") : QStringLiteral("=1")));
    f.close();
    // A second click restores the starting value, on disk as well.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(stored(), checked);
    QCOMPARE(messages.count(), 0);
}

void TestRemindersPage::closeAndReportButtons()
{
    MessageRecorder messages;
    auto page = makePage();
    page->applySession(session(QStringLiteral("admin"), false));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // The page only signals; closing is left to whoever owns it.
    QSignalSpy closed(page.get(), &RemindersPage::closeRequested);
    auto *close = page->findChild<QPushButton *>(QStringLiteral("remindersCloseButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("关闭(&C)"));
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // The report buttons ask the window to print the tab shown.
    QSignalSpy printed(page.get(), &RemindersPage::printRequested);
    QSignalSpy designed(page.get(), &RemindersPage::reportSetupRequested);
    auto *print = page->findChild<QPushButton *>(QStringLiteral("remindersPrintButton"));
    auto *setup = page->findChild<QPushButton *>(QStringLiteral("remindersReportButton"));
    // Both report buttons are enabled for an administrator without any layouts loaded.
    QVERIFY(print && setup && print->isEnabled() && setup->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    // Print on tab 0 reports the houses tab; after the switch to tab 1 both report setup and print
    // report the clients tab, so printed holds Houses then Clients.
    page->tabs()->setCurrentIndex(1);
    QTest::mouseClick(setup, Qt::LeftButton);
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(printed.count(), 2);
    QCOMPARE(printed.at(0).at(0).value<ReportCatalog::ReminderTab>(), ReportCatalog::ReminderTab::Houses);
    QCOMPARE(printed.at(1).at(0).value<ReportCatalog::ReminderTab>(), ReportCatalog::ReminderTab::Clients);
    QCOMPARE(designed.count(), 1);
    QCOMPARE(designed.at(0).at(0).value<ReportCatalog::ReminderTab>(), ReportCatalog::ReminderTab::Clients);
    QCOMPARE(messages.count(), 0);
}

void TestRemindersPage::firstTabWithRows_data()
{
    QTest::addColumn<QStringList>("kept"); // tables whose rows stay
    QTest::addColumn<bool>("reminders");
    QTest::addColumn<int>("tab");
    // Tab 0 holds both house follow-ups and house deals, so either table alone selects it; only
    // client follow-ups lead to tab 1, and with nothing left the page settles on tab 1 too.
    QTest::newRow("every list") << ReminderTables << true << 0;
    QTest::newRow("house follow-ups alone") << QStringList{QStringLiteral("T_gjREC")} << true << 0;
    QTest::newRow("house deals alone") << QStringList{QStringLiteral("T_cjREC")} << true << 0;
    QTest::newRow("client follow-ups alone") << QStringList{QStringLiteral("T_KHgjREC")} << true << 1;
    QTest::newRow("nothing") << QStringList{} << false << 1;
}

void TestRemindersPage::firstTabWithRows()
{
    QFETCH(QStringList, kept);
    QFETCH(bool, reminders);
    QFETCH(int, tab);
    MessageRecorder messages;
    // Deleting before the page exists means its first load already sees the emptied tables.
    for (const QString &table : ReminderTables) {
        if (!kept.contains(table))
            QVERIFY(db().execute(QStringLiteral("delete from ") + table));
    }
    auto page = makePage();
    page->applySession(session(QStringLiteral("admin"), false));
    // hasReminders is checked with no layouts loaded and the page not yet shown.
    QCOMPARE(page->hasReminders(), reminders);
    QCOMPARE(page->tabs()->tabText(0), QStringLiteral("房源提醒"));
    QCOMPARE(page->tabs()->tabText(1), QStringLiteral("客户提醒"));
    // Starts on the other tab so the expected index can only come from showFirstTabWithRows.
    page->tabs()->setCurrentIndex(1 - tab);
    page->showFirstTabWithRows();
    QCOMPARE(page->tabs()->currentIndex(), tab);
    QCOMPARE(messages.count(), 0);
}

void TestRemindersPage::currentGridFollowsFocusAndTab()
{
    MessageRecorder messages;
    auto page = makePage();
    page->applySession(session(QStringLiteral("admin"), false));
    page->loadLayouts();
    // A fixed size keeps the deals grid's rows on screen for the click below.
    page->resize(900, 600);
    page->show();
    // The window must be active for focus to reach the buttons and grid views.
    QApplication::setActiveWindow(page.get());
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    DataGrid *followUps = page->grid(ReminderQueries::HouseFollowUps);
    DataGrid *deals = page->grid(ReminderQueries::HouseDeals);
    DataGrid *clients = page->grid(ReminderQueries::ClientFollowUps);
    // grids lists the three kinds in this order, and each grid has its own layout name; null has
    // none.
    QCOMPARE(page->grids(), (QList<DataGrid *>{followUps, deals, clients}));
    QCOMPARE(page->layoutNameOf(followUps), GridLayoutNames::HouseFollowUpReminders);
    QCOMPARE(page->layoutNameOf(deals), GridLayoutNames::HouseDealReminders);
    QCOMPARE(page->layoutNameOf(clients), GridLayoutNames::ClientFollowUpReminders);
    QCOMPARE(page->layoutNameOf(nullptr), QString());

    page->tabs()->setCurrentIndex(0);
    auto *refresh = page->findChild<QPushButton *>(QStringLiteral("remindersRefreshButton"));
    // With focus on a button and no grid clicked yet, the current grid is the first grid on the
    // tab shown.
    refresh->setFocus();
    QCOMPARE(page->currentGrid(), followUps);

    // A click on the deals below makes them the grid the window's sort and
    // column commands act on, also once the focus has moved on.
    QTableView *view = deals->view();
    // Clicks the centre of row 1, column 0 in the deals view, which selects that row and gives the
    // view focus.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QTRY_VERIFY(view->hasFocus());
    QCOMPARE(page->currentGrid(), deals);
    QCOMPARE(deals->currentRow(), 1);
    refresh->setFocus();
    QCOMPARE(page->currentGrid(), deals);

    // Switching tabs moves the current grid to the clients tab's grid, whatever was clicked
    // before.
    page->tabs()->setCurrentIndex(1);
    QCOMPARE(page->currentGrid(), clients);
    QCOMPARE(messages.count(), 0);
}

QUELLON_TEST_MAIN(TestRemindersPage)
#include "tst_reminderspage.moc"
