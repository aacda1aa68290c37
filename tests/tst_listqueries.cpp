/*
 * Tests the house and client list queries on a small office that init writes into a fresh
 * FixtureDatabase before every test function and every data row, and that cleanup drops
 * afterwards. Most tests build a ListSearch and a LoginSession with the helpers below, ask
 * HouseListQuery or ClientListQuery for a GridQuery, run its keysSql through keysOf and compare
 * the keys with the expected ids. Other tests check the drop-down values of SearchValues, the
 * summary texts and the DetailQueries grids, each filling the tables it needs on top of init's
 * rows. A MessageRecorder is opened in most tests, and they expect it to have counted no message.
 */
#include "ClientListQuery.h"
#include "CodeKinds.h"
#include "DetailQueries.h"
#include "HouseListQuery.h"
#include "LoginSession.h"
#include "RecordDefinition.h"
#include "SearchValues.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace Quellon;
using QuellonTest::insertRow;
using QuellonTest::keysOf;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

using Ids = QList<qint64>;

namespace {

// Selects which of the two list query classes a helper calls; data rows carry it as an int, and
// the tests turn it back with Page(page).
enum Page { Houses, Clients };

// Sorts a copy so that set comparisons do not depend on the order a query returns;
// listOrderAndRowTable calls keysOf directly where that order is the point.
Ids sorted(Ids ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// With no arguments this gives an unmasked admin with AllRecords scope and no listed salespersons,
// which the tree, transaction and detail tests use.
LoginSession session(int scope = LoginSession::AllRecords, const QString &name = QStringLiteral("admin"),
                     const QStringList &listed = {}, bool masked = false)
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    s.masked = masked;
    return s;
}

// Whether a search field searches contact data that masking hides: only an
// unmasked operator is offered it.
bool searchesContact(Page page, int field)
{
    const QList<SearchField> &fields = page == Houses ? HouseListQuery::searchFields() : ClientListQuery::searchFields();
    // An index outside the list, as in the rows "no field" and "field past the end", counts as no
    // contact field, so those rows run with a masked session.
    if (field < 0 || field >= fields.size())
        return false;
    const QString column = fields.at(field).column;
    // A field is a contact field when its column is among the page's masked columns, compared
    // without letter case.
    const RecordDefinition &d = page == Houses ? RecordDefinition::houses() : RecordDefinition::clients();
    return d.maskedColumns.contains(column, Qt::CaseInsensitive);
}

GridQuery listQuery(Page page, const ListSearch &search, const LoginSession &s, const SqlDialect &dialect)
{
    // Both classes take the same arguments, so every test can run the same search on either page.
    return page == Houses ? HouseListQuery::query(search, s, dialect) : ClientListQuery::query(search, s, dialect);
}

// A typed field reads text and a field that takes a value reads value; the data rows fill one or
// the other to show which a field ignores.
ListSearch search(int field, const QString &text, const QString &value = {})
{
    ListSearch s;
    s.field = field;
    s.text = text;
    s.value = value;
    return s;
}

// Every house and client but the fifth inserted, the rows init puts in the recycle bin with F_flag
// 2; an empty search in AllRecords scope lists exactly these.
const Ids AllLiveHouses{1, 2, 3, 4, 6, 7};
const Ids AllLiveClients{1, 2, 3, 4};

} // namespace

// The house and client pages' lists, run on a small office: what each search
// field finds, what typed wildcards, quotes and backslashes do, the tree and
// the transaction buttons, all within the operator's data scope; then the
// value drop-downs, the summaries and the detail grids.
class TestListQueries : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and every data row, so rows a test inserts into
    // t_code or the detail tables never reach another row.
    void init();
    // Dropping the fixture here leaves m_db null between tests, so db() is usable only after init.
    void cleanup() { m_db.reset(); }

    void fieldsNameRealColumnsAndCodeKinds_data();
    void fieldsNameRealColumnsAndCodeKinds();
    void fieldMatching_data();
    void fieldMatching();
    void emptySearchListsWholeScope_data();
    void emptySearchListsWholeScope();
    void typedTextStaysInScope_data();
    void typedTextStaysInScope();
    void treePath_data();
    void treePath();
    void transaction_data();
    void transaction();
    void salespersonFieldOnlyForMaskedSessions_data();
    void salespersonFieldOnlyForMaskedSessions();
    void listOrderAndRowTable();
    void listKeysWalkAnIndex_data();
    void listKeysWalkAnIndex();

    void searchValues_data();
    void searchValues();

    void houseSummary();
    void clientSummary();

    void detailQueries_data();
    void detailQueries();

private:
    Database &db() { return m_db->dm(); }
    // Runs the page's keys statement in the fixture's own dialect and returns the keys sorted, for
    // tests where only the set matters.
    Ids listed(Page page, const ListSearch &search, const LoginSession &s) { return sorted(keysOf(db(), listQuery(page, search, s, db().dialect()).keysSql())); }

    std::unique_ptr<FixtureDatabase> m_db;
};

