/*
 * Tests the store that saves and loads house and client records. Each test function gets a fresh
 * fixture database and message recorder from init, and cleanup drops both. Most tests seed rows
 * with addHouse or raw SQL, fill an EditRecord built from a RecordDefinition, and call
 * RecordStore::save with a session from sessionOf. They then compare the SaveResult and the stored
 * rows. Data-driven tests pair a _data function that declares columns and rows with a body that
 * fetches them. Other tests use a second connection, a stalling proxy or separate adder processes
 * to check numbering, conflict detection and time limits across workstations.
 */
#include "Database.h"
#include "LoginSession.h"
#include "DetailStore.h"
#include "RecordActions.h"
#include "RecordStore.h"
#include "RecycleBin.h"
#include "SalespersonChoices.h"
#include "StallingProxy.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

namespace {
// Carries an apostrophe, CJK text and a percent sign, so quoting and encoding are exercised on the
// way in and out; the round-trip tests compare it exactly.
const QString Address = QStringLiteral("O'Brien路 5号 100%");

// Only the operator name and scope are set. Scope defaults to all records, so the ownership
// refusals in checksStopTheSave come from the operator name alone.
LoginSession sessionOf(const QString &name, int scope = LoginSession::AllRecords)
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    return s;
}

// Returns the single integer the query yields; the tests use it for row counts.
qint64 count(Database &db, const QString &sql)
{
    return db.queryInt(sql);
}
} // namespace

// Each slot runs against its own fixture. A _data slot feeds rows to the slot of the same name
// without the suffix.
class TestRecordStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widthsAreTheSchemas_data();
    void widthsAreTheSchemas();
    void newHouseStoresEveryValue();
    void firstRecordsNumbering_data();
    void firstRecordsNumbering();
    void linkNumberAboveEveryHolder_data();
    void linkNumberAboveEveryHolder();
    void checksStopTheSave_data();
    void checksStopTheSave();
    void repeatedCodeIsReplaced();
    void numberingSkipsCodesWithoutCounter_data();
    void numberingSkipsCodesWithoutCounter();
    void valuesCheckedBeforeWriting_data();
    void valuesCheckedBeforeWriting();
    void editKeepsCodeAndLinkNumber();
    void clientSaveWritesOperator();
    void transactionTypeOnLoad_data();
    void transactionTypeOnLoad();
    void updateOfDeletedRowIsRefused();
    void refusedWriteChangesNothing();
    void salespersonChoicesFollowScope_data();
    void salespersonChoicesFollowScope();
    void twoConnectionsNeverShareNumbers();
    void editMeetsAnotherWorkstationsWrite_data();
    void editMeetsAnotherWorkstationsWrite();
    void committedWritesAreAnnounced();
    void overAStalledLinkTheWindowIsAnswered_data();
    void overAStalledLinkTheWindowIsAnswered();
    void programsAddingAtOnce_data();
    void programsAddingAtOnce();

private:
    // Seeds a house with SQL, bypassing RecordStore's checks, so tests can plant duplicate names,
    // taken codes and codes without a counter.
    qint64 addHouse(const QString &code, const QString &name, const QString &address, const QString &salesperson,
                    qint64 link = 0);

    // Owns the database one test function works on; recreated by init and dropped by cleanup.
    std::unique_ptr<FixtureDatabase> m_fixture;
    // Records messages shown to the user. Most tests require its count to stay zero, because
    // refusals and failures must travel in the SaveResult.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestRecordStore::init()
{
    // Both members are replaced, so no rows or recorded messages leak from the previous test
    // function.
    m_messages = std::make_unique<MessageRecorder>();
    m_fixture = std::make_unique<FixtureDatabase>();
    // Aborts the test function at once when the fixture could not open its database.
    QVERIFY(m_fixture->isValid());
}

void TestRecordStore::cleanup()
{
    // Drops the fixture before the recorder, the reverse of the order init creates them in.
    m_fixture.reset();
    m_messages.reset();
}

qint64 TestRecordStore::addHouse(const QString &code, const QString &name, const QString &address,
                                 const QString &salesperson, qint64 link)
{
    Database &db = m_fixture->dm();
    // A zero link asks the store for the next link number. On an empty table that is 1, which is
    // why firstRecordsNumbering then expects 2.
    if (link == 0)
        link = RecordStore(db, RecordDefinition::houses()).nextLinkNumber();
    // The seeded house is always a rent listing with a fixed rent, no sale price and a fixed
    // phone. editKeepsCodeAndLinkNumber checks that an edit leaves the phone untouched.
    db.execute(SqlFragment(QStringLiteral("insert into House (F_mainID, F_code, F_name, F_FYaddress, F_EmpName, F_JYtype, "
                                          "F_IFzu, F_zuPrice, F_IFsale, F_salePrice, F_LXphone) values (?, ?, ?, ?, ?, "
                                          "'出租', true, 3000, false, 0, '13900000000')"),
                           {link, code, name, address, salesperson}));
    // The insert does not hand back the generated id, so the row is found by its link number. Two
    // seeded houses with the same link would make this lookup ambiguous.
    return db.queryInt(SqlFragment(QStringLiteral("select F_ID from House where F_mainID = ?"), {link}));
}

void TestRecordStore::widthsAreTheSchemas_data()
{
    // Runs the schema comparison once for the house definition and once for the client definition.
    QTest::addColumn<bool>("houses");
    QTest::newRow("house") << true;
    QTest::newRow("client") << false;
}

