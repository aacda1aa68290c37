// Backing up and restoring the 200,000-house office file. A backup against
// the engine copying the same file into a new one (VACUUM INTO through the
// sqlite3 interface); a restore, with all its checks and its safety copy,
// against a plain file copy followed by one integrity check. Both sides run
// in the same iteration. With a server in libpq's environment, a backup of
// the office's copy there against pg_dump of the same database.

#include "BenchServer.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DatabaseBackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

using namespace QuellonBench;
using Quellon::Database;
using Quellon::DatabaseBackup;

QString g_demo;
QTemporaryDir *g_work = nullptr;
const QDate Day(2026, 5, 4);

// A plain copy of the file and one integrity check of the copy.
double copyAndCheck(const QString &source, const QString &target)
{
    QFile::remove(target);
    const auto start = Stopwatch::now();
    bool ok = QFile::copy(source, target);
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    ok = ok && sqlite3_open_v2(target.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK
         && sqlite3_step(stmt) == SQLITE_ROW
         && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const double seconds = secondsSince(start);
    QFile::remove(target);
    return ok ? seconds : 0;
}

// The office in a folder of its own, opened as the program opens it.
bool openWorkingCopy(Database &dm, const QString &folder)
{
    QDir(folder).removeRecursively();
    return QDir().mkpath(folder) && QFile::copy(g_demo, QDir(folder).filePath(Database::databaseFileName()))
           && dm.openDatabase(folder, false).ok();
}

// One timed step of ours on the open office, and its baseline after it; the
// step answers the outcome, the baseline its seconds.
using Step = std::function<DatabaseBackup::Outcome(Database &dm, const QString &backups)>;
using Baseline = std::function<double(Database &dm, const DatabaseBackup::Outcome &done)>;

// The timed loop on an open office: ours, then the baseline, each iteration.
void measureOn(benchmark::State &state, const std::string &name, Database &dm, const QString &backups, const Step &step,
               const Baseline &baseline)
{
    Pair pair;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        const DatabaseBackup::Outcome done = step(dm, backups);
        const double ours = secondsSince(start);
        const double raw = baseline(dm, done);
        if (!done.ok() || raw <= 0) {
            state.SkipWithError(qPrintable(done.message));
            return;
        }
        state.SetIterationTime(ours);
        pair.ours += ours;
        pair.raw += raw;
        ++pair.runs;
    }
    report(state, name, pair);
    dm.closeDatabase();
}

void measure(benchmark::State &state, const std::string &name, const Step &step, const Baseline &baseline,
             bool backupFirst)
{
    const QString folder = g_work->filePath(QStringLiteral("office"));
    const QString backups = g_work->filePath(QStringLiteral("backups"));
    Database dm;
    if (!openWorkingCopy(dm, folder) || !QDir().mkpath(backups)) {
        state.SkipWithError("the office could not be opened");
        return;
    }
    if (backupFirst) {
        const DatabaseBackup::Outcome written = DatabaseBackup(dm).backupNow(backups, Day, true);
        if (!written.ok()) {
            state.SkipWithError(qPrintable(written.message));
            return;
        }
    }
    measureOn(state, name, dm, backups, step, baseline);
}

void backup(benchmark::State &state)
{
    measure(
        state, "Backup/file",
        [](Database &dm, const QString &backups) { return DatabaseBackup(dm).backupNow(backups, Day, true); },
        [](Database &dm, const DatabaseBackup::Outcome &) {
            return vacuumInto(dm.databaseFile(), g_work->filePath(QStringLiteral("vacuum.db")));
        },
        false);
}

void restore(benchmark::State &state)
{
    measure(
        state, "Restore/file",
        [](Database &dm, const QString &backups) {
            return DatabaseBackup(dm).restore(DatabaseBackup::backupFile(backups, Day), backups);
        },
        [](Database &, const DatabaseBackup::Outcome &done) {
            // The safety copies would fill the disk.
            if (done.ok())
                QFile::remove(done.file);
            return copyAndCheck(DatabaseBackup::backupFile(g_work->filePath(QStringLiteral("backups")), Day),
                                g_work->filePath(QStringLiteral("plain.db")));
        },
        true);
}

// The server's own dump of the same database, in its custom format (the
// smallest, as an office would keep it), written to the backup folder.
double serverDump(const QString &target)
{
    QFile::remove(target);
    QProcess dump;
    const auto start = Stopwatch::now();
    dump.start(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), target,
                                           QStringLiteral("quellon_bench_office")});
    const bool ok = dump.waitForFinished(600000) && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0;
    const double seconds = secondsSince(start);
    if (!ok)
        std::fprintf(stderr, "pg_dump failed: %s\n", dump.readAllStandardError().constData());
    QFile::remove(target);
    return ok ? seconds : 0;
}

// A backup of the office on the server: a House.db any copy of the program
// opens, read in one snapshot, checked and renamed, against pg_dump.
void backupServer(benchmark::State &state)
{
    Database dm;
    const QString backups = g_work->filePath(QStringLiteral("server-backups"));
    if (!openBenchServer(dm) || !QDir().mkpath(backups)) {
        state.SkipWithError("the server's office could not be opened");
        return;
    }
    measureOn(
        state, "Backup/server", dm, backups,
        [](Database &dm, const QString &backups) { return DatabaseBackup(dm).backupNow(backups, Day, true); },
        [backups](Database &, const DatabaseBackup::Outcome &) {
            return serverDump(QDir(backups).filePath(QStringLiteral("dump.custom")));
        });
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    g_demo = benchDatabase();
    if (g_demo.isEmpty()) {
        std::fprintf(stderr, "The benchmark database could not be created.\n");
        return 1;
    }
    QTemporaryDir work(QFileInfo(g_demo).absolutePath() + QStringLiteral("/backup-XXXXXX"));
    g_work = &work;
    benchmark::RegisterBenchmark("Backup/file", backup)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Restore/file", restore)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
    if (serverGiven() && prepareBenchServer())
        benchmark::RegisterBenchmark("Backup/server", backupServer)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    return 0;
}
