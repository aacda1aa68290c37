/*
 * Each test starts from a fresh FixtureDatabase filled by OfficeBuilder in init and dropped in
 * cleanup: two houses, two clients, their follow-ups, deals and matches, and an orphan follow-up
 * whose link number has no house. Cases build DetailStatistics queries from a Conditions panel, a
 * LoginSession and the database's dialect, run the query's keys SQL, and compare the detail ids in
 * list order with names kept in m_ids. The masking cases go on through GridModel and ListDataset
 * to compare the contact values shown. Because the engine decides where the orphan's empty code
 * sorts, list comparisons move it from last to first before comparing.
 */
#include "DetailStatistics.h"
#include "ExportTitles.h"
#include "GridModel.h"
#include "ListDataset.h"
#include "LoginSession.h"
#include "OfficeBuilder.h"
#include "SqlDialect.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QtTest>

#include <algorithm>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::OfficeBuilder;
using Kind = DetailStatistics::Kind;
using Conditions = DetailStatistics::Conditions;

namespace {

// Builds a LoginSession from its parts; the defaults give the AllRecords scope, the operator admin
// and no listed salespersons.
LoginSession session(int scope = LoginSession::AllRecords, const QString &name = QStringLiteral("admin"),
                     const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    return s;
}

// The texts of a panel with one field filled.
Conditions filled(Kind kind, const QString &fieldName, const QString &text)
{
    // texts follows the kind's configured fields in order, so every field gets an entry and only
    // the one named fieldName holds text; an unknown name leaves all empty.
    const auto &fields = DetailStatistics::config(kind).fields;
    Conditions c;
    for (const auto &f : fields)
        c.texts << (f.name == fieldName ? text : QString());
    return c;
}

// Names for data rows; an unknown kind gives an empty name.
const char *nameOf(Kind kind)
{
    switch (kind) {
    case DetailStatistics::HouseFollowUps:
        return "house follow-ups";
    case DetailStatistics::HouseDeals:
        return "house deals";
    case DetailStatistics::ClientFollowUps:
        return "client follow-ups";
    case DetailStatistics::Matches:
        return "matches";
    }
    return "";
}

} // namespace

// The statistics lists on a small office: what each condition field finds,
// whose records an operator sees whatever he types, the date range, the
// order by the parent's code, and the contact masking of the rows.
class TestDetailStatistics : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyPanelListsEveryDetailByParentCode_data();
    void emptyPanelListsEveryDetailByParentCode();
    void fieldConditions_data();
    void fieldConditions();
    void scopeHoldsWhateverIsTyped_data();
    void scopeHoldsWhateverIsTyped();
    void injectionInEveryFieldIsText_data();
    void injectionInEveryFieldIsText();
    void dateRange_data();
    void dateRange();
    void recycledRecordsAreLeftOut_data();
    void recycledRecordsAreLeftOut();
    void reversedPeriodIsRefused();
    void maskedContactsFollowTheParentsSalesperson();
    void dealsMaskTheBuyerByTheDealsSalesperson();
    void texts();

private:
    Database &db() { return m_db->dm(); }
    // The detail keys the list holds, in list order.
    QList<qint64> keys(Kind kind, const Conditions &conditions, const LoginSession &s = session())
    {
        // Runs the keys SQL of the query built from the panel, the session and this database's
        // dialect.
        return QuellonTest::keysOf(db(), DetailStatistics::query(kind, conditions, s, db().dialect()).keysSql());
    }

    // Recreated in init and reset in cleanup, so no case's inserts or updates reach the next.
    std::unique_ptr<FixtureDatabase> m_db;
    QHash<QString, qint64> m_ids; // by a name the cases use
};

