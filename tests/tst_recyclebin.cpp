/*
 * Tests the recycle bin's logic on a fresh fixture database per test: which recycled records an
 * operator's session lists, how the confirmation questions name a record, and restore and delete
 * for good. Records inserted with F_flag 2 play the recycled ones and those with 0 the live ones.
 * The helpers in the anonymous namespace hide that House and Client tables name their columns
 * differently. They read tables back as "F_ID:link:flag" strings, so a whole-database snapshot
 * taken before an operation can be compared with one taken after. Besides each Outcome, most tests
 * check that no message was shown and no transaction was left open.
 */
#include "LoginSession.h"
#include "Messages.h"
#include "RecycleBin.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

// Lets LoginSession serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Quellon::LoginSession)

namespace {

// The kinds are kept as ints so they fit int data columns; tests turn them back with
// RecordKind(kind).
const int Houses = int(RecordKind::House);
const int Clients = int(RecordKind::Client);

// Any kind other than Houses maps to the Client table, and the same holds for the column helpers
// below.
QString tableOf(int kind)
{
    return kind == Houses ? QStringLiteral("House") : QStringLiteral("Client");
}

// The two tables spell the salesperson column differently, so each statement must pick its
// spelling by kind.
QString salespersonColumn(int kind)
{
    return kind == Houses ? QStringLiteral("F_EmpName") : QStringLiteral("F_empName");
}

QString nameColumn(int kind)
{
    return kind == Houses ? QStringLiteral("F_name") : QStringLiteral("F_cltName");
}

// Every table the delete could reach, the match rows included.
const QStringList DetailTables{QStringLiteral("T_gjREC"), QStringLiteral("T_cjREC"), QStringLiteral("t_imageREC"),
                               QStringLiteral("T_KHgjREC")};

// Houses own the first three detail tables (T_gjREC, T_cjREC, t_imageREC) and clients only
// T_KHgjREC. deleteForGood uses this to work out which details a delete may remove.
QStringList detailTablesOf(int kind)
{
    return kind == Houses ? DetailTables.mid(0, 3) : QStringList{QStringLiteral("T_KHgjREC")};
}

// Inserts one record and returns its F_ID, or -1 when the insert or the read-back fails. The
// default link is a null QVariant, so F_mainID is NULL unless given. In a fresh fixture the first
// record gets id 1, which recordLeftTheBinElsewhere relies on.
qint64 insertRecord(Database &db, int kind, const QString &code, const QString &salesperson, int flag,
                    const QVariant &link = {}, const QString &name = {})
{
    const SqlFragment insert(QStringLiteral("insert into %1(F_code, %2, F_flag, F_mainID, %3) values(?, ?, ?, ?, ?)")
                                 .arg(tableOf(kind), salespersonColumn(kind), nameColumn(kind)),
                             {code, salesperson, flag, link, name});
    if (!db.execute(insert))
        return -1;
    bool ok = false;
    // Takes max(F_ID) as the new row's id, which holds only while ids grow and nothing else
    // inserts in between.
    const qint64 id = db.queryInt(QStringLiteral("select max(F_ID) from %1").arg(tableOf(kind)), &ok);
    return ok ? id : -1;
}

// A detail row carries nothing but its link number, which is all the delete looks at.
bool insertDetail(Database &db, const QString &table, const QVariant &link)
{
    return db.execute(SqlFragment(QStringLiteral("insert into %1(F_mainID) values(?)").arg(table), {link}));
}

// The rows of a table as "F_ID:F_mainID:F_flag", in F_ID order.
QStringList rowsOf(Database &db, const QString &table)
{
    // Only the record tables have F_flag; the others select the literal '', so their rows end in
    // an empty third field, e.g. "5:7:".
    const bool flagged = table == QLatin1String("House") || table == QLatin1String("Client");
    QSqlQuery q;
    // T_FYcltLink links through F_fyID where every other table uses F_mainID.
    if (!db.openQuery(QStringLiteral("select F_ID, %1, %2 from %3 order by F_ID")
                          .arg(table == QLatin1String("T_FYcltLink") ? QStringLiteral("F_fyID") : QStringLiteral("F_mainID"),
                               flagged ? QStringLiteral("F_flag") : QStringLiteral("''"), table),
                      q))
        return {QStringLiteral("unreadable")};
    QStringList rows;
    while (q.next()) {
        const QVariant link = q.value(1);
        // NULL links print as "null" while an empty text prints as nothing ("3::2"), so the two
        // cases stay apart in comparisons.
        rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), link.isNull() ? QStringLiteral("null") : link.toString(),
                                               q.value(2).toString());
    }
    return rows;
}