void TestListQueries::init()
{
    // The fixture can run on the embedded engine or on a server; onServer tells the tests which,
    // and an invalid fixture fails init for every test.
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    Database &d = db();
    // House columns follow the schema's spelling; house 1 fills every searched column, so most
    // single-field rows find it alone.
    const QString house = QStringLiteral("House");
    // Codes out of entry order, so that code order shows.
    QVERIFY(insertRow(d, house, {{"F_mainID", 1}, {"F_code", "HF0003"}, {"F_name", "幸福家园"}, {"F_FWtype", "住宅"},
                                 {"F_FWhtype", "两室一厅"}, {"F_louceng", "5/18"}, {"F_jzMianji", "89.5"}, {"F_jzMem", "精装修"},
                                 {"F_xqName", "幸福小区"}, {"F_FYaddress", "幸福路12号"}, {"F_chaoshi", "华联超市"},
                                 {"F_yiyuan", "市一医院"}, {"F_dianqi", "空调,冰箱"}, {"F_jiaju", "床,沙发"},
                                 {"F_sheshi", "水,电,天然气"}, {"F_xuexiao", "实验小学"}, {"F_gongjiao", "5路,K12路"},
                                 {"F_qsType", "商品房"}, {"F_tdType", "出让"}, {"F_memo3", "业主急售"}, {"F_YT", "住宅"},
                                 {"F_memo4", "满五唯一"}, {"F_Laiyuan", "来电"}, {"F_status", "有效"}, {"F_EmpName", "张三"},
                                 {"F_area", "\\\\华东\\杭州"}, {"F_JYtype", "出售"}, {"F_FKmem", "一次付清"}}));
    // House 2's name holds a literal percent sign, and its source and status start differently
    // from house 1's, so starts-with rows can tell them apart.
    QVERIFY(insertRow(d, house, {{"F_mainID", 2}, {"F_code", "HF0001"}, {"F_name", "阳光100%花园"}, {"F_FWtype", "普通住宅"},
                                 {"F_FWhtype", "三室两厅"}, {"F_FYaddress", "阳光大道8号"}, {"F_Laiyuan", "朋友介绍来"},
                                 {"F_status", "已成交"}, {"F_EmpName", "李四"}, {"F_area", "\\\\华东\\宁波"}, {"F_JYtype", "出租"}}));
    // Nothing but a code and a salesperson: every other column NULL.
    QVERIFY(insertRow(d, house, {{"F_mainID", 3}, {"F_code", "HF0005"}, {"F_EmpName", "张三"}}));
    // House 4 carries the awkward characters: a backslash path as address, a quote in the
    // salesperson's name and a region with a quote, a percent sign and an underscore.
    QVERIFY(insertRow(d, house, {{"F_mainID", 4}, {"F_code", "HF0002"}, {"F_FYaddress", "C:\\房源\\一号"},
                                 {"F_EmpName", "O'Brien"}, {"F_area", "\\\\O'Brien's 50%_区"}, {"F_JYtype", "租售"}}));
    // In the recycle bin: matches much, is never listed.
    QVERIFY(insertRow(d, house, {{"F_mainID", 5}, {"F_code", "HF0004"}, {"F_name", "幸福家园"}, {"F_FWtype", "住宅"},
                                 {"F_FYaddress", "幸福路14号"}, {"F_EmpName", "张三"}, {"F_area", "\\\\华东\\杭州"},
                                 {"F_JYtype", "出售"}, {"F_flag", 2}}));
    // House 6's address looks like a statement and its region differs from house 4's only where
    // house 4 has the underscore, so a wildcard reading of either would take in both.
    QVERIFY(insertRow(d, house, {{"F_mainID", 6}, {"F_code", "HF0006"}, {"F_FYaddress", "' or 1=1 --"}, {"F_EmpName", "李四"},
                                 {"F_area", "\\\\O'Brien's 50%x区"}, {"F_JYtype", "出租"}}));
    // A sibling of 华东 whose name sorts between the node and the paths below
    // it ("A" comes before the backslash).
    QVERIFY(insertRow(d, house, {{"F_mainID", 7}, {"F_code", "HF0007"}, {"F_FYaddress", "打折50%"}, {"F_EmpName", "李四"},
                                 {"F_area", "\\\\华东A"}, {"F_JYtype", "出售"}}));

    // Client 1 fills every column the client summary shows, so clientSummary reads it back whole.
    const QString client = QStringLiteral("Client");
    QVERIFY(insertRow(d, client, {{"F_mainID", 1}, {"F_code", "KH0003"}, {"F_cltName", "王小明"}, {"F_sex", "男"},
                                  {"F_cltPhone", "13800001111"}, {"F_ZJname", "身份证"}, {"F_ZJcode", "330102199001011234"},
                                  {"F_cltAddress", "杭州市西湖区"}, {"F_cltWork", "教师"}, {"F_JYtype", "求购"},
                                  {"F_WYname", "幸福家园"}, {"F_DDname", "西湖"}, {"F_area", "华东"}, {"F_JGname", "200万以内"},
                                  {"F_YT", "自住"}, {"F_sheShi", "电梯,车位"}, {"F_laiyuan", "来电"}, {"F_status", "有效"},
                                  {"F_empName", "张三"}, {"F_cltType", "\\\\个人\\首次置业"}, {"F_memo1", "近地铁"}}));
    // Client 2 differs from client 1 in sex, document, transaction, source and status, for the
    // single-field rows.
    QVERIFY(insertRow(d, client, {{"F_mainID", 2}, {"F_code", "KH0001"}, {"F_cltName", "李小红"}, {"F_sex", "女"},
                                  {"F_cltPhone", "0571-8888"}, {"F_ZJname", "港澳通行证"}, {"F_ZJcode", "C1234"},
                                  {"F_JYtype", "求租"}, {"F_laiyuan", "网络"}, {"F_status", "暂缓"}, {"F_empName", "李四"},
                                  {"F_cltType", "\\\\公司"}}));
    // Client 3 holds only a code and a salesperson, like house 3, so it appears in own scope for
    // 张三 but matches no search text.
    QVERIFY(insertRow(d, client, {{"F_mainID", 3}, {"F_code", "KH0002"}, {"F_empName", "张三"}}));
    // Client 4 has a quote in name and salesperson, an underscore in the phone and a category path
    // with a percent sign and an underscore.
    QVERIFY(insertRow(d, client, {{"F_mainID", 4}, {"F_code", "KH0004"}, {"F_cltName", "O'Brien"}, {"F_cltPhone", "138_0000"},
                                  {"F_JYtype", "求租求购"}, {"F_empName", "O'Brien"}, {"F_cltType", "\\\\个人\\50%_客户"}}));
    // Client 5 repeats client 1's name and category but is in the recycle bin, so any list that
    // includes it is wrong.
    QVERIFY(insertRow(d, client, {{"F_mainID", 5}, {"F_code", "KH0005"}, {"F_cltName", "王小明"}, {"F_JYtype", "求购"},
                                  {"F_empName", "张三"}, {"F_cltType", "\\\\个人\\首次置业"}, {"F_flag", 2}}));
}

