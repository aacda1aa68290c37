/*
 * Tests copying the program's database between SQLite files and PostgreSQL through DatabaseCopier,
 * and the command-line tool that wraps it. initTestCase builds one reference source file from demo
 * data plus hand-made awkward rows, then records its dump and total row count. Each test copies
 * from that file, or from a changed copy made by copyOfSource, and compares a dump of the result
 * against the record. File targets go into a fresh numbered folder under the temporary directory.
 * Server cases use scratch databases from ScratchServer and skip with the stored reason when
 * m_noServer is set.
 */
#include "Database.h"
#include "DatabaseCopier.h"
#include "DemoDataGenerator.h"
#include "SchemaInstaller.h"
#include "ScratchServer.h"
#include "SqlDialect.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace Quellon;

namespace {
// Table names shared by several tests: keys into the dump, names passed to the progress callback,
// positions in programTables(), and, for Picture, text expected in an error.
const QString House = QStringLiteral("House");
const QString Picture = QStringLiteral("t_imageREC");
const QString TreeCode = QStringLiteral("t_treecode");

// A connection of its own, closed and removed when it goes. A server
// database is given by name; the rest comes from libpq's environment.
class Connection
{
public:
    // The name is a fresh UUID behind a fixed prefix, so several Connection objects can be open at
    // once without sharing Qt's registry entry. A failed open is not reported here; callers check
    // isOpen() or error().
    Connection(const QString &driver, const QString &database)
        : m_name(QStringLiteral("copy-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        db.setDatabaseName(database);
        db.open();
    }
    // Copying is deleted because two copies would both remove the same registered name. file() and
    // server() still return by value, which works through C++17's guaranteed copy elision of
    // prvalues.
    Connection(const Connection &) = delete;
    ~Connection()
    {
        // Closing first means no open handle remains when the name is removed; db() here yields a
        // temporary that is gone before removeDatabase runs.
        db().close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Looks the connection up by name without opening it, so a closed connection stays closed.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isOpen() const { return db().isOpen(); }
    QString error() const { return db().lastError().text(); }

private:
    QString m_name;
};

// SQLite opens, and so creates, the file at path if it does not exist yet.
Connection file(const QString &path)
{
    return Connection(QStringLiteral("QSQLITE"), path);
}
Connection server(const QString &database)
{
    return Connection(QStringLiteral("QPSQL"), database);
}

// Runs one statement and returns whether it succeeded, logging the SQL and the driver's error on
// failure. With values, the statement is prepared and each value is bound positionally in list
// order to the ? placeholders; a NULL written into the SQL takes no value.
bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    // Statements without values run unprepared: PostgreSQL prepares no DDL.
    if (!values.isEmpty() && !q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!(values.isEmpty() ? q.exec(sql) : q.exec())) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Returns the first column of the first row, or an invalid QVariant when the query fails or yields
// no rows; callers cannot tell those two apart.
QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Every row of every table of the program as text, in key order: what two
// SQLite files must agree on after a copy. Bytes are compared whole.
using Dump = QMap<QString, QList<QStringList>>;
// For each program table, rows are ordered by every column position in turn, so the same rows come
// out in the same order from any file whatever the insertion order. Nulls, byte arrays and other
// values get different text, so a null, an empty blob and an empty string are told apart.
Dump dump(QSqlDatabase db)
{
    Dump all;
    for (const QString &table : DatabaseCopier::programTables()) {
        // A table missing from db has zero columns, which leaves nothing after ORDER BY; that
        // query fails, only warns, and the table contributes no rows.
        const int columns = db.record(table).count();
        QStringList order;
        for (int i = 1; i <= columns; ++i)
            order << QString::number(i);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(u','))))
            qWarning() << table << q.lastError().text();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                // Bytes are written as hex behind a prefix; for example a two-byte blob of 0x00
                // and 0xff becomes bytes:00ff.
                row << (q.isNull(i)                                 ? QStringLiteral("<null>")
                        : v.typeId() == QMetaType::QByteArray ? QStringLiteral("bytes:") + QString::fromLatin1(v.toByteArray().toHex())
                                                               : v.toString());
            }
            // A table gets an entry only with its first row, so an empty table and a missing one
            // look the same in a dump.
            all[table].append(row);
        }
    }
    return all;
}