// Holds every table a delete or restore could touch, keyed by table name, so any stray change
// anywhere shows up as a difference.
QHash<QString, QStringList> snapshot(Database &db)
{
    QHash<QString, QStringList> all;
    for (const QString &table : DetailTables + QStringList{QStringLiteral("House"), QStringLiteral("Client"), QStringLiteral("T_FYcltLink")})
        all.insert(table, rowsOf(db, table));
    return all;
}

// Builds a session with only the fields the recycle bin reads: operator name, scope, listed
// salespersons and masking.
LoginSession session(int scope, const QString &name, const QStringList &listed = {}, bool masked = false)
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    s.masked = masked;
    return s;
}

// Does the grid's two-step fetch. keysSql gives the keys in list order; rowsSql gives those keys'
// rows, whose order is not relied on, so they are matched back by F_ID. Either failing gives the
// one-item "failed" list. With no keys, rowsSql is never run.
QStringList listedCodes(Database &db, const GridQuery &query)
{
    // The keys in list order, then each key's code: what the grid shows, in its order.
    QSqlQuery q;
    if (!db.openQuery(query.keysSql(), q))
        return {QStringLiteral("failed")};
    QList<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    if (keys.isEmpty())
        return {};
    QHash<qint64, QString> codes;
    QSqlQuery rows;
    if (!db.openQuery(query.rowsSql(keys), rows))
        return {QStringLiteral("failed")};
    while (rows.next())
        codes.insert(rows.value(QStringLiteral("F_ID")).toLongLong(), rows.value(QStringLiteral("F_code")).toString());
    QStringList listed;
    for (qint64 key : std::as_const(keys))
        listed << codes.value(key);
    return listed;
}

} // namespace

// The recycle bin without its window: which recycled houses and clients an
// operator sees, the questions, and restore and delete for good, also when
// another workstation got there first, link numbers are shared or missing, or
// a statement fails half-way.
class TestRecycleBin : public QObject
{
    Q_OBJECT
private slots:
    void listsRecycledRecordsInScope_data();
    void listsRecycledRecordsInScope();
    void listKeysWalkAnIndex_data();
    void listKeysWalkAnIndex();
    void questionsNameTheRecordAsShown_data();
    void questionsNameTheRecordAsShown();
    void restore_data();
    void restore();
    void deleteForGood_data();
    void deleteForGood();
    void failedStatementLeavesEverything_data();
    void failedStatementLeavesEverything();
    void recordLeftTheBinElsewhere_data();
    void recordLeftTheBinElsewhere();
};

// Each scope is tried for both kinds. Codes are given without the "C" that the test puts in front
// of client codes.
void TestRecycleBin::listsRecycledRecordsInScope_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<LoginSession>("login");
    QTest::addColumn<QStringList>("codes"); // in list order
    const QStringList zhangAndLi{QStringLiteral("张三"), QStringLiteral("李四")};
    for (const int kind : {Houses, Clients}) {
        const QString k = kind == Houses ? QStringLiteral("houses, ") : QStringLiteral("clients, ");
        QTest::newRow(qPrintable(k + "every record")) << kind << session(LoginSession::AllRecords, "admin")
                                                      << QStringList{"R1", "R2", "R3", "R4"};
        QTest::newRow(qPrintable(k + "own records")) << kind << session(LoginSession::OwnRecords, "张三")
                                                     << QStringList{"R1", "R3"};
        // The name with an apostrophe checks that the own-records filter still matches when the
        // operator's name holds a quote; only R4 is O'Brien's.
        QTest::newRow(qPrintable(k + "own records, quote in the name"))
            << kind << session(LoginSession::OwnRecords, "O'Brien") << QStringList{"R4"};
        QTest::newRow(qPrintable(k + "listed salespersons"))
            << kind << session(LoginSession::ListedSalespersons, "赵六", zhangAndLi) << QStringList{"R1", "R2", "R3"};
        // An empty salesperson list must list nothing rather than fall back to every record.
        QTest::newRow(qPrintable(k + "nobody listed")) << kind << session(LoginSession::ListedSalespersons, "赵六")
                                                       << QStringList{};
    }
}

