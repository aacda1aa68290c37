#pragma once

// What the benchmarks of lists share: opening a list as the grid does, on
// the program's side and on the engine's own interface, and the admin login.

#include "LoginSession.h"

#include <QList>
#include <benchmark/benchmark.h>

#include <string>

struct sqlite3;
namespace Quellon {
class Database;
class GridModel;
class GridQuery;
class SqlFragment;
} // namespace Quellon

namespace QuellonBench {

constexpr int Screen = 40; // rows of one screenful, as in the grid's benchmarks

Quellon::LoginSession adminSession(Quellon::Database &db);

// Every row of a statement, every column read as text; the bytes read.
qint64 readAll(sqlite3 *db, const Quellon::SqlFragment &statement);
// The first column of every row, as numbers.
QList<qint64> readInts(sqlite3 *db, const Quellon::SqlFragment &statement);

// The rows the model reads for its first screen: the screen's rows are in
// its first chunk, and it reads whole chunks.
int firstChunk();
// The raw side of opening a list as the grid does: every key of the list's
// key statement in order, then the rows of the first chunk by the list's
// own rows statement, read as text.
qint64 rawList(sqlite3 *db, const Quellon::GridQuery &query, qint64 *keyCount = nullptr);
// What a view asks for one screenful: every cell of the first rows, as text.
qint64 readScreen(const Quellon::GridModel &model);

// A list requested on the model's own thread: until its keys are in.
void waitForKeys(const Quellon::GridModel &model);
// Footer sums run on a thread of the model's own; one left running would
// take one of the two cores from the next measurement.
void waitForFooter(const Quellon::GridModel &model);

// A list requested as its window requests it (the keys read on the model's
// own thread) until its first screen is read, each run paired with
// rawList() of the same query; reports the pair under name, and fails the
// benchmark when the two list different numbers of rows.
void measureRequestedList(benchmark::State &state, Quellon::GridModel &model, const Quellon::GridQuery &query, sqlite3 *raw,
                          const std::string &name);

} // namespace QuellonBench