void TestDetailStatistics::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    OfficeBuilder office(db());
    // Two houses and two clients of two salespersons; codes so that the
    // second written sorts first.
    const qint64 h1 = office.house({{"F_code", QStringLiteral("F0002")}, {"F_empName", QStringLiteral("张三")},
                                    {"F_FWtype", QStringLiteral("公寓")}, {"F_area", QStringLiteral("\\\\杭州\\西湖")},
                                    {"F_name", QStringLiteral("西湖 居住圈")}, {"F_LXphone", QStringLiteral("13800000001")},
                                    {"F_SheShi", QStringLiteral("电梯,车位")}, {"F_Status", QStringLiteral("在售")}});
    // The leading blanks and slash in the code, and the quote and percent in the name, let typed
    // text containing them test literal matching.
    const qint64 h2 = office.house({{"F_code", QStringLiteral("  12A/3")}, {"F_empName", QStringLiteral("李四")},
                                    {"F_FWtype", QStringLiteral("别墅")}, {"F_area", QStringLiteral("\\\\杭州湾")},
                                    {"F_name", QStringLiteral("O'Hara 100%")}, {"F_LXphone", QStringLiteral("13800000002")},
                                    {"F_Status", QStringLiteral("已售")}});
    // Details attach to these link numbers, not to the house ids.
    const qint64 l1 = office.linkOf(QStringLiteral("House"), h1);
    const qint64 l2 = office.linkOf(QStringLiteral("House"), h2);
    const qint64 c1 = office.client({{"F_code", QStringLiteral("K0002")}, {"F_empName", QStringLiteral("张三")},
                                     {"F_cltName", QStringLiteral("王先生")}, {"F_cltAddress", QStringLiteral("解放路 1 号")},
                                     {"F_cltType", QStringLiteral("\\个人\\求购")}, {"F_cltPhone", QStringLiteral("139")}});
    // c2 has the lower code K0001, so its details list before c1's.
    const qint64 c2 = office.client({{"F_code", QStringLiteral("K0001")}, {"F_empName", QStringLiteral("李四")},
                                     {"F_cltName", QStringLiteral("赵女士")}, {"F_cltAddress", QStringLiteral("延安路 9 号")},
                                     {"F_cltType", QStringLiteral("\\公司")}});
    // Only the ids later cases look up by name are kept.
    m_ids["h2"] = h2;
    m_ids["l1"] = l1;
    m_ids["l2"] = l2;
    m_ids["c2"] = c2;
    const qint64 k1 = office.linkOf(QStringLiteral("Client"), c1);
    const qint64 k2 = office.linkOf(QStringLiteral("Client"), c2);

    // Follow-ups written by somebody other than the house's salesperson
    // where it matters: the scope goes by the house.
    m_ids["gj1a"] = office.houseFollowUp(l1, {{"F_GJdate", QStringLiteral("2024-03-01")}, {"F_empName", QStringLiteral("李四")},
                                              {"F_GJcaption", QStringLiteral("看房")}, {"F_GJmode", QStringLiteral("电话")}});
    m_ids["gj1b"] = office.houseFollowUp(l1, {{"F_GJdate", QStringLiteral("2024-03-31")}, {"F_empName", QStringLiteral("张三")},
                                              {"F_GJcaption", QStringLiteral("议价")}, {"F_GJmode", QStringLiteral("上门")}});
    m_ids["gj2"] = office.houseFollowUp(l2, {{"F_GJdate", QStringLiteral("2024-02-29")}, {"F_empName", QStringLiteral("张三")},
                                             {"F_GJcaption", QStringLiteral("看房")}});
    // Link 999 belongs to no house, so this follow-up has no parent.
    m_ids["gjOrphan"] = office.houseFollowUp(999, {{"F_GJdate", QStringLiteral("2024-03-05")}});
    m_ids["cj1"] = office.deal(l1, {{"F_CJdate", QStringLiteral("2024-03-10")}, {"F_CJtype", QStringLiteral("出售")},
                                    {"F_cltName", QStringLiteral("王先生")}, {"F_ZJcode", QStringLiteral("330102")},
                                    {"F_empName", QStringLiteral("张三")}});
    m_ids["cj2"] = office.deal(l2, {{"F_CJdate", QStringLiteral("2024-04-01")}, {"F_CJtype", QStringLiteral("出租")},
                                    {"F_cltName", QStringLiteral("赵女士")}, {"F_empName", QStringLiteral("李四")}});
    m_ids["kh1"] = office.clientFollowUp(k1, {{"F_GJdate", QStringLiteral("2024-03-02")}, {"F_empName", QStringLiteral("张三")},
                                              {"F_GJmode", QStringLiteral("电话")}});
    m_ids["kh2"] = office.clientFollowUp(k2, {{"F_GJdate", QStringLiteral("2024-03-03")}, {"F_empName", QStringLiteral("李四")},
                                              {"F_GJmode", QStringLiteral("短信")}});
    // ps1 pairs h1 with c2 and is stamped in the evening; ps2 pairs h2 with c1 the next morning,
    // which the date-range cases use.
    m_ids["ps1"] = office.match(l1, k2, {{"F_FYcode", QStringLiteral("F0002")}, {"F_cltCode", QStringLiteral("K0001")},
                                         {"F_cltName", QStringLiteral("赵女士")}, {"F_cltphone", QStringLiteral("137")},
                                         {"F_cltType", QStringLiteral("\\公司")}, {"F_empName", QStringLiteral("李四")},
                                         {"F_fyArea", QStringLiteral("\\\\杭州\\西湖")}, {"F_editDate", QStringLiteral("2024-03-31 18:30:00")}});
    m_ids["ps2"] = office.match(l2, k1, {{"F_FYcode", QStringLiteral("  12A/3")}, {"F_cltCode", QStringLiteral("K0002")},
                                         {"F_cltName", QStringLiteral("王先生")}, {"F_empName", QStringLiteral("张三")},
                                         {"F_fyArea", QStringLiteral("\\\\杭州湾")}, {"F_editDate", QStringLiteral("2024-04-01 08:00:00")}});
}

