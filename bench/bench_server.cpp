// What watching statements on a database server for cancellation costs: the
// same short statements on a watched connection and on one nobody watches,
// and the process's own processor time while watched connections sit idle
// against the same time with none. The server comes from libpq's environment
// (PGHOST etc.; pg_virtualenv sets it).

#include "BenchSupport.h"
#include "PostgresServer.h"
#include "StatementInterrupt.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Quellon;
using namespace QuellonBench;

namespace {

constexpr int StatementsPerRun = 50;
constexpr int IdleWatches = 8;
constexpr auto IdleSpell = std::chrono::milliseconds(200);

std::atomic<bool> g_stop{false};

QSqlDatabase connect(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(PostgresServer::driverName(), name);
    if (!db.open())
        std::fprintf(stderr, "no PostgreSQL server through libpq's environment: %s\n", qPrintable(db.lastError().text()));
    return db;
}

bool runStatements(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (int i = 0; i < StatementsPerRun; ++i) {
        if (!q.exec(QStringLiteral("select 1")) || !q.next())
            return false;
    }
    return true;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the whole process over a spell of doing nothing.
double idleProcessorSeconds()
{
    const double before = processorSeconds();
    std::this_thread::sleep_for(IdleSpell);
    return processorSeconds() - before;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The SQL drivers are plugins, found through the application object.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PGHOST")) {
        std::fprintf(stderr, "set PGHOST (and PGPORT, PGUSER, PGPASSWORD), e.g. run under pg_virtualenv\n");
        return 1;
    }
    QSqlDatabase watched = connect(QStringLiteral("watched"));
    QSqlDatabase plain = connect(QStringLiteral("plain"));
    if (!watched.isOpen() || !plain.isOpen())
        return 1;

    // Both run in turn within one iteration, the first of them changing from
    // one iteration to the next; the benchmark's own time is the watched
    // connection's.
    benchmark::RegisterBenchmark("Statements/watched_vs_plain", [&](benchmark::State &state) {
        auto watch = StatementInterrupt::watch(watched, [] { return g_stop.load(std::memory_order_relaxed); });
        if (!watch) {
            state.SkipWithError("the connection cannot be watched");
            return;
        }
        Pair pair;
        bool watchedFirst = true;
        for (auto _ : state) {
            double ourSeconds = 0, rawSeconds = 0;
            bool ours = false, raw = false;
            const auto timed = [](const QSqlDatabase &db, double &seconds) {
                const auto start = Stopwatch::now();
                const bool ok = runStatements(db);
                seconds = secondsSince(start);
                return ok;
            };
            if (watchedFirst) {
                ours = timed(watched, ourSeconds);
                raw = timed(plain, rawSeconds);
            } else {
                raw = timed(plain, rawSeconds);
                ours = timed(watched, ourSeconds);
            }
            watchedFirst = !watchedFirst;
            pair.raw += rawSeconds;
            if (!ours || !raw) {
                state.SkipWithError("a statement failed");
                return;
            }
            state.SetIterationTime(ourSeconds);
            pair.ours += ourSeconds;
            ++pair.runs;
        }
        report(state, "Statements/watched_vs_plain", pair);
    })->UseManualTime()->Unit(benchmark::kMicrosecond);

    // Idle: processor time of the process over 200 ms with eight
    // connections watched, against the same spell with none.
    benchmark::RegisterBenchmark("IdleProcessor/8_watched_vs_none", [&](benchmark::State &state) {
        std::vector<QSqlDatabase> more;
        std::vector<std::unique_ptr<StatementInterrupt>> watches;
        for (int i = 0; i < IdleWatches; ++i) {
            more.push_back(QSqlDatabase::cloneDatabase(plain, QStringLiteral("idle-%1").arg(i)));
            if (!more.back().open()) {
                state.SkipWithError("no connection for the idle watches");
                return;
            }
        }
        Pair pair;
        for (auto _ : state) {
            for (const QSqlDatabase &db : more)
                watches.push_back(StatementInterrupt::watch(db, [] { return g_stop.load(std::memory_order_relaxed); }));
            const double ours = idleProcessorSeconds();
            watches.clear();
            const double raw = idleProcessorSeconds();
            state.SetIterationTime(ours);
            pair.ours += ours;
            pair.raw += raw;
            ++pair.runs;
        }
        report(state, "IdleProcessor/8_watched_vs_none", pair);
        for (QSqlDatabase &db : more)
            db.close();
    })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
