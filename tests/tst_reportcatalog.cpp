/*
 * Checks the report catalog without a database. It checks which template file each menu command
 * maps to and whether an entry applies for given counts of listed houses, clients and due
 * reminders. It also checks the order of the menu and manager captions and which list the reminder
 * print and design entries bind. Every test asks ReportCatalog directly for entries through
 * forCommand, the menu and manager lists, find, reminderPrint or reminderDesign. Entry conditions
 * are judged with applies against a ReportListCounts built by counts.
 */
#include "ReportCatalog.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;

// Registering the type lets ReportListCounts serve as a QTest data column via addColumn and be
// read back with QFETCH; the data functions below depend on it.
Q_DECLARE_METATYPE(Quellon::ReportListCounts)

namespace {

// Reminder counts default to zero, so counts(3, 2) means three houses, two clients and no reminder
// of any kind due.
ReportListCounts counts(int houses, int clients, int houseFollowUps = 0, int houseDeals = 0, int clientFollowUps = 0)
{
    ReportListCounts c;
    c.houses = houses;
    c.clients = clients;
    c.houseFollowUpReminders = houseFollowUps;
    c.houseDealReminders = houseDeals;
    c.clientFollowUpReminders = clientFollowUps;
    return c;
}

// Reduces entries to their captions so menu order can be compared as a plain string list.
QStringList captions(const QList<ReportEntry> &entries)
{
    QStringList out;
    for (const ReportEntry &e : entries)
        out << e.caption;
    return out;
}

} // namespace

// Which template each report entry prints, and when it prints anything.
class TestReportCatalog : public QObject
{
    Q_OBJECT
private slots:
    void menuEntries_data();
    void menuEntries();
    void listsInOrder();
    void managerOpensWhatTheMenuOpens_data();
    void managerOpensWhatTheMenuOpens();
    void reminders_data();
    void reminders();
};

void TestReportCatalog::menuEntries_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<ReportListCounts>("lists");
    QTest::addColumn<bool>("prints");

    // Each house entry is tried with houses listed and with only clients listed; each client entry
    // with both lists filled and with only houses, so a condition must look at its own list alone.
    const ReportListCounts both = counts(3, 2);
    const ReportListCounts housesOnly = counts(3, 0);
    const ReportListCounts clientsOnly = counts(0, 2);
    // The five house commands and the template each must print; house rows are named after the
    // file, client rows by command number.
    const QList<QPair<Command, const char *>> houseEntries = {
        {Command::HouseDetailReport, "frFyXianqing.frf"}, {Command::HouseListReport, "frFyList.frf"},
        {Command::HouseFollowUpReport, "frFyGenjin.frf"}, {Command::HouseDealReport, "frFyChengJiao.frf"},
        {Command::HouseMatchReport, "frFyPiPei.frf"}};
    for (const auto &[command, file] : houseEntries) {
        QTest::addRow("%s, houses listed", file) << int(command) << file << housesOnly << true;
        QTest::addRow("%s, no house", file) << int(command) << file << clientsOnly << false;
    }
    const QList<QPair<Command, const char *>> clientEntries = {
        {Command::ClientDetailReport, "frKhXianqing.frf"}, {Command::ClientListReport, "frKhList.frf"},
        {Command::ClientFollowUpReport, "frKhGenJin.frf"}, {Command::ClientDealReport, "frKhPiPei.frf"}};
    for (const auto &[command, file] : clientEntries) {
        QTest::addRow("%d, clients listed", int(command)) << int(command) << file << both << true;
        // The houses do not stand in for an empty client list.
        QTest::addRow("%d, no client", int(command)) << int(command) << file << housesOnly << false;
    }
}

void TestReportCatalog::menuEntries()
{
    QFETCH(int, command);
    QFETCH(QString, file);
    QFETCH(ReportListCounts, lists);
    QFETCH(bool, prints);
    // forCommand returns null for a command without a report, so the pointer is checked before it
    // is dereferenced.
    const ReportEntry *entry = ReportCatalog::forCommand(Command(command));
    QVERIFY(entry);
    QCOMPARE(entry->templateFile, file);
    QCOMPARE(ReportCatalog::applies(*entry, lists), prints);
    // Menu entries bind none of the reminder lists; only the reminder entries below do.
    QCOMPARE(entry->boundList, ReportEntry::BoundList::None);
}

