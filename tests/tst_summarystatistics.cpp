/*
 * Checks the house and client summary statistics from SQL through to the printout. Grouping
 * statements are built per subject, grouping item and login scope, then run through SummaryReader
 * on its worker. The grouped counts, total and house count are compared against a fixture of five
 * houses and four clients. Other cases pass hand-made SummaryResult values straight to the title,
 * chart, list model and printout builders, so those checks need no database. init builds a fresh
 * FixtureDatabase before each test and cleanup drops it, so the deletes and table renames made by
 * one test never reach the next.
 */
#include "LoginSession.h"
#include "OfficeBuilder.h"
#include "ReportPage.h"
#include "ReportRun.h"
#include "SummaryPrintout.h"
#include "SummaryReader.h"
#include "SummaryStatistics.h"
#include "SummaryTableModel.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QFont>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::OfficeBuilder;

namespace {

// Builds a login with the given scope. The salesperson list is filled only in the
// listed-salespersons cases, and is empty in every other case.
LoginSession session(int scope, const QString &name, const QStringList &salespersons = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = salespersons;
    return s;
}

// "label=count" a group, "<null>" for a group without a value, in the
// result's order.
QString groupsText(const SummaryResult &result)
{
    QStringList out;
    for (const SummaryGroup &group : result.groups)
        out << (group.isNull ? QStringLiteral("<null>") : group.label) + QLatin1Char('=') + QString::number(group.count);
    return out.join(QLatin1Char(','));
}

// Reads through the worker, as the window does.
SummaryResult readOnWorker(Database &db, const SqlFragment &groups, const SqlFragment &houseCount)
{
    // The reader is created on the caller's stack and waited on in place, so each call starts with
    // no other read pending.
    SummaryReader reader(db);
    // The spy is attached before read() so that a finished signal emitted straight away is still
    // recorded.
    QSignalSpy finished(&reader, &SummaryReader::finished);
    reader.read(groups, houseCount);
    // If nothing arrives within 30 seconds, the caller gets a default-constructed result instead
    // of the test hanging.
    if (!finished.wait(30000))
        return {};
    // The result travels as the first argument of the first finished signal.
    return finished.first().first().value<SummaryResult>();
}

QVariantMap houseRow(const QVariantList &values)
{
    // The entries of values are read in this column order, which is the order named by the comment
    // in init. Each list must hold one entry per column.
    static const QStringList columns = {QStringLiteral("F_FWtype"), QStringLiteral("F_FWhtype"), QStringLiteral("F_QStype"),
                                        QStringLiteral("F_TDtype"), QStringLiteral("F_LH"),      QStringLiteral("F_LaiYuan"),
                                        QStringLiteral("F_Status"), QStringLiteral("F_empName"), QStringLiteral("F_flag")};
    QVariantMap row;
    // An invalid value leaves the column out, so it stays null.
    for (int i = 0; i < columns.size(); ++i) {
        // A null QVariant from init is invalid, so its column is never inserted.
        if (values.at(i).isValid())
            row.insert(columns.at(i), values.at(i));
    }
    return row;
}

QVariantMap clientRow(const QVariantList &values)
{
    // Same scheme as houseRow, for the seven client columns in the order given by the client
    // comment in init.
    static const QStringList columns = {QStringLiteral("F_Sex"),    QStringLiteral("F_ZJname"), QStringLiteral("F_JYtype"),
                                        QStringLiteral("F_LaiYuan"), QStringLiteral("F_Status"), QStringLiteral("F_empName"),
                                        QStringLiteral("F_flag")};
    QVariantMap row;
    for (int i = 0; i < columns.size(); ++i) {
        if (values.at(i).isValid())
            row.insert(columns.at(i), values.at(i));
    }
    return row;
}

} // namespace

