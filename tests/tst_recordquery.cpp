/*
 * Tests the advanced house and client queries by running each condition through the list page's
 * own filter against fixture rows, and comparing the F_code values returned in F_mainID order.
 * init inserts the rows, including entries whose text holds quotes, percent signs, underscores,
 * backslashes and an or-clause. queryOf fills the query's text fields by column name, and listed
 * wraps the query's condition in the scope filter of a LoginSession. cleanup then requires the
 * MessageRecorder to be empty, so any statement error fails the test.
 */
#include "ClientListQuery.h"
#include "ClientQuery.h"
#include "Database.h"
#include "HouseListQuery.h"
#include "HouseQuery.h"
#include "LoginSession.h"
#include "StoredNames.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Lets LoginSession be used as a QTest data column.
Q_DECLARE_METATYPE(Quellon::LoginSession)

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {
// Stored as the code of houses 6 and 7 and typed into fields, so a row matches only where the text
// is compared literally as a bound value.
const QString Injection = QStringLiteral("' or 1=1 or F_code like '");

// The default scope is AllRecords, so a session built from a name alone sees every salesperson's
// records.
LoginSession sessionOf(const QString &name, int scope = LoginSession::AllRecords, const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    return s;
}

// Sets the fields named by their columns, the others stay empty.
template<typename Query>
Query queryOf(const SqlDialect &dialect, const QStringList &columns, const QStringList &values)
{
    // Texts are indexed in the same order as Query::fields(), which is how a column name is turned
    // into a position below.
    Query query(dialect);
    const QList<QueryField> fields = Query::fields();
    QStringList texts = query.texts();
    for (int i = 0; i < columns.size(); ++i) {
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const QueryField &f) { return f.column == columns.at(i); });
        if (field == fields.end())
            qFatal("no query field for %s", qPrintable(columns.at(i)));
        texts[int(field - fields.begin())] = values.at(i);
    }
    query.setTexts(texts);
    return query;
}
} // namespace

// The advanced query's condition, run as the list page runs it: live records
// of the operator's scope, narrowed by every filled field. Typed text only
// ever reaches the database as a bound value.
class TestRecordQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void houseFieldsList_data();
    void houseFieldsList();
    void entryDatesBoundBothEnds_data();
    void entryDatesBoundBothEnds();
    void clientFieldsList_data();
    void clientFieldsList();
    void filledMeansSomethingAsked();

private:
    QStringList listed(const QString &table, const SqlFragment &condition, const LoginSession &session);

    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestRecordQuery::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    Database &db = m_db->dm();
    const QString insertHouse = QStringLiteral(
        "insert into House(F_mainID,F_code,F_name,F_area,F_FWtype,F_FWhtype,F_FYaddress,F_LXphone,F_status,F_EmpName,"
        "F_editDate,F_flag) values(?,?,?,?,?,?,?,?,?,?,?,?)");
    // Regions are stored as paths starting from a double backslash root. Houses 4 and 5 differ
    // only by "_" against "X", so an underscore acting as a wildcard would match both.
    const QList<QVariantList> houses = {
        {1, "00000012", "12号楼", "\\\\杭州\\西湖", "住宅", "两室一厅", "阳光路1号", "0571-1234", "在售", "张三", "2024-05-01", 0},
        // Entered with a time of day, as an import may leave it.
        {2, "00001234", "阳光12", "\\\\杭州\\西湖\\北山", "住宅楼", "三室两厅", "O'Brien路", "13900001234", "已售", "李四",
         "2024-05-31 18:30:00", 0},
        {3, "00000003", "阳光花园", "\\\\杭州\\西湖区", "商铺", "一室", "100%满意街", "", "在售", "张三", "2024-06-01", 0},
        {4, "00000004", "旧楼", "\\\\上海\\浦东_新区", "住宅", "两室", "路\\号", "", "在售", "王五", "2024-04-30", 0},
        {5, "00000005", "新楼", "\\\\上海\\浦东X新区", "住宅", "两室", "复兴路", "", "在售", "王五", "2024-04-30", 0},
        {6, Injection, "", "", "", "", "", "", "", "张三", "2024-01-01", 0},
        {7, Injection, "", "", "", "", "", "", "", "李四", "2024-01-01", 0},
        // In the recycle bin: never listed.
        {8, "00000120", "阳光小区", "\\\\杭州\\西湖", "住宅", "两室", "阳光路", "", "在售", "张三", "2024-05-10", 2},
    };
    for (const QVariantList &house : houses)
        QVERIFY(db.execute(SqlFragment(insertHouse, house)));
    const QString insertClient = QStringLiteral(
        "insert into Client(F_mainID,F_code,F_cltName,F_sex,F_cltType,F_JYtype,F_area,F_empName,F_editDate,F_flag) "
        "values(?,?,?,?,?,?,?,?,?,?)");
    const QList<QVariantList> clients = {
        {1, "K0000001", "王小明", "男", "\\\\个人\\求购", "求购", "西湖,滨江", "张三", "2024-05-01", 0},
        {2, "K0000002", "小王", "女", "\\\\个人\\求购\\首套", "求租", "滨江", "李四", "2024-05-02", 0},
        {3, "K0000003", "王_丽", "女", "\\\\个人\\求购房", "求购", "萧山", "张三", "2024-05-03", 0},
        {4, "K0000004", "O'Neil", "男", "\\\\企业\\C:\\房源", "求租", "", "李四", "2024-05-04", 0},
    };
    // Client 3's category differs from client 1's only by a trailing character, so "and below" has
    // to stop at a path separator rather than match a prefix.
    for (const QVariantList &client : clients)
        QVERIFY(db.execute(SqlFragment(insertClient, client)));
}

