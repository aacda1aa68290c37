/*
 * Exercises the program's database layer against small fixture SQLite databases and separate
 * helper processes. Covered areas are scalar and list queries, code numbering, number patterns,
 * failure messages and bound parameters, the operation log, permission lookup, nested write
 * transactions, a simulated full disk, refusal of files the program cannot use, sharing one file
 * between processes, racing first-time creation, network-folder journal mode, and statement
 * interruption. Many tests build a FixtureDatabase and create a MessageRecorder so they can count
 * and read the messages the layer reports during the calls. Process tests start DATABASE_OPENER
 * copies through Openers, which releases them together once each has printed "ready".
 */
#include "Clock.h"
#include "CodeNumbering.h"
#include "NumberFormats.h"
#include "OperationLog.h"
#include "PermissionGrants.h"
#include "SchemaInstaller.h"
#include "SqliteFile.h"
#include "StatementInterrupt.h"
#include "DatabaseFiles.h"
#include "TestSupport.h"
#include "TestMain.h"
#include "WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace Quellon;
using namespace QuellonTest;

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows that the
// same-named test reads back with QFETCH.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void queryIntOfEmptyMaxIsZero();
    void fillComboSkipsBlanks();
    void nextCode_data();
    void nextCode();
    void nextCodeThroughDatabase();
    void numberFormat_data();
    void numberFormat();
    void deleteByIdDeletesOneRow();
    void failuresAreReported_data();
    void failuresAreReported();
    void typedQuotesAreStoredAsTyped();
    void writeLogUsesOperatorAndClock();
    void grantsAreReadByOperator();
    void nestedTransactions();
    void fullDiskLeavesNothingHalfWritten();
    void openRefusesWhatIsNotOurs_data();
    void openRefusesWhatIsNotOurs();
    void twoProgramsShareOneFile();
    void twoProgramsCreateTheFirstDatabaseAtOnce();
    void failedCreationLeavesNothing();
    void networkFileSystemTypes_data();
    void networkFileSystemTypes();
    void networkFolderKeepsToOneComputer();
    void interruptStopsWhatIsNoLongerWanted_data();
    void interruptStopsWhatIsNoLongerWanted();
    void interruptNeedsAnOpenSqliteConnection();
};

// An empty table makes max() return SQL NULL. The test expects queryInt to turn that into 0 and
// queryText over no rows into a null QString, and neither may raise a message.
void TestDatabase::queryIntOfEmptyMaxIsZero()
{
    FixtureDatabase db;
    MessageRecorder messages;
    QCOMPARE(db.dm().queryInt("select max(F_mainID) from House"), 0);
    QCOMPARE(db.dm().queryText("select F_name from House"), QString());
    QCOMPARE(messages.count(), 0);
}

// The rows "A", a single space, an empty QString bound as a parameter, "B " and a literal SQL null
// are inserted in that order. readList is expected to drop the whitespace-only, empty and null
// values and to keep the trailing space of "B ". It must also replace, not append to, what the
// list held before, which is why the list starts with "stale".
void TestDatabase::fillComboSkipsBlanks()
{
    FixtureDatabase db;
    QSqlQuery q(db.dm().database());
    for (const QString &name : {QStringLiteral("A"), QStringLiteral(" "), QString(), QStringLiteral("B ")})
        QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into t_code(F_type,F_Name) values('test', ?)"), {name})));
    // The literal null goes in through a plain QSqlQuery, beside the empty QString bound through
    // SqlFragment, so both kinds of empty value reach the table.
    QVERIFY(q.exec("insert into t_code(F_type,F_Name) values('test', null)"));
    QStringList items{QStringLiteral("stale")};
    QVERIFY(db.dm().readList("select F_Name from t_code where F_type='test' order by F_ID", items));
    QCOMPARE(items, (QStringList{QStringLiteral("A"), QStringLiteral("B ")}));
}