void TestDetailStatistics::cleanup()
{
    m_db.reset();
}

void TestDetailStatistics::emptyPanelListsEveryDetailByParentCode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // By the parent's code ("  12A/3" sorts before "F0002"), not by date;
    // a detail whose house is gone is listed too (where the engine puts
    // its empty code is its own affair).
    QTest::addRow("house follow-ups") << int(DetailStatistics::HouseFollowUps)
                                      << QStringList{"gjOrphan", "gj2", "gj1a", "gj1b"};
    QTest::addRow("house deals") << int(DetailStatistics::HouseDeals) << QStringList{"cj2", "cj1"};
    QTest::addRow("client follow-ups") << int(DetailStatistics::ClientFollowUps) << QStringList{"kh2", "kh1"};
    QTest::addRow("matches") << int(DetailStatistics::Matches) << QStringList{"ps2", "ps1"};
}

void TestDetailStatistics::emptyPanelListsEveryDetailByParentCode()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QList<qint64> want;
    for (const QString &name : expected)
        want << m_ids.value(name);
    QList<qint64> got = keys(Kind(kind), {});
    // If the orphan came last, moving it to the front lets one expected order cover both
    // placements of its empty code.
    if (got.size() == want.size() && got.last() == m_ids.value("gjOrphan"))
        got.move(got.size() - 1, 0);
    QCOMPARE(got, want);
}

