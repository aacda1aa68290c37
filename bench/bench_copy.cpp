// Copying the 200,000-house office between its file and a PostgreSQL server,
// both ways, through DatabaseCopier, against the engine copying the same file
// into a new one (VACUUM INTO) in the same run. The server comes from libpq's
// environment (PGHOST etc.); without one the program says so and ends.

#include "BenchSupport.h"
#include "DatabaseCopier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace QuellonBench;
using Quellon::DatabaseCopier;

// Distinct from the name BenchServer uses. main opens this connection once and keeps it open, and
// adminExec relies on that.
const QString AdminConnection = QStringLiteral("bench-admin");
const QString SourceConnection = QStringLiteral("bench-source");
QString g_file;
QString g_database;
QTemporaryDir *g_work = nullptr;
// Whether the scratch database currently holds the office. After file_to_server's copy it does, so
// server_to_file can read from it without copying again.
bool g_serverFilled = false;

bool adminExec(const QString &sql)
{
    // database(name, false) does not reopen the connection, so this works only after main has
    // opened it.
    QSqlQuery q(QSqlDatabase::database(AdminConnection, false));
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The scratch database made empty again; its name is made here from the pid.
bool recreateDatabase()
{
    // FORCE ends any session a failed copy left behind. The pid in the name keeps runs on one
    // server apart.
    return adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_database))
           && adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(g_database));
}

// One copy through DatabaseCopier; seconds, or a negative figure on failure.
double copyOnce(bool toServer, qint64 *rows)
{
    // The target of the server-to-file direction only. It is removed before and after, so each run
    // writes a fresh file and no copy stays on disk.
    const QString target = g_work->filePath(QStringLiteral("copy.db"));
    QFile::remove(target);
    // Stays -1 when either open fails, and in that case *rows is left untouched. rows must not be
    // null.
    double seconds = -1;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), SourceConnection);
        file.setDatabaseName(g_file);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-server"));
        server.setDatabaseName(g_database);
        if (file.open() && server.open()) {
            DatabaseCopier copier;
            const auto start = Stopwatch::now();
            const auto result = toServer ? copier.copy(file, server) : copier.copyToFile(server, target);
            // Read right after the copy returns, so opening the connections and reporting an error
            // are not timed.
            seconds = secondsSince(start);
            *rows = copier.rowsCopied();
            if (result != DatabaseCopier::Result::Done) {
                std::fprintf(stderr, "copy failed: %s\n", qPrintable(copier.errorText()));
                seconds = -1;
            }
        } else {
            std::fprintf(stderr, "cannot open: %s %s\n", qPrintable(file.lastError().text()),
                         qPrintable(server.lastError().text()));
        }
        file.close();
        server.close();
    }
    // Called after the block has destroyed both handles, so the fixed names can be added again on
    // the next call.
    QSqlDatabase::removeDatabase(SourceConnection);
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server"));
    QFile::remove(target);
    return seconds;
}

void measure(benchmark::State &state, bool toServer, const std::string &name)
{
    Pair pair;
    qint64 rows = 0;
    for (auto _ : state) {
        if (toServer || !g_serverFilled) {
            // An empty server database for each copy onto it; the copy back
            // needs the office there first.
            state.PauseTiming();
            qint64 filled = 0;
            // For server_to_file: an empty database, then an untimed copy of the office onto it.
            // Its row count is discarded.
            if (!recreateDatabase() || (!toServer && copyOnce(true, &filled) < 0)) {
                state.SkipWithError("the scratch database could not be prepared");
                return;
            }
            // Left false after a toServer preparation, so a failed copy onto the server is not
            // later taken as a filled database.
            g_serverFilled = !toServer;
            state.ResumeTiming();
        }
        const double ours = copyOnce(toServer, &rows);
        // The baseline is the same file-to-file VACUUM INTO for both directions. vacuumInto's 0 on
        // failure is caught by raw <= 0.
        const double raw = vacuumInto(g_file, g_work->filePath(QStringLiteral("vacuum.db")));
        if (ours < 0 || raw <= 0) {
            state.SkipWithError("a copy failed");
            return;
        }
        g_serverFilled = true;
        state.SetIterationTime(ours);
        pair.ours += ours;
        pair.raw += raw;
        ++pair.runs;
    }
    report(state, name, pair);
    // rows comes from the last iteration. Example: 1,000,000 rows in 20 s gives rows_per_s 50000.
    const double seconds = pair.ours / double(pair.runs);
    state.counters["rows"] = double(rows);
    state.counters["seconds"] = seconds;
    state.counters["rows_per_s"] = double(rows) / seconds;
    state.counters["raw_seconds"] = pair.raw / double(pair.runs);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PGHOST") || !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        std::printf("No PostgreSQL server given (PGHOST) or no QPSQL driver: nothing to measure.\n"
                    "Run under a server, e.g. pg_virtualenv -t build/bin/quellon-bench-copy\n");
        // Returns 0 without a server, so a run with no server is not a failure.
        return 0;
    }
    g_file = benchDatabase();
    if (g_file.isEmpty()) {
        std::fprintf(stderr, "The benchmark database could not be created.\n");
        return 1;
    }
    QTemporaryDir work;
    g_work = &work;
    g_database = QStringLiteral("quellon_bench_copy_%1").arg(QCoreApplication::applicationPid());
    {
        // In a block, so the local handle is gone while the connection itself stays open for
        // adminExec.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AdminConnection);
        if (!admin.open()) {
            std::printf("No PostgreSQL server reachable (%s): nothing to measure.\n", qPrintable(admin.lastError().text()));
            return 0;
        }
    }
    // Registered first and run first, so the office is left on the server for server_to_file. One
    // iteration each, because a single copy takes long.
    benchmark::RegisterBenchmark("Copy/file_to_server", [](benchmark::State &s) { measure(s, true, "Copy/file_to_server"); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Copy/server_to_file", [](benchmark::State &s) { measure(s, false, "Copy/server_to_file"); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    // The scratch database is dropped after all benchmarks. Closing and removing the admin
    // connection before QCoreApplication ends releases it in order.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_database));
    QSqlDatabase::database(AdminConnection, false).close();
    QSqlDatabase::removeDatabase(AdminConnection);
    return 0;
}