// The first difference between two dumps, or empty text.
QString difference(const Dump &want, const Dump &got)
{
    // Walks the wanted tables in key order; a table absent from got reads as an empty list and so
    // reports zero rows.
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const QList<QStringList> other = got.value(it.key());
        if (other.size() != it.value().size())
            return QStringLiteral("%1: %2 rows, %3 expected").arg(it.key()).arg(other.size()).arg(it.value().size());
        for (int i = 0; i < other.size(); ++i) {
            // Both rows are joined with | and cut to 600 characters, so a long picture row still
            // gives a readable message.
            if (other.at(i) != it.value().at(i))
                return QStringLiteral("%1 row %2:\n got  %3\n want %4")
                    .arg(it.key())
                    .arg(i)
                    .arg(other.at(i).join(u'|').left(600), it.value().at(i).join(u'|').left(600));
        }
    }
    // Reached only when every wanted table matched. Any extra key in got, meaning a table with at
    // least one row, is reported without its name.
    return want.keys() == got.keys() ? QString() : QStringLiteral("other tables");
}

// The tables of a server database with their row counts: whether a refused
// or failed copy left it as it was.
QStringList serverState(QSqlDatabase db)
{
    QStringList state;
    // Sorted so two calls list tables in the same order and compare equal. For example, a server
    // whose house table is empty yields the entry house:0, which failureLeavesServerUntouched
    // looks for.
    QStringList tables = db.tables(QSql::Tables);
    tables.sort();
    for (const QString &table : tables)
        state << table + QLatin1Char(':') + scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toString();
    return state;
}

// Produces 4096 bytes from (i*37+11) mod 256, so each call returns the same array to compare
// against. The first four and last positions are then overwritten with a zero, a quote, a
// backslash and a final zero, bytes that string handling or escaping would alter or cut.
QByteArray picture()
{
    // Uninitialized is enough because the loop writes every byte.
    QByteArray bytes(4096, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) % 256);
    bytes[0] = '\0';
    bytes[1] = '\'';
    bytes[2] = '\\';
    bytes[bytes.size() - 1] = '\0';
    return bytes;
}
} // namespace

// Moving an office's database between a file and a server: a copy keeps every
// row and value and the target is all or nothing. The server's cases skip
// without PGHOST; each run works in scratch databases of its own.
class TestDatabaseCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void fileToFileKeepsEveryValue();
    void refusedSource_data();
    void refusedSource();
    void existingTargetFileIsRefused();
    void failureOrCancelLeavesNoFile_data();
    void failureOrCancelLeavesNoFile();

    void serverRoundTripKeepsEveryValue();
    void nonEmptyServerIsRefused_data();
    void nonEmptyServerIsRefused();
    void failureLeavesServerUntouched_data();
    void failureLeavesServerUntouched();
    void readsOneSnapshotOfTheServer();
    void toolCopiesFileToServerAndBack();

private:
    QString newFolder();
    QString copyOfSource();
    // A new, empty database on the server; empty text (and the test skipped)
    // without a server.
    QString scratchDatabase();

    // Root of every folder the tests create; removed with the fixture.
    QTemporaryDir m_dir;
    // Reference file built once; tests that change a source work on copyOfSource so this file
    // stays as recorded.
    QString m_source;
    // Expected dump for every successful copy back into a file.
    Dump m_sourceRows;
    // Sum of the dumped rows over all program tables, which the copier's counts and the tool's
    // summary must equal.
    qint64 m_sourceRowCount = 0;
    // Names folders 1, 2, 3 and so on, so each test target is a folder no earlier test used.
    int m_folders = 0;
    // Owns the scratch databases; resetting it drops them.
    std::unique_ptr<QuellonTest::ScratchServer> m_server;
    // Empty when a server is available; otherwise the reason every server test skips with.
    QString m_noServer;
};