// Houses and clients counted by one attribute: live records within the
// operator's scope, read off the window's thread.
class TestSummaryStatistics : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Dropping the fixture here, and rebuilding it in init, keeps each test's deletes and table
    // renames out of the next test.
    void cleanup() { m_db.reset(); }

    void groupsCountLiveRecordsInScope_data();
    void groupsCountLiveRecordsInScope();
    void emptyHouseTableGivesNoGroups();
    void houseGroupsCountFromAnIndex();
    void titleFollowsTheChosenItem_data();
    void titleFollowsTheChosenItem();
    void chartKeepsNullAndEmptyGroupsApart();
    void listKeepsItsTotalBelowTheGroups_data();
    void listKeepsItsTotalBelowTheGroups();
    void failedReadingHasNothing();
    void newerReadingOvertakesOlder();
    void printoutHasChartListAndTotal_data();
    void printoutHasChartListAndTotal();

private:
    // Owned by the test object and replaced before every test function.
    std::unique_ptr<FixtureDatabase> m_db;
};

void TestSummaryStatistics::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    // A fixture that failed to open stops init before any rows are written.
    QVERIFY(m_db->isValid());
    OfficeBuilder office(m_db->dm());
    // Invalid, so houseRow and clientRow leave that column unset; the expected groups count such
    // rows as <null>.
    const QVariant null;
    // 类型, 户型, 权属, 土地, 落户, 来源, 状态, 业务员, F_flag
    const QList<QVariantList> houses = {
        {"住宅", "两室", "私产", "出让", "能", "网络", "在售", "张三", 0},
        {"住宅", "三室", "公产", "划拨", "否", "中介", "", "O'Brien", 0},
        {"商铺", "两室", "私产", null, "能", "网络", null, "李四", 0},
        // In the recycle bin: counted nowhere.
        {"住宅", "三室", "私产", "出让", "能", "网络", "在售", "张三", 2},
        {null, "", "私产", "出让", null, "报纸", "在售", "张三", 0},
    };
    // Four houses stay live: rows 1, 2, 3 and 5. This is why every AllRecords case expects a house
    // count of 4.
    for (const QVariantList &house : houses)
        QVERIFY(office.house(houseRow(house)) > 0);
    // 性别, 证件, 交易, 来源, 状态, 业务员, F_flag
    const QList<QVariantList> clients = {
        {"男", "身份证", "求购", "网络", "有效", "张三", 0},
        {"女", "护照", "求租", "中介", "", "O'Brien", 0},
        {"男", null, "求购", "网络", null, "李四", 0},
        {"女", "身份证", "求租", "网络", "有效", "张三", 2},
    };
    // Three clients stay live, since the fourth has F_flag 2; e.g. sex gives 女=1,男=2.
    for (const QVariantList &client : clients)
        QVERIFY(office.client(clientRow(client)) > 0);
}