void TestRecordStore::widthsAreTheSchemas()
{
    // The windows cap each field at its width: a width wider than the column
    // would let text through that PostgreSQL refuses.
    QFETCH(bool, houses);
    const RecordDefinition &d = houses ? RecordDefinition::houses() : RecordDefinition::clients();
    QUELLON_SKIP_ON_SERVER("the server's column types are compared with the file's in the schema test");
    QSqlQuery q(m_fixture->dm().database());
    // SQLite's table_info yields one row per column; value 1 is the column name and value 2 the
    // declared type.
    QVERIFY(q.exec(QStringLiteral("pragma table_info(%1)").arg(d.table)));
    QHash<QString, QString> declared;
    while (q.next())
        declared.insert(q.value(1).toString().toLower(), q.value(2).toString().toUpper());
    for (const EditField &f : d.fields) {
        QVERIFY2(declared.contains(f.column.toLower()), qPrintable(f.column));
        const QString type = declared.value(f.column.toLower());
        // For "VARCHAR(50)", mid(8) gives "50)", chopped(1) gives "50" and the width is 50. Any
        // other declared type gives 0.
        const int width = type.startsWith(QLatin1String("VARCHAR(")) ? type.mid(8).chopped(1).toInt() : 0;
        // A field passes when its width equals the column's VARCHAR width. A column without one
        // passes only for fields that are neither Text nor RawText, so a Text field over an
        // unsized column fails.
        QVERIFY2(f.width == width || (width == 0 && f.kind != EditField::Text && f.kind != EditField::RawText),
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(f.column).arg(f.width).arg(type)));
    }
}

