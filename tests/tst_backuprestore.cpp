/*
 * Tests backing up and restoring the whole database, compacting it, keeping the database file to
 * this computer while such operations rewrite it, and clearing data groups or empty records.
 * Helpers in the anonymous namespace add houses and clients with one row in each detail table and
 * count rows afterwards; setUserVersion reshapes a copied backup so that it looks older, newer or
 * damaged. The tests run on a local file or on a server, and onServer skips or relaxes the checks
 * that need the file itself. A restore must refuse any source that is not a whole backup of this
 * program's schema, leave the current data as it was, and keep a safety copy of whatever it
 * replaces.
 */
#include "DatabaseBackup.h"
#include "PostgresServer.h"
#include "SchemaInstaller.h"
#include "SqliteFile.h"
#include "StoredNames.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::joinedRows;

namespace {

// One fixed day names every backup these tests write, so a second backup on that day meets the
// first.
const QDate Day(2008, 5, 1);

// Sets F_flag to 0; the other columns keep their defaults.
bool addHouse(Database &db, int link, const QVariant &code, const QVariant &name)
{
    return insertRow(db, Table::House, {{"F_mainID", link}, {"F_code", code}, {"F_name", name}, {"F_flag", 0}});
}

// A house or client with one row of every detail kind.
bool addHouseWithDetails(Database &db, int link, const QVariant &code, const QVariant &name)
{
    // The match pairs the house with client 900 + link, a client no helper adds, so the match
    // belongs to the house alone.
    return addHouse(db, link, code, name) && insertRow(db, Table::Picture, {{"F_mainID", link}, {"F_Caption", "照片"}})
           && insertRow(db, Table::HouseFollowUp, {{"F_mainID", link}})
           && insertRow(db, Table::HouseDeal, {{"F_mainID", link}})
           && insertRow(db, Table::Match, {{"F_fyID", link}, {"F_cltID", 900 + link}});
}

bool addClientWithDetails(Database &db, int link, const QVariant &code, const QVariant &name)
{
    // The client's match points at house 800 + link, so clearing empty houses must leave it while
    // clearing the client removes it; emptyRows checks F_fyID 801 for this.
    return insertRow(db, Table::Client, {{"F_mainID", link}, {"F_code", code}, {"F_cltName", name}, {"F_flag", 0}})
           && insertRow(db, Table::ClientFollowUp, {{"F_mainID", link}})
           && insertRow(db, Table::Match, {{"F_fyID", 800 + link}, {"F_cltID", link}});
}

// table goes into the SQL text as it is, so only fixed table names are passed.
qint64 count(Database &db, const QString &table)
{
    return db.queryInt(QStringLiteral("select count(*) from ") + table);
}

// What is attached to link number 1: the number the next new house gets
// once every house is gone.
QString attachedToFirstHouse(Database &db)
{
    // Counts in four detail tables for link 1, joined as a/b/c/d, e.g. 1/1/1/1 right after
    // addHouseWithDetails with link 1, and 0/0/0/0 once they are all gone.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(db.queryInt(SqlFragment(QStringLiteral("select count(*) from t_imageREC where F_mainID = ?"), {1})))
        .arg(db.queryInt(SqlFragment(QStringLiteral("select count(*) from T_gjREC where F_mainID = ?"), {1})))
        .arg(db.queryInt(SqlFragment(QStringLiteral("select count(*) from T_cjREC where F_mainID = ?"), {1})))
        .arg(db.queryInt(SqlFragment(QStringLiteral("select count(*) from T_FYcltLink where F_fyID = ?"), {1})));
}

// Sets SQLite's user_version, which these tests treat as the schema version, then runs each
// semicolon-separated statement of alsoRun in order; ok turns false at the first failure, and the
// statements after it are skipped.
bool setUserVersion(const QString &file, int version, const QString &alsoRun = {})
{
    // A fresh UUID as the connection name keeps these connections apart from any other open one.
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        for (const QString &statement : alsoRun.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ok = ok && QSqlQuery(db).exec(statement);
        db.close();
    }
    // Removed only after the scope ends, once no QSqlDatabase object refers to the connection any
    // more.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT
private slots:
    void restoreSources_data();
    void restoreSources();
    void secondBackupOfTheDayAsks();
    void backupDuringAnotherWriteHoldsCommittedRows();
    void restoreRefusedWhileAnotherProgramUsesTheFile();
    void restoresKeepTheNewestSafetyCopies();
    void compactKeepsRows();
    void fileStaysOursWhileRewritten_data();
    void fileStaysOursWhileRewritten();
    void clearing_data();
    void clearing();
    void clearingIsAllOrNothing();
    void emptyRows();
};

void TestBackupRestore::restoreSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("restored");
    QTest::newRow("valid backup") << "valid" << true;
    QTest::newRow("older schema") << "older" << true;
    QTest::newRow("truncated copy") << "truncated" << false;
    QTest::newRow("text file") << "text" << false;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("newer schema") << "newer" << false;
    QTest::newRow("office database") << "office" << false;
    QTest::newRow("spreadsheet") << "spreadsheet" << false;
    QTest::newRow("database of another program") << "foreign" << false;
    QTest::newRow("a column missing") << "column" << false;
    QTest::newRow("a table missing, older schema") << "table" << false;
}