void TestListQueries::fieldsNameRealColumnsAndCodeKinds_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("houses") << int(Houses);
    QTest::newRow("clients") << int(Clients);
}

void TestListQueries::fieldsNameRealColumnsAndCodeKinds()
{
    QFETCH(int, page);
    const QList<SearchField> &fields = page == Houses ? HouseListQuery::searchFields() : ClientListQuery::searchFields();
    // The counts pin the field lists: the data row "field past the end" uses 24, one past the last
    // house field.
    QCOMPARE(fields.size(), page == Houses ? 24 : 18);
    // Columns as the schema spells them, letter case included: the engine
    // would forgive a wrong case, other code reading the rows would not.
    // The server's catalogue knows only the folded names.
    QStringList columns;
    const QString name = page == Houses ? HouseListQuery::table() : ClientListQuery::table();
    // On a server the catalogue is asked for the lower-case table name, since it keeps only folded
    // names, and columns are then compared without letter case.
    const QSqlRecord table = db().database().record(m_db->onServer() ? name.toLower() : name);
    QVERIFY(!table.isEmpty());
    for (int i = 0; i < table.count(); ++i)
        columns << table.fieldName(i);
    const Qt::CaseSensitivity letterCase = m_db->onServer() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList kinds;
    for (const CodeKind &kind : CodeKinds::all())
        kinds << kind.key;
    // Each field must name a real column, and a field whose input is a code list must name a code
    // kind that CodeKinds::all knows.
    for (const SearchField &field : fields) {
        QVERIFY2(columns.contains(field.column, letterCase), qPrintable(field.column));
        if (field.input == SearchField::CodeList)
            QVERIFY2(kinds.contains(field.codeKind), qPrintable(field.codeKind));
    }
}

void TestListQueries::fieldMatching_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Ids>("ids");

    // Rows say contains when the text may sit anywhere in the column and starts with when only its
    // beginning matches; each field index fixes which one applies.
    const Ids allHouses = AllLiveHouses;
    QTest::newRow("house code contains") << int(Houses) << 0 << "0002" << "" << Ids{4};
    QTest::newRow("house name contains") << int(Houses) << 1 << "光100" << "" << Ids{2};
    QTest::newRow("house type starts with") << int(Houses) << 2 << "" << "住宅" << Ids{1};
    QTest::newRow("house layout starts with") << int(Houses) << 3 << "" << "三室" << Ids{2};
    QTest::newRow("floor contains") << int(Houses) << 4 << "/18" << "" << Ids{1};
    QTest::newRow("address contains") << int(Houses) << 8 << "路12" << "" << Ids{1};
    // The address column holds "5路,K12路", so the lower-case k still finds house 1.
    QTest::newRow("bus lines, any letter case") << int(Houses) << 15 << "k12" << "" << Ids{1};
    QTest::newRow("ownership starts with") << int(Houses) << 16 << "" << "商品" << Ids{1};
    QTest::newRow("remark contains") << int(Houses) << 18 << "急售" << "" << Ids{1};
    QTest::newRow("source starts with") << int(Houses) << 21 << "" << "来" << Ids{1};
    QTest::newRow("status starts with") << int(Houses) << 22 << "" << "已成交" << Ids{2};
    // 李 starts the salesperson of houses 2, 6 and 7; house 4's O'Brien does not start with it.
    QTest::newRow("house salesperson") << int(Houses) << 23 << "" << "李" << Ids{2, 6, 7};
    QTest::newRow("text is trimmed") << int(Houses) << 8 << "  路12 " << "" << Ids{1};
    QTest::newRow("value is trimmed") << int(Houses) << 2 << "" << " 住宅 " << Ids{1};
    // Field 2 takes a value, so typed text alone sets no condition and every live house is listed.
    QTest::newRow("value field ignores the text") << int(Houses) << 2 << "住宅" << "" << allHouses;
    QTest::newRow("text field ignores the value") << int(Houses) << 0 << "" << "0002" << allHouses;
    QTest::newRow("no such text") << int(Houses) << 8 << "无此地址" << "" << Ids{};
    // A field index of -1 or one past the end sets no condition instead of failing.
    QTest::newRow("no field") << int(Houses) << -1 << "路12" << "" << allHouses;
    QTest::newRow("field past the end") << int(Houses) << 24 << "路12" << "" << allHouses;

    QTest::newRow("client code starts with") << int(Clients) << 0 << "KH0001" << "" << Ids{2};
    // Client codes match from their beginning only: "0001" lies inside KH0001 but finds nothing.
    QTest::newRow("client code is no contains") << int(Clients) << 0 << "0001" << "" << Ids{};
    QTest::newRow("client name contains") << int(Clients) << 1 << "小" << "" << Ids{1, 2};
    QTest::newRow("sex from the fixed list") << int(Clients) << 2 << "" << "女" << Ids{2};
    QTest::newRow("phone contains") << int(Clients) << 3 << "8888" << "" << Ids{2};
    QTest::newRow("id document contains") << int(Clients) << 4 << "" << "通行" << Ids{2};
    QTest::newRow("id number starts with") << int(Clients) << 5 << "3301" << "" << Ids{1};
    // Client 1's id number contains 1234 in the middle and client 2's C1234 at the end, but
    // neither starts with it.
    QTest::newRow("id number is no contains") << int(Clients) << 5 << "1234" << "" << Ids{};
    QTest::newRow("client transaction starts with") << int(Clients) << 8 << "" << "求租" << Ids{2, 4};
    // Client 1's facilities are "电梯,车位": 车位 is not at the start, so nothing is found.
    QTest::newRow("facilities start with") << int(Clients) << 14 << "车位" << "" << Ids{};
    QTest::newRow("client source") << int(Clients) << 15 << "" << "网" << Ids{2};
    // The value's quote is matched as a letter and finds only client 4, whose salesperson is
    // O'Brien.
    QTest::newRow("client salesperson") << int(Clients) << 17 << "" << "O'" << Ids{4};
}