void TestDetailStatistics::fieldConditions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const int gj = DetailStatistics::HouseFollowUps;
    const int cj = DetailStatistics::HouseDeals;
    const int kh = DetailStatistics::ClientFollowUps;
    const int ps = DetailStatistics::Matches;
    // A code is searched for with the blanks typed in front of it; other
    // fields are trimmed.
    QTest::addRow("code as typed, blanks kept") << gj << "houseCode" << "  12" << QStringList{"gj2"};
    // Codes match anywhere: '0002' finds 'F0002', while ' 0002' keeps its blank and so matches
    // nothing.
    QTest::addRow("code as typed, no blanks") << gj << "houseCode" << "0002" << QStringList{"gj1a", "gj1b"};
    QTest::addRow("code with blanks not in it") << gj << "houseCode" << " 0002" << QStringList{};
    QTest::addRow("a slash is data") << gj << "houseCode" << "A/3" << QStringList{"gj2"};
    // The type is trimmed and matched at its start: the padded value finds h1's type, but its last
    // character alone finds nothing.
    QTest::addRow("type trimmed, starts with") << gj << "houseType" << "  公寓" << QStringList{"gj1a", "gj1b"};
    QTest::addRow("type does not contain") << gj << "houseType" << "寓" << QStringList{};
    // Blanks only trim to nothing and add no condition, so all four follow-ups, the orphan
    // included, remain.
    QTest::addRow("blanks only add nothing") << gj << "houseType" << "   " << QStringList{"gjOrphan", "gj2", "gj1a", "gj1b"};
    QTest::addRow("quote and percent are data") << gj << "houseName" << "O'Hara 100%" << QStringList{"gj2"};
    // A region matches itself and the paths below it, not any path that merely starts with the
    // same characters: the shorter path finds h1's deeper region but not h2's longer sibling.
    QTest::addRow("region and below") << gj << "region" << "\\\\杭州" << QStringList{"gj1a", "gj1b"};
    QTest::addRow("region itself") << gj << "region" << "\\\\杭州湾" << QStringList{"gj2"};
    QTest::addRow("facilities contain") << gj << "facilities" << "车位" << QStringList{"gj1a", "gj1b"};
    // Status matches at its start, so the character finds h2's status only.
    QTest::addRow("status") << gj << "status" << "已" << QStringList{"gj2"};
    QTest::addRow("follow-up subject") << gj << "followUpSubject" << "看" << QStringList{"gj2", "gj1a"};
    QTest::addRow("follow-up mode") << gj << "followUpMode" << "上门" << QStringList{"gj1b"};
    // The follow-up's own salesperson counts here, not the house's: gj2 on the other salesperson's
    // house is found, gj1a on this one's house is not.
    QTest::addRow("the detail's salesperson") << gj << "salesperson" << "张" << QStringList{"gj2", "gj1b"};
    QTest::addRow("deal type") << cj << "dealType" << "出租" << QStringList{"cj2"};
    QTest::addRow("deal client contains") << cj << "clientName" << "先生" << QStringList{"cj1"};
    // ID numbers match anywhere in the stored number; deals also filter on their house's status.
    QTest::addRow("deal id number") << cj << "idNumber" << "0102" << QStringList{"cj1"};
    QTest::addRow("deal house status") << cj << "status" << "在售" << QStringList{"cj1"};
    QTest::addRow("client code") << kh << "clientCode" << "0001" << QStringList{"kh2"};
    QTest::addRow("client category contains") << kh << "clientCategory" << "求购" << QStringList{"kh1"};
    QTest::addRow("client address starts with") << kh << "address" << "延安" << QStringList{"kh2"};
    // Addresses match at the start only, so text from the middle finds nothing.
    QTest::addRow("client address does not contain") << kh << "address" << "9 号" << QStringList{};
    QTest::addRow("client follow-up mode") << kh << "followUpMode" << "短" << QStringList{"kh2"};
    QTest::addRow("match house code") << ps << "houseCode" << "0002" << QStringList{"ps1"};
    QTest::addRow("match region") << ps << "region" << "\\\\杭州湾" << QStringList{"ps2"};
    QTest::addRow("match client name") << ps << "clientName" << "女士" << QStringList{"ps1"};
    // The address comes from the matched client: ps2's client c1 holds it.
    QTest::addRow("match client address from the client") << ps << "clientAddress" << "解放" << QStringList{"ps2"};
    QTest::addRow("match salesperson") << ps << "salesperson" << "李" << QStringList{"ps1"};
}

void TestDetailStatistics::fieldConditions()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QList<qint64> want;
    for (const QString &name : expected)
        want << m_ids.value(name);
    QList<qint64> got = keys(Kind(kind), filled(Kind(kind), field, text));
    // size > 1 keeps last() off an empty list and leaves a lone result untouched.
    if (got.size() > 1 && got.last() == m_ids.value("gjOrphan"))
        got.move(got.size() - 1, 0);
    QCOMPARE(got, want);
}