// Order matters: the program creates, fills and closes the file first, then a raw connection adds
// the hand-made rows, then the dump is taken. The server is probed last, so the file tests still
// run without one.
void TestDatabaseCopy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString folder = newFolder();
    m_source = QDir(folder).filePath(Database::databaseFileName());
    {
        Database dm;
        QVERIFY(dm.openDatabase(folder, true).ok());
        DemoDataGenerator generator(dm, 7);
        QCOMPARE(generator.generate(200), DemoDataGenerator::Result::Done);
        dm.closeDatabase();
    }
    {
        // Values that a careless copy changes: quotes, wildcards and
        // backslashes, Chinese text, text that is empty but not null, the
        // empty date, cents, booleans both ways, bytes with zeros.
        Connection source = file(m_source);
        QVERIFY(source.isOpen());
        QVERIFY(exec(source.db(),
                     QStringLiteral("INSERT INTO House (F_mainID, F_code, F_name, F_memo1, F_LXemail, F_LXphone, F_RQ1, F_RQ2,"
                                    " F_editDate, F_salePrice, F_zuPrice, F_SZ1, F_SZ2, F_IFzu, F_IFsale, F_flag)"
                                    " VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, NULL, 1, 0, 0)"),
                     {900001, QStringLiteral("Q'01"), QStringLiteral("王's \"房\" 100% _\\back\\slash"),
                      QStringLiteral("两行\n文字\t'; DROP TABLE House; --"), QString(""), SqlDialect::dateValue(QDate(2024, 2, 29)),
                      SqlDialect::emptyDateText(), QStringLiteral("2024-12-31 23:59:58"), 12345.67, 0.5, 0.1}));
        // Three picture rows: the patterned bytes, an empty array and a null, so a copy must keep
        // an empty blob and a missing one apart.
        for (const QVariant &bytes : {QVariant(picture()), QVariant(QByteArray("")), QVariant()})
            QVERIFY(exec(source.db(), QStringLiteral("INSERT INTO t_imageREC (F_mainID, F_FileName, F_SETimage) VALUES (?, ?, ?)"),
                         {900001, QStringLiteral("门厅.jpg"), bytes}));
        // A tree code whose name is made of LIKE wildcards and a backslash, with a null likecode.
        QVERIFY(exec(source.db(), QStringLiteral("INSERT INTO t_treecode (F_code, F_name, F_likecode, F_flag) VALUES (?, ?, NULL, ?)"),
                     {QStringLiteral("99"), QStringLiteral("%_\\"), QStringLiteral("x")}));
        m_sourceRows = dump(source.db());
    }
    // Totals the recorded rows; tables without rows add nothing since the dump has no entry for
    // them.
    for (const QList<QStringList> &rows : std::as_const(m_sourceRows))
        m_sourceRowCount += rows.size();
    QVERIFY(m_sourceRows.value(House).size() > 200);
    QCOMPARE(m_sourceRows.value(Picture).size(), 3);

    // Construction decides availability; without a server only the reason is kept.
    m_server = std::make_unique<QuellonTest::ScratchServer>();
    if (!m_server->isAvailable())
        m_noServer = m_server->unavailableReason();
}

void TestDatabaseCopy::cleanupTestCase()
{
    // Drops the scratch databases, whatever connections a test left open.
    m_server.reset();
}

QString TestDatabaseCopy::newFolder()
{
    // Pre-increment makes the first folder 1. The result of mkpath is not checked; a failure shows
    // up later when a file cannot be made there.
    const QString folder = m_dir.filePath(QString::number(++m_folders));
    QDir().mkpath(folder);
    return folder;
}

QString TestDatabaseCopy::copyOfSource()
{
    const QString path = QDir(newFolder()).filePath(Database::databaseFileName());
    // Returns empty text when the copy fails; the new folder ensures the target name is not
    // already taken.
    return QFile::copy(m_source, path) ? path : QString();
}

QString TestDatabaseCopy::scratchDatabase()
{
    // Empty text without a server, so a caller's check for a name fails unless REQUIRE_SERVER
    // skipped first.
    if (!m_noServer.isEmpty())
        return {};
    QString error;
    const QString name = m_server->createDatabase(&error);
    if (name.isEmpty())
        qWarning() << "no scratch database:" << error;
    return name;
}