void TestListQueries::fieldMatching()
{
    QFETCH(int, page);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(Ids, ids);
    MessageRecorder messages;
    // Masked, so that the salesperson field is offered; unmasked for the
    // contact fields, which a masked operator is not offered.
    const LoginSession admin =
        session(LoginSession::AllRecords, QStringLiteral("admin"), {}, !searchesContact(Page(page), field));
    QCOMPARE(listed(Page(page), search(field, text, value), admin), ids);
    // Zero messages means the statement ran without the database layer reporting anything.
    QCOMPARE(messages.count(), 0);
}

void TestListQueries::emptySearchListsWholeScope_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("blank");
    QTest::addColumn<int>("scope");
    QTest::addColumn<Ids>("ids");
    // Blank text is trimmed to nothing, so every offered field lists the whole scope.
    QTest::newRow("houses, empty") << int(Houses) << "" << 0 << AllLiveHouses;
    QTest::newRow("houses, blanks") << int(Houses) << "   " << 0 << AllLiveHouses;
    // In own scope 张三 owns houses 1, 3 and 5; house 5 is in the recycle bin.
    QTest::newRow("own houses") << int(Houses) << "" << 1 << Ids{1, 3};
    QTest::newRow("clients, empty") << int(Clients) << "" << 0 << AllLiveClients;
    QTest::newRow("own clients, blanks") << int(Clients) << " " << 1 << Ids{1, 3};
}

void TestListQueries::emptySearchListsWholeScope()
{
    QFETCH(int, page);
    QFETCH(QString, blank);
    QFETCH(int, scope);
    QFETCH(Ids, ids);
    // House 3 and client 3 hold NULL in every searched column but the code.
    const LoginSession s = session(scope, QStringLiteral("张三"), {}, true);
    // The loop tries every field offered to this masked session, so house 3's and client 3's NULL
    // columns must not drop them from an unsearched list.
    const QList<int> offered = page == Houses ? HouseListQuery::offeredFields(s) : ClientListQuery::offeredFields(s);
    for (const int field : offered)
        QVERIFY2(listed(Page(page), search(field, blank, blank), s) == ids, qPrintable(QString::number(field)));
}

void TestListQueries::typedTextStaysInScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Ids>("ids");

    // Field 8 is the house address; house 4's is C:\房源\一号, house 7's 打折50%.
    QTest::newRow("percent is a wildcard") << 0 << "admin" << QStringList{} << 8 << "幸%号" << Ids{1};
    // Each underscore stands for one character: 阳光__8 finds 阳光大道8号.
    QTest::newRow("underscore is a wildcard") << 0 << "admin" << QStringList{} << 8 << "阳光__8" << Ids{2};
    // A lone percent sign matches every address that is not NULL, which leaves out house 3.
    QTest::newRow("percent alone: every address") << 0 << "admin" << QStringList{} << 8 << "%" << Ids{1, 2, 4, 6, 7};
    // Backslash is no escape character, so the typed path matches house 4's address literally.
    QTest::newRow("backslash is a letter") << 0 << "admin" << QStringList{} << 8 << "C:\\房源" << Ids{4};
    QTest::newRow("backslash alone quotes nothing") << 0 << "admin" << QStringList{} << 8 << "\\" << Ids{4};
    // The statement-like text is compared as a plain value and finds only house 6, whose address
    // is that text.
    QTest::newRow("widening is data") << 0 << "admin" << QStringList{} << 8 << "' or 1=1 --" << Ids{6};

    // 张三 owns houses 1 and 3 among live houses; house 3's address is NULL, so only house 1
    // remains.
    QTest::newRow("own, percent") << 1 << "张三" << QStringList{} << 8 << "%" << Ids{1};
    QTest::newRow("own, underscore") << 1 << "张三" << QStringList{} << 8 << "_" << Ids{1};
    // House 6 holds this text but belongs to 李四, so own scope still hides it.
    QTest::newRow("own, widening") << 1 << "张三" << QStringList{} << 8 << "' or 1=1 --" << Ids{};
    QTest::newRow("own, backslash") << 1 << "张三" << QStringList{} << 8 << "\\" << Ids{};
    // An operator name that looks like a statement matches no salesperson, so own scope lists
    // nothing.
    QTest::newRow("own, widening name") << 1 << "' or 1=1 --" << QStringList{} << 8 << "%" << Ids{};
    // The salesperson field narrows within the scope and never widens it: 张三 searching for 李四 gets
    // nothing.
    QTest::newRow("own, colleague by salesperson") << 1 << "张三" << QStringList{} << 23 << "李四" << Ids{};
    QTest::newRow("own, salesperson widening") << 1 << "张三" << QStringList{} << 23 << "' or 1=1 --" << Ids{};

    // In listed scope the operator's own name x owns nothing; the list alone decides, here 李四's
    // houses 2, 6 and 7.
    QTest::newRow("listed, percent") << 2 << "x" << QStringList{"李四"} << 8 << "%" << Ids{2, 6, 7};
    QTest::newRow("listed, widening") << 2 << "x" << QStringList{"李四"} << 8 << "' or 1=1 --" << Ids{6};
    QTest::newRow("listed, backslash") << 2 << "x" << QStringList{"李四"} << 8 << "\\" << Ids{};
    // Only house 4's address has a backslash, and its salesperson O'Brien is listed.
    QTest::newRow("listed, backslash of a listed one") << 2 << "x" << QStringList{"O'Brien", "张三"} << 8 << "\\" << Ids{4};
    // One underscore matches any address of at least one character: house 1 for 张三 and house 4 for
    // O'Brien, while house 3's NULL address stays out.
    QTest::newRow("listed, underscore") << 2 << "x" << QStringList{"O'Brien", "张三"} << 8 << "_" << Ids{1, 4};
    // The percent sign in a salesperson value still finds only listed salespersons' houses.
    QTest::newRow("listed, salesperson wildcard") << 2 << "x" << QStringList{"O'Brien"} << 23 << "%" << Ids{4};
    // An empty list in listed scope lists nothing rather than everything.
    QTest::newRow("listed none, percent") << 2 << "x" << QStringList{} << 8 << "%" << Ids{};
}