void TestRecordQuery::cleanup()
{
    // Whatever the field held, no statement failed.
    QCOMPARE(m_messages->count(), 0);
    m_db.reset();
    m_messages.reset();
}

QStringList TestRecordQuery::listed(const QString &table, const SqlFragment &condition, const LoginSession &session)
{
    // The page's own filter with the query standing in for its search bar:
    // live records, the query, the scope.
    ListSearch search;
    search.advanced = condition;
    // Uses the filter the list page builds, so the live-record and scope rules apply exactly as on
    // the page.
    const SqlFragment filter = table == Table::House ? HouseListQuery::filter(search, session, m_db->dm().dialect())
                                                     : ClientListQuery::filter(search, session, m_db->dm().dialect());
    const SqlFragment statement = SqlFragment(QStringLiteral("select F_code from ") + table) + SqlFragment::where(filter)
                                  + SqlFragment(QStringLiteral(" order by F_mainID"));
    QStringList codes;
    QSqlQuery q;
    if (!m_db->dm().openQuery(statement, q))
        return {QStringLiteral("failed")};
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

void TestRecordQuery::houseFieldsList_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<LoginSession>("session");
    QTest::addColumn<QStringList>("codes");
    const LoginSession all = sessionOf(QStringLiteral("admin"));
    // Every row except house 8, which sits in the recycle bin, in F_mainID order.
    const QStringList everyLive = {"00000012", "00001234", "00000003", "00000004", "00000005", Injection, Injection};

    QTest::newRow("nothing filled") << QStringList{} << QStringList{} << all << everyLive;
    // Fields holding only blanks count as empty and narrow nothing.
    QTest::newRow("blanks only") << QStringList{"F_code", "F_name"} << QStringList{"  ", " "} << all << everyLive;
    // The code is trimmed and matched anywhere, so " 12 " finds 00000012 and 00001234; 00000120
    // also holds "12" but lies in the bin.
    QTest::newRow("code anywhere") << QStringList{"F_code"} << QStringList{" 12 "} << all
                                   << QStringList{"00000012", "00001234"};
    // Names match from their start: "12号楼" is found, "阳光12" is not.
    QTest::newRow("name from the start") << QStringList{"F_name"} << QStringList{"12"} << all << QStringList{"00000012"};
    QTest::newRow("type from the start") << QStringList{"F_FWtype"} << QStringList{"住宅"} << all
                                         << QStringList{"00000012", "00001234", "00000004", "00000005"};
    QTest::newRow("layout anywhere") << QStringList{"F_FWhtype"} << QStringList{"厅"} << all
                                     << QStringList{"00000012", "00001234"};
    // A region matches itself and its sub-regions, but not a sibling whose name merely begins the
    // same.
    QTest::newRow("region and below") << QStringList{"F_area"} << QStringList{"\\\\杭州\\西湖"} << all
                                      << QStringList{"00000012", "00001234"};
    QTest::newRow("region whose name holds a wildcard")
        << QStringList{"F_area"} << QStringList{"\\\\上海\\浦东_新区"} << all << QStringList{"00000004"};
    // The root region restricts nothing; it lists even houses whose region is empty.
    QTest::newRow("region root is everything") << QStringList{"F_area"} << QStringList{"\\\\"} << all << everyLive;
    // Text without the root prefix is matched anywhere in the region, sibling included.
    QTest::newRow("region typed as text") << QStringList{"F_area"} << QStringList{"西湖"} << all
                                          << QStringList{"00000012", "00001234", "00000003"};
    QTest::newRow("quote") << QStringList{"F_FYaddress"} << QStringList{"O'Brien"} << all << QStringList{"00001234"};
    QTest::newRow("percent") << QStringList{"F_FYaddress"} << QStringList{"100%满意"} << all << QStringList{"00000003"};
    QTest::newRow("backslash") << QStringList{"F_FYaddress"} << QStringList{"路\\号"} << all << QStringList{"00000004"};
    QTest::newRow("phone anywhere") << QStringList{"F_LXphone"} << QStringList{"1234"} << all
                                    << QStringList{"00000012", "00001234"};
    // A prefix match on the salesperson also finds house 6, whose other fields are empty.
    QTest::newRow("salesperson from the start") << QStringList{"F_EmpName"} << QStringList{"张"} << all
                                                << QStringList{"00000012", "00000003", Injection};
    // The name must start with the text and the status must match: house 2 is sold and house 8 is
    // in the bin, leaving house 3.
    QTest::newRow("fields AND-ed") << QStringList{"F_name", "F_status"} << QStringList{"阳光", "在售"} << all
                                   << QStringList{"00000003"};
    // Matched literally, the code finds both houses 6 and 7, and the own-records scope keeps only
    // the operator's house 6.
    QTest::newRow("widening code, own records")
        << QStringList{"F_code"} << QStringList{Injection} << sessionOf(QStringLiteral("张三"), LoginSession::OwnRecords)
        << QStringList{Injection};
    // No name contains the text, so nothing is listed, although every scope is open.
    QTest::newRow("widening name, all records") << QStringList{"F_name"} << QStringList{Injection} << all << QStringList{};
    // With a listed-salespersons scope, only that salesperson's records remain, even though the
    // operator is not on the list.
    QTest::newRow("listed salespersons")
        << QStringList{"F_name"} << QStringList{"阳光"}
        << sessionOf(QStringLiteral("赵六"), LoginSession::ListedSalespersons, {QStringLiteral("李四")})
        << QStringList{"00001234"};
    // An empty list in that scope lists nothing, instead of everything.
    QTest::newRow("empty salesperson list sees nothing")
        << QStringList{} << QStringList{} << sessionOf(QStringLiteral("赵六"), LoginSession::ListedSalespersons)
        << QStringList{};
}