void TestRecordStore::newHouseStoresEveryValue()
{
    Database &db = m_fixture->dm();
    // One new house carries padded text, a multi-line memo, a ticked box, a price and dates. The
    // load afterwards shows what save trims and what it keeps.
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    // The code is padded on both sides and comes back as "00000007", so save trims the code before
    // storing it.
    record.setValue(QStringLiteral("F_code"), QStringLiteral("  00000007 "));
    record.setValue(QStringLiteral("F_name"), QStringLiteral(" 幸福里 "));
    record.setValue(QStringLiteral("F_FYaddress"), Address);
    // Only the sale box is ticked. After the round trip, F_JYtype holds the sale value and the
    // rent box reads unticked, so the type is derived from the boxes.
    record.setValue(QStringLiteral("F_IFsale"), true);
    record.setValue(QStringLiteral("F_salePrice"), 125.5);
    // Unlike the name, this custom text item keeps its leading and trailing spaces.
    record.setValue(QStringLiteral("F_ZF1"), QStringLiteral("  留空格 "));
    record.setValue(QStringLiteral("F_RQ2"), QDate(2026, 3, 9));
    record.setValue(QStringLiteral("F_editDate"), QDate(2026, 12, 1));
    record.setValue(QStringLiteral("F_jzMem"), QStringLiteral("精装\n南北通透"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("张三")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.code, QStringLiteral("00000007"));
    // The first record in an empty table gets link number 1.
    QCOMPARE(r.linkNumber, 1);
    // Depth zero means save committed or rolled back and left no transaction open on the
    // connection.
    QCOMPARE(db.transactionDepth(), 0);

    EditRecord back(store.definition());
    QVERIFY(store.load(r.id, back));
    QCOMPARE(back.text(QStringLiteral("F_name")), QStringLiteral("幸福里"));
    QCOMPARE(back.text(QStringLiteral("F_FYaddress")), Address);
    QCOMPARE(back.text(QStringLiteral("F_ZF1")), QStringLiteral("  留空格 "));
    QCOMPARE(back.text(QStringLiteral("F_JYtype")), QStringLiteral("出售"));
    QCOMPARE(back.value(QStringLiteral("F_IFsale")).toBool(), true);
    QCOMPARE(back.value(QStringLiteral("F_IFzu")).toBool(), false);
    QCOMPARE(back.value(QStringLiteral("F_salePrice")).toDouble(), 125.5);
    QCOMPARE(back.value(QStringLiteral("F_RQ2")).toDate(), QDate(2026, 3, 9));
    QVERIFY(!back.value(QStringLiteral("F_RQ1")).toDate().isValid());
    QCOMPARE(back.value(QStringLiteral("F_editDate")).toDate(), QDate(2026, 12, 1));
    QCOMPARE(back.text(QStringLiteral("F_jzMem")), QStringLiteral("精装\n南北通透"));
    QCOMPARE(back.storedLinkNumber(), 1);
    // The unset custom date is stored as the sentinel, not as null.
    QCOMPARE(db.queryText(QStringLiteral("select F_RQ1 from House")), QStringLiteral("1900-08-14"));
    // The new row is stored with flag 0; the recycle bin tests elsewhere set 2.
    QCOMPARE(count(db, QStringLiteral("select count(*) from House where F_flag = 0")), 1);
}

void TestRecordStore::firstRecordsNumbering_data()
{
    QTest::addColumn<QString>("largest");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("next");
    // An empty table starts numbering at 1, padded to the requested digit count.
    QTest::newRow("empty table") << QString() << RecordStore::CodeDigits << "00000001";
    QTest::newRow("199") << "00000199" << RecordStore::CodeDigits << "00000200";
    QTest::newRow("after continuous add") << "00000200" << RecordStore::ContinuedCodeDigits << "00000201";
    // A leading letter prefix is copied into the next code, and only the numeric tail is
    // incremented.
    QTest::newRow("prefix kept") << "HF00000041" << RecordStore::CodeDigits << "HF00000042";
}

void TestRecordStore::firstRecordsNumbering()
{
    QFETCH(QString, largest);
    QFETCH(int, digits);
    QFETCH(QString, next);
    Database &db = m_fixture->dm();
    // One house holding the largest code is seeded; its link comes from nextLinkNumber.
    if (!largest.isEmpty())
        addHouse(largest, {}, {}, {});
    RecordStore store(db, RecordDefinition::houses());
    QCOMPARE(store.nextCode(digits), next);
    // The seeded house took link 1, so the next link is 2; with no seeding it stays 1.
    QCOMPARE(store.nextLinkNumber(), largest.isEmpty() ? 1 : 2);
}

// Each row plants a link number in a detail table with no main record behind it. The next link
// must still exceed it, so details left by a deleted record are never adopted.
void TestRecordStore::linkNumberAboveEveryHolder_data()
{
    QTest::addColumn<bool>("houses");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<qint64>("next");
    // A follow-up under 41 makes the next house link 42.
    QTest::newRow("house follow-up of a deleted house") << true << "insert into T_gjREC (F_mainID) values (41)" << 42ll;
    QTest::newRow("deal") << true << "insert into T_cjREC (F_mainID) values (17)" << 18ll;
    QTest::newRow("picture") << true << "insert into t_imageREC (F_mainID) values (90)" << 91ll;
    // For the match table, houses count F_fyID and clients count F_cltID.
    QTest::newRow("match by house") << true << "insert into T_FYcltLink (F_fyID, F_cltID) values (33, 500)" << 34ll;
    QTest::newRow("client follow-up") << false << "insert into T_KHgjREC (F_mainID) values (64)" << 65ll;
    QTest::newRow("match by client") << false << "insert into T_FYcltLink (F_fyID, F_cltID) values (500, 12)" << 13ll;
    // F_cltID is 0 here, so the client numbering sees nothing and stays at 1.
    QTest::newRow("other side's match is not ours") << false
                                                     << "insert into T_FYcltLink (F_fyID, F_cltID) values (77, 0)" << 1ll;
}

void TestRecordStore::linkNumberAboveEveryHolder()
{
    QFETCH(bool, houses);
    QFETCH(QString, statement);
    QFETCH(qint64, next);
    Database &db = m_fixture->dm();
    QVERIFY(db.execute(statement));
    RecordStore store(db, houses ? RecordDefinition::houses() : RecordDefinition::clients());
    // The value nextLinkNumber offers must also be the one save actually writes.
    QCOMPARE(store.nextLinkNumber(), next);
    EditRecord record(store.definition());
    record.setValue(QStringLiteral("F_code"), QStringLiteral("00000001"));
    // The name column differs between the two definitions, so it is taken from the definition.
    record.setValue(store.definition().nameColumn, QStringLiteral("新记录"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.linkNumber, next);
}

void TestRecordStore::checksStopTheSave_data()
{
    QTest::addColumn<bool>("houses");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // An empty message means the save must succeed. focus is the column the refusal points the
    // user at.
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");

    // Modes are stored in the rows as ints and cast back to RecordStore::Mode in the body.
    const int edit = int(RecordStore::Mode::Edit);
    const int add = int(RecordStore::Mode::New);
    const int copy = int(RecordStore::Mode::Copy);
    // The stored rows: house 1 "A座"/"幸福路1号" of 张三, house 2 "B座"/"幸福路2号" of 李四;
    // clients 张先生 (张三) and 李女士 (李四). Edits are of the first one.
    QTest::newRow("house of another salesperson")
        << true << edit << "李四" << "00000001" << "A座" << "幸福路1号" << "此房产记录不是当前业务员的，您不能修改当前记录!" << "";
    // The operator name in capitals passes the ownership check, so the admin check ignores case.
    QTest::newRow("admin in any case passes")
        << true << edit << "ADMIN" << "00000001" << "A座" << "幸福路1号" << "" << "";
    // The padded name is trimmed, so it matches the record's own name and does not count as a
    // repeat.
    QTest::newRow("owner keeps own name and address")
        << true << edit << "张三" << "00000001" << " A座 " << "幸福路1号" << "" << "";
    QTest::newRow("empty code") << true << add << "张三" << "  " << "C座" << "" << "当前房源编号不能为空！" << "F_code";
    QTest::newRow("repeated name") << true << add << "张三" << "00000009" << " B座" << "" << "房源名称重复，请重新输入！"
                                   << "F_name";
    // On edit, a name equal to another house's name is refused even though the code is the
    // record's own.
    QTest::newRow("repeated name on edit") << true << edit << "张三" << "00000001" << "B座" << "幸福路1号"
                                           << "房源名称重复，请重新输入！" << "F_name";
    // The copied address matches house 2 once trimmed. The refusal reuses the name message but
    // points at the address column.
    QTest::newRow("repeated address") << true << copy << "张三" << "00000009" << "C座" << "幸福路2号 "
                                      << "房源名称重复，请重新输入！" << "F_FYaddress";
    // Empty names are not compared for duplicates.
    QTest::newRow("empty name may repeat") << true << add << "张三" << "00000009" << "" << "" << "" << "";
    QTest::newRow("quote in a name") << true << add << "张三" << "00000009" << "O'Neil's" << Address << "" << "";
    // Fifty-one characters, one over the code column's limit.
    QTest::newRow("overlong code") << true << add << "张三" << QString(51, QLatin1Char('1')) << "C座" << ""
                                   << "“编号”最多只能输入50个字符，请修改！" << "F_code";
    QTest::newRow("client of another salesperson")
        << false << edit << "李四" << "00000001" << "张先生" << "" << "此客户记录不是当前业务员的，您不能修改当前记录!" << "";
    // Code and name are both empty, and the code error is the one reported.
    QTest::newRow("client empty code first") << false << add << "张三" << "" << "" << "" << "当前客源编号不能为空！"
                                             << "F_code";
    // A name of one space counts as empty.
    QTest::newRow("client empty name") << false << add << "张三" << "00000009" << " " << "" << "当前客户名称不能为空！"
                                       << "F_cltName";
    QTest::newRow("client repeated name") << false << add << "张三" << "00000009" << "李女士" << ""
                                          << "客户名称重复，请重新输入！" << "F_cltName";
    // A client's own name on edit is not a repeat of itself.
    QTest::newRow("client own name on edit") << false << edit << "张三" << "00000001" << "张先生" << "" << "" << "";
}

void TestRecordStore::checksStopTheSave()
{
    QFETCH(bool, houses);
    QFETCH(int, mode);
    QFETCH(QString, operatorName);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Database &db = m_fixture->dm();
    const RecordDefinition &d = houses ? RecordDefinition::houses() : RecordDefinition::clients();
    RecordStore store(db, d);
    // Holds the row that edit and copy rows load: house 1 or client 1.
    qint64 first = 0;
    if (houses) {
        first = addHouse(QStringLiteral("00000001"), QStringLiteral("A座"), QStringLiteral("幸福路1号"), QStringLiteral("张三"));
        addHouse(QStringLiteral("00000002"), QStringLiteral("B座"), QStringLiteral("幸福路2号"), QStringLiteral("李四"));
    } else {
        // The clients go in with raw SQL. first = 1 relies on the fresh table giving the first row
        // F_ID 1.
        QVERIFY(db.execute(QStringLiteral("insert into Client (F_mainID, F_code, F_cltName, F_empName) values "
                                          "(1, '00000001', '张先生', '张三'), (2, '00000002', '李女士', '李四')")));
        first = 1;
    }
    const QString table = d.table;
    // Snapshot of each row's code and name, compared again after a refusal. coalesce keeps null
    // names from nulling the whole string.
    const QString before = joinedRows(db, QStringLiteral("select F_code || '/' || coalesce(%1, '') from %2 order by F_ID")
                                                        .arg(d.nameColumn, table),
                                                    QStringLiteral(";"));

    EditRecord record(d);
    // New rows start from a cleared record with the given date; edit and copy rows start from the
    // stored first record.
    if (mode == int(RecordStore::Mode::New))
        record.clear(QDate(2026, 12, 12));
    else
        QVERIFY(store.load(first, record));
    record.setValue(d.codeColumn, code);
    record.setValue(d.nameColumn, name);
    if (houses)
        record.setValue(d.addressColumn, address);
    // Something typed besides: a blank record has a check of its own.
    record.setValue(houses ? QStringLiteral("F_louceng") : QStringLiteral("F_cltWork"), QStringLiteral("3楼"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode(mode), record, sessionOf(operatorName));
    // Refusals must leave no open transaction and show no message box; the message travels in r.
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(m_messages->count(), 0);
    if (message.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.message));
        // A successful save stores the trimmed name, whatever padding was typed.
        QCOMPARE(db.queryText(SqlFragment(QStringLiteral("select %1 from %2 where F_ID = ?").arg(d.nameColumn, table), {r.id})),
                 name.trimmed());
        return;
    }
    QCOMPARE(r.status, RecordStore::SaveResult::Refused);
    QCOMPARE(r.message, message);
    QCOMPARE(r.focusColumn, focus);
    // A refusal leaves every code and name exactly as before.
    QCOMPARE(joinedRows(db, QStringLiteral("select F_code || '/' || coalesce(%1, '') from %2 order by F_ID").arg(d.nameColumn, table),
                        QStringLiteral(";")),
             before);
}

// A new house whose code is already taken gets the next free code instead of a refusal: here 41 is
// the largest, so it saves as 42.
void TestRecordStore::repeatedCodeIsReplaced()
{
    Database &db = m_fixture->dm();
    addHouse(QStringLiteral("00000041"), QStringLiteral("A"), {}, {});
    addHouse(QStringLiteral("00000007"), QStringLiteral("B"), {}, {});
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    record.setValue(QStringLiteral("F_code"), QStringLiteral("00000007"));
    record.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.code, QStringLiteral("00000042"));
    // The replacement happens silently, with no message shown.
    QCOMPARE(m_messages->count(), 0);
}