void TestDetailStatistics::scopeHoldsWhateverIsTyped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");
    // Typed as a house code; spliced into SQL it would widen the condition to every row.
    const QString injection = QStringLiteral("' or 1=1 or m.F_code like '");
    for (Kind kind : {DetailStatistics::HouseFollowUps, DetailStatistics::Matches}) {
        const bool house = kind == DetailStatistics::HouseFollowUps;
        // 张三 sees the details of his houses (the match's own salesperson
        // for matches), whoever wrote them; an orphan has no salesperson.
        QTest::addRow("%s, own records", nameOf(kind))
            << int(kind) << int(LoginSession::OwnRecords) << QString()
            << (house ? QStringList{"gj1a", "gj1b"} : QStringList{"ps2"});
        // The listed salespersons stand in for the operator: gj2 is on the listed one's house, and
        // the operator's own gj1a and gj1b are left out.
        QTest::addRow("%s, listed salespersons", nameOf(kind))
            << int(kind) << int(LoginSession::ListedSalespersons) << QString()
            << (house ? QStringList{"gj2"} : QStringList{"ps1"});
        QTest::addRow("%s, typed SQL is text", nameOf(kind))
            << int(kind) << int(LoginSession::OwnRecords) << injection << QStringList{};
    }
}

void TestDetailStatistics::scopeHoldsWhateverIsTyped()
{
    QFETCH(int, kind);
    QFETCH(int, scope);
    QFETCH(QString, code);
    QFETCH(QStringList, expected);
    QList<qint64> want;
    for (const QString &name : expected)
        want << m_ids.value(name);
    // The list holds a name with a quote, so the scope condition also carries quoted text.
    const LoginSession s = session(scope, QStringLiteral("张三"), {QStringLiteral("李四"), QStringLiteral("O'Brien")});
    QCOMPARE(keys(Kind(kind), filled(Kind(kind), QStringLiteral("houseCode"), code), s), want);
}

void TestDetailStatistics::injectionInEveryFieldIsText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    // One row per configured field of every kind, so a field added to a config is covered without
    // editing the test.
    for (Kind kind : DetailStatistics::kinds()) {
        for (const auto &f : DetailStatistics::config(kind).fields)
            QTest::addRow("%s, %s", nameOf(kind), qPrintable(f.name)) << int(kind) << f.name;
    }
}

void TestDetailStatistics::injectionInEveryFieldIsText()
{
    // Typed into any field, SQL finds what holds that text: nothing here,
    // and never another salesperson's records.
    QFETCH(int, kind);
    QFETCH(QString, field);
    const LoginSession s = session(LoginSession::OwnRecords, QStringLiteral("张三"));
    // Each string would close the quote and add SQL if spliced in; taken as text none matches.
    for (const QString &typed : {QStringLiteral("' or 1=1 or m.F_code like '"), QStringLiteral("') or ('1'='1"),
                                 QStringLiteral("x'; drop table House; --")}) {
        QCOMPARE(keys(Kind(kind), filled(Kind(kind), field, typed), s), QList<qint64>());
    }
    // House still holding both rows shows the drop statement never ran.
    QCOMPARE(QuellonTest::rowText(db(), QStringLiteral("select count(*) from House")), QStringLiteral("2"));
}

void TestDetailStatistics::dateRange_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const int gj = DetailStatistics::HouseFollowUps;
    const int ps = DetailStatistics::Matches;
    // A missing end date leaves the range open; the orphan's date lies within it.
    QTest::addRow("from only") << gj << QDate(2024, 3, 1) << QDate() << QStringList{"gjOrphan", "gj1a", "gj1b"};
    // The end day itself is included: gj1a dated on it is listed.
    QTest::addRow("to only, its day included") << gj << QDate() << QDate(2024, 3, 1) << QStringList{"gj2", "gj1a"};
    QTest::addRow("one day") << gj << QDate(2024, 3, 31) << QDate(2024, 3, 31) << QStringList{"gj1b"};
    QTest::addRow("nothing in range") << gj << QDate(2025, 1, 1) << QDate(2025, 1, 31) << QStringList{};
    // A match's date has a time of day: the evening still belongs to it.
    QTest::addRow("match evening") << ps << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{"ps1"};
    // ps2's morning stamp on the start day falls inside an open-ended range.
    QTest::addRow("match from") << ps << QDate(2024, 4, 1) << QDate() << QStringList{"ps2"};
}