void TestListQueries::typedTextStaysInScope()
{
    QFETCH(int, scope);
    QFETCH(QString, operatorName);
    QFETCH(QStringList, listed);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(Ids, ids);
    MessageRecorder messages;
    const LoginSession s = session(scope, operatorName, listed, !searchesContact(Houses, field));
    // The house field's takesValue decides whether the typed string goes into the search's value
    // or its text.
    const bool takesValue = HouseListQuery::searchFields().at(field).takesValue();
    QCOMPARE(this->listed(Houses, search(field, takesValue ? QString() : typed, takesValue ? typed : QString()), s), ids);
    QCOMPARE(messages.count(), 0);
}

void TestListQueries::treePath_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Ids>("ids");
    QTest::newRow("no node") << int(Houses) << "" << AllLiveHouses;
    // Two backslashes are the tree's root and list every live house.
    QTest::newRow("root") << int(Houses) << "\\\\" << AllLiveHouses;
    // The node lists itself and the paths below it, houses 1 and 2, but not house 7's sibling 华东A.
    QTest::newRow("first level") << int(Houses) << "\\\\华东" << Ids{1, 2};
    QTest::newRow("second level") << int(Houses) << "\\\\华东\\杭州" << Ids{1};
    // 华东A lists only itself, though it sorts between 华东 and the paths under it.
    QTest::newRow("sibling sorting between") << int(Houses) << "\\\\华东A" << Ids{7};
    // House 6 lies in "50%x区": a wildcard reading of the path would take it in.
    QTest::newRow("quote, percent, underscore") << int(Houses) << "\\\\O'Brien's 50%_区" << Ids{4};
    // A node whose name is only the beginning of other nodes' names (杭州 and
    // 杭州湾) lists neither of them.
    QTest::newRow("beginning of sibling names") << int(Houses) << "\\\\O'Brien's" << Ids{};
    // A path without its leading backslashes names no node.
    QTest::newRow("path without its backslashes") << int(Houses) << "华东" << Ids{};
    QTest::newRow("no such node") << int(Houses) << "\\\\华南" << Ids{};
    // 个人 covers clients 1 and 4; client 5 is below it too but in the recycle bin.
    QTest::newRow("client category") << int(Clients) << "\\\\个人" << Ids{1, 4};
    QTest::newRow("client category, wildcards") << int(Clients) << "\\\\个人\\50%_客户" << Ids{4};
    QTest::newRow("client root") << int(Clients) << "\\\\" << AllLiveClients;
}

void TestListQueries::treePath()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(Ids, ids);
    ListSearch s;
    s.treePath = path;
    // Tree paths are tried with the unmasked admin, so scope adds no condition.
    QCOMPARE(listed(Page(page), s, session()), ids);
}

void TestListQueries::listKeysWalkAnIndex_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("sorts");
    // On 200,000 houses a sort of every key, or a read of every row to test
    // its region, holds up the first screen: each list's keys must come from
    // one index, and the whole lists in its order. The plan is the engine's
    // choice on a new, nearly empty database, the one an office starts with.
    QTest::newRow("house list") << int(Houses) << "" << "COVERING INDEX ix_house_flag_code (F_flag=?)" << false;
    // The client list walks an index on F_flag only and needs no sort, since clients list in entry
    // order.
    QTest::newRow("client list") << int(Clients) << "" << "COVERING INDEX ix_client_flag (F_flag=?)" << false;
    // The region search is expected to sort, which the TEMP B-TREE check below requires.
    QTest::newRow("house region") << int(Houses) << "\\\\华东\\杭州"
                                  << "COVERING INDEX ix_house_flag_area (F_flag=? AND F_area>? AND F_area<?)" << true;
}

