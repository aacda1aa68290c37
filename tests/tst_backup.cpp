/*
 * Tests the automatic daily backup, copying to a chosen file, the move that never replaces an
 * existing file, the schedule that says when a backup is due, and compaction of a closed SQLite
 * file. init fixes the clock before every test and cleanup clears it, so today's date, and with it
 * the backup file name, is known in advance; one test moves the clock a day ahead. Each test
 * builds its own FixtureDatabase and temporary folders, pointing SysInfo.F_BakPath at the folder
 * the backup should use.
 */
#include "BackupService.h"
#include "Clock.h"
#include "FileMover.h"
#include "SqliteFile.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::MessageRecorder;

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    // A fixed clock makes today, and so each expected dp….back name, the same on every run.
    void init() { Clock::setFixed(QDateTime(QDate(2008, 5, 1), QTime(8, 30))); }
    // Clears the fixed time so no later test is held to it.
    void cleanup() { Clock::setFixed({}); }
    void oneCopyADay();
    void copiesTheDatabaseInUse();
    void missingFolderIsCreatedOnConfirmation();
    void emptyFolderNeverCopies();
    void backupOverAnOlderCopy_data();
    void backupOverAnOlderCopy();
    void failedCopyLeavesNothing();
    void moveUnlessExists_data();
    void moveUnlessExists();
    void due_data();
    void due();
    void compactKeepsRows();
    void compactRefusesGarbage();
};

// The first run of the day copies; a second run the same day must find that copy and leave it
// untouched even after a new row, shown by one file and an unchanged modification time. Moving the
// clock a day ahead makes the next run copy again under the new day's name.
void TestBackup::oneCopyADay()
{
    FixtureDatabase db;
    QTemporaryDir backups;
    // Counts messages shown; a backup that goes through is expected to show none.
    MessageRecorder messages;
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("update SysInfo set F_BakPath = ?"), {backups.path()})));
    BackupService backup(db.dm());
    QCOMPARE(backup.runAutomatic(Clock::today(), false).result, BackupService::Outcome::Copied);
    const QString target = QDir(backups.path()).filePath("dp20080501.back");
    QVERIFY(QFile::exists(target));
    const QDateTime written = QFileInfo(target).lastModified();
    QVERIFY(db.dm().execute("insert into House(F_mainID) values(1)"));
    QCOMPARE(backup.runAutomatic(Clock::today(), false).result, BackupService::Outcome::AlreadyThere);
    QCOMPARE(QDir(backups.path()).entryList(QDir::Files), QStringList{"dp20080501.back"});
    QCOMPARE(QFileInfo(target).lastModified(), written);
    QCOMPARE(messages.count(), 0);
    Clock::setFixed(QDateTime(QDate(2008, 5, 2), QTime(8, 30)));
    QCOMPARE(backup.runAutomatic(Clock::today(), false).result, BackupService::Outcome::Copied);
    QVERIFY(QFile::exists(QDir(backups.path()).filePath("dp20080502.back")));
}

void TestBackup::copiesTheDatabaseInUse()
{
    // The database is somewhere else than data/ beside the program: the copy
    // must still be of this one, with its latest committed rows.
    FixtureDatabase db;
    QTemporaryDir backups;
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("update SysInfo set F_BakPath = ?"), {backups.path()})));
    QVERIFY(db.dm().execute("insert into House(F_mainID, F_name) values(1, '备份标记')"));
    // The copy must leave no .part file behind, and it must hold the row committed just before it.
    QCOMPARE(BackupService(db.dm()).runAutomatic(Clock::today(), false).result, BackupService::Outcome::Copied);
    const QString copy = QDir(backups.path()).filePath("dp20080501.back");
    QVERIFY(!QFile::exists(copy + ".part"));
    // openDatabase takes a folder and opens House.db in it, so the backup is copied under that
    // name into a folder of its own.
    Database check;
    QDir().mkpath(backups.filePath("open"));
    QVERIFY(QFile::copy(copy, backups.filePath("open/House.db")));
    QVERIFY(check.openDatabase(backups.filePath("open"), false).ok());
    QCOMPARE(check.queryText("select F_name from House"), QStringLiteral("备份标记"));
}

