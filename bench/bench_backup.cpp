// Backing up and restoring the 200,000-house office file. A backup against
// the engine copying the same file into a new one (VACUUM INTO through the
// sqlite3 interface); a restore, with all its checks and its safety copy,
// against a plain file copy followed by one integrity check. Both sides run
// in the same iteration.

#include "BenchSupport.h"
#include "Database.h"
#include "DatabaseBackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace QuellonBench;
using Quellon::Database;
using Quellon::DatabaseBackup;

QString g_demo;
QTemporaryDir *g_work = nullptr;
const QDate Day(2026, 5, 4);

// The engine's own consistent copy of the file.
double vacuumInto(const QString &source, const QString &target)
{
    QFile::remove(target);
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    const auto start = Stopwatch::now();
    bool ok = sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
              && sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray path = target.toUtf8();
        sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    const double seconds = secondsSince(start);
    if (!ok)
        std::fprintf(stderr, "VACUUM INTO: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile::remove(target);
    return ok ? seconds : 0;
}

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

void backup(benchmark::State &state)
{
    const QString folder = g_work->filePath(QStringLiteral("office"));
    const QString backups = g_work->filePath(QStringLiteral("backups"));
    Database dm;
    if (!openWorkingCopy(dm, folder) || !QDir().mkpath(backups)) {
        state.SkipWithError("the office could not be opened");
        return;
    }
    Pair pair;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        const DatabaseBackup::Outcome done = DatabaseBackup(dm).backupNow(backups, Day, true);
        const double ours = secondsSince(start);
        const double raw = vacuumInto(dm.databaseFile(), g_work->filePath(QStringLiteral("vacuum.db")));
        if (!done.ok() || raw <= 0) {
            state.SkipWithError(qPrintable(done.message));
            return;
        }
        state.SetIterationTime(ours);
        pair.ours += ours;
        pair.raw += raw;
        ++pair.runs;
    }
    report(state, "Backup/file", pair);
    dm.closeDatabase();
}

void restore(benchmark::State &state)
{
    const QString folder = g_work->filePath(QStringLiteral("office"));
    const QString backups = g_work->filePath(QStringLiteral("backups"));
    Database dm;
    if (!openWorkingCopy(dm, folder) || !QDir().mkpath(backups)) {
        state.SkipWithError("the office could not be opened");
        return;
    }
    const DatabaseBackup::Outcome written = DatabaseBackup(dm).backupNow(backups, Day, true);
    if (!written.ok()) {
        state.SkipWithError(qPrintable(written.message));
        return;
    }
    Pair pair;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        const DatabaseBackup::Outcome done = DatabaseBackup(dm).restore(written.file, backups);
        const double ours = secondsSince(start);
        const double raw = copyAndCheck(written.file, g_work->filePath(QStringLiteral("plain.db")));
        if (!done.ok() || raw <= 0) {
            state.SkipWithError(qPrintable(done.message));
            return;
        }
        // The safety copies would fill the disk.
        QFile::remove(done.file);
        state.SetIterationTime(ours);
        pair.ours += ours;
        pair.raw += raw;
        ++pair.runs;
    }
    report(state, "Restore/file", pair);
    dm.closeDatabase();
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
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    return 0;
}