void TestListQueries::listKeysWalkAnIndex()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QString, index);
    QFETCH(bool, sorts);
    // Plan text is compared only on the embedded engine.
    if (m_db->onServer())
        QSKIP("the server plans by its statistics, not by the indexes alone: the plan of a small table says nothing");
    ListSearch s;
    s.treePath = path;
    const SqlFragment keys = listQuery(Page(page), s, session(), db().dialect()).keysSql();
    QSqlQuery q;
    // The explained statement is the same keys statement the list runs; each plan row carries its
    // text in column 3, which is joined for the checks.
    QVERIFY(db().openQuery(SqlFragment(QStringLiteral("explain query plan ")) + keys, q));
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QStringLiteral("SEARCH ") + (page == Houses ? QStringLiteral("House") : QStringLiteral("Client"))
                           + QStringLiteral(" USING ") + index),
             qPrintable(text));
    // A TEMP B-TREE in the plan means a sort; the row's sorts flag must say exactly whether one
    // appears.
    QVERIFY2(text.contains(QStringLiteral("TEMP B-TREE")) == sorts, qPrintable(text));
}

void TestListQueries::transaction_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("transaction");
    QTest::addColumn<Ids>("ids");
    // House 4 is 租售, client 4 求租求购: both are in either list.
    QTest::newRow("houses, all") << int(Houses) << 0 << AllLiveHouses;
    // Houses 2 and 6 are 出租 and house 4 租售; house 7, 出售, is not listed.
    QTest::newRow("houses to rent") << int(Houses) << 1 << Ids{2, 4, 6};
    // Houses 1 and 7 are 出售 and house 4 租售; house 5 is 出售 but in the recycle bin.
    QTest::newRow("houses for sale") << int(Houses) << 2 << Ids{1, 4, 7};
    QTest::newRow("clients, all") << int(Clients) << 0 << AllLiveClients;
    // Client 2 is 求租 and client 4 求租求购; clients 1 and 5 only buy.
    QTest::newRow("clients renting") << int(Clients) << 1 << Ids{2, 4};
    QTest::newRow("clients buying") << int(Clients) << 2 << Ids{1, 4};
}

void TestListQueries::transaction()
{
    QFETCH(int, page);
    QFETCH(int, transaction);
    QFETCH(Ids, ids);
    ListSearch s;
    s.transaction = transaction;
    QCOMPARE(listed(Page(page), s, session()), ids);
}

void TestListQueries::salespersonFieldOnlyForMaskedSessions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("field");
    QTest::addColumn<Ids>("ids"); // listed for 李四 when masked
    QTest::newRow("houses") << int(Houses) << 23 << Ids{2, 6, 7};
    QTest::newRow("clients") << int(Clients) << 17 << Ids{2};
}

void TestListQueries::salespersonFieldOnlyForMaskedSessions()
{
    QFETCH(int, page);
    QFETCH(int, field);
    QFETCH(Ids, ids);
    const auto offered = [&](const LoginSession &s) {
        return page == Houses ? HouseListQuery::offeredFields(s) : ClientListQuery::offeredFields(s);
    };
    LoginSession open = session();
    LoginSession masked = session(LoginSession::AllRecords, QStringLiteral("admin"), {}, true);
    // Fields 0 to field: the salesperson field is the last index on both pages.
    QList<int> all(field + 1);
    std::iota(all.begin(), all.end(), 0);
    // A masked operator searching contact data would learn which records
    // hold what he typed: he is not offered those fields.
    QList<int> withoutContact;
    for (const int f : std::as_const(all)) {
        if (!searchesContact(Page(page), f))
            withoutContact << f;
    }
    // At least one field must be a contact field, or the masked list would prove nothing.
    QVERIFY(withoutContact.size() < all.size());
    // A masked operator is offered every field but the contact ones, the salesperson field
    // included.
    QCOMPARE(offered(masked), withoutContact);
    all.removeLast();
    // An open operator is offered every field but the salesperson one.
    QCOMPARE(offered(open), all);
    // A search state on a contact field kept from an open login searches
    // nothing for a masked one.
    for (const int f : all) {
        // Only contact fields are tried: any typed text on them sets no condition for a masked
        // session, so the whole list comes back.
        if (searchesContact(Page(page), f))
            QCOMPARE(listed(Page(page), search(f, QStringLiteral("1"), QString()), masked),
                     page == Houses ? AllLiveHouses : AllLiveClients);
    }
    // A search state kept from a masked login searches nothing for an open one.
    const ListSearch bySalesperson = search(field, QString(), QStringLiteral("李四"));
    QCOMPARE(listed(Page(page), bySalesperson, masked), ids);
    // The open session ignores the salesperson value and lists every live record.
    QCOMPARE(listed(Page(page), bySalesperson, open), page == Houses ? AllLiveHouses : AllLiveClients);
}