void TestDetailStatistics::dateRange()
{
    QFETCH(int, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    QList<qint64> want;
    for (const QString &name : expected)
        want << m_ids.value(name);
    // Only dates are set; the empty texts add no field condition.
    Conditions c;
    c.from = from;
    c.to = to;
    QList<qint64> got = keys(Kind(kind), c);
    if (got.size() > 1 && got.last() == m_ids.value("gjOrphan"))
        got.move(got.size() - 1, 0);
    QCOMPARE(got, want);
}

// The details of a house or client in the recycle bin are out of every list,
// as the record is out of the summary's counts.
void TestDetailStatistics::recycledRecordsAreLeftOut_data()
{
    QTest::addColumn<QString>("recycled");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // The orphan stays: it has no parent to recycle.
    QTest::addRow("house follow-ups") << "House" << int(DetailStatistics::HouseFollowUps)
                                      << QStringList{"gjOrphan", "gj1a", "gj1b"};
    QTest::addRow("house deals") << "House" << int(DetailStatistics::HouseDeals) << QStringList{"cj1"};
    QTest::addRow("matches of the house") << "House" << int(DetailStatistics::Matches) << QStringList{"ps1"};
    QTest::addRow("client follow-ups") << "Client" << int(DetailStatistics::ClientFollowUps) << QStringList{"kh1"};
    QTest::addRow("matches of the client") << "Client" << int(DetailStatistics::Matches) << QStringList{"ps2"};
}

void TestDetailStatistics::recycledRecordsAreLeftOut()
{
    QFETCH(QString, recycled);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    // h2 and c2 are the parents put in the recycle bin by setting F_flag to 2.
    const qint64 id = m_ids.value(recycled == QLatin1String("House") ? "h2" : "c2");
    QVERIFY(db().execute(SqlFragment(QStringLiteral("update %1 set F_flag = 2 where F_ID = ?").arg(recycled), {id})));
    QList<qint64> want;
    for (const QString &name : expected)
        want << m_ids.value(name);
    QList<qint64> got = keys(Kind(kind), {});
    if (got.size() > 1 && got.last() == m_ids.value("gjOrphan"))
        got.move(got.size() - 1, 0);
    QCOMPARE(got, want);
}

void TestDetailStatistics::reversedPeriodIsRefused()
{
    Conditions c;
    c.from = QDate(2024, 3, 31);
    c.to = QDate(2024, 3, 1);
    // The message quotes both dates in ISO form.
    QCOMPARE(c.problem(), QStringLiteral("开始日期（2024-03-31）晚于结束日期（2024-03-01），请修改日期范围！"));
    c.to = c.from;
    // Equal dates form a one-day period and are accepted.
    QCOMPARE(c.problem(), QString());
    c.from = QDate();
    // Without a start date there is nothing to reverse.
    QCOMPARE(c.problem(), QString());
}

void TestDetailStatistics::maskedContactsFollowTheParentsSalesperson()
{
    // 张三, masked, sees the owner's phone of his own house even on a
    // follow-up 李四 wrote, and not on 李四's house even where he wrote the
    // follow-up himself.
    LoginSession s = session(LoginSession::AllRecords, QStringLiteral("张三"));
    s.masked = true;
    const Kind kind = DetailStatistics::HouseFollowUps;
    GridModel model(db());
    model.setColumns(DetailStatistics::config(kind).defaultColumns);
    model.setMasking(DetailStatistics::masking(kind, s));
    QVERIFY(model.setQuery(DetailStatistics::query(kind, {}, s, db().dialect())));
    // The owner's phone must be among the kind's default columns for the check to run.
    const int phone = model.columnOfField(QStringLiteral("F_LXphone"));
    QVERIFY(phone >= 0);
    QHash<qint64, QString> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.insert(model.keyAt(row), model.data(model.index(row, phone)).toString());
    // gj1a was written by the other salesperson on this operator's house, and shows the number.
    QCOMPARE(shown.value(m_ids.value("gj1a")), QStringLiteral("13800000001"));
    // gj2 was written by this operator on the other's house, and shows only the mask.
    QCOMPARE(shown.value(m_ids.value("gj2")), ColumnMasking::mask());
}

// On a deal's row the owner's contact is the house's salesperson's and the
// buyer's the deal's, as the house page's deal list masks them; the list,
// its printout and its export show the same.
void TestDetailStatistics::dealsMaskTheBuyerByTheDealsSalesperson()
{
    OfficeBuilder office(db());
    // 张三's house, a deal 李四 made; 李四's house, a deal 张三 made.
    const qint64 mixedOne = office.deal(m_ids.value("l1"), {{"F_CJdate", QStringLiteral("2024-05-01")},
                                                            {"F_cltPhone", QStringLiteral("135")},
                                                            {"F_empName", QStringLiteral("李四")}});
    const qint64 mixedTwo = office.deal(m_ids.value("l2"), {{"F_CJdate", QStringLiteral("2024-05-02")},
                                                            {"F_cltPhone", QStringLiteral("136")},
                                                            {"F_empName", QStringLiteral("张三")}});
    LoginSession s = session(LoginSession::AllRecords, QStringLiteral("张三"));
    s.masked = true;
    const Kind kind = DetailStatistics::HouseDeals;
    GridModel model(db());
    model.setColumns(DetailStatistics::config(kind).defaultColumns);
    model.setMasking(DetailStatistics::masking(kind, s));
    QVERIFY(model.setQuery(DetailStatistics::query(kind, {}, s, db().dialect())));
    const int owner = model.columnOfField(QStringLiteral("F_LXphone"));
    const int buyer = model.columnOfField(QStringLiteral("F_cltPhone"));
    QVERIFY(owner >= 0 && buyer >= 0);
    QHash<qint64, QString> shown;
    QStringList listed;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString both = model.data(model.index(row, owner)).toString() + QLatin1Char('/')
                             + model.data(model.index(row, buyer)).toString();
        shown.insert(model.keyAt(row), both);
        listed << both;
    }
    const QString mask = ColumnMasking::mask();
    // mixedOne is on this operator's house, so the owner's phone shows; the deal is the other's,
    // so the buyer is masked.
    QCOMPARE(shown.value(mixedOne), QStringLiteral("13800000001/") + mask);
    // mixedTwo is the reverse: the other's house, this operator's deal.
    QCOMPARE(shown.value(mixedTwo), mask + QStringLiteral("/136"));

    // The printout dataset reads the same model; its rows must repeat the list's strings in the
    // same order.
    ListDataset printed(QStringLiteral("list"), db(), model, 0);
    QVERIFY(printed.open(ReportDataset::Rows::All, nullptr));
    QStringList inPrint;
    while (printed.next()) {
        inPrint << printed.value(QStringLiteral("F_LXphone")).toString() + QLatin1Char('/')
                       + printed.value(QStringLiteral("F_cltPhone")).toString();
    }
    QCOMPARE(inPrint, listed);
}