void TestRecycleBin::listsRecycledRecordsInScope()
{
    QFETCH(int, kind);
    QFETCH(LoginSession, login);
    QFETCH(QStringList, codes);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    // Entered out of code order; live records of every salesperson beside
    // the recycled ones, and the other kind's recycled records.
    for (const int k : {Houses, Clients}) {
        // R3 goes in before R1, and R2 last, so the expected R1..R4 order can only come from
        // sorting by code, not from insertion order.
        QVERIFY(insertRecord(db, k, "R3", "张三", 2) > 0);
        QVERIFY(insertRecord(db, k, "R1", "张三", 2) > 0);
        QVERIFY(insertRecord(db, k, "L1", "张三", 0) > 0);
        QVERIFY(insertRecord(db, k, "R4", "O'Brien", 2) > 0);
        QVERIFY(insertRecord(db, k, "L2", "李四", 0) > 0);
        QVERIFY(insertRecord(db, k, "R2", "李四", 2) > 0);
        QVERIFY(insertRecord(db, k, "L3", "O'Brien", 0) > 0);
    }
    // Prefixing client codes with "C" (R1 becomes CR1) makes a client list that picked up house
    // rows fail the comparison.
    QVERIFY(db.execute(QStringLiteral("update Client set F_code = 'C' || F_code")));
    MessageRecorder messages;
    const QString prefix = kind == Houses ? QString() : QStringLiteral("C");
    QStringList expected;
    for (const QString &code : std::as_const(codes))
        expected << prefix + code;
    // Listing must not show anything, so the recorder is checked right after.
    QCOMPARE(listedCodes(db, RecycleBin(RecordKind(kind)).query(login)), expected);
    QCOMPARE(messages.count(), 0);
}

void TestRecycleBin::listKeysWalkAnIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("index");
    // A bin of 200,000 records must not wait for a sort of every key before
    // its first screen: the keys come from one index, in its order.
    QTest::newRow("houses") << Houses << "COVERING INDEX ix_house_flag_code (F_flag=?)";
    QTest::newRow("clients") << Clients << "COVERING INDEX ix_client_flag_code (F_flag=?)";
}

void TestRecycleBin::listKeysWalkAnIndex()
{
    QFETCH(int, kind);
    QFETCH(QString, index);
    // On the server the plan depends on table statistics, so this check runs only on the fixture's
    // embedded database.
    QUELLON_SKIP_ON_SERVER("the server plans by its statistics, not by the indexes alone: the plan of a small table says nothing");
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    const GridQuery query = RecycleBin(RecordKind(kind)).query(session(LoginSession::AllRecords, "admin"));
    QCOMPARE(query.rowTable(), tableOf(kind));
    QSqlQuery q;
    // Column 3 of SQLite's "explain query plan" output is the detail text, e.g. "SEARCH House
    // USING COVERING INDEX ...".
    QVERIFY(fixture.dm().openQuery(SqlFragment(QStringLiteral("explain query plan ")) + query.keysSql(), q));
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    // The keys must come from a search on the flag's covering index; a "TEMP B-TREE" line would
    // mean a separate sort of every key.
    QVERIFY2(text.contains(QStringLiteral("SEARCH ") + tableOf(kind) + QStringLiteral(" USING ") + index), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
}

void TestRecycleBin::questionsNameTheRecordAsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<LoginSession>("login");
    QTest::addColumn<QString>("restoreQuestion");
    QTest::addColumn<QString>("deleteQuestion");
    // The record is 李四's. A client's name is contact data, hidden from a
    // masked colleague; a house's name is not.
    QTest::newRow("house, masked colleague")
        << Houses << session(LoginSession::AllRecords, "张三", {}, true)
        << "真的要恢复物业名称为 “O'Brien's 花园”的房源记录吗？" << "真的要删除物业名称为 “O'Brien's 花园”的房源记录吗？";
    // An unmasked colleague sees the client's real name.
    QTest::newRow("client, unmasked colleague")
        << Clients << session(LoginSession::AllRecords, "张三")
        << "真的要恢复客户名称为 “O'Brien's 花园”的客户记录吗？" << "真的要删除客户名称为 “O'Brien's 花园”的客户记录吗？";
    // Masking replaces a client's name with eight asterisks for anyone but its salesperson.
    QTest::newRow("client, masked colleague")
        << Clients << session(LoginSession::AllRecords, "张三", {}, true)
        << "真的要恢复客户名称为 “********”的客户记录吗？" << "真的要删除客户名称为 “********”的客户记录吗？";
    // The owner sees their own client's name even with masking on.
    QTest::newRow("client, masked owner")
        << Clients << session(LoginSession::AllRecords, "李四", {}, true)
        << "真的要恢复客户名称为 “O'Brien's 花园”的客户记录吗？" << "真的要删除客户名称为 “O'Brien's 花园”的客户记录吗？";
}

