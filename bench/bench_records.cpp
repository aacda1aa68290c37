// The house edit window on a generated office of 200,000 houses and 100,000
// clients, logged in as admin: opening it on a stored house until it is
// painted, and saving a new house until the main window's list shows it,
// each against the same statements on the engine's own interface in the
// same run.
//
// With a PostgreSQL server in libpq's environment (PGHOST...), the save runs
// on a copy of the office on the server too, against the same save on the
// file in the same run.

#include "AppConfig.h"
#include "BenchLists.h"
#include "BenchServer.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "CodeNumbering.h"
#include "Database.h"
#include "EditRecord.h"
#include "GridModel.h"
#include "DataGrid.h"
#include "HouseEditDialog.h"
#include "LoginService.h"
#include "MainWindow.h"
#include "Messages.h"
#include "RecordDefinition.h"
#include "RecordListPage.h"
#include "RecordPageConfig.h"
#include "RecordStore.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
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

Database *g_dm = nullptr;   // the cached demo database, only read
sqlite3 *g_raw = nullptr;
Database *g_copy = nullptr; // a copy of it the saves write to
Database *g_server = nullptr; // a copy of the office on a server the saves write to, when one is given
sqlite3 *g_rawCopy = nullptr;
AppConfig *g_config = nullptr;

const RecordDefinition &houses()
{
    return RecordDefinition::houses();
}

// The columns the edit window reads, in RecordStore's order.
QString editColumns()
{
    QStringList columns{QStringLiteral("F_ID"), QStringLiteral("F_mainID")};
    for (const EditField &f : houses().fields)
        columns << f.column;
    return columns.join(QStringLiteral(", "));
}


// Every row of a statement, every column read as text; the bytes read.
qint64 readAll(sqlite3 *db, const QString &sql, const QVariantList &values = {})
{
    sqlite3_stmt *stmt = prepare(db, sql, values);
    qint64 bytes = 0;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
            sqlite3_column_text(stmt, column);
            bytes += sqlite3_column_bytes(stmt, column);
        }
    }
    sqlite3_finalize(stmt);
    return bytes;
}

// The first column of the first row as text; empty when there is none.
QString firstText(sqlite3 *db, const QString &sql, const QVariantList &values = {}, bool *found = nullptr)
{
    sqlite3_stmt *stmt = prepare(db, sql, values);
    QString text;
    const bool row = stmt && sqlite3_step(stmt) == SQLITE_ROW;
    if (row)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (found)
        *found = row;
    return text;
}

void execute(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw: %s: %s\n", sql, sqlite3_errmsg(db));
}

// A window as the user sees it, painted into an image.
int paint(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    return image.width();
}

// ------------------------------------------------------------ the edit window

// The edit window opened on a stored house from the main list, until it is
// painted; closing it is counted apart (close_ms).
void openEditWindow(benchmark::State &state)
{
    const LoginSession session = adminSession(*g_dm);
    // A house from the middle of the table: the pages at either end are those
    // the list's first screen and the largest code keep in the cache.
    bool found = false;
    const qint64 id = firstText(g_raw,
                                QStringLiteral("select F_ID from House order by F_ID limit 1 "
                                               "offset (select count(*) from House) / 2"),
                                {}, &found)
                          .toLongLong();
    if (!found) {
        state.SkipWithError("no house in the benchmark database");
        return;
    }
    const QString load = QStringLiteral("select %1 from House where F_ID = ?").arg(editColumns());
    const QString storedCode = firstText(g_raw, QStringLiteral("select F_code from House where F_ID = ?"), {id});
    const QString salespersons = QStringLiteral("select F_name from t_code where F_type = ? order by F_ID");
    Pair pair;
    double closing = 0;
    bool shown = true;
    // The process's first window pays for fonts and styles the later ones find ready.
    static double first = 0;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        auto dialog = std::make_unique<HouseEditDialog>(*g_dm, session);
        const bool started = dialog->start(RecordStore::Mode::Edit, id);
        dialog->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(paint(*dialog));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        if (first == 0)
            first = seconds;
        const auto *code = qobject_cast<QLineEdit *>(dialog->fieldWidget(QStringLiteral("F_code")));
        shown = shown && started && code && code->text() == storedCode;

        const auto closed = Stopwatch::now();
        dialog->close();
        dialog.reset();
        QCoreApplication::processEvents();
        closing += secondsSince(closed);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(readAll(g_raw, load, {id}));
        benchmark::DoNotOptimize(readAll(g_raw, salespersons, {QStringLiteral("empname")}));
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, "Records/open_edit_window", pair);
    if (pair.runs > 0)
        state.counters["close_ms"] = closing / double(pair.runs) * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["house_id"] = double(id);
    if (!shown)
        state.SkipWithError("the window did not show the house");
}