void TestReportCatalog::listsInOrder()
{
    QCOMPARE(captions(ReportCatalog::houseMenu()),
             (QStringList{"当前房源详单", "房源记录列表", "当前房源及跟进记录", "当前房源及成交记录", "当前房源及匹配记录"}));
    QCOMPARE(captions(ReportCatalog::clientMenu()), (QStringList{"当前客户详单", "客户记录列表", "当前客户及跟进记录", "当前客户及成交记录"}));
    // The house manager offers exactly the house menu; the client manager differs from the client
    // menu in its last caption.
    QCOMPARE(captions(ReportCatalog::houseManager()), captions(ReportCatalog::houseMenu()));
    QCOMPARE(captions(ReportCatalog::clientManager()), (QStringList{"当前客户详单", "客户记录列表", "当前客户及跟进记录", "当前客户及匹配记录"}));
    // Export and design commands have no catalog entry and get null.
    QVERIFY(!ReportCatalog::forCommand(Command::ExportHouses));
    QVERIFY(!ReportCatalog::forCommand(Command::DesignHouseReport));
}

void TestReportCatalog::managerOpensWhatTheMenuOpens_data()
{
    QTest::addColumn<bool>("clients");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("command");
    QTest::newRow("house follow-ups") << false << "当前房源及跟进记录" << int(Command::HouseFollowUpReport);
    QTest::newRow("house matches") << false << "当前房源及匹配记录" << int(Command::HouseMatchReport);
    QTest::newRow("house list") << false << "房源记录列表" << int(Command::HouseListReport);
    QTest::newRow("client matches and deals") << true << "当前客户及匹配记录" << int(Command::ClientDealReport);
    QTest::newRow("client detail") << true << "当前客户详单" << int(Command::ClientDetailReport);
}

void TestReportCatalog::managerOpensWhatTheMenuOpens()
{
    QFETCH(bool, clients);
    QFETCH(QString, caption);
    QFETCH(int, command);
    // find looks an entry up by caption in the chosen manager list; it must share template and
    // condition with the menu command, e.g. the client manager's matches caption with the client
    // deal command.
    const ReportEntry *managed = ReportCatalog::find(clients ? ReportCatalog::clientManager() : ReportCatalog::houseManager(), caption);
    QVERIFY(managed);
    QCOMPARE(managed->templateFile, ReportCatalog::forCommand(Command(command))->templateFile);
    QCOMPARE(managed->condition, ReportCatalog::forCommand(Command(command))->condition);
}

void TestReportCatalog::reminders_data()
{
    QTest::addColumn<bool>("clientTab");
    QTest::addColumn<bool>("design");
    QTest::addColumn<ReportListCounts>("lists");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bound");
    QTest::addColumn<bool>("runs");

    const int houseDeals = int(ReportEntry::BoundList::HouseDealReminders);
    const int clientFollowUps = int(ReportEntry::BoundList::ClientFollowUpReminders);
    // The house tab binds the house-deal reminder list yet runs when either house follow-ups or
    // house deals are due; client follow-ups alone do not make it run.
    QTest::newRow("house print, follow-ups due") << false << false << counts(5, 5, 1, 0, 0) << "frFyAwoke.frf" << houseDeals << true;
    QTest::newRow("house print, deals due") << false << false << counts(5, 5, 0, 2, 0) << "frFyAwoke.frf" << houseDeals << true;
    QTest::newRow("house print, only clients due") << false << false << counts(5, 5, 0, 0, 3) << "frFyAwoke.frf" << houseDeals << false;
    QTest::newRow("client print, due") << true << false << counts(0, 0, 0, 0, 1) << "frKhAwoke.frf" << clientFollowUps << true;
    QTest::newRow("client print, only houses due") << true << false << counts(5, 5, 1, 1, 0) << "frKhAwoke.frf" << clientFollowUps << false;
    // Design entries apply with every count zero, so a template can be designed when nothing is
    // due.
    QTest::newRow("house design, nothing due") << false << true << counts(0, 0) << "frFyAwoke.frf" << houseDeals << true;
    QTest::newRow("client design, nothing due") << true << true << counts(0, 0) << "frKhAwoke.frf" << clientFollowUps << true;
}

void TestReportCatalog::reminders()
{
    QFETCH(bool, clientTab);
    QFETCH(bool, design);
    QFETCH(ReportListCounts, lists);
    QFETCH(QString, file);
    QFETCH(int, bound);
    QFETCH(bool, runs);
    const auto tab = clientTab ? ReportCatalog::ReminderTab::Clients : ReportCatalog::ReminderTab::Houses;
    // Both calls return the entry by value, unlike forCommand.
    const ReportEntry entry = design ? ReportCatalog::reminderDesign(tab) : ReportCatalog::reminderPrint(tab);
    QCOMPARE(entry.templateFile, file);
    QCOMPARE(int(entry.boundList), bound);
    QCOMPARE(ReportCatalog::applies(entry, lists), runs);
}

QUELLON_GUILESS_TEST_MAIN(TestReportCatalog)
#include "tst_reportcatalog.moc"