void TestRecycleBin::questionsNameTheRecordAsShown()
{
    QFETCH(int, kind);
    QFETCH(LoginSession, login);
    QFETCH(QString, restoreQuestion);
    QFETCH(QString, deleteQuestion);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    const qint64 id = insertRecord(fixture.dm(), kind, "R1", "李四", 2, 1, QStringLiteral("O'Brien's 花园"));
    QVERIFY(id > 0);
    const RecycleBin bin{RecordKind(kind)};
    // The masking is decided in shownName from the session; the question methods only put the
    // given name into fixed text.
    const QString name = bin.shownName(fixture.dm(), id, login);
    QCOMPARE(bin.restoreQuestion(name), restoreQuestion);
    QCOMPARE(bin.deleteQuestion(name), deleteQuestion);
}

void TestRecycleBin::restore_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("house") << Houses;
    QTest::newRow("client") << Clients;
}

void TestRecycleBin::restore()
{
    QFETCH(int, kind);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    // Links 1, 2 and 3 match the ids 1, 2 and 3, so each expected row reads "id:id:flag".
    const qint64 recycled = insertRecord(db, kind, "R1", "张三", 2, 1);
    const qint64 other = insertRecord(db, kind, "R2", "张三", 2, 2);
    const qint64 live = insertRecord(db, kind, "L1", "张三", 0, 3);
    QVERIFY(recycled > 0 && other > 0 && live > 0);
    const QString table = tableOf(kind);
    const RecycleBin bin{RecordKind(kind)};
    MessageRecorder messages;

    QVERIFY(bin.restore(db, recycled));
    QCOMPARE(messages.count(), 0);
    // Only row 1 changes, from flag 2 to 0; the other recycled row and the live one keep their
    // flags.
    QCOMPARE(rowsOf(db, table), (QStringList{"1:1:0", "2:2:2", "3:3:0"}));
    // Only the record chosen: the other kind's table has no such row, and
    // a live one is not in the bin.
    QCOMPARE(rowsOf(db, tableOf(kind == Houses ? Clients : Houses)), QStringList{});
    // An already restored id, a live id and a missing id each return a failing Outcome with the
    // warning goneMessage. They show nothing and write nothing.
    for (const qint64 id : {recycled, live, qint64(99)}) {
        const Outcome outcome = bin.restore(db, id);
        QVERIFY(!outcome);
        QCOMPARE(int(outcome.kind), int(MessageKind::Warning));
        QCOMPARE(outcome.message, RecycleBin::goneMessage());
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(rowsOf(db, table), (QStringList{"1:1:0", "2:2:2", "3:3:0"}));
}

void TestRecycleBin::deleteForGood_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("link");           // the recycled record's F_mainID
    QTest::addColumn<QVariantList>("otherLinks"); // of other records of its kind, live ones
    QTest::addColumn<bool>("detailsGo");          // the details under its link number
    // Records of a kind share a link number only when copied in by hand or by
    // another program: the unique index is dropped so the rows can say so.
    const QVariant none{QMetaType(QMetaType::LongLong)};
    // Details go only when the link is a real number held by no other record of the kind. A number
    // shared with a live record, 0 (even when held alone), NULL and empty text all keep the
    // details.
    QTest::newRow("house, own link number") << Houses << QVariant(7) << QVariantList{8} << true;
    QTest::newRow("house, number shared with a live record") << Houses << QVariant(7) << QVariantList{7} << false;
    QTest::newRow("house, number 0 like two others") << Houses << QVariant(0) << QVariantList{0, 0} << false;
    QTest::newRow("house, number 0 alone") << Houses << QVariant(0) << QVariantList{} << false;
    QTest::newRow("house, no number") << Houses << none << QVariantList{none} << false;
    QTest::newRow("house, empty number") << Houses << QVariant(QStringLiteral("")) << QVariantList{QStringLiteral("")} << false;
    QTest::newRow("client, own link number") << Clients << QVariant(7) << QVariantList{8} << true;
    QTest::newRow("client, number shared with a live record") << Clients << QVariant(7) << QVariantList{7} << false;
    QTest::newRow("client, number 0 like another") << Clients << QVariant(0) << QVariantList{0} << false;
    QTest::newRow("client, no number") << Clients << none << QVariantList{} << false;
}