void TestRecordQuery::houseFieldsList()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    QFETCH(LoginSession, session);
    QFETCH(QStringList, codes);
    const HouseQuery query = queryOf<HouseQuery>(m_db->dm().dialect(), columns, values);
    QCOMPARE(listed(QStringLiteral("House"), query.condition(), session), codes);
}

void TestRecordQuery::entryDatesBoundBothEnds_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("fromChecked");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<bool>("toChecked");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("codes");
    const QDate may1(2024, 5, 1);
    const QDate may31(2024, 5, 31);
    // Both bounds are inclusive: May 1 and the evening of May 31 are both in.
    QTest::newRow("both ends count") << true << true << may1 << true << may31 << QStringList{"00000012", "00001234"};
    QTest::newRow("one day") << true << true << may31 << true << may31 << QStringList{"00001234"};
    // An unticked lower end gives an upper bound only, and April 30 is inclusive.
    QTest::newRow("upper end only") << true << false << may1 << true << QDate(2024, 4, 30)
                                    << QStringList{"00000004", "00000005", Injection, Injection};
    QTest::newRow("lower end only") << true << true << QDate(2024, 5, 2) << false << may31
                                    << QStringList{"00001234", "00000003"};
    // Disabled, the range asks nothing even with both ends ticked.
    QTest::newRow("range off") << false << true << may1 << true << may31
                               << QStringList{"00000012", "00001234", "00000003", "00000004", "00000005", Injection,
                                              Injection};
}