// Columns are the largest existing code, the counter width, the expected next code, and whether
// after() reports success. "HF00000041" with width 8 increments the last 8 characters and keeps
// the "HF" prefix, giving "HF00000042". "12" is shorter than the width and comes back unpadded as
// "13". "99999999" wraps to "00000000" and still succeeds. "0000A041" has a letter inside the
// counter, so the input returns unchanged with false. The 21-digit row goes beyond the range of a
// 64-bit integer and must still wrap to zeros.
void TestDatabase::nextCode_data()
{
    QTest::addColumn<QString>("maxCode");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("ok");
    QTest::newRow("prefix kept") << "HF00000041" << 8 << "HF00000042" << true;
    QTest::newRow("no rows") << "" << 8 << "00000001" << true;
    QTest::newRow("short counter") << "12" << 8 << "13" << true;
    QTest::newRow("carry") << "00000099" << 8 << "00000100" << true;
    QTest::newRow("nines wrap") << "99999999" << 8 << "00000000" << true;
    QTest::newRow("six digits") << "KH000009" << 6 << "KH000010" << true;
    QTest::newRow("letter in counter") << "0000A041" << 8 << "0000A041" << false;
    QTest::newRow("long counter, no overflow") << "999999999999999999999" << 21 << "000000000000000000000" << true;
}

void TestDatabase::nextCode()
{
    QFETCH(QString, maxCode);
    QFETCH(int, digits);
    QFETCH(QString, next);
    QFETCH(bool, ok);
    // done starts as the opposite of the expected flag, so the check that follows proves after()
    // actually wrote it.
    bool done = !ok;
    QCOMPARE(CodeNumbering::after(maxCode, digits, &done), next);
    QCOMPARE(done, ok);
}

// CodeNumbering::next runs the given query and builds the next code from what it returns. On an
// empty House table the result is "00000001". With '00000041' and '00000009' stored, max() picks
// the former, giving "00000042".
void TestDatabase::nextCodeThroughDatabase()
{
    FixtureDatabase db;
    CodeNumbering numbering(db.dm());
    const SqlFragment largest(QStringLiteral("select Max(F_code) as F_code from House "));
    QCOMPARE(numbering.next(largest, 8), QStringLiteral("00000001"));
    QVERIFY(db.dm().execute("insert into House(F_mainID,F_code) values(1,'00000041')"));
    QVERIFY(db.dm().execute("insert into House(F_mainID,F_code) values(2,'00000009')"));
    QCOMPARE(numbering.next(largest, 8), QStringLiteral("00000042"));
    // Codes are read a page at a time: more than a page of codes without a
    // counter ahead of the largest counted one.
    const SqlFragment descending(QStringLiteral("select F_code from House where F_code is not null order by F_code desc"));
    // In descending order '00000041' is the first row, so the result matches the max() query.
    QCOMPARE(numbering.next(descending, 8), QStringLiteral("00000042"));
    // Codes "Z000x" to "Z149x" sort above every all-digit code because 'Z' follows '9', so they
    // come first in descending order. None of them parses as a counter, so next() has to keep
    // reading past all 150 of them to reach '00000041'.
    for (int i = 0; i < 150; ++i)
        QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into House(F_mainID,F_code) values(?,?)"),
                                            {10 + i, QStringLiteral("Z%1x").arg(i, 3, 10, QLatin1Char('0'))})));
    QCOMPARE(numbering.next(descending, 8), QStringLiteral("00000042"));
}

// Columns are the decimal places, the kind as an int cast to NumberFormats::Kind, and the expected
// pattern. Quantity makes every decimal optional: 2 places gives "0.##". Price and value keep two
// fixed decimals, add optional ones beyond that, and carry the currency sign and grouping comma:
// price with 3 places gives ",0.00#", value with 4 gives ",0.00##". With 0 places the pattern ends
// in a bare point. Kind 4 lies outside the three and yields an empty pattern.
void TestDatabase::numberFormat_data()
{
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::newRow("quantity 2") << 2 << 1 << "0.##";
    QTest::newRow("quantity 0") << 0 << 1 << "0.";
    QTest::newRow("price 3") << 3 << 2 << QStringLiteral("￥,0.00#");
    QTest::newRow("price 2") << 2 << 2 << QStringLiteral("￥,0.00");
    QTest::newRow("value 4") << 4 << 3 << QStringLiteral("￥,0.00##");
    QTest::newRow("value 0") << 0 << 3 << QStringLiteral("￥,0.");
    QTest::newRow("unknown kind") << 2 << 4 << "";
}

