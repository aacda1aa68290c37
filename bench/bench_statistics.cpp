// The summary statistics on the 200,000-house demo office: each house
// grouping read as the window reads it (through its worker thread, the
// live-house count with it), and one grouping to the drawn chart, against
// the same statements through the engine's own interface in the same run.

#include "BenchSupport.h"
#include "Database.h"
#include "LoginSession.h"
#include "SummaryReader.h"
#include "SummaryStatistics.h"
#include "SummaryStatisticsDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

using namespace QuellonBench;
using namespace Quellon;

Database *g_dm = nullptr;
sqlite3 *g_raw = nullptr;

LoginSession admin()
{
    LoginSession s;
    s.operatorName = QStringLiteral("admin");
    return s;
}

// Groups and records counted, so that both sides can be seen to agree.
struct Counted
{
    qint64 groups = -1;
    qint64 records = -1;
    qint64 houses = -1;
    bool operator==(const Counted &) const = default;
};

Counted rawCount(const SqlFragment &groups, const SqlFragment &houseCount)
{
    Counted out;
    // One snapshot for both statements, as the program reads them.
    sqlite3_exec(g_raw, "begin", nullptr, nullptr, nullptr);
    if (sqlite3_stmt *stmt = prepare(g_raw, houseCount)) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            out.houses = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    if (sqlite3_stmt *stmt = prepare(g_raw, groups)) {
        out.groups = 0;
        out.records = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Read the value as the program does, as text.
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
            ++out.groups;
            out.records += sqlite3_column_int64(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(g_raw, "commit", nullptr, nullptr, nullptr);
    return out;
}

Counted counted(const SummaryResult &result)
{
    if (!result.ok())
        return {};
    return {qint64(result.groups.size()), result.total, result.houseCount};
}

void groupingBenchmark(benchmark::State &state, int row, const std::string &name)
{
    const LoginSession session = admin();
    const SqlFragment groups = SummaryStatistics::groupStatement(SummarySubject::Houses, row, session);
    const SqlFragment houses = SummaryStatistics::houseCountStatement(session);
    SummaryReader reader(*g_dm);
    Pair pair;
    for (auto _ : state) {
        QSignalSpy finished(&reader, &SummaryReader::finished);
        const auto start = Stopwatch::now();
        reader.read(groups, houses);
        if (!finished.wait(60000)) {
            state.SkipWithError("no result");
            return;
        }
        const double ours = secondsSince(start);
        const Counted ourCount = counted(finished.first().first().value<SummaryResult>());
        const auto rawStart = Stopwatch::now();
        const Counted rawCounted = rawCount(groups, houses);
        pair.raw += secondsSince(rawStart);
        if (!(ourCount == rawCounted) || rawCounted.groups < 0) {
            state.SkipWithError("the two paths disagree");
            return;
        }
        state.SetIterationTime(ours);
        pair.ours += ours;
        ++pair.runs;
    }
    report(state, name, pair);
}

// A click on the list item until the window has painted the new chart.
void drawnChartBenchmark(benchmark::State &state, int row, const std::string &name)
{
    const LoginSession session = admin();
    SummaryStatisticsDialog dialog(*g_dm, session);
    dialog.resize(1024, 700);
    dialog.show();
    QSignalSpy counted(&dialog, &SummaryStatisticsDialog::houseCountShown);
    if (!counted.wait(60000)) {
        state.SkipWithError("the window did not open");
        return;
    }
    QListWidget *list = dialog.groupingList(SummarySubject::Houses);
    const SqlFragment groups = SummaryStatistics::groupStatement(SummarySubject::Houses, row, session);
    const SqlFragment houses = SummaryStatistics::houseCountStatement(session);
    Pair pair;
    for (auto _ : state) {
        QSignalSpy updated(&dialog, &SummaryStatisticsDialog::pageUpdated);
        const auto start = Stopwatch::now();
        emit list->itemClicked(list->item(row));
        if (!updated.wait(60000)) {
            state.SkipWithError("no chart");
            return;
        }
        benchmark::DoNotOptimize(dialog.grab());
        const double ours = secondsSince(start);
        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(rawCount(groups, houses));
        pair.raw += secondsSince(rawStart);
        state.SetIterationTime(ours);
        pair.ours += ours;
        ++pair.runs;
    }
    report(state, name, pair);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietWindowMessages();

    Database dm;
    if (!openBenchDatabase(dm, &g_raw))
        return 1;
    g_dm = &dm;

    // Column names, not the Chinese items, keep the report's columns even.
    const QList<SummaryGrouping> groupings = SummaryStatistics::groupings(SummarySubject::Houses);
    for (int row = 0; row < groupings.size(); ++row) {
        const std::string name = "Summary/" + groupings.at(row).column.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [row, name](benchmark::State &state) {
            groupingBenchmark(state, row, name);
        })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    // The salesperson grouping has the most groups: the largest chart.
    const int salesperson = int(groupings.size()) - 1;
    benchmark::RegisterBenchmark("Summary/drawn_chart_F_empName", [salesperson](benchmark::State &state) {
        drawnChartBenchmark(state, salesperson, "Summary/drawn_chart_F_empName");
    })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    sqlite3_close(g_raw);
    return 0;
}