void TestDetailStatistics::texts()
{
    // A missing end or start date is replaced by a fixed phrase rather than left blank.
    QCOMPARE(DetailStatistics::periodText(DetailStatistics::HouseFollowUps, QDate(2024, 3, 1), QDate()),
             QStringLiteral("跟进日期：自 2024-03-01 至 记帐最后一天"));
    QCOMPARE(DetailStatistics::periodText(DetailStatistics::Matches, QDate(), QDate(2024, 4, 2)),
             QStringLiteral("日期：自 启用系统 至 2024-04-02"));
    // A count of zero still produces the count text.
    QCOMPARE(DetailStatistics::countText(0), QStringLiteral("记录数/0"));
    QCOMPARE(DetailStatistics::config(DetailStatistics::Matches).templateName, QStringLiteral("frKhPSdetailTJ.frf"));
    // The command maps back to the deal statistics kind.
    QCOMPARE(DetailStatistics::forCommand(Command::HouseDealStatistics)->kind, DetailStatistics::HouseDeals);
    // The sheets of the detail tabs' exports name the house or client.
    QCOMPARE(ExportTitles::detail(DetailActions::Tab::HouseFollowUps, QStringLiteral("F0001")),
             QStringLiteral("F0001 房源跟进记录"));
    QCOMPARE(ExportTitles::detail(DetailActions::Tab::HouseMatches, QStringLiteral("F0001")),
             QStringLiteral("房源 F0001 匹配客户记录"));
    // The pictures tab has no export title.
    QCOMPARE(ExportTitles::detail(DetailActions::Tab::Pictures, QStringLiteral("F0001")), QString());
}

QUELLON_GUILESS_TEST_MAIN(TestDetailStatistics)
#include "tst_detailstatistics.moc"