void TestSummaryStatistics::groupsCountLiveRecordsInScope_data()
{
    QTest::addColumn<int>("subject");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QStringList>("salespersons");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<qint64>("houses");
    // Stored as int because the data columns are declared int; the test converts them back to
    // SummarySubject.
    const int H = int(SummarySubject::Houses);
    const int C = int(SummarySubject::Clients);
    const int all = LoginSession::AllRecords;
    const int own = LoginSession::OwnRecords;
    const int listed = LoginSession::ListedSalespersons;
    const QString admin = QStringLiteral("admin");

    // Live types are 住宅, 住宅, 商铺 and one null, hence <null>=1,住宅=2,商铺=1. In the expected strings
    // the null group comes first, then empty text, then the labels.
    QTest::newRow("house type") << H << "房屋类型" << all << admin << QStringList() << "<null>=1,住宅=2,商铺=1" << 4LL;
    QTest::newRow("layout: empty text") << H << "房屋户型" << all << admin << QStringList() << "=1,三室=1,两室=2" << 4LL;
    // No house has a null ownership, so this grouping has no <null> entry.
    QTest::newRow("ownership") << H << "权属性质" << all << admin << QStringList() << "公产=1,私产=3" << 4LL;
    QTest::newRow("land") << H << "土地性质" << all << admin << QStringList() << "<null>=1,出让=2,划拨=1" << 4LL;
    QTest::newRow("residence") << H << "能否落户" << all << admin << QStringList() << "<null>=1,否=1,能=2" << 4LL;
    QTest::newRow("house source") << H << "信息来源" << all << admin << QStringList() << "中介=1,报纸=1,网络=2" << 4LL;
    QTest::newRow("house status: null and empty apart")
        << H << "状    态" << all << admin << QStringList() << "<null>=1,=1,在售=2" << 4LL;
    QTest::newRow("house salesperson") << H << "业 务 员" << all << admin << QStringList() << "O'Brien=1,张三=2,李四=1" << 4LL;
    // O'Brien owns one live house, row 2, so both the group and the house count are 1. The quote
    // in the name must survive into the statement.
    QTest::newRow("own records, a name with a quote")
        << H << "业 务 员" << own << "O'Brien" << QStringList() << "O'Brien=1" << 1LL;
    // O'Brien's only house has an empty status, so the single group is the empty label.
    QTest::newRow("own records, status") << H << "状    态" << own << "O'Brien" << QStringList() << "=1" << 1LL;
    // 张三's live houses are rows 1 (住宅) and 5 (null type), and 李四's is row 3 (商铺): three groups of
    // 1 and a house count of 3. The operator 王五 owns nothing.
    QTest::newRow("listed salespersons") << H << "房屋类型" << listed << "王五" << QStringList{"张三", "李四"}
                                         << "<null>=1,住宅=1,商铺=1" << 3LL;
    // An empty salesperson list in this scope matches no records: no groups, and a house count of
    // 0.
    QTest::newRow("listed: nobody") << H << "房屋类型" << listed << "王五" << QStringList() << "" << 0LL;

    // The house count comes from houseCountStatement, which depends on the login only, so client
    // groupings still expect 4 houses.
    QTest::newRow("sex") << C << "性    别" << all << admin << QStringList() << "女=1,男=2" << 4LL;
    QTest::newRow("id document") << C << "证件名称" << all << admin << QStringList() << "<null>=1,护照=1,身份证=1" << 4LL;
    QTest::newRow("transaction") << C << "交易类型" << all << admin << QStringList() << "求租=1,求购=2" << 4LL;
    QTest::newRow("client source") << C << "信息来源" << all << admin << QStringList() << "中介=1,网络=2" << 4LL;
    QTest::newRow("client status") << C << "状    态" << all << admin << QStringList() << "<null>=1,=1,有效=1" << 4LL;
    QTest::newRow("client salesperson") << C << "业 务 员" << all << admin << QStringList() << "O'Brien=1,张三=1,李四=1" << 4LL;
    // 张三 has one live client, since his other client is recycled, and two live houses (rows 1 and
    // 5), hence 张三=1 with a house count of 2.
    QTest::newRow("client, own records") << C << "业 务 员" << own << "张三" << QStringList() << "张三=1" << 2LL;
}

void TestSummaryStatistics::groupsCountLiveRecordsInScope()
{
    QFETCH(int, subject);
    QFETCH(QString, item);
    QFETCH(int, scope);
    QFETCH(QString, operatorName);
    QFETCH(QStringList, salespersons);
    QFETCH(QString, groups);
    QFETCH(qint64, houses);
    const auto which = SummarySubject(subject);
    const QList<SummaryGrouping> list = SummaryStatistics::groupings(which);
    // The item labels keep their inner spaces, e.g. 状    态, so the lookup needs an exact match.
    // The test fails below if no grouping has that label.
    int row = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).item == item)
            row = i;
    }
    QVERIFY2(row >= 0, qPrintable(item));
    const LoginSession who = session(scope, operatorName, salespersons);
    QuellonTest::MessageRecorder messages;
    // Both statements are read together, as in the window: the groups for the chosen item and the
    // house count for the same login.
    const SummaryResult result = readOnWorker(m_db->dm(), SummaryStatistics::groupStatement(which, row, who),
                                              SummaryStatistics::houseCountStatement(who));
    QVERIFY2(result.ok(), qPrintable(result.error.text()));
    QCOMPARE(groupsText(result), groups);
    QCOMPARE(result.houseCount, houses);
    qint64 total = 0;
    for (const SummaryGroup &group : result.groups)
        total += group.count;
    // The total must equal the sum of the group counts, so no group is dropped or counted twice.
    QCOMPARE(result.total, total);
    // The worker tells the user nothing itself.
    QCOMPARE(messages.count(), 0);
}