void TestRecordQuery::entryDatesBoundBothEnds()
{
    QFETCH(bool, enabled);
    QFETCH(bool, fromChecked);
    QFETCH(QDate, from);
    QFETCH(bool, toChecked);
    QFETCH(QDate, to);
    QFETCH(QStringList, codes);
    HouseQuery query(m_db->dm().dialect());
    query.values().entered = EntryDateRange{enabled, fromChecked, from, toChecked, to};
    // With another field, so the range joins rather than replaces.
    query.values().status = QStringLiteral("在售");
    QStringList expected;
    for (const QString &code : codes) {
        if (code != QStringLiteral("00001234") && code != Injection)
            expected << code;
    }
    QCOMPARE(listed(QStringLiteral("House"), query.condition(), sessionOf(QStringLiteral("admin"))), expected);
    query.values().status.clear();
    QCOMPARE(listed(QStringLiteral("House"), query.condition(), sessionOf(QStringLiteral("admin"))), codes);
}

void TestRecordQuery::clientFieldsList_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<LoginSession>("session");
    QTest::addColumn<QStringList>("codes");
    const LoginSession all = sessionOf(QStringLiteral("admin"));
    // Prefix matching finds 王小明 and 王_丽 but not 小王, and the underscore is an ordinary character.
    QTest::newRow("name from the start") << QStringList{"F_cltName"} << QStringList{"王"} << all
                                         << QStringList{"K0000001", "K0000003"};
    QTest::newRow("quote in a name") << QStringList{"F_cltName"} << QStringList{"O'N"} << all << QStringList{"K0000004"};
    QTest::newRow("sex") << QStringList{"F_sex"} << QStringList{"女"} << all << QStringList{"K0000002", "K0000003"};
    // The category matches itself and its sub-category but not 求购房, which only begins with the
    // same text.
    QTest::newRow("category and below") << QStringList{"F_cltType"} << QStringList{"\\\\个人\\求购"} << all
                                        << QStringList{"K0000001", "K0000002"};
    // Backslashes inside a category name must not break the path match.
    QTest::newRow("backslash in a category name")
        << QStringList{"F_cltType"} << QStringList{"\\\\企业\\C:\\房源"} << all << QStringList{"K0000004"};
    // The wanted area is matched anywhere within a comma-separated value.
    QTest::newRow("wanted area anywhere") << QStringList{"F_area"} << QStringList{"滨江"} << all
                                          << QStringList{"K0000001", "K0000002"};
    QTest::newRow("transaction and scope")
        << QStringList{"F_JYtype"} << QStringList{"求购"} << sessionOf(QStringLiteral("张三"), LoginSession::OwnRecords)
        << QStringList{"K0000001", "K0000003"};
    // Client codes never equal the text, so nothing is listed.
    QTest::newRow("widening code, own records")
        << QStringList{"F_code"} << QStringList{Injection} << sessionOf(QStringLiteral("张三"), LoginSession::OwnRecords)
        << QStringList{};
    QTest::newRow("empty salesperson list sees nothing")
        << QStringList{"F_sex"} << QStringList{"男"} << sessionOf(QStringLiteral("赵六"), LoginSession::ListedSalespersons)
        << QStringList{};
}

void TestRecordQuery::clientFieldsList()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    QFETCH(LoginSession, session);
    QFETCH(QStringList, codes);
    const ClientQuery query = queryOf<ClientQuery>(m_db->dm().dialect(), columns, values);
    QCOMPARE(listed(QStringLiteral("Client"), query.condition(), session), codes);
}

void TestRecordQuery::filledMeansSomethingAsked()
{
    HouseQuery query(m_db->dm().dialect());
    // A new query and one holding only blanks both count as unfilled.
    QVERIFY(!query.isFilled());
    query.values().address = QStringLiteral("  ");
    QVERIFY(!query.isFilled());
    // The range with both ends unticked asks for nothing.
    query.values().entered = EntryDateRange{true, false, QDate(2024, 5, 1), false, QDate(2024, 5, 31)};
    QVERIFY(!query.isFilled());
    QVERIFY(query.condition().isEmpty());
    query.values().entered.toChecked = true;
    // Ticking one end is enough to make the query filled.
    QVERIFY(query.isFilled());
    ClientQuery client(m_db->dm().dialect());
    QVERIFY(!client.isFilled());
    // A single client field, such as the salesperson, makes the client query filled.
    client.values().salesperson = QStringLiteral("张三");
    QVERIFY(client.isFilled());
}

QUELLON_GUILESS_TEST_MAIN(TestRecordQuery)
#include "tst_recordquery.moc"