void TestBackupRestore::restoreSources()
{
    QFETCH(QString, source);
    QFETCH(bool, restored);
    FixtureDatabase db;
    QVERIFY(db.isValid());
    // The backup holds only this first house with its details.
    QVERIFY(addHouseWithDetails(db.dm(), 1, "00000001", "备份前的房源"));
    DatabaseBackup backup(db.dm());
    const DatabaseBackup::Outcome written = backup.backupNow(db.folder(), Day, false);
    QVERIFY2(written.ok(), qPrintable(written.message));
    // Added after the backup, so the names read below show whether the current data was replaced
    // or kept.
    QVERIFY(addHouse(db.dm(), 2, "00000002", "备份后的房源"));

    QByteArray bytes;
    {
        QFile f(written.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const QString chosen = QDir(db.folder()).filePath("chosen.back");
    if (source == "valid") {
        QVERIFY(QuellonTest::writeFile(chosen, bytes));
    } else if (source == "older") {
        // A backup from before the import mappings, the office's report
        // templates and the source links, which it takes on the way in.
        QVERIFY(QuellonTest::writeFile(chosen, bytes));
        QVERIFY(setUserVersion(chosen, SchemaInstaller::currentVersion() - 3,
                               "DELETE FROM cfg_import; DROP INDEX ux_reporttemplate_name; DROP TABLE ReportTemplate; "
                               "DROP INDEX ix_house_lylink; DROP INDEX ix_client_lylink; "
                               "ALTER TABLE House DROP COLUMN F_LYlink; ALTER TABLE Client DROP COLUMN F_LYlink"));
    } else if (source == "truncated") {
        // Half of the bytes, a cut-off copy that the checks must reject.
        QVERIFY(QuellonTest::writeFile(chosen, bytes.left(bytes.size() / 2)));
    } else if (source == "text") {
        QVERIFY(QuellonTest::writeFile(chosen, "房源,客户\n1,2\n"));
    } else if (source == "empty") {
        QVERIFY(QuellonTest::writeFile(chosen, {}));
    } else if (source == "newer") {
        QVERIFY(QuellonTest::writeFile(chosen, bytes));
        // One version above the current one, as from a newer program, which must be refused.
        QVERIFY(setUserVersion(chosen, SchemaInstaller::currentVersion() + 1));
    } else if (source == "office") {
        // A short header from another program's file followed by filler; giving the length 20
        // keeps the zero bytes inside the literal.
        QByteArray office("\x00\x01\x00\x00Standard Jet DB\x00", 20);
        office.append(QByteArray(4096, '\x07'));
        QVERIFY(QuellonTest::writeFile(chosen, office));
    } else if (source == "spreadsheet") {
        // Four header bytes from another kind of file, followed by filler.
        QVERIFY(QuellonTest::writeFile(chosen, QByteArray("PK\x03\x04", 4) + QByteArray(2048, 'x')));
    } else if (source == "column") {
        // Passes the integrity check and has the current version.
        QVERIFY(QuellonTest::writeFile(chosen, bytes));
        QVERIFY(setUserVersion(chosen, SchemaInstaller::currentVersion(),
                               "DROP INDEX ix_house_address; ALTER TABLE House DROP COLUMN F_FYaddress"));
    } else if (source == "table") {
        QVERIFY(QuellonTest::writeFile(chosen, bytes));
        // The refusal below must name OperLimit, the table dropped here.
        QVERIFY(setUserVersion(chosen, SchemaInstaller::currentVersion() - 1, "DROP TABLE OperLimit"));
    } else if (source == "foreign") {
        // A real SQLite database with a one-column House table, so it opens but does not match
        // this program's schema.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(chosen);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("create table House(F_name text)"));
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Others of the office may read the file; the restored one keeps that.
    const QFileDevice::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                            | QFile::ReadGroup | QFile::ReadOther;
    // Set before restoring, so the check after it shows the restored file has the same permission
    // bits.
    if (!db.onServer())
        QVERIFY(QFile::setPermissions(db.file(), shared));
    const DatabaseBackup::Outcome outcome = backup.restore(chosen, db.folder());
    // Whatever the outcome, the connection must be open again afterwards.
    QVERIFY(db.dm().isConnected());
    if (!db.onServer())
        QCOMPARE(QFileInfo(db.file()).permissions(), shared);
    const QString names = joinedRows(db.dm(), "select F_name from House order by F_mainID");
    if (restored) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        // Only the first house remains, with its four details and the current schema version.
        QCOMPARE(names, QStringLiteral("备份前的房源"));
        QCOMPARE(attachedToFirstHouse(db.dm()), QStringLiteral("1/1/1/1"));
        QCOMPARE(SchemaInstaller::storedVersion(db.dm().database()), SchemaInstaller::currentVersion());
        if (source == "older") {
            // For the older backup, the House import mappings were filled in and the F_LYlink
            // column can be written, so the upgrade ran during the restore.
            QVERIFY(db.dm().queryInt("select count(*) from cfg_import where F_tablename = 'House'") > 1);
            QVERIFY(db.dm().execute("update House set F_LYlink = 'x'"));
        }
        // The data replaced is kept, whole.
        QVERIFY(QFile::exists(outcome.file));
        QVERIFY(SqliteFile::checkIntegrity(outcome.file, nullptr));
        // The safety copy is opened as House.db in a folder of its own and must hold both houses,
        // the state just before the restore.
        Database safety;
        const QString folder = QDir(db.folder()).filePath("safety");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(outcome.file, QDir(folder).filePath("House.db")));
        QVERIFY(safety.openDatabase(folder, false).ok());
        QCOMPARE(joinedRows(safety, "select F_name from House order by F_mainID"), QStringLiteral("备份前的房源,备份后的房源"));
    } else {
        // Refusals carry a message; for the damaged schemas it names the missing column or table.
        // Both houses and the details of the first remain.
        QCOMPARE(outcome.result, DatabaseBackup::Outcome::Refused);
        QVERIFY(!outcome.message.isEmpty());
        if (source == "column")
            QVERIFY2(outcome.message.contains("House.F_FYaddress"), qPrintable(outcome.message));
        if (source == "table")
            QVERIFY2(outcome.message.contains("OperLimit"), qPrintable(outcome.message));
        QCOMPARE(names, QStringLiteral("备份前的房源,备份后的房源"));
        QCOMPARE(attachedToFirstHouse(db.dm()), QStringLiteral("1/1/1/1"));
        // Nothing was left behind beside the database either.
        if (!db.onServer())
            QCOMPARE(QDir(db.folder()).entryList({"*.restore-*", "*恢复前*"}, QDir::Files), QStringList());
    }
}

// A second backup the same day reports Exists with a question and writes nothing; passing true
// replaces the copy, and restoring it brings back the second name.
void TestBackupRestore::secondBackupOfTheDayAsks()
{
    FixtureDatabase db;
    QVERIFY(addHouse(db.dm(), 1, "00000001", "第一次"));
    DatabaseBackup backup(db.dm());
    QVERIFY(backup.backupNow(db.folder(), Day, false).ok());
    QVERIFY(db.dm().execute(SqlFragment("update House set F_name = ?", {"第二次"})));
    const DatabaseBackup::Outcome again = backup.backupNow(db.folder(), Day, false);
    QCOMPARE(again.result, DatabaseBackup::Outcome::Exists);
    QVERIFY(again.message.contains("真的要复盖当前备份吗？"));
    QVERIFY(backup.backupNow(db.folder(), Day, true).ok());
    // The replaced copy holds the second state.
    QVERIFY(backup.restore(DatabaseBackup::backupFile(db.folder(), Day), db.folder()).ok());
    QCOMPARE(joinedRows(db.dm(), "select F_name from House"), QStringLiteral("第二次"));
}

void TestBackupRestore::backupDuringAnotherWriteHoldsCommittedRows()
{
    // Needs the local file's own journal and locks, which a server does not give.
    QUELLON_SKIP_ON_SERVER("the file's own log and locks");
    FixtureDatabase db;
    for (int i = 1; i <= 50; ++i)
        QVERIFY(addHouse(db.dm(), i, QString::number(i), QStringLiteral("已提交")));
    const QString name = QUuid::createUuid().toString();
    {
        // A second connection commits row 51, then keeps row 52 in an open transaction while the
        // backup runs; the copy must hold all 51 committed rows and not the uncommitted one.
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        writer.setDatabaseName(db.file());
        QVERIFY(writer.open());
        QSqlQuery w(writer);
        QVERIFY(w.exec("insert into House(F_mainID, F_name) values(51, '已提交')"));
        QVERIFY(writer.transaction());
        QVERIFY(w.exec("insert into House(F_mainID, F_name) values(52, '未提交')"));

        const DatabaseBackup::Outcome written = DatabaseBackup(db.dm()).backupNow(db.folder(), Day, false);
        QVERIFY2(written.ok(), qPrintable(written.message));
        QVERIFY(DatabaseBackup::checkBackup(written.file).ok());
        // Rolled back after the backup, so row 52 is never committed anywhere.
        QVERIFY(writer.rollback());
        writer.close();

        Database copy;
        const QString folder = QDir(db.folder()).filePath("copy");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(written.file, QDir(folder).filePath("House.db")));
        QVERIFY(copy.openDatabase(folder, false).ok());
        QCOMPARE(copy.queryInt("select count(*) from House where F_name = '已提交'"), 51);
        QCOMPARE(copy.queryInt("select count(*) from House where F_name = '未提交'"), 0);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestBackupRestore::restoreRefusedWhileAnotherProgramUsesTheFile()
{
    // While a second connection is open, restore must refuse with InUse and the fixed message,
    // keep this connection and change nothing that either connection sees.
    FixtureDatabase db;
    QVERIFY(addHouse(db.dm(), 1, "00000001", "备份前"));
    DatabaseBackup backup(db.dm());
    const DatabaseBackup::Outcome written = backup.backupNow(db.folder(), Day, false);
    QVERIFY(written.ok());
    QVERIFY(addHouse(db.dm(), 2, "00000002", "备份后"));
    {
        Database other;
        QVERIFY(db.openAnother(other));
        // On a server, the program on another computer names itself so.
        if (db.onServer())
            QVERIFY(other.execute("set application_name = 'quellon-otherhost-4242'"));
        QVERIFY(other.queryInt("select count(*) from House") == 2);
        const DatabaseBackup::Outcome refused = backup.restore(written.file, db.folder());
        QCOMPARE(refused.result, DatabaseBackup::Outcome::InUse);
        QCOMPARE(refused.message, QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"));
        QVERIFY(db.dm().isConnected());
        QCOMPARE(joinedRows(db.dm(), "select F_name from House order by F_mainID"), QStringLiteral("备份前,备份后"));
        QCOMPARE(other.queryInt("select count(*) from House"), 2);
    }
    // Once the other program has closed it, the same restore goes through
    // (a server notices a closed connection a moment later).
    if (db.onServer())
        QTRY_COMPARE(PostgresServer::otherProgramConnections(db.dm().database()), 0);
    QVERIFY(backup.restore(written.file, db.folder()).ok());
    QCOMPARE(joinedRows(db.dm(), "select F_name from House"), QStringLiteral("备份前"));
}

void TestBackupRestore::restoresKeepTheNewestSafetyCopies()
{
    // Restores in quick succession each keep a copy of their own; the
    // oldest beyond the kept number go.
    FixtureDatabase db;
    QVERIFY(addHouse(db.dm(), 1, "00000001", "备份前"));
    DatabaseBackup backup(db.dm());
    const DatabaseBackup::Outcome written = backup.backupNow(db.folder(), Day, false);
    QVERIFY(written.ok());
    QStringList kept;
    // Two more restores than are kept. Each gives its safety copy's name, which must be new;
    // prepending keeps the list newest first.
    for (int i = 0; i < DatabaseBackup::KeptSafetyCopies + 2; ++i) {
        const DatabaseBackup::Outcome restored = backup.restore(written.file, db.folder());
        QVERIFY2(restored.ok(), qPrintable(restored.message));
        QVERIFY(!kept.contains(restored.file));
        kept.prepend(restored.file);
    }
    // Only the newest KeptSafetyCopies are expected to remain, listed newest first, and the newest
    // must pass the integrity check.
    kept = kept.mid(0, DatabaseBackup::KeptSafetyCopies);
    QCOMPARE(DatabaseBackup::safetyCopies(db.folder()), kept);
    QVERIFY(SqliteFile::checkIntegrity(kept.first(), nullptr));
    QCOMPARE(joinedRows(db.dm(), "select F_name from House"), QStringLiteral("备份前"));
}

void TestBackupRestore::compactKeepsRows()
{
    FixtureDatabase db;
    for (int i = 1; i <= 20; ++i)
        QVERIFY(addHouse(db.dm(), i, QString::number(i), QStringLiteral("房源")));
    QVERIFY(db.dm().execute("delete from House where F_mainID > 5"));
    // Works on the open database and must leave it connected, with the five remaining rows.
    const DatabaseBackup::Outcome compacted = DatabaseBackup(db.dm()).compact();
    QVERIFY2(compacted.ok(), qPrintable(compacted.message));
    QVERIFY(db.dm().isConnected());
    QCOMPARE(count(db.dm(), Table::House), 5);
}

namespace {
// Another program opening the database in the folder, as a second computer
// would; what it printed ("<open result> <message>") and whether it got in.
struct SecondComputer
{
    bool gotIn = false;
    QString said;
};

// Starts DATABASE_OPENER on the folder and waits for its first line before writing go, so the
// attempt to open happens at a moment the caller chooses. gotIn is a normal exit with code 0 and
// said is the trimmed output. If the program does not start or print within 30 seconds, gotIn
// stays false and said empty.
SecondComputer tryFromAnotherComputer(const QString &folder)
{
    QProcess program;
    program.start(QStringLiteral(DATABASE_OPENER), {folder});
    SecondComputer outcome;
    if (!program.waitForStarted(30000) || !program.waitForReadyRead(30000))
        return outcome;
    program.readLine();
    program.write("go\n");
    program.waitForBytesWritten(30000);
    program.waitForFinished(60000);
    outcome.gotIn = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    outcome.said = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    return outcome;
}
} // namespace

// In a network folder the file is this computer's for the whole of an
// operation that closes and rewrites it: a second computer trying in the
// middle is told the file is in use, and the first keeps it afterwards.
void TestBackupRestore::fileStaysOursWhileRewritten_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("compact") << false;
    QTest::newRow("restore") << true;
}

// A server keeps no database file in the folder, so there is nothing to hold.
void TestBackupRestore::fileStaysOursWhileRewritten()
{
    QFETCH(bool, restore);
    if (QuellonTest::testsRunOnServer())
        QSKIP("a server has no file of its own to keep");
    qputenv("QUELLON_NETWORK_FOLDER", "1");
    // Unsets the variable however the test ends, so later tests do not run as if on a network
    // folder.
    const auto local = qScopeGuard([] { qunsetenv("QUELLON_NETWORK_FOLDER"); });
    FixtureDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(db.dm().holdsWorkstationLock());
    QVERIFY(addHouse(db.dm(), 1, "00000001", "房源"));
    DatabaseBackup backup(db.dm());
    const DatabaseBackup::Outcome written = backup.backupNow(db.folder(), Day, false);
    QVERIFY(written.ok());

    QList<SecondComputer> tries;
    // Starts the second computer's attempt once, at the first progress report from 10 to 99
    // percent, so it comes in the middle of the rewrite.
    backup.setProgress([&](int percent) {
        if (percent >= 10 && percent < 100 && tries.isEmpty())
            tries << tryFromAnotherComputer(db.folder());
    });
    const DatabaseBackup::Outcome done = restore ? backup.restore(written.file, db.folder()) : backup.compact();
    QVERIFY2(done.ok(), qPrintable(done.message));
    QCOMPARE(tries.size(), 1);
    QVERIFY2(!tries.first().gotIn, qPrintable(tries.first().said));
    // The opener prints its open result number first; InUseElsewhere shows it was refused because
    // the file is held, not for some other fault.
    QVERIFY2(tries.first().said.startsWith(QString::number(int(OpenResult::InUseElsewhere)) + ' '),
             qPrintable(tries.first().said));
    QVERIFY(db.dm().isConnected());
    QVERIFY(db.dm().holdsWorkstationLock());
    QCOMPARE(count(db.dm(), Table::House), 1);
    // After the operation the file is still held by this computer, so a fresh attempt is refused
    // too.
    const SecondComputer after = tryFromAnotherComputer(db.folder());
    QVERIFY2(!after.gotIn, qPrintable(after.said));
}

void TestBackupRestore::clearing_data()
{
    QTest::addColumn<QList<int>>("groups");
    // Rows left in House, pictures, house follow-ups, deals, matches, Client,
    // client follow-ups, areas, client types, codes.
    QTest::addColumn<QString>("left");
    using D = DataCleanup;
    // With nothing cleared there are two matches, one added with the house and one with the
    // client.
    QTest::newRow("nothing") << QList<int>{} << "1,1,1,1,2,1,1,1,1,keep";
    // Clearing houses also removes pictures, follow-ups, deals and both matches, the client's
    // included.
    QTest::newRow("houses take their details") << QList<int>{D::Houses} << "0,0,0,0,0,1,1,1,1,keep";
    QTest::newRow("clients take theirs") << QList<int>{D::Clients} << "1,1,1,1,0,0,0,1,1,keep";
    QTest::newRow("house follow-ups alone") << QList<int>{D::HouseFollowUps} << "1,1,0,1,2,1,1,1,1,keep";
    QTest::newRow("matches alone") << QList<int>{D::Matches} << "1,1,1,1,0,1,1,1,1,keep";
    QTest::newRow("areas") << QList<int>{D::Areas} << "1,1,1,1,2,1,1,0,1,keep";
    QTest::newRow("client types") << QList<int>{D::ClientTypes} << "1,1,1,1,2,1,1,1,0,keep";
    // Only the codes group empties t_code.
    QTest::newRow("codes") << QList<int>{D::Codes} << "1,1,1,1,2,1,1,1,1,none";
}

void TestBackupRestore::clearing()
{
    QFETCH(QList<int>, groups);
    QFETCH(QString, left);
    FixtureDatabase db;
    Database &dm = db.dm();
    QVERIFY(addHouseWithDetails(dm, 1, "00000001", "房源"));
    QVERIFY(addClientWithDetails(dm, 1, "00000001", "客户"));
    QVERIFY(QuellonTest::storeTreeNode(dm, "area", "001", "城区", "\\\\城区"));
    QVERIFY(QuellonTest::storeTreeNode(dm, "clttype", "001", "买家", "\\\\买家"));
    // Leaves the 001 code of each tree, so the area and client-type counts start at 1.
    QVERIFY(dm.execute("delete from T_treeCode where F_code <> '001'"));
    const bool hadCodes = count(dm, "t_code") > 0;
    QVERIFY(hadCodes);

    QList<DataCleanup::Group> chosen;
    for (int g : groups)
        chosen << DataCleanup::Group(g);
    QVERIFY(DataCleanup::clear(dm, chosen));
    // Counts the T_treeCode rows of one tree flag.
    auto tree = [&](const char *flag) {
        return dm.queryInt(SqlFragment("select count(*) from T_treeCode where F_flag = ?", {QString::fromLatin1(flag)}));
    };
    const QString found = QStringList{QString::number(count(dm, Table::House)), QString::number(count(dm, Table::Picture)),
                                      QString::number(count(dm, Table::HouseFollowUp)),
                                      QString::number(count(dm, Table::HouseDeal)), QString::number(count(dm, Table::Match)),
                                      QString::number(count(dm, Table::Client)),
                                      QString::number(count(dm, Table::ClientFollowUp)), QString::number(tree("area")),
                                      QString::number(tree("clttype")),
                                      count(dm, "t_code") > 0 ? QStringLiteral("keep") : QStringLiteral("none")}
                              .join(',');
    QCOMPARE(found, left);
    if (chosen.contains(DataCleanup::Houses)) {
        // The next house gets link number 1 again and must start bare.
        QCOMPARE(dm.queryInt("select coalesce(max(F_mainID), 0) + 1 from House"), 1);
        QCOMPARE(attachedToFirstHouse(dm), QStringLiteral("0/0/0/0"));
    }
}

void TestBackupRestore::clearingIsAllOrNothing()
{
    FixtureDatabase db;
    Database &dm = db.dm();
    QVERIFY(addHouseWithDetails(dm, 1, "00000001", "房源"));
    QVERIFY(addClientWithDetails(dm, 1, "00000001", "客户"));
    // A trigger refuses deleting clients, so clearing houses and clients together fails; the
    // houses and their details must still be there, and no transaction may be left open.
    QVERIFY(QuellonTest::refuseWrites(dm, "no_client_delete", "delete", Table::Client));
    QString error;
    QVERIFY(!DataCleanup::clear(dm, {DataCleanup::Houses, DataCleanup::Clients}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(dm.transactionDepth(), 0);
    QCOMPARE(count(dm, Table::House), 1);
    QCOMPARE(attachedToFirstHouse(dm), QStringLiteral("1/1/1/1"));
    QCOMPARE(count(dm, Table::Client), 1);
}

void TestBackupRestore::emptyRows()
{
    FixtureDatabase db;
    Database &dm = db.dm();
    QVERIFY(addHouseWithDetails(dm, 1, "", ""));
    QVERIFY(addHouseWithDetails(dm, 2, QVariant(), QVariant()));
    QVERIFY(addHouseWithDetails(dm, 3, "", "有名字"));
    QVERIFY(addHouseWithDetails(dm, 4, "00000004", ""));
    QVERIFY(addClientWithDetails(dm, 1, "", ""));
    QVERIFY(addClientWithDetails(dm, 2, "00000002", "客户"));

    // One house is expected to be removed, leaving 2, 3 and 4, together with its four detail rows.
    const DataCleanup::Removed houses = DataCleanup::removeEmptyHouses(dm);
    QCOMPARE(houses.records, 1);
    QCOMPARE(houses.details, 4); // a picture, a follow-up, a deal, a match
    QCOMPARE(houses.message(QStringLiteral("房源")),
             QStringLiteral("已清除 1 条编号和名称都为空的房源记录，及其 4 条附属记录（图片、跟进、成交和配对）。"));
    QCOMPARE(QuellonTest::keysOf(dm, SqlFragment("select F_mainID from House order by F_mainID")), (QList<qint64>{2, 3, 4}));
    QCOMPARE(attachedToFirstHouse(dm), QStringLiteral("0/0/0/0"));
    // Three pictures and three follow-ups remain, those of the houses that stay.
    QCOMPARE(count(dm, Table::Picture), 3);
    QCOMPARE(count(dm, Table::HouseFollowUp), 3);
    // The matches of clients are left to the clients.
    QCOMPARE(dm.queryInt("select count(*) from T_FYcltLink where F_fyID = 801"), 1);

    // Client 1 goes, with its follow-up and its match.
    QCOMPARE(DataCleanup::removeEmptyClients(dm).records, 1);
    QCOMPARE(QuellonTest::keysOf(dm, SqlFragment("select F_mainID from Client")), (QList<qint64>{2}));
    QCOMPARE(dm.queryInt("select count(*) from T_KHgjREC where F_mainID = 1"), 0);
    QCOMPARE(dm.queryInt("select count(*) from T_FYcltLink where F_cltID = 1"), 0);
    // A second pass finds nothing and gives the other message.
    const DataCleanup::Removed none = DataCleanup::removeEmptyHouses(dm);
    QCOMPARE(none.records, 0);
    QCOMPARE(none.message(QStringLiteral("房源")), QStringLiteral("没有找到编号和名称都为空的房源记录。"));
}

QUELLON_GUILESS_TEST_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