// Without confirmation the run reports FolderMissing with the configured folder and creates
// nothing; with true it creates the whole nested path, Chinese name included, and copies.
void TestBackup::missingFolderIsCreatedOnConfirmation()
{
    FixtureDatabase db;
    QTemporaryDir root;
    const QString folder = root.filePath("a/b/备份");
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("update SysInfo set F_BakPath = ?"), {folder})));
    MessageRecorder messages;
    BackupService backup(db.dm());
    const BackupService::Outcome asked = backup.runAutomatic(Clock::today(), false);
    QCOMPARE(asked.result, BackupService::Outcome::FolderMissing);
    QCOMPARE(asked.folder, folder);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(backup.runAutomatic(Clock::today(), true).result, BackupService::Outcome::Copied);
    QVERIFY(QFile::exists(QDir(folder).filePath("dp20080501.back")));
    QCOMPARE(messages.count(), 0);
}

// An empty F_BakPath is reported as missing, and even with confirmation the run fails with a
// message instead of writing into the current directory.
void TestBackup::emptyFolderNeverCopies()
{
    FixtureDatabase db;
    QVERIFY(db.dm().execute("update SysInfo set F_BakPath = ''"));
    const QString here = QDir::currentPath();
    BackupService backup(db.dm());
    QCOMPARE(backup.runAutomatic(Clock::today(), false).result, BackupService::Outcome::FolderMissing);
    const BackupService::Outcome created = backup.runAutomatic(Clock::today(), true);
    QCOMPARE(created.result, BackupService::Outcome::Failed);
    QCOMPARE(created.message, QStringLiteral("目录 创建失败,请检测路径是否合法!"));
    QVERIFY(!QFile::exists(QDir(here).filePath("dp20080501.back")));
}

namespace {
// The marker row of a backup file, read without touching the file.
QString markerOf(const QString &file)
{
    // One fixed connection name is enough because each call removes the connection again before it
    // returns.
    const QString name = QStringLiteral("marker-reader");
    QString marker;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        // Read-only, so reading the marker cannot change the backup being checked.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery q(db);
        if (db.open() && q.exec("select F_name from House where F_mainID = 1") && q.next())
            marker = q.value(0).toString();
        // The query and connection are finished and closed inside the scope before removeDatabase,
        // since Qt warns and keeps a connection that a QSqlDatabase still refers to.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return marker;
}
} // namespace

void TestBackup::backupOverAnOlderCopy_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
}

// The first copy holds 旧, then the row becomes 新. Twenty further backups to the same name either
// replace the copy every time or, without overwrite, stop at the first refused attempt.
void TestBackup::backupOverAnOlderCopy()
{
    QFETCH(bool, overwrite);
    FixtureDatabase db;
    QTemporaryDir backups;
    const QString target = backups.filePath("House.back");
    QVERIFY(db.dm().execute("insert into House(F_mainID, F_name) values(1, '旧')"));
    BackupService backup(db.dm());
    QVERIFY(backup.backupTo(target, false));
    QVERIFY(db.dm().execute("update House set F_name = '新'"));

    // Someone looking for the backup while it is being replaced always finds one.
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    // Polls the target name during the whole loop; any moment it is absent counts as missing, and
    // none is allowed, so a replacement must never remove the old copy before the new one is in
    // place.
    std::thread watcher([&] {
        while (!done)
            if (!QFile::exists(target))
                ++missing;
    });
    bool copied = true;
    QString error;
    for (int i = 0; copied && i < 20; ++i)
        copied = backup.backupTo(target, overwrite, &error);
    done = true;
    watcher.join();

    QCOMPARE(copied, overwrite);
    if (!overwrite)
        QCOMPARE(error, QStringLiteral("备份文件已存在。"));
    QCOMPARE(missing.load(), 0);
    QCOMPARE(markerOf(target), overwrite ? QStringLiteral("新") : QStringLiteral("旧"));
    // Hidden files are listed too, so no temporary copy may be left beside the backup.
    QCOMPARE(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"House.back"});
}

