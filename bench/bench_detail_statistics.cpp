// The four statistics lists of follow-ups, deals and matches on a generated
// office of 200,000 houses and 100,000 clients, logged in as admin: the
// window's query requested, its keys read, and its first screen read,
// against the same statements on the engine's own interface in the same run.

#include "BenchLists.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DetailStatistics.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "LoginSession.h"
#include "SqlDialect.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

using namespace QuellonBench;
using namespace Quellon;

namespace {

Database *g_dm = nullptr;
sqlite3 *g_raw = nullptr;

// One statistics list: the panel's conditions, the query run as the window
// runs it, until its first screen is read.
void statisticsList(benchmark::State &state, DetailStatistics::Kind kind, const QString &field, const QString &text,
                    const std::string &name)
{
    const LoginSession session = adminSession(*g_dm);
    const DetailStatistics::Config &config = DetailStatistics::config(kind);
    DetailStatistics::Conditions conditions;
    for (const DetailStatistics::Field &f : config.fields)
        conditions.texts << (f.name == field ? text : QString());
    GridModel model(*g_dm);
    GridColumns columns = GridLayoutStore(*g_dm).load(config.layoutName);
    model.setColumns(columns.isEmpty() ? config.defaultColumns : columns);
    model.setMasking(DetailStatistics::masking(kind, session));
    const GridQuery query = DetailStatistics::query(kind, conditions, session, g_dm->dialect());
    qint64 rawRows = 0;
    rawList(g_raw, query, &rawRows);
    Pair pair;
    bool same = true;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        model.requestQuery(DetailStatistics::query(kind, conditions, session, g_dm->dialect()));
        waitForKeys(model);
        benchmark::DoNotOptimize(readScreen(model));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        same = same && model.rowCount() == rawRows;
        waitForFooter(model);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(rawList(g_raw, query));
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, name, pair);
    state.counters["rows"] = model.rowCount();
    if (!same)
        state.SkipWithError("the grid listed other rows than the statement");
}

void registerAll()
{
    struct Case
    {
        DetailStatistics::Kind kind;
        const char *field;
        const char *text;
        std::string name;
    };
    const Case cases[] = {
        {DetailStatistics::HouseFollowUps, "", "", "house follow-ups, all"},
        {DetailStatistics::HouseFollowUps, "followUpMode", "电话", "house follow-ups, by mode"},
        {DetailStatistics::HouseDeals, "", "", "house deals, all"},
        {DetailStatistics::ClientFollowUps, "", "", "client follow-ups, all"},
        {DetailStatistics::Matches, "", "", "matches, all"},
    };
    for (const Case &c : cases) {
        benchmark::RegisterBenchmark(("statistics/" + c.name).c_str(),
                                     [c](benchmark::State &state) {
                                         statisticsList(state, c.kind, QString::fromUtf8(c.field),
                                                        QString::fromUtf8(c.text), c.name);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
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
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    sqlite3_close(g_raw);
    return 0;
}