// Codes whose counter part is not all digits, or is shorter than the digit count, are ignored when
// finding the largest code.
void TestRecordStore::numberingSkipsCodesWithoutCounter_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("next");
    const int n = RecordStore::CodeDigits;
    QTest::newRow("letter in front") << QStringList{"00000041", "K0000001"} << n << "00000042";
    QTest::newRow("pasted word") << QStringList{"00000041", "面议"} << n << "00000042";
    // The X in the tail disqualifies that code, and the prefix comes from the valid one.
    QTest::newRow("letter in the counter") << QStringList{"HF00000041", "HF0000004X"} << n << "HF00000042";
    // "123" is numerically larger than 9, but it is too short to count, so numbering continues
    // from 9.
    QTest::newRow("short number") << QStringList{"00000009", "123"} << n << "00000010";
    // No code qualifies, so numbering starts over at 1 with no prefix.
    QTest::newRow("nothing to count on") << QStringList{"K0000001", "ABC"} << n << "00000001";
    QTest::newRow("continued add, six digits") << QStringList{"00000200", "K00001"} << RecordStore::ContinuedCodeDigits
                                               << "00000201";
}

void TestRecordStore::numberingSkipsCodesWithoutCounter()
{
    QFETCH(QStringList, codes);
    QFETCH(int, digits);
    QFETCH(QString, next);
    for (const QString &code : codes)
        addHouse(code, code, {}, {});
    RecordStore store(m_fixture->dm(), RecordDefinition::houses());
    QCOMPARE(store.nextCode(digits), next);
    QCOMPARE(m_messages->count(), 0);
    // A code taken meanwhile is replaced by the same numbering.
    EditRecord record(store.definition());
    // The last seeded code is taken, and save replaces it with the same value nextCode offered.
    record.setValue(QStringLiteral("F_code"), codes.constLast());
    record.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.code, next);
}