void TestSummaryStatistics::emptyHouseTableGivesNoGroups()
{
    // Every house row, live or recycled, is removed, so every grouping reads an empty table.
    QVERIFY(m_db->dm().execute(QStringLiteral("delete from House")));
    const LoginSession who = session(LoginSession::AllRecords, QStringLiteral("admin"));
    const QList<SummaryGrouping> list = SummaryStatistics::groupings(SummarySubject::Houses);
    // There are eight house groupings, one for each attribute in the house data rows above.
    QCOMPARE(list.size(), 8);
    for (int row = 0; row < list.size(); ++row) {
        const SummaryResult result = readOnWorker(m_db->dm(), SummaryStatistics::groupStatement(SummarySubject::Houses, row, who),
                                                  SummaryStatistics::houseCountStatement(who));
        QVERIFY(result.ok());
        QVERIFY(result.groups.isEmpty());
        QCOMPARE(result.total, 0);
        QCOMPARE(result.houseCount, 0);
        // With no groups, the title falls back to the fixed houses text instead of one built from
        // the item.
        QCOMPARE(SummaryStatistics::titleAfter(SummarySubject::Houses, list.at(row).item,
                                               SummaryStatistics::initialTitle(SummarySubject::Houses), result),
                 QStringLiteral("合同数分析图"));
    }
}

void TestSummaryStatistics::houseGroupsCountFromAnIndex()
{
    if (m_db->onServer())
        QSKIP("the server plans by its statistics, not by the indexes alone: the plan of a small table says nothing");
    // Read row by row, each grouping of 200,000 houses takes a third of a
    // second; from an index of the flag and the attribute a tenth of that.
    const LoginSession who = session(LoginSession::AllRecords, QStringLiteral("admin"));
    const QList<SummaryGrouping> list = SummaryStatistics::groupings(SummarySubject::Houses);
    for (int row = 0; row < list.size(); ++row) {
        // The query runs against the fixture's default connection. SQLite's explain query plan
        // returns one row per plan step, with the step's detail in column 3.
        QSqlQuery q;
        QVERIFY(m_db->dm().openQuery(SqlFragment(QStringLiteral("explain query plan "))
                                         + SummaryStatistics::groupStatement(SummarySubject::Houses, row, who),
                                     q));
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        // Every one of the house groupings must be answered from a covering index of House. On
        // failure the message names the grouped column and the whole plan.
        QVERIFY2(text.contains(QStringLiteral("House USING COVERING INDEX")), qPrintable(list.at(row).column + QLatin1Char(' ') + text));
    }
}

void TestSummaryStatistics::titleFollowsTheChosenItem_data()
{
    QTest::addColumn<int>("subject");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("outcome"); // groups, empty, failed
    QTest::addColumn<QString>("title");
    const int H = int(SummarySubject::Houses);
    const int C = int(SummarySubject::Clients);
    QTest::newRow("house status keeps its blanks") << H << "状    态" << "groups" << "状    态/房源数分析图";
    QTest::newRow("client salesperson") << C << "业 务 员" << "groups" << "业 务 员/客户数分析图";
    QTest::newRow("house, empty result") << H << "房屋类型" << "empty" << "合同数分析图";
    QTest::newRow("client, empty result") << C << "性    别" << "empty" << "房源数分析图";
    QTest::newRow("client, failed") << C << "性    别" << "failed" << "房源数分析图";
}

void TestSummaryStatistics::titleFollowsTheChosenItem()
{
    QFETCH(int, subject);
    QFETCH(QString, item);
    QFETCH(QString, outcome);
    QFETCH(QString, title);
    SummaryResult result;
    // Three outcomes are built by hand: one group means a successful read with data, a default
    // result is empty, and a connection error marks the read as failed.
    if (outcome == QLatin1String("groups"))
        result.groups << SummaryGroup{QStringLiteral("x"), false, 1};
    if (outcome == QLatin1String("failed"))
        result.error = QSqlError(QStringLiteral("gone"), {}, QSqlError::ConnectionError);
    const auto which = SummarySubject(subject);
    // The title is built from the item only when there are groups; an empty or failed read yields
    // the fixed per-subject text from the data rows.
    QCOMPARE(SummaryStatistics::titleAfter(which, item, SummaryStatistics::initialTitle(which), result), title);
}