void TestRecycleBin::deleteForGood()
{
    QFETCH(int, kind);
    QFETCH(QVariant, link);
    QFETCH(QVariantList, otherLinks);
    QFETCH(bool, detailsGo);
    // An empty text link is only tried where the column can store it.
    if (link.typeId() == QMetaType::QString && link.toString().trimmed().isEmpty())
        QUELLON_SKIP_ON_SERVER("the server's integer column cannot hold an empty text");
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    QVERIFY(db.execute(QStringLiteral("drop index ix_house_mainid")));
    QVERIFY(db.execute(QStringLiteral("drop index ix_client_mainid")));

    const qint64 id = insertRecord(db, kind, "R1", "张三", 2, link);
    QVERIFY(id > 0);
    for (const QVariant &other : std::as_const(otherLinks))
        QVERIFY(insertRecord(db, kind, "L", "李四", 0, other) > 0);
    // The other kind's record with the same number counts for nothing.
    QVERIFY(insertRecord(db, kind == Houses ? Clients : Houses, "X", "李四", 0, link) > 0);
    // Details under every number in play, in every table, and under numbers
    // no record of the kind may hold: 0 and 99.
    QVariantList links = otherLinks;
    // Details are written under every other record's link, the record's own link, 0 and 99. After
    // a delete, only the own link's rows may vanish, and only where detailsGo holds.
    links << link << 0 << 99;
    for (const QString &table : DetailTables) {
        for (const QVariant &l : std::as_const(links))
            QVERIFY(insertDetail(db, table, l));
    }
    // The house–client link row carries the record's number in both fields and must survive every
    // delete.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into T_FYcltLink(F_fyID, F_cltID) values(?, ?)"), {link, link})));

    QHash<QString, QStringList> expected = snapshot(db);
    // The record was inserted first, so it is the first row in F_ID order.
    expected[tableOf(kind)].removeFirst(); // the record itself
    if (detailsGo) {
        for (const QString &table : detailTablesOf(kind)) {
            QStringList &rows = expected[table];
            // Field 1 of a row is its link. For example, "4:7:" has "7", so it is removed when the
            // link is 7. Houses lose such rows in their three tables and clients only in
            // T_KHgjREC.
            rows.removeIf([&](const QString &row) { return row.section(QLatin1Char(':'), 1, 1) == link.toString(); });
        }
    }

    MessageRecorder messages;
    QVERIFY(RecycleBin(RecordKind(kind)).deleteForGood(db, id));
    QCOMPARE(messages.count(), 0);
    // A depth above 0 would mean deleteForGood left a transaction open on this connection.
    QCOMPARE(db.transactionDepth(), 0);
    const QHash<QString, QStringList> after = snapshot(db);
    // expected holds every snapshot table, so each table is checked, and the failure message
    // prints its actual rows.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + ": " + after.value(it.key()).join(' ')));
}

void TestRecycleBin::failedStatementLeavesEverything_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("failingTable");
    // Each fails after the record and the details before it were deleted.
    QTest::newRow("house pictures") << Houses << "t_imageREC";
    QTest::newRow("house deals") << Houses << "T_cjREC";
    QTest::newRow("client follow-ups") << Clients << "T_KHgjREC";
}

