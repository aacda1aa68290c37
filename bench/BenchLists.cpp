/*
 * Benchmark helpers that time the grid model's loading of a query against running the same
 * statements directly through SQLite. rawList copies the model's work: it reads the key list, then
 * fetches the rows for one RowCache chunk of keys. measureRequestedList times the model until its
 * keys are in and one screen of cells has been read, then times the raw path. It adds both times
 * into a Pair and marks the benchmark failed when the row counts disagree.
 */
#include "BenchLists.h"

#include "BenchSupport.h"
#include "GridModel.h"
#include "GridQuery.h"
#include "LoginService.h"
#include "RowCache.h"
#include "SqlFragment.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace QuellonBench {

using namespace Quellon;

LoginSession adminSession(Database &db)
{
    return LoginService::loadState(db, QStringLiteral("admin"), {});
}

qint64 readAll(sqlite3 *db, const SqlFragment &statement)
{
    sqlite3_stmt *stmt = prepare(db, statement);
    qint64 bytes = 0;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
            // The text is fetched first so that sqlite3_column_bytes reports the byte length of
            // its text form. A statement that failed to prepare reads nothing and gives 0.
            sqlite3_column_text(stmt, column);
            bytes += sqlite3_column_bytes(stmt, column);
        }
    }
    sqlite3_finalize(stmt);
    return bytes;
}

QList<qint64> readInts(sqlite3 *db, const SqlFragment &statement)
{
    sqlite3_stmt *stmt = prepare(db, statement);
    QList<qint64> values;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        values << sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return values;
}

int firstChunk()
{
    // A default RowCache's chunk size limits how many rows the raw path fetches after the keys.
    return RowCache().chunkSize();
}

qint64 rawList(sqlite3 *db, const GridQuery &query, qint64 *keyCount)
{
    const QList<qint64> keys = readInts(db, query.keysSql());
    if (keyCount)
        *keyCount = keys.size();
    if (keys.isEmpty())
        return 0;
    // With, say, 5000 keys and a chunk of 200, only the first 200 keys' rows are fetched. The
    // result is the key count plus the bytes read, a figure that only keeps the work from being
    // optimised away.
    return keys.size() + readAll(db, query.rowsSql(keys.first(qMin(int(keys.size()), firstChunk()))));
}

qint64 readScreen(const GridModel &model)
{
    qint64 chars = 0;
    // At most Screen rows, stopping early when the model holds fewer.
    for (int row = 0; row < Screen && row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            chars += model.data(model.index(row, column)).toString().size();
    return chars;
}

void waitForKeys(const GridModel &model)
{
    while (model.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void waitForFooter(const GridModel &model)
{
    // Each pass spends at most 5 ms processing events before checking again.
    while (model.footerPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void measureRequestedList(benchmark::State &state, GridModel &model, const GridQuery &query, sqlite3 *raw,
                          const std::string &name)
{
    qint64 rawRows = 0;
    // Counted once before the loop; every timed run's row count is checked against it.
    rawList(raw, query, &rawRows);
    Pair pair;
    bool same = true;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        model.requestQuery(query);
        waitForKeys(model);
        benchmark::DoNotOptimize(readScreen(model));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        same = same && model.rowCount() == rawRows;
        // Waiting for the footer outside both timed spans keeps its work from spilling into the
        // raw timing.
        waitForFooter(model);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(rawList(raw, query));
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, name, pair);
    state.counters["rows"] = model.rowCount();
    state.counters["raw_rows"] = double(rawRows);
    if (!same)
        state.SkipWithError("the grid listed other rows than the statement");
}

} // namespace QuellonBench