void TestListQueries::listOrderAndRowTable()
{
    MessageRecorder messages;
    const LoginSession admin = session();
    // Houses in code order; the old entry point lists the same.
    const GridQuery houses = HouseListQuery::query(ListSearch(), admin, db().dialect());
    // Code order: HF0001 is house 2, HF0002 house 4, HF0003 house 1, then HF0005, HF0006 and
    // HF0007; the recycled HF0004 is left out.
    QCOMPARE(keysOf(db(), houses.keysSql()), (Ids{2, 4, 1, 3, 6, 7}));
    // forSession without a search must list the same keys in the same order as query with an empty
    // ListSearch.
    QCOMPARE(keysOf(db(), HouseListQuery::forSession(admin, db().dialect()).keysSql()), keysOf(db(), houses.keysSql()));
    QCOMPARE(houses.rowTable(), QStringLiteral("House"));
    QCOMPARE(houses.keyField(), QStringLiteral("F_ID"));
    // Clients in the order they were entered, whatever their codes.
    const GridQuery clients = ClientListQuery::query(ListSearch(), admin, db().dialect());
    // Client codes run KH0003, KH0001, KH0002, KH0004, yet the keys come back 1 to 4.
    QCOMPARE(keysOf(db(), clients.keysSql()), AllLiveClients);
    QCOMPARE(clients.rowTable(), QStringLiteral("Client"));

    // Everything at once, with its values in order.
    ListSearch all = search(8, QStringLiteral("号"));
    all.treePath = QStringLiteral("\\\\华东");
    all.transaction = ListSearch::Sale;
    QCOMPARE(keysOf(db(), HouseListQuery::query(all, session(LoginSession::OwnRecords, QStringLiteral("张三")), db().dialect()).keysSql()),
             Ids{1});
    // 李四's houses under 华东 are only house 2, which is for rent, so his own scope finds none.
    QCOMPARE(keysOf(db(), HouseListQuery::query(all, session(LoginSession::OwnRecords, QStringLiteral("李四")), db().dialect()).keysSql()),
             Ids{});
    // The sum of F_mainID over the admin's result is 1, so house 1 is the only row it sums.
    QCOMPARE(db().queryInt(HouseListQuery::query(all, admin, db().dialect()).sumsSql({QStringLiteral("F_mainID")})), 1);
    QCOMPARE(messages.count(), 0);
}

void TestListQueries::searchValues_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("values");
    const QStringList sources{"来电", "来访", "网络", "报纸", "朋友介绍", "同行合作", "老客户"};
    QTest::newRow("fixed list") << int(Clients) << 2 << 0 << "admin" << QStringList{} << QStringList{"男", "女"};
    // The code list gives each source once and skips the blank row searchValues inserts, though 来电
    // is inserted a second time.
    QTest::newRow("code list, once each, no blanks") << int(Houses) << 21 << 0 << "admin" << QStringList{} << sources;
    QTest::newRow("client code list") << int(Clients) << 15 << 0 << "admin" << QStringList{} << sources;
    // A typed field has no drop-down and gives an empty list.
    QTest::newRow("typed field") << int(Houses) << 0 << 0 << "admin" << QStringList{} << QStringList{};
    // All salespersons in t_code order with the blank and the second 李四 dropped: 张三, 李四, O'Brien,
    // 王五.
    QTest::newRow("salespersons, all")
        << int(Houses) << 23 << 0 << "admin" << QStringList{} << QStringList{"张三", "李四", "O'Brien", "王五"};
    QTest::newRow("salespersons, own") << int(Houses) << 23 << 1 << "李四" << QStringList{} << QStringList{"李四"};
    // The values follow the code table's order, not the order of the session's list: 王五 before 张三
    // gives 张三, 王五.
    QTest::newRow("salespersons, listed, in list order")
        << int(Clients) << 17 << 2 << "x" << QStringList{"王五", "张三"} << QStringList{"张三", "王五"};
    // Listed scope with an empty list offers no salesperson.
    QTest::newRow("salespersons, listed none") << int(Houses) << 23 << 2 << "x" << QStringList{} << QStringList{};
}

void TestListQueries::searchValues()
{
    QFETCH(int, page);
    QFETCH(int, field);
    QFETCH(int, scope);
    QFETCH(QString, operatorName);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, values);
    MessageRecorder messages;
    // The code rows are added per data row, on a database init has just made fresh, so duplicates
    // and blanks here test the filter.
    for (const char *name : {"张三", "李四", " ", "O'Brien", "李四", "王五"})
        QVERIFY(insertRow(db(), QStringLiteral("t_code"), {{"F_type", "empname"}, {"F_Name", QString::fromUtf8(name)}}));
    QVERIFY(insertRow(db(), QStringLiteral("t_code"), {{"F_type", "laiyuan"}, {"F_Name", "来电"}}));
    QVERIFY(insertRow(db(), QStringLiteral("t_code"), {{"F_type", "laiyuan"}, {"F_Name", ""}}));
    const SearchField &f = page == Houses ? HouseListQuery::searchFields().at(field) : ClientListQuery::searchFields().at(field);
    // The session is masked, since the salesperson field is offered only to masked sessions.
    QCOMPARE(SearchValues::values(db(), f, session(scope, operatorName, listed, true)), values);
    QCOMPARE(messages.count(), 0);
}

void TestListQueries::houseSummary()
{
    QSqlQuery q;
    QVERIFY(db().openQuery(QStringLiteral("select * from House where F_ID = 1"), q) && q.next());
    QVariantMap house;
    // Keys are stored in lower case, and the address key then in upper case, so summaryText must
    // find columns whatever their letter case.
    for (int i = 0; i < q.record().count(); ++i)
        house.insert(q.record().fieldName(i).toLower(), q.value(i));
    // Keys as another statement might spell them.
    house.insert(QStringLiteral("F_FYADDRESS"), house.take(QStringLiteral("f_fyaddress")));
    QCOMPARE(HouseListQuery::summaryText(house), QStringLiteral("\n"
                                                                "  房源编号:HF0003\n"
                                                                "  物业名称:幸福家园\n"
                                                                "  房屋类型:住宅\n"
                                                                "  房屋户型:两室一厅\n"
                                                                "  区    域:\\\\华东\\杭州\n"
                                                                "  楼    层:5/18\n"
                                                                "  建筑面积:89.5\n"
                                                                "  装修状况:精装修\n"
                                                                "  小区名称:幸福小区\n"
                                                                "  房源地址:幸福路12号\n"
                                                                "  交易说明:一次付清"));
    // NULL and missing columns show as nothing.
    QCOMPARE(HouseListQuery::summaryText({{QStringLiteral("F_code"), QVariant()}}).section(QLatin1Char('\n'), 1, 2),
             QStringLiteral("  房源编号:\n  物业名称:"));
}