// ------------------------------------------------------ saving a new house

GridModel *houseModel(const MainWindow &window)
{
    return window.housePage()->grid()->model();
}

void waitForLists(const MainWindow &window)
{
    while (houseModel(window)->isLoading() || window.clientPage()->grid()->model()->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Every reload starts the footer sums on a thread of their own; one left
// running would take one of the two cores from the next measurement.
void waitForFooters(const MainWindow &window)
{
    while (houseModel(window)->footerPending() || window.clientPage()->grid()->model()->footerPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The house list's statement with an empty search bar, from the page's own
// configuration, so that the raw side runs the very text.
SqlFragment houseListKeys(Database &db, const LoginSession &session)
{
    ListSearch search;
    search.field = 0;
    return RecordPageConfig::houses().listQuery(search, session, db.dialect()).keysSql();
}

// A new house as the window hands it to the save: a cleared record with a
// name and an address of its own.
EditRecord newHouse(const QString &code, const QString &name, const QString &address)
{
    EditRecord record(houses());
    record.clear(Clock::today());
    record.setValue(houses().codeColumn, code);
    record.setValue(houses().nameColumn, name);
    record.setValue(houses().addressColumn, address);
    return record;
}

// The raw side of a save: RecordStore's statements for a new house whose
// name, address and code nobody holds, in one write transaction. Answers
// the new row's F_ID, 0 on failure.
qint64 rawSave(const EditRecord &record)
{
    const RecordDefinition &d = houses();
    execute(g_rawCopy, "BEGIN IMMEDIATE");
    const QString largest = firstText(g_rawCopy, d.maxCodeStatement());
    const QString code = CodeNumbering::after(largest, RecordStore::CodeDigits);
    const QString lookup = QStringLiteral("select F_ID from House where %1 = ? and F_ID <> ? limit 1");
    const qint64 self = -1;
    firstText(g_rawCopy, lookup.arg(d.nameColumn), {record.text(d.nameColumn), self});
    firstText(g_rawCopy, lookup.arg(d.addressColumn), {record.text(d.addressColumn), self});
    firstText(g_rawCopy, lookup.arg(d.codeColumn), {code, self});
    QStringList holders;
    for (const auto &[table, column] : d.linkHolders)
        holders << QStringLiteral("select max(%1) as m from %2").arg(column, table);
    const qint64 link =
        firstText(g_rawCopy, QStringLiteral("select max(m) from (%1) as holders").arg(holders.join(QStringLiteral(" union all "))))
            .toLongLong()
        + 1;
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const EditField &f : d.fields) {
        columns << f.column;
        marks << QStringLiteral("?");
        values << (f.column == d.codeColumn ? QVariant(code) : record.boundValue(f));
    }
    columns << QStringLiteral("F_mainID");
    marks << QStringLiteral("?");
    values << link;
    sqlite3_stmt *insert = prepare(g_rawCopy,
                                   QStringLiteral("insert into House (%1) values (%2)")
                                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                   values);
    const bool inserted = insert && sqlite3_step(insert) == SQLITE_DONE;
    if (!inserted)
        std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(g_rawCopy));
    sqlite3_finalize(insert);
    const qint64 id = firstText(g_rawCopy, QStringLiteral("select F_ID from House where F_mainID = ?"), {link}).toLongLong();
    execute(g_rawCopy, "COMMIT");
    return inserted ? id : 0;
}

// What the list does after a save on the raw side: every key in list order,
// the saved row looked for among them, and the screenful that shows it.
// False when the saved row is not in the list.
bool rawShowSaved(const SqlFragment &keysSql, qint64 savedId)
{
    sqlite3_stmt *stmt = prepare(g_rawCopy, keysSql.sql(), keysSql.values());
    std::vector<qint64> keys;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    const auto at = std::find(keys.begin(), keys.end(), savedId);
    if (at == keys.end())
        return false;
    // Scrolled to, the saved row is the screen's last.
    const auto last = at + 1;
    const auto first = last - std::min<std::ptrdiff_t>(Screen, last - keys.begin());
    QStringList marks;
    QVariantList values;
    for (auto it = first; it != last; ++it) {
        marks << QStringLiteral("?");
        values << *it;
    }
    benchmark::DoNotOptimize(
        readAll(g_rawCopy, QStringLiteral("select * from House where F_ID in (%1)").arg(marks.join(QLatin1Char(','))),
                values));
    return true;
}

// A main window on a database, logged in and shown, its lists in.
std::unique_ptr<MainWindow> shownWindow(Database &db)
{
    auto window = std::make_unique<MainWindow>(db, *g_config);
    window->applyLogin(adminSession(db));
    window->show();
    waitForLists(*window);
    paint(*window);
    waitForFooters(*window);
    return window;
}

struct SaveTimes
{
    double storing = 0; // seconds from the start until the save returned, summed
    double listing = 0; // until the saved row was made current
};

// A new house saved the way the edit window's "确定" saves it (with the code
// it was offered when it opened) until the main window's list, run again,
// has it as the current row and is painted. False when it was not saved or
// not listed.
bool saveAndList(Database &db, MainWindow &window, int number, SaveTimes &times, double &seconds)
{
    const LoginSession session = adminSession(db);
    RecordListPage *page = window.housePage();
    const auto start = Stopwatch::now();
    RecordStore store(db, houses());
    const EditRecord record = newHouse(store.nextCode(RecordStore::CodeDigits), QStringLiteral("基准居住圈%1").arg(number),
                                       QStringLiteral("基准路%1号").arg(number));
    // The save announces itself and the list runs again on that
    // announcement, before the save returns.
    const RecordStore::SaveResult result = store.save(RecordStore::Mode::New, record, session);
    times.storing += secondsSince(start);
    page->showSaved(result.id);
    times.listing += secondsSince(start);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(paint(window));
    seconds = secondsSince(start);
    const bool listed = result.ok() && page->currentKey() == result.id;
    waitForFooters(window);
    return listed;
}

// On the file against the save's statements and the list's on the engine's
// own interface; on the server against the same save on the file.
void saveNewHouse(benchmark::State &state, Database *db, const std::string &name)
{
    const LoginSession session = adminSession(*g_copy);
    std::unique_ptr<MainWindow> window = shownWindow(*db);
    std::unique_ptr<MainWindow> fileWindow = db == g_copy ? nullptr : shownWindow(*g_copy);
    const SqlFragment keysSql = houseListKeys(*g_copy, session);
    Pair pair;
    SaveTimes times;
    SaveTimes fileTimes;
    bool listed = true;
    // Names and addresses go on counting across runs of the benchmark: the
    // copies keep every house saved before.
    static int saved = 0;
    for (auto _ : state) {
        ++saved;
        double seconds = 0;
        listed = saveAndList(*db, *window, saved, times, seconds) && listed;
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        if (fileWindow) {
            double fileSeconds = 0;
            listed = saveAndList(*g_copy, *fileWindow, saved, fileTimes, fileSeconds) && listed;
            pair.raw += fileSeconds;
        } else {
            const EditRecord rawRecord =
                newHouse({}, QStringLiteral("原生居住圈%1").arg(saved), QStringLiteral("原生路%1号").arg(saved));
            const auto rawStart = Stopwatch::now();
            const qint64 rawId = rawSave(rawRecord);
            listed = listed && rawId > 0 && rawShowSaved(keysSql, rawId);
            pair.raw += secondsSince(rawStart);
        }
        ++pair.runs;
    }
    report(state, name, pair);
    if (pair.runs > 0) {
        state.counters["saved_ms"] = times.storing / double(pair.runs) * 1e3;
        state.counters["listed_ms"] = times.listing / double(pair.runs) * 1e3;
        if (fileWindow) {
            state.counters["file_saved_ms"] = fileTimes.storing / double(pair.runs) * 1e3;
            state.counters["file_listed_ms"] = fileTimes.listing / double(pair.runs) * 1e3;
        }
    }
    state.counters["rows"] = houseModel(*window)->rowCount();
    if (!listed)
        state.SkipWithError("a saved house was not saved or not listed");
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

    // A configuration of its own: no automatic backup when the window shows.
    QTemporaryDir configFolder;
    AppConfig config(configFolder.filePath(AppConfig::FileName));
    g_config = &config;
    Database dm;
    if (!openBenchDatabase(dm, &g_raw))
        return 1;
    g_dm = &dm;
    if (!adminSession(dm).isValid()) {
        std::fprintf(stderr, "No admin in the benchmark database.\n");
        return 1;
    }

    // The saves write to a copy, so the cached file stays what the other
    // benchmarks measure. Opened and upgraded above, the file may still have
    // pages in its write-ahead log: they go into the file before it is copied.
    QTemporaryDir copyFolder;
    const QString copyFile = copyFolder.filePath(Database::databaseFileName());
    if (!dm.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))
        || !QFile::copy(dm.databaseFile(), copyFile)) {
        std::fprintf(stderr, "Cannot copy the benchmark database to %s\n", qPrintable(copyFile));
        return 1;
    }
    Database copy;
    if (!copy.openDatabase(copyFolder.path(), false).ok()
        || sqlite3_open_v2(copyFile.toUtf8().constData(), &g_rawCopy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(copyFile));
        return 1;
    }
    // Another connection may be between two steps of its own write.
    sqlite3_busy_timeout(g_rawCopy, 10000);
    g_copy = &copy;

    benchmark::RegisterBenchmark("Records/open_edit_window", openEditWindow)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("Records/save_new_house",
                                 [](benchmark::State &s) { saveNewHouse(s, g_copy, "Records/save_new_house"); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    // The saves on the server write to a database of their own, made from
    // the office's copy and dropped at the end.
    const QString serverCopy = QStringLiteral("quellon_bench_records");
    Database server;
    if (serverGiven()) {
        if (!cloneBenchServer(serverCopy) || !openBenchServer(server, serverCopy))
            return 1;
        g_server = &server;
        benchmark::RegisterBenchmark("Records/save_new_house/server",
                                     [](benchmark::State &s) { saveNewHouse(s, g_server, "Records/save_new_house/server"); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    } else {
        std::printf("No PostgreSQL server given (PGHOST): the server half is skipped.\n");
    }

    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    if (shownMessages() > 0)
        std::printf("  The windows showed %d message(s): see above.\n", shownMessages());
    benchmark::Shutdown();
    if (g_server) {
        server.closeDatabase();
        dropServerDatabase(serverCopy);
    }
    sqlite3_close(g_rawCopy);
    sqlite3_close(g_raw);
    return shownMessages() > 0 ? 1 : 0;
}