void TestRecycleBin::failedStatementLeavesEverything()
{
    QFETCH(int, kind);
    QFETCH(QString, failingTable);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    // Two details per table under link 7 make sure a partly done detail delete would be seen.
    const qint64 id = insertRecord(db, kind, "R1", "张三", 2, 7);
    QVERIFY(id > 0);
    for (const QString &table : DetailTables) {
        QVERIFY(insertDetail(db, table, 7));
        QVERIFY(insertDetail(db, table, 7));
    }
    // Makes deletes on failingTable fail, so the statement fails after the record and the earlier
    // details are gone.
    QVERIFY(QuellonTest::refuseWrites(db, QStringLiteral("keep"), QStringLiteral("delete"), failingTable));
    const QHash<QString, QStringList> before = snapshot(db);

    MessageRecorder messages;
    const Outcome outcome = RecycleBin(RecordKind(kind)).deleteForGood(db, id);
    QVERIFY(!outcome);
    QCOMPARE(int(outcome.kind), int(MessageKind::Error));
    // A failed statement gives an error with the connection text, not the warning used for a
    // record that has left the bin.
    QCOMPARE(outcome.message, QStringLiteral("操作失败，请检查连接..."));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(db.transactionDepth(), 0);
    // An unchanged snapshot shows the earlier deletes were rolled back along with the failing one.
    QCOMPARE(snapshot(db), before);
    // The failure left no lock behind: the next delete goes through.
    QVERIFY(QuellonTest::allowWrites(db, QStringLiteral("keep"), failingTable));
    // Once writes are allowed again, the same delete succeeds and the record table ends up empty.
    QVERIFY(RecycleBin(RecordKind(kind)).deleteForGood(db, id));
    QCOMPARE(rowsOf(db, tableOf(kind)), QStringList{});
}

void TestRecycleBin::recordLeftTheBinElsewhere_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("restoring");      // here: restore, or delete for good
    QTest::addColumn<QString>("elsewhere");   // what the other workstation ran first
    QTest::addColumn<QStringList>("rows");    // the table afterwards
    // Both statements name F_ID 1, which recordLeftTheBinElsewhere checks is the record's id.
    const QString restored = QStringLiteral("update %1 set F_flag = 0 where F_ID = 1");
    const QString deleted = QStringLiteral("delete from %1 where F_ID = 1");
    for (const int kind : {Houses, Clients}) {
        const QString k = kind == Houses ? QStringLiteral("house, ") : QStringLiteral("client, ");
        // A record restored elsewhere stays live with its link ("1:7:0"); a deleted one leaves the
        // table empty.
        QTest::newRow(qPrintable(k + "restore after a restore")) << kind << true << restored << QStringList{"1:7:0"};
        QTest::newRow(qPrintable(k + "restore after a delete")) << kind << true << deleted << QStringList{};
        QTest::newRow(qPrintable(k + "delete after a restore")) << kind << false << restored << QStringList{"1:7:0"};
        QTest::newRow(qPrintable(k + "delete after a delete")) << kind << false << deleted << QStringList{};
    }
}

void TestRecycleBin::recordLeftTheBinElsewhere()
{
    QFETCH(int, kind);
    QFETCH(bool, restoring);
    QFETCH(QString, elsewhere);
    QFETCH(QStringList, rows);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    const qint64 id = insertRecord(db, kind, "R1", "张三", 2, 7);
    QCOMPARE(id, qint64(1));
    for (const QString &table : DetailTables)
        QVERIFY(insertDetail(db, table, 7));

    // A second connection stands in for the other workstation; its change is committed before this
    // connection acts.
    Database other;
    QVERIFY(fixture.openAnother(other));
    QVERIFY(other.execute(elsewhere.arg(tableOf(kind))));
    // The snapshot is taken after the other workstation's change, so it is what this connection
    // must leave untouched.
    const QHash<QString, QStringList> before = snapshot(db);

    MessageRecorder messages;
    const RecycleBin bin{RecordKind(kind)};
    // Both operations must notice that the record no longer has flag 2 and refuse with the same
    // warning.
    const Outcome outcome = restoring ? bin.restore(db, id) : bin.deleteForGood(db, id);
    QVERIFY(!outcome);
    QCOMPARE(int(outcome.kind), int(MessageKind::Warning));
    QCOMPARE(outcome.message, RecycleBin::goneMessage());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(db.transactionDepth(), 0);
    // A record restored meanwhile is live again and keeps its details.
    QCOMPARE(rowsOf(db, tableOf(kind)), rows);
    // Even when the record was deleted elsewhere, its details stay, because the refused delete
    // touches nothing.
    QCOMPARE(snapshot(db), before);
}

// Runs the test object without starting a GUI application.
QUELLON_GUILESS_TEST_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