void TestRecordStore::valuesCheckedBeforeWriting_data()
{
    QTest::addColumn<bool>("houses");
    QTest::addColumn<QString>("column");
    // An invalid value means no column is set, so the record stays blank apart from code and
    // salesperson.
    QTest::addColumn<QVariant>("value");     // an invalid value: the record is left blank
    QTest::addColumn<QString>("message");    // empty: saved
    QTest::addColumn<QString>("stored");     // what the column then holds

    const QVariant none;
    QTest::newRow("blank house") << true << "" << none << "当前房源信息为空，不能保存！" << "";
    QTest::newRow("blank client") << false << "" << none << "当前客户信息为空，不能保存！" << "";
    // A ticked box alone counts as content; the flag is then stored as 1.
    QTest::newRow("only a ticked box is something") << true << "F_IFzu" << QVariant(true) << "" << "1";
    // Dates earlier than 1901-08-14 are refused, naming the field's label.
    QTest::newRow("date before the sentinel") << true << "F_RQ1" << QVariant(QDate(1900, 1, 1))
                                              << "“日期项一”不能早于1901-08-14，请修改！" << "";
    QTest::newRow("date that would show empty") << true << "F_RQ2" << QVariant(QDate(1901, 8, 13))
                                                << "“日期项二”不能早于1901-08-14，请修改！" << "";
    QTest::newRow("entry date") << false << "F_editDate" << QVariant(QDate(1899, 12, 31))
                                << "“录入日期”不能早于1901-08-14，请修改！" << "";
    // 1901-08-14 itself is accepted and stored as given.
    QTest::newRow("first date shown") << true << "F_RQ3" << QVariant(QDate(1901, 8, 14)) << "" << "1901-08-14";
    QTest::newRow("negative rent") << true << "F_zuPrice" << QVariant(-1.0) << "“租价”不能为负数，请修改！" << "";
    QTest::newRow("negative sale price") << true << "F_salePrice" << QVariant(-0.01) << "“售价”不能为负数，请修改！" << "";
    QTest::newRow("negative area") << true << "F_jzMianji" << QVariant(QStringLiteral(" -120"))
                                   << "“建筑面积”不能为负数，请修改！" << "";
    // A full-width minus sign counts as negative, just like an ASCII one.
    QTest::newRow("full-width minus") << true << "F_sjMianji" << QVariant(QStringLiteral("－85平米"))
                                      << "“实用面积”不能为负数，请修改！" << "";
    // A hyphen between two numbers is a range, not a sign, and is stored as typed.
    QTest::newRow("area range") << true << "F_jzMianji" << QVariant(QStringLiteral("90-120")) << "" << "90-120";
    // Custom number items are exempt from the negative check.
    QTest::newRow("custom number may be negative") << true << "F_SZ1" << QVariant(-3.0) << "" << "-3";
    // CR LF together becomes one space and the tab becomes another.
    QTest::newRow("line breaks and tabs") << true << "F_name" << QVariant(QStringLiteral("阳光\r\n花园\t3期"))
                                          << "" << "阳光 花园 3期";
    // The escape character and the direction override are removed entirely, not replaced. The
    // literal is split after \x1b because a hex escape would otherwise absorb the zeros that
    // follow.
    QTest::newRow("escape and direction override") << false << "F_cltPhone"
                                                   << QVariant(QStringLiteral("138\x1b" "0000\u202e1234"))
                                                   << "" << "13800001234";
    QTest::newRow("custom text item") << true << "F_ZF1" << QVariant(QStringLiteral("甲\n乙")) << "" << "甲 乙";
}

void TestRecordStore::valuesCheckedBeforeWriting()
{
    QFETCH(bool, houses);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Database &db = m_fixture->dm();
    const RecordDefinition &d = houses ? RecordDefinition::houses() : RecordDefinition::clients();
    RecordStore store(db, d);
    EditRecord record(d);
    // Code and salesperson alone do not make the record non-blank; the blank rows rely on that.
    record.setValue(d.codeColumn, QStringLiteral("00000001"));
    record.setValue(d.salespersonColumn, QStringLiteral("张三"));
    // Clients need a name to get past the name check, except in the blank-client row where the
    // blank check must fire.
    if (!houses && column != QLatin1String(""))
        record.setValue(d.nameColumn, QStringLiteral("赵一"));
    if (!column.isEmpty())
        record.setValue(column, value);
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("张三")));
    QCOMPARE(db.transactionDepth(), 0);
    if (!message.isEmpty()) {
        QCOMPARE(r.status, RecordStore::SaveResult::Refused);
        QCOMPARE(r.message, message);
        // A blank record's refusal points at the name column; any other refusal points at the
        // column that was set.
        QCOMPARE(r.focusColumn, column.isEmpty() ? d.nameColumn : column);
        // Nothing is written when a value is refused.
        QCOMPARE(count(db, QStringLiteral("select count(*) from ") + d.table), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    // rowText gives the column's stored value as text, so numbers and flags compare as strings.
    QCOMPARE(QuellonTest::rowText(db, SqlFragment(QStringLiteral("select %1 from %2 where F_ID = ?").arg(column, d.table), {r.id})),
             stored);
}

void TestRecordStore::editKeepsCodeAndLinkNumber()
{
    Database &db = m_fixture->dm();
    // Link 7 is given explicitly, so the house does not take the next free number.
    const qint64 id = addHouse(QStringLiteral("00000005"), QStringLiteral("A"), {}, QStringLiteral("张三"), 7);
    // A follow-up holds link 30, and the second half of the test numbers above it.
    QVERIFY(db.execute(QStringLiteral("insert into T_gjREC (F_mainID) values (30)")));
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    QVERIFY(store.load(id, record));
    record.setValue(QStringLiteral("F_louceng"), QStringLiteral("5/18"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::Edit, record, sessionOf(QStringLiteral("张三")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.id, id);
    QCOMPARE(r.code, QStringLiteral("00000005"));
    QCOMPARE(r.linkNumber, 7);
    // rowText joins columns with '|'. The phone never touched by the window keeps its stored value
    // through the edit.
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_louceng, F_mainID, F_LXphone from House")),
             QStringLiteral("5/18|7|13900000000"));

    // A record without a link number gets a new one, above every holder,
    // never its own F_ID (another record's details may sit under that).
    QVERIFY(db.execute(QStringLiteral("update House set F_mainID = 0")));
    QVERIFY(store.load(id, record));
    const RecordStore::SaveResult again = store.save(RecordStore::Mode::Edit, record, sessionOf(QStringLiteral("张三")));
    QVERIFY2(again.ok(), qPrintable(again.message));
    // 31 is one above the follow-up's 30.
    QCOMPARE(again.linkNumber, 31);
}

void TestRecordStore::clientSaveWritesOperator()
{
    Database &db = m_fixture->dm();
    // The stored operator is 'admin' and the link is 4.
    QVERIFY(db.execute(QStringLiteral("insert into Client (F_mainID, F_code, F_cltName, F_empName, F_operName) values "
                                      "(4, '00000001', '张先生', '张三', 'admin')")));
    RecordStore store(db, RecordDefinition::clients());
    EditRecord record(store.definition());
    // Loads F_ID 1, the only row in a fresh table.
    QVERIFY(store.load(1, record));
    record.setValue(QStringLiteral("F_cltAddress"), Address);
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::Edit, record, sessionOf(QStringLiteral("张三")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Saving replaces the operator with the session's operator and keeps link 4.
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_operName, F_mainID, F_cltAddress from Client")),
             QStringLiteral("张三|4|") + Address);
}

void TestRecordStore::transactionTypeOnLoad_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rent");
    QTest::addColumn<bool>("sale");
    QTest::addColumn<double>("rentPrice");
    QTest::addColumn<double>("salePrice");
    QTest::addColumn<QString>("unit");
    // Stored: both flags set, rent 3000 元/月, sale 120.
    QTest::newRow("rent") << "出租" << true << false << 3000.0 << 0.0 << "元/月";
    // For sale alone, the rent unit comes back empty as well as the rent price.
    QTest::newRow("sale") << "出售" << false << true << 0.0 << 120.0 << "";
    QTest::newRow("both") << "租售" << true << true << 3000.0 << 120.0 << "元/月";
    // Neither of the three: boxes and prices as stored, never those of the
    // record shown before.
    QTest::newRow("empty") << "" << true << true << 3000.0 << 120.0 << "元/月";
}

void TestRecordStore::transactionTypeOnLoad()
{
    QFETCH(QString, type);
    QFETCH(bool, rent);
    QFETCH(bool, sale);
    QFETCH(double, rentPrice);
    QFETCH(double, salePrice);
    QFETCH(QString, unit);
    Database &db = m_fixture->dm();
    // Every row stores both boxes ticked and both prices set; only F_JYtype varies.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into House (F_mainID, F_code, F_JYtype, F_IFzu, F_IFsale, F_zuPrice, "
                                      "F_dprice1, F_salePrice) values (1, '1', ?, true, true, 3000, '元/月', 120)"), {type})));
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    QVERIFY(store.load(1, record));
    QCOMPARE(record.value(QStringLiteral("F_IFzu")).toBool(), rent);
    QCOMPARE(record.value(QStringLiteral("F_IFsale")).toBool(), sale);
    QCOMPARE(record.value(QStringLiteral("F_zuPrice")).toDouble(), rentPrice);
    QCOMPARE(record.value(QStringLiteral("F_salePrice")).toDouble(), salePrice);
    QCOMPARE(record.text(QStringLiteral("F_dprice1")), unit);
}