void TestSummaryStatistics::chartKeepsNullAndEmptyGroupsApart()
{
    SummaryResult result;
    // A null group, an empty-text group, a single space and a real label. All four must reach the
    // chart as separate points.
    result.groups = {{QString(), true, 1}, {QString(), false, 2}, {QStringLiteral(" "), false, 3}, {QStringLiteral("在售"), false, 4}};
    const ReportChart houses = SummaryStatistics::chart(SummarySubject::Houses, QStringLiteral("状    态/房源数分析图"), result);
    QCOMPARE(houses.type, ChartType::Bar);
    QVERIFY(houses.shaded); // the house page's 3-D view
    QCOMPARE(houses.title, QStringLiteral("状    态/房源数分析图"));
    const QList<ChartPoint> expected = {{QString(), 1}, {QString(), 2}, {QStringLiteral(" "), 3}, {QStringLiteral("在售"), 4}};
    // The null and the empty group both get an empty label but are not merged; the single space is
    // kept as it is.
    QCOMPARE(houses.points, expected);
    const ReportChart clients = SummaryStatistics::chart(SummarySubject::Clients, QStringLiteral("t"), result);
    QCOMPARE(clients.type, ChartType::Pie);
    // Clients use a pie instead of a bar, with the same points.
    QCOMPARE(clients.points, expected);
}

void TestSummaryStatistics::listKeepsItsTotalBelowTheGroups_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    const QString total = QStringLiteral("合计=10");
    // Column -1 leaves the groups in the order they were read. The total row, with the given total
    // 10 rather than the sum of 1+2+4+3, always follows the groups.
    QTest::newRow("as read") << -1 << int(Qt::AscendingOrder) << QStringList{"=1", "=2", "住宅=4", "商铺=3", total};
    QTest::newRow("by count, most first")
        << 1 << int(Qt::DescendingOrder) << QStringList{"住宅=4", "商铺=3", "=2", "=1", total};
    QTest::newRow("by count, fewest first")
        << 1 << int(Qt::AscendingOrder) << QStringList{"=1", "=2", "商铺=3", "住宅=4", total};
    QTest::newRow("by name, backwards")
        << 0 << int(Qt::DescendingOrder) << QStringList{"商铺=3", "住宅=4", "=2", "=1", total};
}

void TestSummaryStatistics::listKeepsItsTotalBelowTheGroups()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    SummaryResult result;
    result.groups = {{QString(), true, 1}, {QString(), false, 2}, {QStringLiteral("住宅"), false, 4}, {QStringLiteral("商铺"), false, 3}};
    result.total = 10;
    SummaryTableModel model;
    model.setResult(result);
    // Sorting reorders only the four group rows; the expected lists end with the total row in
    // every case.
    model.sort(column, Qt::SortOrder(order));
    const auto rows = [&] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 0).data().toString() + QLatin1Char('=') + model.index(r, 1).data().toString();
        return out;
    };
    QCOMPARE(rows(), expected);
    QCOMPARE(model.groupCount(), 4);
    // Row 4 is the total row: groupCount() is 4 and the bold font marks it in the view.
    QVERIFY(model.isTotalRow(4));
    QVERIFY(!model.isTotalRow(3));
    QVERIFY(model.index(4, 0).data(Qt::FontRole).value<QFont>().bold());
    // A new result keeps the order asked for; one without groups has no total.
    model.setResult(result);
    QCOMPARE(rows(), expected);
    // An empty result leaves the model with no rows at all, not even a total row.
    model.setResult({});
    QCOMPARE(model.rowCount(), 0);
}

void TestSummaryStatistics::failedReadingHasNothing()
{
    // Renaming the Client table makes the client grouping statement fail, while the house count
    // statement can still run.
    QVERIFY(m_db->dm().execute(QStringLiteral("alter table Client rename to ClientGone")));
    const LoginSession who = session(LoginSession::AllRecords, QStringLiteral("admin"));
    const SummaryResult result = readOnWorker(m_db->dm(), SummaryStatistics::groupStatement(SummarySubject::Clients, 0, who),
                                              SummaryStatistics::houseCountStatement(who));
    QVERIFY(!result.ok());
    // The house count read before the failure is not passed off as current.
    QCOMPARE(result.houseCount, -1);
    QVERIFY(result.groups.isEmpty());
    // The text shown to the user begins with the fixed connection-failure prefix, followed by the
    // error details.
    QVERIFY(SummaryStatistics::failureMessage(result.error).startsWith(QStringLiteral("打开操作失败，请检查数据连接... ")));
}

