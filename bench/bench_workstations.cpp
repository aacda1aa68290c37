// Eight workstations adding and editing houses at the same moment, through
// the edit windows' save (quellon-bench-workstation), on a copy of the
// 200,000-house office: on one database file, the baseline, and on a
// PostgreSQL server from libpq's environment (PGHOST...) when one is given.
// Reports the saves, the throughput and the save latencies, and checks the
// office afterwards: no code or link number twice, and every edited house
// holding the last memo its workstation saved (each edits only its own).
//
// QUELLON_BENCH_WORKSTATION_SECONDS sets how long the workstations save
// (60 s by default).

#include "BenchServer.h"
#include "BenchSupport.h"
#include "Database.h"
#include "SqlFragment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace QuellonBench;
using namespace Quellon;

namespace {

constexpr int Workstations = 8;
const QString ServerCopy = QStringLiteral("quellon_bench_workstations");

double g_seconds = 60;
QString g_fileFolder; // a copy of the office's file the file run writes to

struct Outcome
{
    qint64 saved = 0;
    qint64 failed = 0;
    double seconds = 0; // from the start signal until the last workstation ended
    std::vector<double> latencies; // ms, every save of every workstation
    QList<QPair<qint64, QString>> lastMemos;
    bool started = true;
};

double percentile(std::vector<double> sorted, double share)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = std::min(sorted.size() - 1, size_t(share * double(sorted.size())));
    return sorted[at];
}

// Starts the workstations, lets them go at once and reads what they report.
Outcome runWorkstations(const QString &target)
{
    Outcome outcome;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < Workstations; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(QUELLON_WORKSTATION),
                       {target, QString::number(g_seconds), QString::number(i + 1)});
        processes.push_back(std::move(process));
    }
    for (auto &process : processes) {
        while (process->state() != QProcess::NotRunning && !process->canReadLine())
            process->waitForReadyRead(30000);
        if (process->readLine().trimmed() != "ready")
            outcome.started = false;
    }
    // Written at once: a process's input only goes out while the program
    // waits on that process, so unflushed, each would start when the one
    // before it had finished.
    const auto start = Stopwatch::now();
    for (auto &process : processes) {
        process->write("go\n");
        process->waitForBytesWritten(5000);
    }
    for (auto &process : processes)
        process->closeWriteChannel();
    for (auto &process : processes)
        process->waitForFinished(int(g_seconds * 1000) + 300000);
    outcome.seconds = secondsSince(start);
    for (auto &process : processes) {
        for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.value(0) == "saves" && words.size() == 3) {
                outcome.saved += words.at(1).toLongLong();
                outcome.failed += words.at(2).toLongLong();
            } else if (words.value(0) == "latencies") {
                for (int i = 1; i < words.size(); ++i)
                    outcome.latencies.push_back(words.at(i).toDouble() / 1000.0);
            } else if (words.value(0) == "house" && words.size() == 3) {
                outcome.lastMemos.append({words.at(1).toLongLong(), QString::fromUtf8(words.at(2))});
            }
        }
    }
    return outcome;
}

struct Check
{
    qint64 repeatedCodes = -1;
    qint64 repeatedLinks = -1;
    qint64 lostUpdates = -1;
};

Check checkOffice(Database &db, const Outcome &outcome)
{
    Check check;
    check.repeatedCodes = db.queryInt(QStringLiteral(
        "select count(*) from (select F_code from House group by F_code having count(*) > 1) as repeated"));
    check.repeatedLinks = db.queryInt(QStringLiteral(
        "select count(*) from (select F_mainID from House group by F_mainID having count(*) > 1) as repeated"));
    check.lostUpdates = 0;
    for (const auto &[id, memo] : outcome.lastMemos) {
        if (db.queryText(SqlFragment(QStringLiteral("select F_memo3 from House where F_ID = ?"), {id})) != memo)
            ++check.lostUpdates;
    }
    return check;
}

struct Figures
{
    double throughput = 0;
    double p50 = 0;
    double p99 = 0;
    bool measured = false;
};
Figures g_fileFigures;