void TestRecordStore::updateOfDeletedRowIsRefused()
{
    Database &db = m_fixture->dm();
    // The row is loaded, then removed behind the store's back before saving.
    const qint64 id = addHouse(QStringLiteral("00000001"), QStringLiteral("A"), {}, QStringLiteral("张三"));
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    QVERIFY(store.load(id, record));
    QVERIFY(db.execute(QStringLiteral("delete from House")));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::Edit, record, sessionOf(QStringLiteral("张三")));
    // Not the connection's message: the connection is fine.
    QCOMPARE(r.status, RecordStore::SaveResult::Refused);
    QCOMPARE(r.message, RecordStore::deletedMeanwhileMessage());
    QCOMPARE(count(db, QStringLiteral("select count(*) from House")), 0);
    QCOMPARE(db.transactionDepth(), 0);
}

void TestRecordStore::refusedWriteChangesNothing()
{
    Database &db = m_fixture->dm();
    // refuseWrites makes inserts into House fail until allowWrites lifts it by the same name.
    QVERIFY(refuseWrites(db, QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("House")));
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    record.setValue(QStringLiteral("F_code"), QStringLiteral("00000001"));
    record.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼"));
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    // A write error from the database is Failed, not Refused. Its message begins with the
    // save-failed text, so more detail may follow.
    QCOMPARE(r.status, RecordStore::SaveResult::Failed);
    QVERIFY(r.message.startsWith(RecordStore::saveFailedMessage()));
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from House")), 0);
    // The connection is usable afterwards.
    QVERIFY(allowWrites(db, QStringLiteral("refuse"), QStringLiteral("House")));
    // The same record saves once writes are allowed again, so the failure left neither the store
    // nor the connection stuck.
    QVERIFY(store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin"))).ok());
}

void TestRecordStore::salespersonChoicesFollowScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("expected");
    // The duplicate entry in t_code is listed once.
    QTest::newRow("all") << int(LoginSession::AllRecords) << QStringList() << QStringList{"张三", "李四", "王五"};
    // Own scope lists only the operator, even though the operator is not in t_code.
    QTest::newRow("own") << int(LoginSession::OwnRecords) << QStringList() << QStringList{"赵六"};
    // The listed scope keeps t_code's order, not the order in the session's list.
    QTest::newRow("listed") << int(LoginSession::ListedSalespersons) << QStringList{"王五", "张三"}
                            << QStringList{"张三", "王五"};
    // An empty list under the listed scope yields no names at all.
    QTest::newRow("empty list") << int(LoginSession::ListedSalespersons) << QStringList() << QStringList();
}

void TestRecordStore::salespersonChoicesFollowScope()
{
    QFETCH(int, scope);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, expected);
    Database &db = m_fixture->dm();
    // Clears whatever entries the fixture came with, so the list is exactly the four rows below.
    QVERIFY(db.execute(QStringLiteral("delete from t_code where F_type = 'empname'")));
    QVERIFY(db.execute(QStringLiteral("insert into t_code (F_type, F_name) values ('empname', '张三'), "
                                      "('empname', '李四'), ('empname', '王五'), ('empname', '张三')")));
    LoginSession session = sessionOf(QStringLiteral("赵六"), scope);
    session.salespersons = listed;
    QCOMPARE(SalespersonChoices::names(db, session), expected);
}