// Skips the running test with the stored reason; it is used as the first statement of each server
// test.
#define REQUIRE_SERVER()                                                                                               \
    if (!m_noServer.isEmpty())                                                                                         \
    QSKIP(qPrintable(m_noServer))

void TestDatabaseCopy::fileToFileKeepsEveryValue()
{
    const QString target = QDir(newFolder()).filePath(Database::databaseFileName());
    Connection source = file(m_source);
    DatabaseCopier copier;
    qint64 lastDone = -1, lastTotal = -1;
    bool monotonic = true;
    // Returning true lets the copy go on. The check also requires that done never falls and never
    // passes total: reports 0/500, 120/500, 500/500 keep monotonic true, while 130 followed by 120
    // would clear it.
    copier.setProgress([&](const QString &, qint64 done, qint64 total) {
        monotonic = monotonic && done >= lastDone && done <= total;
        lastDone = done;
        lastTotal = total;
        return true;
    });
    QCOMPARE(copier.copyToFile(source.db(), target), DatabaseCopier::Result::Done);
    QVERIFY(monotonic);
    // The last report must show the full total, both as done and as total.
    QCOMPARE(lastTotal, m_sourceRowCount);
    QCOMPARE(lastDone, m_sourceRowCount);
    QCOMPARE(copier.rowsCopied(), m_sourceRowCount);
    QCOMPARE(copier.tablesCopied(), int(DatabaseCopier::programTables().size()));

    // Only the finished file is left in its folder.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{Database::databaseFileName()});
    Connection copy = file(target);
    const QString diff = difference(m_sourceRows, dump(copy.db()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(SchemaInstaller::storedVersion(copy.db()), SchemaInstaller::currentVersion());
    // Filled without a journal, left in the one every new file has.
    QCOMPARE(scalar(copy.db(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The source is the same as before.
    QVERIFY(difference(m_sourceRows, dump(source.db())).isEmpty());
}

void TestDatabaseCopy::refusedSource_data()
{
    // Each row changes a copy of the source so the copier must refuse it, with text its error has
    // to contain: a user_version one below or one above the current one, or the OperList table
    // dropped.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("older version") << QStringLiteral("PRAGMA user_version = %1").arg(SchemaInstaller::currentVersion() - 1)
                                   << QStringLiteral("请先用本程序打开它一次");
    QTest::newRow("newer version") << QStringLiteral("PRAGMA user_version = %1").arg(SchemaInstaller::currentVersion() + 1)
                                   << QStringLiteral("更新版本");
    QTest::newRow("another program's file") << QStringLiteral("DROP TABLE OperList") << QStringLiteral("不是本程序的数据库");
}

void TestDatabaseCopy::refusedSource()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    // The change is made in its own scope, so the writing connection is closed before the copier
    // opens the file.
    const QString path = copyOfSource();
    {
        Connection source = file(path);
        QVERIFY(exec(source.db(), change));
    }
    const QString target = QDir(newFolder()).filePath(Database::databaseFileName());
    Connection source = file(path);
    DatabaseCopier copier;
    QCOMPARE(copier.copyToFile(source.db(), target), DatabaseCopier::Result::Failed);
    QVERIFY2(copier.errorText().contains(message), qPrintable(copier.errorText()));
    // The target folder stays empty: a refused source leaves no partial or temporary file.
    QVERIFY(QDir(QFileInfo(target).absolutePath()).isEmpty());
}

void TestDatabaseCopy::existingTargetFileIsRefused()
{
    const QString target = QDir(newFolder()).filePath(Database::databaseFileName());
    // Content that is no database at all; the refusal must leave these exact bytes in place and
    // add no second file.
    const QByteArray before("an earlier backup");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    Connection source = file(m_source);
    DatabaseCopier copier;
    QCOMPARE(copier.copyToFile(source.db(), target), DatabaseCopier::Result::Failed);
    QVERIFY2(copier.errorText().contains(QStringLiteral("已经存在")), qPrintable(copier.errorText()));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size(), 1);
}

void TestDatabaseCopy::failureOrCancelLeavesNoFile_data()
{
    // One row stores text in a date column and must fail; the other cancels when progress first
    // names T_gjREC.
    QTest::addColumn<QString>("change");    // made on a copy of the source
    QTest::addColumn<QString>("cancelAt");  // the table whose start cancels
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("a date that is none") << QStringLiteral("UPDATE House SET F_RQ1 = 'soon' WHERE F_mainID = 900001")
                                         << QString() << int(DatabaseCopier::Result::Failed) << QStringLiteral("F_RQ1");
    QTest::newRow("cancelled in the middle") << QString() << QStringLiteral("T_gjREC")
                                             << int(DatabaseCopier::Result::Cancelled) << QStringLiteral("取消");
}

void TestDatabaseCopy::failureOrCancelLeavesNoFile()
{
    QFETCH(QString, change);
    QFETCH(QString, cancelAt);
    QFETCH(int, result);
    QFETCH(QString, message);
    const QString path = copyOfSource();
    if (!change.isEmpty()) {
        Connection source = file(path);
        QVERIFY(exec(source.db(), change));
    }
    const QString folder = newFolder();
    Connection source = file(path);
    DatabaseCopier copier;
    bool reached = false;
    // Returning false for the named table cancels. With cancelAt empty no table name matches, so
    // only the failing row stops the copy.
    copier.setProgress([&](const QString &table, qint64, qint64) {
        reached = reached || table == cancelAt;
        return table != cancelAt;
    });
    // The expected result is kept as int in the data table, so both sides are compared as int.
    QCOMPARE(int(copier.copyToFile(source.db(), QDir(folder).filePath(Database::databaseFileName()))), result);
    QVERIFY2(copier.errorText().contains(message), qPrintable(copier.errorText()));
    // For the cancel row, shows the callback really reached the table instead of the copy stopping
    // earlier.
    QVERIFY(cancelAt.isEmpty() || reached);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // A stopped copy reports zero rows copied.
    QCOMPARE(copier.rowsCopied(), 0);
}

// Copies the reference file into a scratch server database, spot-checks typed values there, copies
// it back into a new file to compare with the dump, and checks the server's key sequences.
void TestDatabaseCopy::serverRoundTripKeepsEveryValue()
{
    REQUIRE_SERVER();
    const QString database = scratchDatabase();
    QVERIFY(!database.isEmpty());
    Connection pg = server(database);
    QVERIFY2(pg.isOpen(), qPrintable(pg.error()));
    {
        Connection source = file(m_source);
        DatabaseCopier copier;
        QCOMPARE(copier.copy(source.db(), pg.db()), DatabaseCopier::Result::Done);
        QCOMPARE(copier.rowsCopied(), m_sourceRowCount);
    }
    // On the server the values mean what they meant in the file.
    {
        QSqlQuery q(pg.db());
        // HighPrecision makes numeric values arrive as strings, so 12345.67 is compared as exact
        // text instead of a double.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(q.exec(QStringLiteral("SELECT F_name, F_RQ1, F_RQ2, F_editDate, F_salePrice, F_IFzu, F_IFsale, F_SZ2, F_LXemail,"
                                      " F_LXphone FROM House WHERE F_mainID = 900001")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("王's \"房\" 100% _\\back\\slash"));
        QCOMPARE(q.value(1).toDate(), QDate(2024, 2, 29));
        // The empty-date text from the file maps to the program's empty date on the server.
        QCOMPARE(q.value(2).toDate(), SqlDialect::emptyDate());
        QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
        QCOMPARE(q.value(4).toString(), QStringLiteral("12345.67"));
        // The flag arrives typed as a boolean, not as the integer 1.
        QCOMPARE(q.value(5).typeId(), int(QMetaType::Bool));
        QCOMPARE(q.value(5).toBool(), true);
        QCOMPARE(q.value(6).toBool(), false);
        // F_SZ2 and F_LXphone stay null, while the empty F_LXemail stays a non-null value.
        QVERIFY(q.isNull(7));
        QVERIFY(!q.isNull(8));
        QVERIFY(q.isNull(9));
        // Ordering by key gives the insertion order: patterned bytes, empty array, null.
        QVERIFY(q.exec(QStringLiteral("SELECT F_SETimage FROM t_imageREC WHERE F_mainID = 900001 ORDER BY F_ID")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toByteArray() == picture());
        QVERIFY(q.next());
        QVERIFY(!q.isNull(0));
        QCOMPARE(q.value(0).toByteArray().size(), 0);
        QVERIFY(q.next());
        QVERIFY(q.isNull(0));
    }

    // And back into a new file: the same rows as the first file.
    const QString back = QDir(newFolder()).filePath(Database::databaseFileName());
    {
        DatabaseCopier copier;
        QCOMPARE(copier.copyToFile(pg.db(), back), DatabaseCopier::Result::Done);
        QCOMPARE(copier.rowsCopied(), m_sourceRowCount);
    }
    {
        Connection copy = file(back);
        const QString diff = difference(m_sourceRows, dump(copy.db()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The server hands out keys after the copied ones, in every table.
    for (const QString &table : DatabaseCopier::programTables()) {
        // The record reports the key column as f_id, so tables are matched on that name; tables
        // without it are skipped.
        if (pg.db().record(table).indexOf(QStringLiteral("f_id")) < 0)
            continue;
        // coalesce gives 0 for an empty table, so there any positive new key passes.
        const qint64 largest = scalar(pg.db(), QStringLiteral("SELECT coalesce(max(F_ID), 0) FROM %1").arg(table)).toLongLong();
        // One default row per table: its returned key must exceed the largest copied key, showing
        // the copy moved each sequence past the copied rows.
        const QVariant key = scalar(pg.db(), QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING F_ID").arg(table));
        QVERIFY2(key.isValid(), qPrintable(table + pg.db().lastError().text()));
        QVERIFY2(key.toLongLong() > largest, qPrintable(QStringLiteral("%1: new key %2 after %3").arg(table).arg(key.toLongLong()).arg(largest)));
    }
}

void TestDatabaseCopy::nonEmptyServerIsRefused_data()
{
    // A first entry of bare leaves the server without the program's schema; it is removed before
    // the statements run.
    QTest::addColumn<QStringList>("statements"); // after the program's set-up, unless the first is "bare"
    QTest::addColumn<QString>("message");
    QTest::newRow("a house entered") << QStringList{QStringLiteral("INSERT INTO House (F_mainID, F_name) VALUES (1, '已有')")}
                                     << QStringLiteral("已有房源");
    QTest::newRow("a deal entered") << QStringList{QStringLiteral("INSERT INTO T_cjREC (F_mainID) VALUES (1)")}
                                    << QStringLiteral("已有房源");
    QTest::newRow("another program's tables") << QStringList{QStringLiteral("bare"), QStringLiteral("CREATE TABLE orders (id INTEGER)"),
                                                             QStringLiteral("INSERT INTO orders VALUES (1)")}
                                              << QStringLiteral("不是本程序的数据库");
}

void TestDatabaseCopy::nonEmptyServerIsRefused()
{
    REQUIRE_SERVER();
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    const QString database = scratchDatabase();
    QVERIFY(!database.isEmpty());
    Connection pg = server(database);
    QVERIFY2(pg.isOpen(), qPrintable(pg.error()));
    // value(0) returns empty text for an empty list, so any list not starting with bare gets the
    // program's schema first.
    if (statements.value(0) == QLatin1String("bare"))
        statements.removeFirst();
    else
        QVERIFY(SchemaInstaller::upgrade(pg.db()));
    for (const QString &sql : std::as_const(statements))
        QVERIFY(exec(pg.db(), sql));
    // Table names and row counts before the copy; a refused copy must leave them equal.
    const QStringList before = serverState(pg.db());

    Connection source = file(m_source);
    DatabaseCopier copier;
    QCOMPARE(copier.copy(source.db(), pg.db()), DatabaseCopier::Result::Failed);
    QVERIFY2(copier.errorText().contains(message), qPrintable(copier.errorText()));
    QCOMPARE(serverState(pg.db()), before);
}

void TestDatabaseCopy::failureLeavesServerUntouched_data()
{
    // With a constraint refusing the hall picture row, most tables are already in when the copy
    // fails; with a bad date in a house row, the failure comes on a server that started with no
    // schema.
    QTest::addColumn<bool>("setUp");          // by the program, before the copy
    QTest::addColumn<QString>("serverChange"); // on the server before the copy
    QTest::addColumn<QString>("sourceChange"); // on a copy of the source file
    QTest::addColumn<QString>("message");
    // Pictures are copied late: most tables are in when the row is refused.
    QTest::newRow("set up, a table refusing a row")
        << true << QStringLiteral("ALTER TABLE t_imageREC ADD CONSTRAINT no_hall CHECK (F_FileName <> '门厅.jpg')") << QString()
        << Picture;
    // Houses are copied after the clients, and the schema is new.
    QTest::newRow("without tables, a date that is none")
        << false << QString() << QStringLiteral("UPDATE House SET F_RQ1 = 'soon' WHERE F_mainID = 900001")
        << QStringLiteral("F_RQ1");
}

void TestDatabaseCopy::failureLeavesServerUntouched()
{
    REQUIRE_SERVER();
    QFETCH(bool, setUp);
    QFETCH(QString, serverChange);
    QFETCH(QString, sourceChange);
    QFETCH(QString, message);
    const QString database = scratchDatabase();
    QVERIFY(!database.isEmpty());
    Connection pg = server(database);
    QVERIFY2(pg.isOpen(), qPrintable(pg.error()));
    if (setUp)
        QVERIFY(SchemaInstaller::upgrade(pg.db()));
    if (!serverChange.isEmpty())
        QVERIFY(exec(pg.db(), serverChange));
    // Without a source change the reference file is used directly; otherwise a copy is changed so
    // the reference stays as recorded.
    const QString path = sourceChange.isEmpty() ? m_source : copyOfSource();
    if (!sourceChange.isEmpty()) {
        Connection source = file(path);
        QVERIFY(exec(source.db(), sourceChange));
    }
    const QStringList before = serverState(pg.db());
    // OperList as one string of names and passwords. Without the schema this query fails and gives
    // an invalid value, which is only compared when setUp is true.
    const QVariant operators = scalar(pg.db(), QStringLiteral("SELECT string_agg(F_Name || F_PassWord, ',') FROM OperList"));
    // An empty house table exists exactly when the schema was installed before the copy.
    QCOMPARE(before.contains(QStringLiteral("house:0")), setUp);

    Connection source = file(path);
    DatabaseCopier copier;
    qint64 reached = 0;
    copier.setProgress([&](const QString &, qint64 done, qint64) {
        reached = done;
        return true;
    });
    QCOMPARE(copier.copy(source.db(), pg.db()), DatabaseCopier::Result::Failed);
    QVERIFY2(copier.errorText().contains(message, Qt::CaseInsensitive), qPrintable(copier.errorText()));
    // Progress above zero shows rows were written before the failure, so undoing them is what
    // leaves the state unchanged.
    QVERIFY(reached > 0);
    QCOMPARE(serverState(pg.db()), before);
    if (setUp) {
        QCOMPARE(scalar(pg.db(), QStringLiteral("SELECT string_agg(F_Name || F_PassWord, ',') FROM OperList")), operators);
        // The connection is usable and the database may be copied into once
        // the cause is gone.
        QVERIFY(exec(pg.db(), QStringLiteral("ALTER TABLE t_imageREC DROP CONSTRAINT no_hall")));
        QCOMPARE(copier.copy(source.db(), pg.db()), DatabaseCopier::Result::Done);
    }
}

// Fills a scratch database, then copies it back into a file while a second connection saves rows
// during the copy. The file must still equal the reference dump, so everything is read from one
// snapshot taken before those saves.
void TestDatabaseCopy::readsOneSnapshotOfTheServer()
{
    REQUIRE_SERVER();
    const QString database = scratchDatabase();
    QVERIFY(!database.isEmpty());
    Connection pg = server(database);
    QVERIFY2(pg.isOpen(), qPrintable(pg.error()));
    {
        Connection source = file(m_source);
        QCOMPARE(DatabaseCopier().copy(source.db(), pg.db()), DatabaseCopier::Result::Done);
    }
    // A workstation saves while the copy reads, after the copy began: a house
    // just before the houses are read, a code into a table read later.
    Connection workstation = server(database);
    QVERIFY(workstation.isOpen());
    const QStringList tables = DatabaseCopier::programTables();
    // Tree codes are read after houses, so the saved code lands in a table the copy has not read
    // yet.
    QVERIFY(tables.indexOf(TreeCode) > tables.indexOf(House));
    DatabaseCopier copier;
    int saves = 0;
    copier.setProgress([&](const QString &table, qint64, qint64) {
        // saves counts the reports naming House; the rows are saved only on the first, and the
        // later check that saves is 1 shows House was reported once.
        if (table == House && saves++ == 0) {
            // Results are not checked here; the count of code 77 afterwards shows the save was
            // committed on the server.
            exec(workstation.db(), QStringLiteral("INSERT INTO t_treecode (F_code, F_name) VALUES ('77', '快照之后')"));
            exec(workstation.db(), QStringLiteral("INSERT INTO House (F_mainID, F_name) VALUES (990001, '快照之后')"));
        }
        return true;
    });
    const QString back = QDir(newFolder()).filePath(Database::databaseFileName());
    QCOMPARE(copier.copyToFile(pg.db(), back), DatabaseCopier::Result::Done);
    QCOMPARE(saves, 1);
    // The code is on the server yet absent from the file, so its absence comes from the snapshot,
    // not from a lost save.
    QCOMPARE(scalar(pg.db(), QStringLiteral("SELECT count(*) FROM t_treecode WHERE F_code = '77'")).toInt(), 1);
    Connection copy = file(back);
    const QString diff = difference(m_sourceRows, dump(copy.db()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Runs the standalone tool: help, file to server, server into a new folder, then two refusals and
// a call with only one argument.
void TestDatabaseCopy::toolCopiesFileToServerAndBack()
{
    REQUIRE_SERVER();
    const QString database = scratchDatabase();
    QVERIFY(!database.isEmpty());
    const QString host = qEnvironmentVariable("PGHOST");
    const QString uri = host.startsWith(QLatin1Char('/'))
                            ? QStringLiteral("postgresql:///%1").arg(database)
                            : QStringLiteral("postgresql://%1@%2:%3/%4")
                                  .arg(qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER")), host,
                                       qEnvironmentVariable("PGPORT", QStringLiteral("5432")), database);
    // Waits up to 120000 ms. A timeout or crash returns -1; a timeout leaves out unchanged. Output
    // is standard output followed by standard error.
    const auto run = [](const QStringList &arguments, QString *out) {
        QProcess tool;
        tool.start(QStringLiteral(QUELLON_COPY_TOOL), arguments);
        if (!tool.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QString out;
    QCOMPARE(run({QStringLiteral("--help")}, &out), 0);
    QVERIFY(out.contains(QStringLiteral("用法")));

    QCOMPARE(run({m_source, uri}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("复制完成")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("共 %1 行").arg(m_sourceRowCount)), qPrintable(out));

    // Back into a folder still to be made: House.db in it.
    const QString folder = QDir(newFolder()).filePath(QStringLiteral("backup"));
    QCOMPARE(run({uri, folder}, &out), 0);
    {
        Connection copy = file(QDir(folder).filePath(Database::databaseFileName()));
        const QString diff = difference(m_sourceRows, dump(copy.db()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // Neither again: the file exists, the server holds houses.
    QCOMPARE(run({uri, folder}, &out), 1);
    QVERIFY2(out.contains(QStringLiteral("已经存在")), qPrintable(out));
    QCOMPARE(run({m_source, uri}, &out), 1);
    QVERIFY2(out.contains(QStringLiteral("已有房源")), qPrintable(out));
    // A single argument gives exit code 2, apart from a refusal's 1.
    QCOMPARE(run({m_source}, &out), 2);
}

// Runs the tests without a GUI application object.
QUELLON_GUILESS_TEST_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