void workstations(benchmark::State &state, bool server)
{
    for (auto _ : state) {
        Database db;
        QString target;
        if (server) {
            if (!cloneBenchServer(ServerCopy) || !openBenchServer(db, ServerCopy)) {
                state.SkipWithError("the server's copy could not be made");
                return;
            }
            target = QStringLiteral("server:") + ServerCopy;
        } else {
            if (!db.openDatabase(g_fileFolder, false).ok()) {
                state.SkipWithError("the file's copy could not be opened");
                return;
            }
            target = g_fileFolder;
        }
        const Outcome outcome = runWorkstations(target);
        state.SetIterationTime(outcome.seconds);
        const Check check = checkOffice(db, outcome);
        Figures figures;
        figures.throughput = double(outcome.saved) / outcome.seconds;
        figures.p50 = percentile(outcome.latencies, 0.50);
        figures.p99 = percentile(outcome.latencies, 0.99);
        state.counters["saves"] = double(outcome.saved);
        state.counters["failed"] = double(outcome.failed);
        state.counters["saves_per_s"] = figures.throughput;
        state.counters["p50_ms"] = figures.p50;
        state.counters["p99_ms"] = figures.p99;
        state.counters["max_ms"] = percentile(outcome.latencies, 1.0);
        state.counters["houses_edited"] = double(outcome.lastMemos.size());
        state.counters["repeated_codes"] = double(check.repeatedCodes);
        state.counters["repeated_links"] = double(check.repeatedLinks);
        state.counters["lost_updates"] = double(check.lostUpdates);
        if (server && g_fileFigures.measured) {
            state.counters["throughput_ratio"] = figures.throughput / g_fileFigures.throughput;
            state.counters["p99_ratio"] = figures.p99 / g_fileFigures.p99;
            Pair pair; // the 99th percentile of a save, against the file's
            pair.ours = figures.p99 / 1e3;
            pair.raw = g_fileFigures.p99 / 1e3;
            pair.runs = 1;
            report(state, "Workstations/8/server p99", pair);
        }
        std::printf("  %s: %lld saves (%lld failed) in %.1f s, %.1f saves/s, p50 %.1f ms, p99 %.1f ms;"
                    " repeated codes %lld, repeated link numbers %lld, lost updates %lld of %lld houses\n",
                    server ? "server" : "file", outcome.saved, outcome.failed, outcome.seconds, figures.throughput,
                    figures.p50, figures.p99, check.repeatedCodes, check.repeatedLinks, check.lostUpdates,
                    qint64(outcome.lastMemos.size()));
        std::fflush(stdout);
        if (!server) {
            figures.measured = true;
            g_fileFigures = figures;
        }
        db.closeDatabase();
        if (server)
            dropServerDatabase(ServerCopy);
        if (!outcome.started || outcome.saved == 0 || check.repeatedCodes != 0 || check.repeatedLinks != 0
            || check.lostUpdates != 0)
            state.SkipWithError("a workstation did not start or saved nothing, or the office is wrong afterwards");
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("QUELLON_BENCH_WORKSTATION_SECONDS") > 0)
        g_seconds = qEnvironmentVariableIntValue("QUELLON_BENCH_WORKSTATION_SECONDS");

    // The file run writes to a copy, so the cached file stays what the other
    // benchmarks measure; its write-ahead log goes into the file first.
    QTemporaryDir copyFolder;
    {
        Database dm;
        sqlite3 *raw = nullptr;
        const bool opened = openBenchDatabase(dm, &raw);
        if (raw)
            sqlite3_close(raw);
        const QString copyFile = copyFolder.filePath(Database::databaseFileName());
        if (!opened || !dm.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))
            || !QFile::copy(dm.databaseFile(), copyFile)) {
            std::fprintf(stderr, "Cannot copy the benchmark database to %s\n", qPrintable(copyFile));
            return 1;
        }
    }
    g_fileFolder = copyFolder.path();

    benchmark::RegisterBenchmark("Workstations/8/file", [](benchmark::State &s) { workstations(s, false); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    if (serverGiven())
        benchmark::RegisterBenchmark("Workstations/8/server", [](benchmark::State &s) { workstations(s, true); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    else
        std::printf("No PostgreSQL server given (PGHOST): the server half is skipped.\n");
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
