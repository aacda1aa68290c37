/*
 * Shared helpers for the benchmark programs. The demo SQLite database is built once under
 * QUELLON_BENCH_DATA and reused by each later run. A registry of paired timings, ours against raw
 * sqlite3, is filled by report() after each benchmark's loop and printed by printSummary() once
 * all have run. The file also reads memory figures from /proc, quiets messages on offscreen
 * windows, and binds Qt values onto raw sqlite3 statements, so that the raw side runs the same SQL
 * with the same parameters as the program.
 */
#include "BenchSupport.h"

#include "Messages.h"
#include "SqlFragment.h"

#include "DemoDataGenerator.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sqlite3.h>

namespace QuellonBench {

using Quellon::DemoDataGenerator;
using Quellon::Database;

double secondsSince(Stopwatch::time_point start)
{
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

std::map<std::string, Pair> &pairs()
{
    // A function-local static is built on first use, whatever the order of static initialisation.
    // std::map prints the summary sorted by name, and a second report under the same name replaces
    // the first.
    static std::map<std::string, Pair> all;
    return all;
}

void report(benchmark::State &state, const std::string &name, const Pair &pair)
{
    // Zero runs, for example after a skip on the first iteration, leave no counters and no summary
    // line, and avoid a division by zero. Example: ours 3 s and raw 2 s over 3 runs give
    // quellon_us 1e6, raw_us 666667 and ratio 1.5.
    if (pair.runs == 0)
        return;
    state.counters["quellon_us"] = pair.ours / double(pair.runs) * 1e6;
    state.counters["raw_us"] = pair.raw / double(pair.runs) * 1e6;
    state.counters["ratio"] = pair.ours / pair.raw;
    pairs()[name] = pair;
}

bool createDemoDatabase(const QString &folder)
{
    Database dm;
    if (!dm.openDatabase(folder, true).ok())
        return false;
    DemoDataGenerator generator(dm, DemoSeed);
    const bool done = generator.generate(DemoHouses) == DemoDataGenerator::Result::Done;
    if (!done)
        std::fprintf(stderr, "%s\n", qPrintable(generator.errorText()));
    // Closed before returning, so the file can be renamed out of the partial folder.
    dm.closeDatabase();
    return done;
}

// The database the queries run on, made once and kept under the build folder.
// It is built beside its final name and moved into place, so an interrupted
// run never leaves a partial database to be measured next time.
QString benchDatabase()
{
    const QDir folder(QStringLiteral(QUELLON_BENCH_DATA));
    const QString file = folder.filePath(Database::databaseFileName());
    if (QFileInfo::exists(file))
        return file;
    QDir partial(folder.filePath(QStringLiteral("partial")));
    // Clears what an interrupted earlier run left, so nothing old is mixed into the new database.
    partial.removeRecursively();
    std::printf("Generating %d houses into %s ...\n", DemoHouses, qPrintable(file));
    const auto start = Stopwatch::now();
    if (!createDemoDatabase(partial.path())
        || !QFile::rename(partial.filePath(Database::databaseFileName()), file))
        return {};
    partial.removeRecursively();
    std::printf("Generated in %.1f s\n", secondsSince(start));
    return file;
}

double vacuumInto(const QString &source, const QString &target)
{
    // SQLite's VACUUM INTO fails when the target already exists and is not empty, hence the
    // removal first. The removal after the copy frees the disk again.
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
    // Taken before error reporting and cleanup, so neither of them is counted.
    const double seconds = secondsSince(start);
    if (!ok)
        std::fprintf(stderr, "VACUUM INTO: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile::remove(target);
    return ok ? seconds : 0;
}

void printSummary()
{
    std::printf("\nQuellon against raw SQLite, same statement, same run:\n");
    for (const auto &[name, pair] : pairs()) {
        const double ours = pair.ours / double(pair.runs);
        const double raw = pair.raw / double(pair.runs);
        // The unit follows our mean, and the raw figure is scaled the same way so the columns
        // compare. Example: ours 0.0042 s is at least 1e-3, so it prints as 4.200 ms.
        const char *unit = ours >= 0.1 ? "s " : ours >= 1e-3 ? "ms" : "us";
        const double scale = ours >= 0.1 ? 1.0 : ours >= 1e-3 ? 1e3 : 1e6;
        std::printf("  %-30s Quellon %10.3f %s   raw %10.3f %s   ratio %5.2f\n", name.c_str(), ours * scale, unit,
                    raw * scale, unit, ours / raw);
    }
}

bool openBenchDatabase(Database &dm, sqlite3 **raw)
{
    const QString file = benchDatabase();
    if (file.isEmpty()) {
        std::fprintf(stderr, "The benchmark database could not be created.\n");
        return false;
    }
    // Both handles open the same file: the program's side by its folder, the raw side by its path,
    // read-only.
    if (!dm.openDatabase(QFileInfo(file).absolutePath(), false).ok()
        || sqlite3_open_v2(file.toUtf8().constData(), raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// A line of /proc/self/status in megabytes: VmRSS counts the pages of the
// database file mapped for reading too, RssAnon only the program's own memory.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // When the file cannot be opened, the high-water mark is not reset, and peakGrowthMb compares
    // against an earlier peak.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusMb("VmRSS:");
}

double peakGrowthMb(double before)
{
    return statusMb("VmHWM:") - before;
}

namespace {
QtMessageHandler g_qtMessages = nullptr;
int g_shownMessages = 0;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Only the warning containing this text is dropped. Every other message goes on to the handler
    // that was installed before.
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_qtMessages)
        g_qtMessages(type, context, text);
}
} // namespace

void quietWindowMessages()
{
    g_qtMessages = qInstallMessageHandler(quietHandler);
    Quellon::setMessagePresenter([](const QString &text, Quellon::MessageKind, const QString &) {
        ++g_shownMessages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        // Answering No to every message means no prompt ever blocks. The count lets a benchmark
        // check afterwards that nothing was shown.
        return int(Quellon::AnswerNo);
    });
}

int shownMessages()
{
    return g_shownMessages;
}

void bindValue(sqlite3_stmt *stmt, int parameter, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, parameter);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Bool and every integer type are bound as a 64-bit integer.
        sqlite3_bind_int64(stmt, parameter, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, parameter, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite keep its own copy, because bytes and text are locals that
        // are destroyed at return.
        sqlite3_bind_blob(stmt, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    // Reached by any other type, such as a QString or a QDate, which is bound as the UTF-8 of
    // toString().
    const QByteArray text = value.toString().toUtf8();
    sqlite3_bind_text(stmt, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
        // Finalizing a null statement is a no-op in SQLite, so this is harmless when prepare left
        // stmt null.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (int i = 0; i < values.size(); ++i)
        bindValue(stmt, i + 1, values.at(i));
    return stmt;
}

sqlite3_stmt *prepare(sqlite3 *db, const Quellon::SqlFragment &statement)
{
    return prepare(db, statement.sql(), statement.values());
}

} // namespace QuellonBench