// A directory standing at the target name makes the copy fail: an error must be given, the
// directory stays, and the folder holds no file, hidden or not.
void TestBackup::failedCopyLeavesNothing()
{
    FixtureDatabase db;
    QTemporaryDir backups;
    // A folder of that name stands where the copy should go.
    const QString target = backups.filePath("House.back");
    QVERIFY(QDir().mkpath(target));
    QString error;
    QVERIFY(!BackupService(db.dm()).backupTo(target, true, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestBackup::moveUnlessExists_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("free name") << false;
    QTest::newRow("taken name") << true;
}

// When the target name is taken the move reports TargetExists, the old content stays and the
// source is kept; otherwise the target gets the new content and the source is gone.
void TestBackup::moveUnlessExists()
{
    QFETCH(bool, taken);
    QTemporaryDir dir;
    auto write = [](const QString &file, const QByteArray &content) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    auto read = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString source = dir.filePath("new.part"), target = dir.filePath("House.db");
    QVERIFY(write(source, "new"));
    if (taken)
        QVERIFY(write(target, "old"));
    const FileMover::Result result = FileMover::moveUnlessExists(source, target);
    QCOMPARE(int(result), int(taken ? FileMover::Result::TargetExists : FileMover::Result::Moved));
    QCOMPARE(read(target), taken ? QByteArray("old") : QByteArray("new"));
    QCOMPARE(QFile::exists(source), taken);
}

// Choice 0 is never due, 1 is due on any day, 2 is due on the Monday row but not the Tuesday one,
// 3 is due on the first of the month but not the second, and an unknown number is not due.
void TestBackup::due_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("due");
    QTest::newRow("never") << 0 << QDate(2008, 5, 5) << false;
    QTest::newRow("every start") << 1 << QDate(2008, 5, 6) << true;
    QTest::newRow("monday") << 2 << QDate(2008, 5, 5) << true;
    QTest::newRow("tuesday") << 2 << QDate(2008, 5, 6) << false;
    QTest::newRow("first of month") << 3 << QDate(2008, 5, 1) << true;
    QTest::newRow("second of month") << 3 << QDate(2008, 5, 2) << false;
    QTest::newRow("unknown choice") << 7 << QDate(2008, 5, 1) << false;
}

void TestBackup::due()
{
    QFETCH(int, choice);
    QFETCH(QDate, day);
    QFETCH(bool, due);
    QCOMPARE(BackupService::isDue(choice, day), due);
}

// Fifty rows with 2000-character memos, then 45 deleted, leave free space for compact to reclaim.
// The database is closed first because compact works on the file itself, then reopened to check
// that the five rows remain.
void TestBackup::compactKeepsRows()
{
    FixtureDatabase db;
    for (int i = 1; i <= 50; ++i)
        QVERIFY(insertRow(db.dm(), QStringLiteral("House"), {{"F_mainID", i}, {"F_memo1", QString(2000, 'x')}}));
    QVERIFY(db.dm().execute("delete from House where F_mainID > 5"));
    const QString file = db.file();
    db.dm().closeDatabase();
    QString error;
    QVERIFY2(SqliteFile::compact(file, &error), qPrintable(error));
    QVERIFY(db.dm().reopenDatabase());
    QCOMPARE(db.dm().queryInt("select count(*) from House"), 5);
}

// Seven thousand bytes of repeated text are not a database: compact must fail with an error and
// leave the file at its 7000 bytes. A missing file must fail too, even when no error string is
// asked for.
void TestBackup::compactRefusesGarbage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("House.db");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("garbage").repeated(1000));
    f.close();
    QString error;
    QVERIFY(!SqliteFile::compact(file, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QFileInfo(file).size(), qint64(7000));
    QVERIFY(!SqliteFile::compact(dir.filePath("missing.db")));
}

QUELLON_GUILESS_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
