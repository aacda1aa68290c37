#pragma once

// What the benchmark programs share: the cached demo database, a stopwatch,
// and the pairing of each measurement with its raw-SQLite baseline.

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
namespace Quellon {
class Database;
class SqlFragment;
}
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace QuellonBench {

using Stopwatch = std::chrono::steady_clock;

constexpr int DemoHouses = 200000;
constexpr quint64 DemoSeed = 1;

double secondsSince(Stopwatch::time_point start);

struct Pair
{
    double ours = 0; // seconds, summed over the runs
    double raw = 0;
    qint64 runs = 0;
};

// Per benchmark, for the summary after the run.
std::map<std::string, Pair> &pairs();
// Sets the counters of a benchmark and keeps the pair for the summary.
void report(benchmark::State &state, const std::string &name, const Pair &pair);
// One line per pair with both absolute times and the ratio.
void printSummary();

bool createDemoDatabase(const QString &folder);
// The engine's own consistent copy of a file into target (VACUUM INTO through
// sqlite3_*): the floor for any copy of an office. Seconds, or 0 when it
// fails; the copy is removed again.
double vacuumInto(const QString &source, const QString &target);
// Opens the 200,000-house database (generating it on the first run) through
// the program's service and, read-only, through the engine's own interface.
// Prints why and returns false when either fails.
bool openBenchDatabase(Quellon::Database &dm, sqlite3 **raw);
// The 200,000-house database, generated on the first run and kept.
QString benchDatabase();

// A line of /proc/self/status in megabytes ("VmRSS:", "RssAnon:"): VmRSS
// counts the pages of the database file mapped for reading too, RssAnon only
// the program's own memory.
double statusMb(const char *key);
// Starts measuring the peak of resident memory: the kernel resets its
// high-water mark to now. Returns the resident megabytes now, from which
// peakGrowthMb() tells how far the peak rose since.
double resetPeak();
double peakGrowthMb(double before);

// For benchmarks that show windows on the offscreen platform: its warning on
// every top-level window is dropped, and a message the program tries to show
// is printed and counted instead of waiting for a click nobody gives.
void quietWindowMessages();

// The raw side's statements: a value bound as the Qt driver binds it
// (numbers as numbers, a null as null, bytes as a blob, anything else as its
// text), and a statement prepared with its values bound, or null (reported)
// when the engine refuses it.
void bindValue(sqlite3_stmt *stmt, int parameter, const QVariant &value);
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, const QVariantList &values = {});
sqlite3_stmt *prepare(sqlite3 *db, const Quellon::SqlFragment &statement);
int shownMessages();

} // namespace QuellonBench