void TestRecordStore::editMeetsAnotherWorkstationsWrite_data()
{
    QTest::addColumn<QString>("otherWrite");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    // What the other workstation did after this one opened the window; the
    // row's name as it is afterwards and what the user is told.
    const int saved = int(RecordStore::SaveResult::Saved);
    const int refused = int(RecordStore::SaveResult::Refused);
    QTest::newRow("nothing") << QString() << saved << "我的修改" << QString();
    QTest::newRow("changed the name") << "update House set F_name = '对方的修改' where F_ID = ?" << refused << "对方的修改"
                                      << RecordStore::changedMeanwhileMessage();
    QTest::newRow("changed another field") << "update House set F_louceng = '9楼' where F_ID = ?" << refused << "阳光花园"
                                           << RecordStore::changedMeanwhileMessage();
    // Writing the same values back is not a conflict, so the check compares values rather than the
    // mere fact of an update.
    QTest::newRow("saved it unchanged") << "update House set F_name = F_name where F_ID = ?" << saved << "我的修改"
                                        << QString();
    QTest::newRow("put it in the recycle bin") << "update House set F_flag = 2 where F_ID = ?" << refused << "阳光花园"
                                               << RecordStore::recycledMeanwhileMessage();
    // A row recycled and then restored is back to its original values, so the edit still saves.
    QTest::newRow("recycled and restored it") << "update House set F_flag = 2 where F_ID = ?;"
                                                 "update House set F_flag = 0 where F_ID = ?"
                                              << saved << "我的修改" << QString();
    // With the row gone, queryText reads an empty string.
    QTest::newRow("deleted it") << "delete from House where F_ID = ?" << refused << ""
                                << RecordStore::deletedMeanwhileMessage();
}

void TestRecordStore::editMeetsAnotherWorkstationsWrite()
{
    QFETCH(QString, otherWrite);
    QFETCH(int, status);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Database &db = m_fixture->dm();
    const qint64 id = addHouse(QStringLiteral("00000001"), QStringLiteral("阳光花园"), QStringLiteral("幸福路1号"),
                               QStringLiteral("admin"));
    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    QVERIFY(store.load(id, record));
    record.setValue(QStringLiteral("F_name"), QStringLiteral("我的修改"));

    if (!otherWrite.isEmpty()) {
        // The second connection is destroyed at the end of this block, so its writes are complete
        // before this store saves.
        Database other;
        QVERIFY(m_fixture->openAnother(other));
        // Rows holding two statements separate them with ';'; each is bound to the house id.
        for (const QString &statement : otherWrite.split(QLatin1Char(';')))
            QVERIFY(other.execute(SqlFragment(statement, {id})));
    }
    const RecordStore::SaveResult r = store.save(RecordStore::Mode::Edit, record, sessionOf(QStringLiteral("admin")));
    QCOMPARE(int(r.status), status);
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(r.message, message);
    QCOMPARE(db.queryText(SqlFragment(QStringLiteral("select F_name from House where F_ID = ?"), {id})), stored);
    // Every outcome, conflict or not, comes back in the result without showing a message.
    QCOMPARE(m_messages->count(), 0);
}

// A link to the server that stops forwarding in the middle of the work: the
// save the user waits for ends within its limit with the connection's
// message, and nothing of it is stored; a read on the window's thread ends
// within its own limit too.
void TestRecordStore::overAStalledLinkTheWindowIsAnswered_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("save") << true;
    QTest::newRow("read") << false;
}

void TestRecordStore::overAStalledLinkTheWindowIsAnswered()
{
    QFETCH(bool, saving);
    // A file database has no network link to put a proxy in.
    if (!m_fixture->onServer())
        QSKIP("a file has no link to stall");
    const Quellon::ServerAddress direct = m_fixture->serverAddress();
    // An empty host or one starting with '/' means a Unix socket connection.
    if (direct.host.isEmpty() || direct.host.startsWith(QLatin1Char('/')))
        QSKIP("the test server is reached through a local socket, not a network link");
    QuellonTest::StallingProxy proxy(direct.host, direct.port);
    QVERIFY(proxy.isListening());
    Quellon::ServerAddress throughProxy = direct;
    // The proxy listens on loopback and forwards to the real server until stall() is called.
    throughProxy.host = QStringLiteral("127.0.0.1");
    throughProxy.port = proxy.port();
    Database db;
    const Quellon::OpenStatus opened = db.openServer(throughProxy, qEnvironmentVariable("PGPASSWORD"), false);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    // Both limits are set well under the bounds checked below, so a hang past them shows as a long
    // elapsed time.
    db.setInteractiveLimit(std::chrono::milliseconds(1500));
    db.setStatementLimit(std::chrono::milliseconds(2500));
    RecordStore store(db, RecordDefinition::houses());
    const auto save = [&](const QString &code) {
        EditRecord record(store.definition());
        record.setValue(QStringLiteral("F_code"), code);
        record.setValue(QStringLiteral("F_name"), QStringLiteral("房源") + code);
        return store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    };
    // The first save goes through the proxy before it stalls, proving the link works.
    QVERIFY(save(QStringLiteral("00000001")).ok());

    proxy.stall();
    QElapsedTimer clock;
    clock.start();
    if (!saving) {
        bool ok = true;
        // The read reports failure through ok, and the error is shown once as an Error message.
        db.queryInt(QStringLiteral("select count(*) from House"), &ok);
        QVERIFY(!ok);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->lastKind(), int(MessageKind::Error));
        // The expected message is cleared so it does not count against later checks in this
        // function.
        m_messages->clear();
        return;
    }
    const RecordStore::SaveResult r = save(QStringLiteral("00000002"));
    QCOMPARE(int(r.status), int(RecordStore::SaveResult::Failed));
    QVERIFY2(r.message.startsWith(RecordStore::saveFailedMessage()), qPrintable(r.message));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Reads through the fixture's direct connection, not the stalled proxy; only the first code
    // was stored.
    QCOMPARE(joinedRows(m_fixture->dm(), "select F_code from House order by F_code"), QStringLiteral("00000001"));
}