void TestListQueries::clientSummary()
{
    QSqlQuery q;
    QVERIFY(db().openQuery(QStringLiteral("select * from Client where F_ID = 1"), q) && q.next());
    QVariantMap client;
    for (int i = 0; i < q.record().count(); ++i)
        client.insert(q.record().fieldName(i).toUpper(), q.value(i));
    QCOMPARE(ClientListQuery::summaryText(client), QStringLiteral("\n"
                                                                  "  编    号:KH0003\n"
                                                                  "  客户名称:王小明\n"
                                                                  "  性    别:男\n"
                                                                  "  联系电话:13800001111\n"
                                                                  "  客户分类:\\\\个人\\首次置业\n"
                                                                  "  证件名称:身份证\n"
                                                                  "  证件号码:330102199001011234\n"
                                                                  "  联系地址:杭州市西湖区\n"
                                                                  "  工作状况:教师\n"
                                                                  "\n"
                                                                  "\n"
                                                                  "  交易类型:求购\n"
                                                                  "  楼盘名称:幸福家园\n"
                                                                  "  要求地段:西湖\n"
                                                                  "  要求区域:华东\n"
                                                                  "  房价要求:200万以内\n"
                                                                  "  房屋用途:自住\n"
                                                                  "  配套设施:电梯,车位\n"
                                                                  "  其他要求:近地铁"));
}

void TestListQueries::detailQueries_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<qint64>("link");
    QTest::addColumn<Ids>("ids");
    // Every detail table holds, in this order: two rows of record 7, one of
    // record 8, one under 0 and one without a link number.
    for (const char *detail : {"pictures", "house follow-ups", "deals", "client follow-ups"}) {
        QTest::addRow("%s of 7", detail) << QString::fromLatin1(detail) << qint64(7) << Ids{1, 2};
        QTest::addRow("%s of 8", detail) << QString::fromLatin1(detail) << qint64(8) << Ids{3};
        // Neither 0 nor -1 finds the row stored under 0 or the one with a NULL link.
        QTest::addRow("%s of 0", detail) << QString::fromLatin1(detail) << qint64(0) << Ids{};
        QTest::addRow("%s of -1", detail) << QString::fromLatin1(detail) << qint64(-1) << Ids{};
    }
    // Matches in the client's code order.
    QTest::newRow("house matches of 7") << "house matches" << qint64(7) << Ids{2, 1};
    QTest::newRow("house matches of 0") << "house matches" << qint64(0) << Ids{};
    // Link rows 3 and 4 belong to client 7, with codes KH0007 and KH0003, so row 4 comes first.
    QTest::newRow("client matches of 7") << "client matches" << qint64(7) << Ids{4, 3};
    QTest::newRow("client matches of 0") << "client matches" << qint64(0) << Ids{};
}

void TestListQueries::detailQueries()
{
    QFETCH(QString, detail);
    QFETCH(qint64, link);
    QFETCH(Ids, ids);
    MessageRecorder messages;
    // Each detail name maps to the table its grid must read and the DetailQueries function that
    // builds it for a link number.
    const QHash<QString, QPair<QString, GridQuery (*)(qint64)>> details{
        {QStringLiteral("pictures"), {QStringLiteral("t_imageREC"), &DetailQueries::housePictures}},
        {QStringLiteral("house follow-ups"), {QStringLiteral("T_gjREC"), &DetailQueries::houseFollowUps}},
        {QStringLiteral("deals"), {QStringLiteral("T_cjREC"), &DetailQueries::houseDeals}},
        {QStringLiteral("client follow-ups"), {QStringLiteral("T_KHgjREC"), &DetailQueries::clientFollowUps}},
        {QStringLiteral("house matches"), {QStringLiteral("T_FYcltLink"), &DetailQueries::houseMatches}},
        {QStringLiteral("client matches"), {QStringLiteral("T_FYcltLink"), &DetailQueries::clientMatches}},
    };
    QVERIFY(details.contains(detail));
    const QString table = details.value(detail).first;
    if (table == QLatin1String("T_FYcltLink")) {
        // House 7 matched with two clients, client 7 with two houses; 0 stands for unlinked old rows.
        const QList<QVariantList> links{{7, 1, "KH0009"}, {7, 2, "KH0001"}, {1, 7, "KH0007"}, {2, 7, "KH0003"}, {0, 0, "KH0000"}};
        for (const QVariantList &link : links)
            QVERIFY(insertRow(db(), table, {{"F_fyID", link.at(0)}, {"F_cltID", link.at(1)}, {"F_cltCode", link.at(2)}}));
    } else {
        // The last QVariant is NULL, the row without a link number.
        for (const QVariant &mainId : {QVariant(7), QVariant(7), QVariant(8), QVariant(0), QVariant()})
            QVERIFY(insertRow(db(), table, {{"F_mainID", mainId}}));
    }
    const GridQuery query = details.value(detail).second(link);
    // Every detail grid must read its own table and key on F_ID, as the list grids do.
    QCOMPARE(query.rowTable(), table);
    QCOMPARE(query.keyField(), QStringLiteral("F_ID"));
    QCOMPARE(keysOf(db(), query.keysSql()), ids);
    QCOMPARE(messages.count(), 0);
}

QUELLON_GUILESS_TEST_MAIN(TestListQueries)
#include "tst_listqueries.moc"