void TestSummaryStatistics::newerReadingOvertakesOlder()
{
    const LoginSession who = session(LoginSession::AllRecords, QStringLiteral("admin"));
    SummaryReader reader(m_db->dm());
    QSignalSpy finished(&reader, &SummaryReader::finished);
    // The second read is started before the first can report, so the first read's result must
    // never be emitted.
    reader.read(SummaryStatistics::groupStatement(SummarySubject::Houses, 0, who), SummaryStatistics::houseCountStatement(who));
    reader.read(SummaryStatistics::groupStatement(SummarySubject::Houses, 2, who), SummaryStatistics::houseCountStatement(who));
    QVERIFY(finished.wait(30000));
    // This gives a late signal from the first read time to arrive before the spy's count is
    // checked.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    // Grouping row 2 is ownership, matching the ownership data case: 公产=1,私产=3.
    QCOMPARE(groupsText(finished.first().first().value<SummaryResult>()), QStringLiteral("公产=1,私产=3"));
    QVERIFY(!reader.isReading());
}

// The printout draws its chart from the list it prints, as the window draws
// it, and ends the list with the total.
void TestSummaryStatistics::printoutHasChartListAndTotal_data()
{
    QTest::addColumn<int>("subject");
    QTest::newRow("houses") << int(SummarySubject::Houses);
    QTest::newRow("clients") << int(SummarySubject::Clients);
}

void TestSummaryStatistics::printoutHasChartListAndTotal()
{
    QFETCH(int, subject);
    const auto which = SummarySubject(subject);
    SummaryResult result;
    result.groups = {{QString(), true, 1}, {QString(), false, 2}, {QStringLiteral("住宅"), false, 12}};
    result.total = 15;
    const QString title = QStringLiteral("房屋类型/房源数分析图");

    ReportRun run;
    QSignalSpy done(&run, &ReportRun::finished);
    // The run may already be finished when start() returns, so the spy is waited on only when it
    // is not.
    run.start(SummaryPrintout::build(which, title), SummaryPrintout::data(result));
    if (!run.isFinished())
        QVERIFY(done.wait(30000));
    QVERIFY2(run.errorText().isEmpty(), qPrintable(run.errorText()));
    QCOMPARE(run.pageCount(), 1);
    QStringList texts;
    QList<ReportChart> charts;
    double chartBottom = 0;
    double headerTop = -1;
    // Scans the single page once, collecting every text and chart. It records the chart's bottom
    // edge and the top edge of the list header 行业类别.
    for (const PageElement &e : run.page(0).elements) {
        if (e.kind == PageElement::Kind::Chart) {
            charts << e.chart;
            chartBottom = e.rect.bottom();
        } else if (e.kind == PageElement::Kind::Text) {
            texts << e.text;
            if (e.text == QStringLiteral("行业类别"))
                headerTop = e.rect.top();
        }
    }
    QCOMPARE(charts.size(), 1);
    const ReportChart shown = SummaryStatistics::chart(which, title, result);
    // The printed chart must equal the one the window builds from the same result, title and
    // subject, in points, type and shading.
    QCOMPARE(charts.first().points, shown.points);
    QCOMPARE(charts.first().type, shown.type);
    QCOMPARE(charts.first().shaded, shown.shaded);
    QVERIFY(texts.contains(title));
    QVERIFY(texts.contains(QStringLiteral("住宅")));
    QVERIFY(texts.contains(QStringLiteral("12")));
    QVERIFY(texts.contains(QStringLiteral("数量")));
    // The list follows the chart instead of printing over it; the total
    // comes last, once.
    QVERIFY(headerTop >= chartBottom);
    QCOMPARE(texts.count(QStringLiteral("合计")), 1);
    // The last two texts on the page are the total label and its value, the given total 15.
    QCOMPARE(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("合计"), QStringLiteral("15")}));
}

QUELLON_TEST_MAIN(TestSummaryStatistics)
#include "tst_summarystatistics.moc"