void TestRecordStore::twoConnectionsNeverShareNumbers()
{
    // Both windows opened before either saved, so both offer the same code.
    Database other;
    QVERIFY(m_fixture->openAnother(other));
    RecordStore first(m_fixture->dm(), RecordDefinition::houses());
    RecordStore second(other, RecordDefinition::houses());
    EditRecord a(first.definition());
    EditRecord b(second.definition());
    a.setValue(QStringLiteral("F_code"), first.nextCode(RecordStore::CodeDigits));
    b.setValue(QStringLiteral("F_code"), second.nextCode(RecordStore::CodeDigits));
    a.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼"));
    b.setValue(QStringLiteral("F_louceng"), QStringLiteral("5楼"));
    // Both stores read the same largest code before either saved.
    QCOMPARE(a.text(QStringLiteral("F_code")), b.text(QStringLiteral("F_code")));
    const auto ra = first.save(RecordStore::Mode::New, a, sessionOf(QStringLiteral("admin")));
    const auto rb = second.save(RecordStore::Mode::New, b, sessionOf(QStringLiteral("admin")));
    QVERIFY(ra.ok() && rb.ok());
    // The second save finds its code taken and renumbers it, and its link number differs as well.
    QVERIFY(ra.code != rb.code);
    QVERIFY(ra.linkNumber != rb.linkNumber);
}

void TestRecordStore::committedWritesAreAnnounced()
{
    Database &db = m_fixture->dm();
    QSignalSpy spy(&db, &Database::dataChanged);
    const auto next = [&spy] {
        // Takes the oldest pending emission; with none left it returns a default DataChange, which
        // fails every check.
        return spy.isEmpty() ? DataChange{} : spy.takeFirst().first().value<DataChange>();
    };
    const auto check = [](const DataChange &c, const QString &table, DataChange::What what, qint64 id) {
        // Each announcement must name exactly one id.
        return c.table == table && c.what == what && c.ids == QList<qint64>{id};
    };

    RecordStore store(db, RecordDefinition::houses());
    EditRecord record(store.definition());
    record.setValue(QStringLiteral("F_code"), QStringLiteral("00000001"));
    record.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼"));
    const RecordStore::SaveResult saved = store.save(RecordStore::Mode::New, record, sessionOf(QStringLiteral("admin")));
    QVERIFY(saved.ok());
    QVERIFY(check(next(), QStringLiteral("House"), DataChange::Saved, saved.id));

    DetailStore followUps(db, DetailDefinition::houseFollowUps());
    DetailStore::Values values = followUps.cleared(QDate(2026, 12, 1));
    values.fields.insert(QStringLiteral("f_gjcaption"), QStringLiteral("带看"));
    // The follow-up is saved under the house's link number.
    const DetailStore::Result followUp = followUps.save(false, 0, saved.linkNumber, values, QDate(2026, 12, 1));
    QVERIFY(followUp.ok());
    QVERIFY(check(next(), QStringLiteral("T_gjREC"), DataChange::Saved, followUp.id));
    QVERIFY(followUps.remove(followUp.id).ok());
    QVERIFY(check(next(), QStringLiteral("T_gjREC"), DataChange::Deleted, followUp.id));

    QVERIFY(RecordActions(RecordKind::House).moveToRecycleBin(db, saved.id));
    QVERIFY(check(next(), QStringLiteral("House"), DataChange::Recycled, saved.id));
    const RecycleBin bin(RecordKind::House);
    QVERIFY(bin.restore(db, saved.id));
    QVERIFY(check(next(), QStringLiteral("House"), DataChange::Restored, saved.id));
    QVERIFY(RecordActions(RecordKind::House).moveToRecycleBin(db, saved.id));
    // Discards the announcement of the second recycle, which was already checked once.
    next();
    QVERIFY(bin.deleteForGood(db, saved.id));
    QVERIFY(check(next(), QStringLiteral("House"), DataChange::Deleted, saved.id));

    // What fails or changes nothing is not announced.
    const Outcome gone = bin.restore(db, saved.id);
    QCOMPARE(gone.message, RecycleBin::goneMessage());
    QVERIFY(!followUps.remove(followUp.id).ok());
    // Every earlier announcement was consumed by next(), so any count here came from the failed
    // calls.
    QCOMPARE(spy.count(), 0);
}

void TestRecordStore::programsAddingAtOnce_data()
{
    QTest::addColumn<int>("programs");
    QTest::addColumn<int>("perProgram");
    QTest::newRow("two workstations") << 2 << 300;
    QTest::newRow("eight workstations") << 8 << 100;
}

void TestRecordStore::programsAddingAtOnce()
{
    QFETCH(int, programs);
    QFETCH(int, perProgram);
    // Every program offers the codes its window would have offered, the
    // same ones at the same moment: the saves must still give each house a
    // code and a link number of its own.
    const QString target = m_fixture->onServer() ? QStringLiteral("server:") + m_fixture->serverAddress().database
                                                 : m_fixture->folder();
    // The fixture's connection stays closed while the child programs run and is reopened after
    // they exit.
    m_fixture->dm().closeDatabase();
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        auto program = std::make_unique<QProcess>();
        // Each child receives the target and how many houses to add.
        program->start(QStringLiteral(RECORD_ADDER), {target, QString::number(perProgram)});
        QVERIFY(program->waitForStarted());
        running.push_back(std::move(program));
    }
    for (auto &program : running) {
        // Each child prints "ready" once it is set up. Only after every child has done so are they
        // all told to go, so the saves overlap.
        while (!program->canReadLine())
            QVERIFY(program->waitForReadyRead(30000));
        QCOMPARE(program->readLine().trimmed(), QByteArray("ready"));
    }
    for (auto &program : running)
        program->write("go\n");
    for (auto &program : running) {
        QVERIFY(program->waitForFinished(240000));
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
        // Each child must print its count followed by 0.
        QCOMPARE(program->readAllStandardOutput().trimmed(), QByteArray::number(perProgram) + " 0");
    }
    QVERIFY(m_fixture->dm().reopenDatabase());
    Database &db = m_fixture->dm();
    const int total = programs * perProgram;
    // Distinct codes and distinct link numbers must both equal the row count, so no two concurrent
    // saves shared either one.
    QCOMPARE(count(db, QStringLiteral("select count(*) from House")), total);
    QCOMPARE(count(db, QStringLiteral("select count(distinct F_code) from House")), total);
    QCOMPARE(count(db, QStringLiteral("select count(distinct F_mainID) from House")), total);
}

// Runs the test class without a GUI application.
QUELLON_GUILESS_TEST_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