void TestDatabase::numberFormat()
{
    QFETCH(int, places);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QCOMPARE(NumberFormats::pattern(places, NumberFormats::Kind(kind)), format);
}

// The test relies on a fresh fixture giving the nine image rows F_ID 1 to 9 in insertion order, so
// exactly one row has F_ID 7. The House row with F_mainID 7 must survive, showing that deleteById
// touches only the named table and matches on F_ID, not F_mainID.
void TestDatabase::deleteByIdDeletesOneRow()
{
    FixtureDatabase db;
    for (int i = 1; i <= 9; ++i)
        QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into t_imageREC(F_mainID, F_Caption) values(?, 'p')"), {i})));
    QVERIFY(db.dm().execute("insert into House(F_mainID) values(7)"));
    QVERIFY(db.dm().deleteById("t_imageREC", 7));
    QCOMPARE(db.dm().queryInt("select count(*) from t_imageREC"), 8);
    QCOMPARE(db.dm().queryInt("select count(*) from t_imageREC where F_ID = 7"), 0);
    QCOMPARE(db.dm().queryInt("select count(*) from House"), 1);
}

// Each row names one operation to run against a table that does not exist, plus the message prefix
// expected. The open and delete calls have their own wording; the other four share the generic
// one.
void TestDatabase::failuresAreReported_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("openQuery") << "open" << QStringLiteral("打开操作失败，请检查数据连接... ");
    QTest::newRow("execute") << "exec" << QStringLiteral("操作失败，请检查数据连接... ");
    QTest::newRow("deleteById") << "delete" << QStringLiteral("删除操作失败，请检查数据连接... ");
    QTest::newRow("queryText") << "text" << QStringLiteral("操作失败，请检查数据连接... ");
    QTest::newRow("queryInt") << "int" << QStringLiteral("操作失败，请检查数据连接... ");
    QTest::newRow("readList") << "fill" << QStringLiteral("操作失败，请检查数据连接... ");
}

// result starts true, so an operation tag that no branch matches fails the QVERIFY. Each branch
// turns its call's failure into false: an empty text, a zero count, or a false return. Exactly one
// message of the error kind must be reported per failure.
void TestDatabase::failuresAreReported()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    FixtureDatabase db;
    MessageRecorder messages;
    const QString bad = QStringLiteral("select * from NoSuchTable");
    QSqlQuery q;
    QStringList items{QStringLiteral("kept?")};
    bool result = true;
    if (operation == "open")
        result = db.dm().openQuery(bad, q);
    else if (operation == "exec")
        result = db.dm().execute("update NoSuchTable set x = 1");
    else if (operation == "delete")
        result = db.dm().deleteById("NoSuchTable", 1);
    else if (operation == "text")
        result = !db.dm().queryText(bad).isEmpty();
    else if (operation == "int")
        result = db.dm().queryInt(bad) != 0;
    else if (operation == "fill")
        result = db.dm().readList(bad, items);
    QVERIFY(!result);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    QVERIFY2(messages.lastText().startsWith(message), qPrintable(messages.lastText()));
}

// A value with an apostrophe and one with both a percent sign and an apostrophe are bound as
// parameters. SqlFragment::equals must build a comparison that finds the quoted name exactly once,
// and the LIKE query must return the second value as stored. Zero messages means no call failed on
// the quotes.
void TestDatabase::typedQuotesAreStoredAsTyped()
{
    FixtureDatabase db;
    MessageRecorder messages;
    const QString name = QStringLiteral("O'Brien");
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into t_code(F_type,F_Name) values('empname', ?)"), {name})));
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into t_code(F_type,F_Name) values('empname', ?)"),
                                        {QStringLiteral("50%'s")})));
    QCOMPARE(db.dm().queryInt(SqlFragment::equals(QStringLiteral("select count(*) from t_code where F_Name"), name)), 1);
    QCOMPARE(db.dm().queryText("select F_Name from t_code where F_Name like '50%'"), QStringLiteral("50%'s"));
    QCOMPARE(messages.count(), 0);
}

// Clock::setFixed pins the time OperationLog stamps on the record. Passing an empty QDateTime
// releases it again so later code sees the real clock. The stored time is zero-padded, so hour 9
// comes back as "09".
void TestDatabase::writeLogUsesOperatorAndClock()
{
    FixtureDatabase db;
    Clock::setFixed(QDateTime(QDate(2008, 5, 1), QTime(9, 5, 7)));
    OperationLog(db.dm()).write(QStringLiteral("O'Brien"), QStringLiteral("登录失败！"));
    Clock::setFixed({});
    QSqlQuery q(db.dm().database());
    QVERIFY(q.exec("select F_EmpName,F_OperType,F_OperDate,F_OperTime from LogRec") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("O'Brien"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("登录失败！"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2008-05-01"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("09:05:07"));
    // finish() ends the open SELECT on LogRec before the table is dropped; SQLite refuses to drop
    // a table while a statement on it is still pending.
    q.finish();

    // A log that cannot be written stays silent.
    MessageRecorder messages;
    QVERIFY(db.dm().execute("drop table LogRec"));
    OperationLog(db.dm()).write(QStringLiteral("O'Brien"), QStringLiteral("x"));
    QCOMPARE(messages.count(), 0);
}

// Two permission names are stored for one operator, and grantedKeys is expected to map them to the
// keys "201" and "203" and set ok. An operator name shaped like an injected condition, and an
// operator with no rows, must both yield an empty set.
void TestDatabase::grantsAreReadByOperator()
{
    FixtureDatabase db;
    Database &dm = db.dm();
    QVERIFY(dm.execute(SqlFragment(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(?, '新增')"), {"O'Brien"})));
    QVERIFY(dm.execute(SqlFragment(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(?, '删除')"), {"O'Brien"})));
    PermissionGrants grants(dm);
    bool ok = false;
    QCOMPARE(grants.grantedKeys(QStringLiteral("O'Brien"), &ok), (QSet<QString>{"201", "203"}));
    QVERIFY(ok);
    QVERIFY(grants.grantedKeys(QStringLiteral("' or '1'='1")).isEmpty());
    QVERIFY(grants.grantedKeys(QStringLiteral("张三")).isEmpty());
}

// WriteTransaction nests. When the inner one is destroyed without a commit, only row 2 is rolled
// back, leaving a count of 1; the outer commit then succeeds and transactionDepth returns to 0.
// The lone transaction dropped uncommitted undoes row 3, so the count stays 1.
void TestDatabase::nestedTransactions()
{
    FixtureDatabase db;
    Database &dm = db.dm();
    {
        WriteTransaction outer(dm);
        QVERIFY(outer.ok());
        QVERIFY(dm.execute("insert into House(F_mainID) values(1)"));
        {
            WriteTransaction inner(dm);
            QVERIFY(dm.execute("insert into House(F_mainID) values(2)"));
            // inner goes out of scope without commit: only its row is undone
        }
        QCOMPARE(dm.queryInt("select count(*) from House"), 1);
        QVERIFY(outer.commit());
    }
    QCOMPARE(dm.transactionDepth(), 0);
    {
        WriteTransaction t(dm);
        QVERIFY(dm.execute("insert into House(F_mainID) values(3)"));
    }
    QCOMPARE(dm.queryInt("select count(*) from House"), 1);
}

// max_page_count is capped at the file's current page_count, so any write that needs a new page
// fails. Two hundred rows of 4000 characters each must hit that limit in some insert or in the
// commit. The loop stops at the first failure, and the destroyed transaction rolls back every row,
// leaving House empty. The last message must carry the disk-full wording.
void TestDatabase::fullDiskLeavesNothingHalfWritten()
{
    FixtureDatabase db;
    Database &dm = db.dm();
    MessageRecorder messages;
    // Cap the file at its present size: the next pages cannot be had, as on a full disk.
    const qint64 pages = dm.queryInt("PRAGMA page_count");
    QSqlQuery q(dm.database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    const QString big(4000, QLatin1Char('x'));
    bool ok = true;
    {
        WriteTransaction t(dm);
        for (int i = 0; ok && i < 200; ++i)
            ok = insertRow(dm, QStringLiteral("House"), {{"F_mainID", i + 1}, {"F_memo1", big}});
        if (ok)
            ok = t.commit();
    }
    QVERIFY(!ok);
    QVERIFY2(messages.lastText().contains(QStringLiteral("磁盘空间已满")), qPrintable(messages.lastText()));
    QCOMPARE(dm.queryInt("select count(*) from House"), 0);
}

// Columns are the DatabaseFileKind to write (-1 writes no file), which item to make read-only,
// whether the folder exists, and the OpenResult expected. "file" removes write permission from the
// database file and "folder" from its folder.
void TestDatabase::openRefusesWhatIsNotOurs_data()
{
    QTest::addColumn<int>("kind"); // DatabaseFileKind, or -1 for no file
    QTest::addColumn<QString>("readOnly"); // "", "file" or "folder"
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("result");
    const int none = -1;
    using K = DatabaseFileKind;
    using R = Database::OpenResult;
    QTest::newRow("text file") << int(K::Text) << "" << true << int(R::NotADatabase);
    QTest::newRow("damaged") << int(K::Damaged) << "" << true << int(R::NotADatabase);
    QTest::newRow("other sqlite file") << int(K::Foreign) << "" << true << int(R::NotOurs);
    QTest::newRow("newer version") << int(K::Newer) << "" << true << int(R::TooNew);
    QTest::newRow("missing") << none << "" << true << int(R::Missing);
    QTest::newRow("folder missing") << none << "" << false << int(R::FolderMissing);
    QTest::newRow("read-only file") << int(K::Ours) << "file" << true << int(R::ReadOnly);
    QTest::newRow("read-only folder") << int(K::Ours) << "folder" << true << int(R::ReadOnly);
}

// Permission rows are skipped for root because permission bits do not stop it. The file's bytes
// and the folder listing are captured before the open attempt and compared after it, so a refused
// open may neither change the file nor leave a journal or any other file beside it.
void TestDatabase::openRefusesWhatIsNotOurs()
{
    QFETCH(int, kind);
    QFETCH(QString, readOnly);
    QFETCH(bool, folderExists);
    QFETCH(int, result);
    if (!readOnly.isEmpty() && runningAsRoot())
        QSKIP("permissions do not bind root");
    QTemporaryDir root;
    const QString folder = folderExists ? root.path() : root.filePath("gone");
    const QString file = QDir(folder).filePath(Database::databaseFileName());
    if (kind >= 0)
        QVERIFY(writeDatabaseFile(folder, DatabaseFileKind(kind)));
    QByteArray content;
    if (QFile f(file); f.open(QIODevice::ReadOnly))
        content = f.readAll();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    PermissionsRestorer restoreFile(file), restoreFolder(folder);
    if (readOnly == "file")
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    if (readOnly == "folder")
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));

    Database dm;
    // The second argument is false, unlike the calls that build a new office with true. With
    // false, a missing folder must be reported, not created.
    const Database::OpenStatus status = dm.openDatabase(folder, false);
    QCOMPARE(int(status.result), result);
    QVERIFY(!status.message.isEmpty());
    QVERIFY(!dm.isConnected());
    // A file the program cannot use is left as it was, and nothing is added beside it.
    if (QFile f(file); f.open(QIODevice::ReadOnly))
        QVERIFY(f.readAll() == content);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
}

// Two Database objects open one file. In WAL mode, a reader still stepping through t_code on the
// first does not block an insert by the second. Then a separate thread takes the write lock with
// BEGIN IMMEDIATE and holds it for 300 ms while second.execute runs. The execute must wait for the
// lock without failing or reporting, so the three inserts leave 3 rows.
void TestDatabase::twoProgramsShareOneFile()
{
    FixtureDatabase first;
    Database second;
    QVERIFY(second.openDatabase(first.folder(), false).ok());
    QCOMPARE(first.dm().queryText("PRAGMA journal_mode"), QStringLiteral("wal"));
    // A reader in one copy does not stop the other copy from writing.
    QSqlQuery reader(first.dm().database());
    QVERIFY(reader.exec("select * from t_code") && reader.next());
    QVERIFY(second.execute("insert into House(F_mainID) values(1)"));
    reader.finish();
    QCOMPARE(first.dm().queryInt("select count(*) from House"), 1);
    // A write of one copy waits for the other's transaction to end instead of failing.
    std::atomic<bool> locked{false};
    std::thread other([&] {
        const QString name = QStringLiteral("other-writer");
        {
            // The thread gets its own named connection, since a QSqlDatabase connection is used
            // only from the thread that created it. The 10000 ms busy timeout lets this connection
            // wait rather than fail if it meets a lock.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(first.file());
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("BEGIN IMMEDIATE");
                q.exec("insert into House(F_mainID) values(2)");
                locked = true;
                QThread::msleep(300);
                q.exec("COMMIT");
            }
            // locked is set again after the block, so the main loop stops waiting even when the
            // open fails.
            locked = true;
            db.close();
        }
        // removeDatabase runs only after the QSqlDatabase handle has left its scope; Qt warns when
        // a connection is removed while still referenced.
        QSqlDatabase::removeDatabase(name);
    });
    // Spinning until the lock is held makes sure the insert below really meets a locked database.
    while (!locked)
        QThread::msleep(5);
    MessageRecorder messages;
    const bool written = second.execute("insert into House(F_mainID) values(3)");
    other.join();
    QVERIFY(written);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(second.queryInt("select count(*) from House"), 3);
}

namespace {
// Copies of database-opener on one folder, each waiting for the signal to open it.
class Openers
{
public:
    // Starts count copies of DATABASE_OPENER on the folder, with any extra arguments. Separate
    // channels keep standard output free of the helpers' error stream, so output() returns only
    // what the program printed.
    Openers(const QString &folder, int count, const QStringList &extra = {})
    {
        for (int i = 0; i < count; ++i) {
            auto program = std::make_unique<QProcess>();
            program->setProcessChannelMode(QProcess::SeparateChannels);
            program->start(QStringLiteral(DATABASE_OPENER), QStringList{folder} + extra);
            m_programs.push_back(std::move(program));
        }
    }
    // Any helper still running, for example after go() returned false, is killed and given up to 5
    // seconds to end before its QProcess is destroyed.
    ~Openers()
    {
        for (auto &program : m_programs)
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
    }
    // Lets them all go at once, once every one of them is ready.
    bool go()
    {
        // Waits up to 30 seconds per helper for a first line, which must be "ready". Any other
        // line or a timeout returns false before anyone is released, so the "go" lines go out only
        // when all the helpers stand at the same point.
        for (auto &program : m_programs) {
            while (!program->canReadLine())
                if (!program->waitForReadyRead(30000))
                    return false;
            if (program->readLine().trimmed() != "ready")
                return false;
        }
        // QProcess keeps what is written until asked to hand it over.
        for (auto &program : m_programs)
            program->write("go\n");
        for (auto &program : m_programs)
            if (!program->waitForBytesWritten(30000))
                return false;
        // A helper that crashes, or runs longer than 60 seconds, fails the whole run; exit codes
        // are left for the caller to check.
        for (auto &program : m_programs)
            if (!program->waitForFinished(60000) || program->exitStatus() != QProcess::NormalExit)
                return false;
        return true;
    }
    // Valid only after go() succeeded, since the exit code is meaningful only once the process has
    // finished.
    int exitCode(int i) const { return m_programs.at(i)->exitCode(); }
    QString output(int i) const { return QString::fromUtf8(m_programs.at(i)->readAllStandardOutput()).trimmed(); }

private:
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are included so that journal or lock files left beside the
    // database are counted; sorting by name makes the listings comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
} // namespace

// Each of five rounds starts two helpers on a folder that does not yet exist, and both must exit
// 0. Afterwards only the database file, and possibly its -wal and -shm, may remain. The file must
// then open with user_version equal to SchemaInstaller::currentVersion. Repeating the rounds gives
// the race several chances to show.
void TestDatabase::twoProgramsCreateTheFirstDatabaseAtOnce()
{
    // Two computers of a new office started together on an empty shared folder.
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir root;
        const QString folder = root.filePath("data");
        Openers programs(folder, 2);
        QVERIFY(programs.go());
        for (int i = 0; i < 2; ++i)
            QVERIFY2(programs.exitCode(i) == 0, qPrintable(programs.output(i)));
        // The database's own -wal and -shm stay when both programs close at
        // the same moment; nothing else may.
        const QStringList files = filesIn(folder);
        // removeOne drops at most one entry each, so a duplicate or any other file still makes the
        // comparison fail.
        QStringList others = files;
        others.removeOne(Database::databaseFileName() + "-wal");
        others.removeOne(Database::databaseFileName() + "-shm");
        QVERIFY2(others == QStringList{Database::databaseFileName()}, qPrintable(files.join(' ')));
        Database check;
        QVERIFY(check.openDatabase(folder, false).ok());
        QCOMPARE(check.queryInt("PRAGMA user_version"), qint64(SchemaInstaller::currentVersion()));
    }
}

// Each row gives a file-system magic number and whether it should count as a network file system;
// the row tag names the file system.
void TestDatabase::networkFileSystemTypes_data()
{
    QTest::addColumn<qlonglong>("type"); // as statfs() reports it
    QTest::addColumn<bool>("network");
    QTest::newRow("NFS") << 0x6969LL << true;
    QTest::newRow("SMB") << 0x517BLL << true;
    QTest::newRow("CIFS") << 0xFF534D42LL << true;
    QTest::newRow("SMB2") << 0xFE534D42LL << true;
    QTest::newRow("9p") << 0x01021997LL << true;
    QTest::newRow("FUSE (sshfs)") << 0x65735546LL << true;
    // f_type is a signed long: the top bit of the CIFS magic comes out negative.
    QTest::newRow("CIFS as a negative long") << qlonglong(qint32(0xFF534D42)) << true;
    QTest::newRow("ext4") << 0xEF53LL << false;
    QTest::newRow("tmpfs") << 0x01021994LL << false;
    QTest::newRow("btrfs") << 0x9123683ELL << false;
    QTest::newRow("xfs") << 0x58465342LL << false;
}

void TestDatabase::networkFileSystemTypes()
{
    QFETCH(qlonglong, type);
    QFETCH(bool, network);
    // long(type) narrows to the platform's long, matching what statfs reports.
    QCOMPARE(SqliteFile::isNetworkFileSystemType(long(type)), network);
}

// The office is first created in WAL mode. Setting QUELLON_NETWORK_FOLDER makes
// isOnNetworkFileSystem report true, and qScopeGuard unsets it on every exit, including a failed
// QVERIFY. Opening then switches the file to a DELETE journal, the connection setup carries
// journal_mode=DELETE, and no -wal file remains. QProcess passes the current environment on, so
// the helper started later sees the variable too.
void TestDatabase::networkFolderKeepsToOneComputer()
{
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    // A file an office made on one computer, in the write-ahead mode.
    QVERIFY(!SqliteFile::isOnNetworkFileSystem(root.path()));
    {
        Database local;
        QVERIFY(local.openDatabase(folder, true).ok());
        QCOMPARE(local.queryText("PRAGMA journal_mode"), QStringLiteral("wal"));
        QVERIFY(local.execute("insert into House(F_mainID) values(1)"));
    }
    // The folder shared over the network: the file keeps a rollback journal.
    qputenv("QUELLON_NETWORK_FOLDER", "1");
    const auto restore = qScopeGuard([] { qunsetenv("QUELLON_NETWORK_FOLDER"); });
    QVERIFY(SqliteFile::isOnNetworkFileSystem(folder));
    {
        Database shared;
        QVERIFY(shared.openDatabase(folder, false).ok());
        QCOMPARE(shared.queryText("PRAGMA journal_mode"), QStringLiteral("delete"));
        QVERIFY(shared.dialect().connectionSetup().join(' ').contains("journal_mode=DELETE"));
        QVERIFY(shared.execute("insert into House(F_mainID) values(2)"));
        QCOMPARE(shared.queryInt("select count(*) from House"), 2);
        QVERIFY(!QFileInfo::exists(shared.databaseFile() + "-wal"));

        // A second computer is told, and leaves the file as it was.
        Openers second(folder, 1);
        QVERIFY(second.go());
        QCOMPARE(second.exitCode(0), 1);
        const QString said = second.output(0);
        // The helper prints the OpenResult number first, followed by a space and the message, so
        // the prefix check pins the result and the message is checked for its wording separately.
        QVERIFY2(said.startsWith(QString::number(int(OpenResult::InUseElsewhere)) + ' '), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("本电脑的另一个程序")) && said.contains(QStringLiteral("数据库服务器")),
                 qPrintable(said));
        // The refused helper must not have touched the data: the two rows are still there.
        QCOMPARE(shared.queryInt("select count(*) from House"), 2);
    }
    // Once the first has closed it, the next one may.
    Openers next(folder, 1);
    QVERIFY(next.go());
    QVERIFY2(next.exitCode(0) == 0, qPrintable(next.output(0)));

    // A new office in a network folder starts without the write-ahead log.
    const QString fresh = root.filePath("fresh");
    Database created;
    QVERIFY(created.openDatabase(fresh, true).ok());
    QCOMPARE(created.queryText("PRAGMA journal_mode"), QStringLiteral("delete"));
}

// The helper gets a file-size limit of 16384 bytes while it builds a new database, and is expected
// to exit 1 and print the CannotCreate number. filesIn returns an empty list for a folder that
// does not exist, so the final check passes whether the folder was removed or left empty.
void TestDatabase::failedCreationLeavesNothing()
{
    // The disk fills up while the new database is being built.
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    Openers program(folder, 1, {QStringLiteral("--file-size-limit=16384")});
    QVERIFY(program.go());
    QCOMPARE(program.exitCode(0), 1);
    const QString output = program.output(0);
    QVERIFY2(output.startsWith(QString::number(int(Database::OpenResult::CannotCreate)) + QLatin1Char(' ')),
             qPrintable(output));
    QCOMPARE(filesIn(folder), QStringList());
}

namespace {
// Some million engine steps with no table to read: the engine asks about
// stopping many times before it is done.
const QString LongCount = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) select count(*) from n");
} // namespace

// One row lets the statement run to its end; the other asks it to stop.
void TestDatabase::interruptStopsWhatIsNoLongerWanted_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("still wanted") << false;
    QTest::newRow("overtaken") << true;
}

// StatementInterrupt::watch installs a callback that the engine keeps calling during a long
// statement, and returns a handle that tests true. When the callback returns true, exec fails and
// explainError maps the error to the aborted message; when it returns false, the count reaches
// 300000. asked > 0 proves the callback was called. After reset() drops the handle, the same query
// must run with no calls at all.
void TestDatabase::interruptStopsWhatIsNoLongerWanted()
{
    QFETCH(bool, stop);
    FixtureDatabase db;
    const QSqlDatabase connection = db.dm().database();
    std::atomic<int> asked{0};
    auto interrupt = StatementInterrupt::watch(connection, [&] {
        ++asked;
        return stop;
    });
    QVERIFY(interrupt);
    QSqlQuery q(connection);
    QCOMPARE(q.exec(LongCount) && q.next(), !stop);
    QVERIFY(asked > 0);
    if (stop)
        QCOMPARE(Database::explainError(q.lastError()), QStringLiteral("操作已被中止。"));
    else
        QCOMPARE(q.value(0).toInt(), 300000);
    q.finish();

    // Dropped, it asks nothing any more and the statement runs to its end.
    interrupt.reset();
    asked = 0;
    QVERIFY(q.exec(LongCount) && q.next());
    QCOMPARE(q.value(0).toInt(), 300000);
    QCOMPARE(asked.load(), 0);
}

// watch must return an empty handle for a default QSqlDatabase, for a QSQLITE connection that was
// registered but never opened, and for an empty callback. The inner block ends the connection
// handle before removeDatabase, so the removal finds nothing still holding it.
void TestDatabase::interruptNeedsAnOpenSqliteConnection()
{
    const auto stop = [] { return true; };
    QVERIFY(!StatementInterrupt::watch(QSqlDatabase(), stop));
    const QString name = QStringLiteral("interrupt-unopened");
    {
        const QSqlDatabase unopened = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QVERIFY(!StatementInterrupt::watch(unopened, stop));
    }
    QSqlDatabase::removeDatabase(name);
    // Without a check there is nothing to watch for.
    FixtureDatabase db;
    QVERIFY(!StatementInterrupt::watch(db.dm().database(), {}));
}

QUELLON_GUILESS_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
