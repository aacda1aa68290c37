// Reminders, the recycle bin, the match pick dialog and deleting a recycled
// house for good, on a generated office of 200,000 houses and 100,000
// clients, logged in as admin, each against the same statements on the
// engine's own interface in the same run.

#include "BenchLists.h"
#include "BenchSupport.h"
#include "ClientPickerDialog.h"
#include "Clock.h"
#include "ColumnMasking.h"
#include "DataGrid.h"
#include "Database.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "LoginService.h"
#include "LoginSession.h"
#include "MatchStore.h"
#include "Messages.h"
#include "RecordDefinition.h"
#include "RecycleBin.h"
#include "ReminderQueries.h"
#include "RowCache.h"
#include "SqlDialect.h"
#include "TreeCodeService.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace QuellonBench;
using namespace Quellon;

namespace {

Database *g_dm = nullptr;   // the cached demo database, only read
sqlite3 *g_raw = nullptr;
Database *g_copy = nullptr; // a copy with a fuller recycle bin, written to
sqlite3 *g_rawCopy = nullptr;

// Houses marked recycled in the copy: the generated office recycles 2 % of
// its houses, an office that never empties its bin holds far more.
constexpr int ExtraRecycledHouses = 20000;
// Deletes for good timed on each side; every one needs a house of its own.
constexpr int Deletes = 20;
// Pictures filed under each house deleted for good (the generator writes
// none), and the size of each.
constexpr int PicturesPerHouse = 3;
constexpr int PictureBytes = 150 * 1024;

// The day with the most reminders ending on it, from the data.
QDate g_busyDay;
// The house with the most matches, its link number, and the clients picked
// in the match window before the pick dialog opens.
qint64 g_matchedHouseLink = 0;
qint64 g_matchedHouseMatches = 0;
QSet<qint64> g_pending;
// Recycled houses with follow-ups, deals and pictures: ours, then the raw side's.
std::vector<qint64> g_oursToDelete;
std::vector<qint64> g_rawToDelete;


// A statement that returns no rows; false (reported) when it fails.
bool run(sqlite3 *db, const SqlFragment &statement)
{
    sqlite3_stmt *stmt = prepare(db, statement);
    const bool done = stmt && sqlite3_step(stmt) == SQLITE_DONE;
    if (stmt && !done)
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return done;
}

// A grid's model set up as its page sets it up: the stored layout with the
// operator's number formats, and his masking.
void setUpModel(GridModel &model, Database &db, const LoginSession &session, const QString &layout,
                const QStringList &maskedFields, const QString &salespersonField = {})
{
    const GridColumns columns = GridLayoutStore(db).load(layout);
    model.setColumns(
        GridLayoutStore::withNumberFormats(columns, session.amountFormat, session.priceFormat, session.valueFormat));
    ColumnMasking masking;
    masking.enabled = session.masked;
    masking.operatorName = session.operatorName;
    masking.maskedFields = maskedFields;
    if (!salespersonField.isEmpty())
        masking.salespersonField = salespersonField;
    model.setMasking(masking);
}

// ------------------------------------------------------------ reminders

QString layoutOf(ReminderQueries::Kind kind)
{
    switch (kind) {
    case ReminderQueries::HouseFollowUps:
        return GridLayoutNames::HouseFollowUpReminders;
    case ReminderQueries::HouseDeals:
        return GridLayoutNames::HouseDealReminders;
    case ReminderQueries::ClientFollowUps:
        return GridLayoutNames::ClientFollowUpReminders;
    }
    return {};
}

// One reminders grid refreshed as the page refreshes it (its query built for
// the clock's today and run, the keys read on the user-interface thread)
// until its first screen is read. An invalid day keeps the system clock.
void reminders(benchmark::State &state, ReminderQueries::Kind kind, const QDate &day, const std::string &name)
{
    Clock::setFixed(day.isValid() ? QDateTime(day, QTime(9, 0)) : QDateTime());
    const LoginSession session = adminSession(*g_dm);
    GridModel model(*g_dm);
    setUpModel(model, *g_dm, session, layoutOf(kind), ReminderQueries::maskedFields(kind),
               ReminderQueries::salespersonField());
    const GridQuery query = ReminderQueries::query(kind, session);
    qint64 rawRows = 0;
    rawList(g_raw, query, &rawRows);
    Pair pair;
    bool same = true;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        model.setQuery(ReminderQueries::query(kind, session));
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
    Clock::setFixed({});
    report(state, name, pair);
    state.counters["rows"] = model.rowCount();
    state.counters["raw_rows"] = double(rawRows);
    if (!same)
        state.SkipWithError("the grid listed other rows than the statement");
}

// ------------------------------------------------------------ recycle bin

// A tab of the recycle bin page as the login fills it: the query requested,
// its keys read on the model's own thread, until its first screen is read.
void recycleBinList(benchmark::State &state, RecordKind kind, const std::string &name)
{
    const LoginSession session = adminSession(*g_copy);
    const RecycleBin bin(kind);
    GridModel model(*g_copy);
    setUpModel(model, *g_copy, session,
               kind == RecordKind::House ? GridLayoutNames::HouseRecycleBin : GridLayoutNames::ClientRecycleBin,
               bin.maskedFields());
    measureRequestedList(state, model, bin.query(session), g_rawCopy, name);
}

// The statements deleteForGood runs, built alike so that the raw side runs
// the very text: the record in the bin by F_ID, then its details by link.
SqlFragment recycledWithId(qint64 id)
{
    return SqlFragment::equals(QStringLiteral("F_ID"), id)
           && SqlFragment::equals(QStringLiteral("F_flag"), RecycleBin::RecycledFlag);
}

SqlFragment byLink(qint64 link)
{
    return SqlFragment::where(SqlFragment::equals(QStringLiteral("F_mainID"), link));
}

// The raw side of a delete for good, in one write transaction; false when
// the house was not in the bin or a statement failed.
bool rawDeleteForGood(qint64 id)
{
    const QString table = RecycleBin(RecordKind::House).table();
    const SqlFragment begin(g_copy->dialect().beginWriteTransaction().join(QLatin1Char(';')));
    if (!run(g_rawCopy, begin))
        return false;
    const QList<qint64> link =
        readInts(g_rawCopy, SqlFragment(QStringLiteral("select F_mainID from ") + table) + SqlFragment::where(recycledWithId(id)));
    bool ok = link.size() == 1
              && run(g_rawCopy, SqlFragment(QStringLiteral("delete from ") + table) + SqlFragment::where(recycledWithId(id)))
              && sqlite3_changes(g_rawCopy) == 1;
    if (ok && link.first() > 0) {
        const QList<qint64> holders =
            readInts(g_rawCopy, SqlFragment(QStringLiteral("select count(*) from ") + table) + byLink(link.first()));
        if (holders.value(0, -1) == 0) {
            for (const char *detail : {"T_gjREC", "T_cjREC", "t_imageREC"})
                ok = ok && run(g_rawCopy, SqlFragment(QStringLiteral("delete from ") + QLatin1String(detail)) + byLink(link.first()));
        }
    }
    run(g_rawCopy, SqlFragment(QString::fromLatin1(ok ? "COMMIT" : "ROLLBACK")));
    return ok;
}

// Follow-ups, deals and pictures still filed under a link number.
qint64 detailsLeft(qint64 link)
{
    qint64 left = 0;
    for (const char *detail : {"T_gjREC", "T_cjREC", "t_imageREC"})
        left += readInts(g_rawCopy, SqlFragment(QStringLiteral("select count(*) from ") + QLatin1String(detail)) + byLink(link))
                    .value(0);
    return left;
}

qint64 linkOf(qint64 id)
{
    return readInts(g_rawCopy, SqlFragment(QStringLiteral("select F_mainID from House where F_ID = ?"), {id})).value(0);
}

// A recycled house with follow-ups, deals and pictures deleted for good, a
// different house in every run; the raw side deletes houses of its own.
void deleteForGood(benchmark::State &state)
{
    const RecycleBin bin(RecordKind::House);
    Pair pair;
    size_t next = 0;
    bool gone = true;
    qint64 details = 0; // follow-ups, deals and pictures the timed deletes took
    for (auto _ : state) {
        if (next >= g_oursToDelete.size() || next >= g_rawToDelete.size()) {
            state.SkipWithError("too few recycled houses with details");
            break;
        }
        const qint64 ours = g_oursToDelete.at(next);
        const qint64 raw = g_rawToDelete.at(next);
        ++next;
        const qint64 oursLink = linkOf(ours);
        const qint64 rawLink = linkOf(raw);
        details += detailsLeft(oursLink);
        const auto start = Stopwatch::now();
        const bool deleted = bin.deleteForGood(*g_copy, ours).done;
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;

        const auto rawStart = Stopwatch::now();
        const bool rawDeleted = rawDeleteForGood(raw);
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
        gone = gone && deleted && rawDeleted && linkOf(ours) == 0 && linkOf(raw) == 0 && detailsLeft(oursLink) == 0
               && detailsLeft(rawLink) == 0;
    }
    report(state, "RecycleBin/delete_for_good", pair);
    state.counters["deleted"] = double(pair.runs);
    if (pair.runs > 0)
        state.counters["details_per_house"] = double(details) / double(pair.runs);
    if (!gone)
        state.SkipWithError("a house or its details were not deleted");
}

// ------------------------------------------------------------ matching

MatchStore::PickFilter noFilter()
{
    return {};
}

// The client list of the pick dialog for a house with matches and three
// clients already picked in the window, run as the dialog runs it (keys on
// the user-interface thread) until its first screen is read.
void pickQuery(benchmark::State &state)
{
    const LoginSession session = adminSession(*g_dm);
    GridModel model(*g_dm);
    setUpModel(model, *g_dm, session, GridLayoutNames::ClientPicker, RecordDefinition::clients().maskedColumns,
               QStringLiteral("F_empName"));
    const GridQuery query =
        MatchStore::pickQuery(RecordKind::House, g_matchedHouseLink, g_pending, noFilter(), session, g_dm->dialect());
    qint64 rawRows = 0;
    rawList(g_raw, query, &rawRows);
    Pair pair;
    bool same = true;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        model.setQuery(MatchStore::pickQuery(RecordKind::House, g_matchedHouseLink, g_pending, noFilter(), session,
                                             g_dm->dialect()));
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
    report(state, "Match/pick_query", pair);
    state.counters["rows"] = model.rowCount();
    state.counters["raw_rows"] = double(rawRows);
    state.counters["matches"] = double(g_matchedHouseMatches);
    if (!same)
        state.SkipWithError("the grid listed other rows than the statement");
}

// Notes the first paint of a widget, which is when the user sees it.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The raw side of opening the pick dialog: its stored layout, the
// transaction types of its third field, the client type tree, then the list.
qint64 rawPickDialog(const GridQuery &query)
{
    qint64 bytes = readAll(g_raw, SqlFragment(QStringLiteral("Select * from cfg_Grid Where (F_name = :name and F_fieldname <> '') order by F_Order"),
                                              {GridLayoutNames::ClientPicker}));
    bytes += readAll(g_raw, SqlFragment(QStringLiteral("select F_name from t_code where F_type = ? order by F_ID"),
                                        {QStringLiteral("jytype")}));
    bytes += readAll(g_raw, SqlFragment(QStringLiteral("select F_code,F_name,F_likecode from t_treecode where F_flag = ? order by F_code"),
                                        {TreeCodeService::clientTypeFlag()}));
    return bytes + rawList(g_raw, query);
}

// The real pick dialog: built, given the picks of the window, its list run,
// shown, until its grid has painted. Closing it is counted apart.
void pickDialog(benchmark::State &state)
{
    const LoginSession session = adminSession(*g_dm);
    const GridQuery query =
        MatchStore::pickQuery(RecordKind::House, g_matchedHouseLink, g_pending, noFilter(), session, g_dm->dialect());
    qint64 rawRows = 0;
    rawList(g_raw, query, &rawRows);
    Pair pair;
    double closing = 0;
    bool shown = true;
    // The process's first dialog pays for fonts and styles the later ones find ready.
    static double first = 0;
    for (auto _ : state) {
        PaintWatcher watcher;
        const auto start = Stopwatch::now();
        auto dialog = std::make_unique<ClientPickerDialog>(*g_dm, session, g_matchedHouseLink);
        dialog->grid()->view()->viewport()->installEventFilter(&watcher);
        dialog->setPending(g_pending);
        dialog->runQuery();
        dialog->show();
        QElapsedTimer patience;
        patience.start();
        while (!watcher.painted && patience.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        if (first == 0)
            first = seconds;
        const GridModel *model = dialog->grid()->model();
        shown = shown && watcher.painted && model->rowCount() == rawRows && model->cachedChunks() > 0;

        const auto closed = Stopwatch::now();
        dialog->close();
        waitForFooter(*model);
        dialog.reset();
        QCoreApplication::processEvents();
        closing += secondsSince(closed);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(rawPickDialog(query));
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, "Match/pick_dialog", pair);
    if (pair.runs > 0)
        state.counters["close_ms"] = closing / double(pair.runs) * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["rows"] = double(rawRows);
    if (!shown)
        state.SkipWithError("the dialog did not paint its list");
}

// ------------------------------------------------------------ setting up

// The data the benchmarks need, looked up in the cached file: the busy day
// and the matched house with the clients picked before the dialog opens.
bool findSubjects()
{
    sqlite3_stmt *stmt =
        prepare(g_raw, SqlFragment(QStringLiteral("select F_awokeDate, count(*) from T_gjREC where F_SJdate > ? "
                                                  "group by 1 order by 2 desc limit 1"),
                                   {SqlDialect::dateValue(SqlDialect::emptyDate())}));
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        g_busyDay = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                                      Qt::ISODate);
    sqlite3_finalize(stmt);

    stmt = prepare(g_raw, SqlFragment(QStringLiteral("select F_fyID, count(*) from T_FYcltLink group by 1 order by 2 desc limit 1")));
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        g_matchedHouseLink = sqlite3_column_int64(stmt, 0);
        g_matchedHouseMatches = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);

    // The first clients of the dialog's list: picked, they are the rows that
    // would otherwise open it.
    const QList<qint64> picked = readInts(
        g_raw, SqlFragment(QStringLiteral("select F_mainID from Client where F_flag = ? and F_mainID > ? and F_mainID not in "
                                          "(select F_cltID from T_FYcltLink where F_fyID = ? and F_cltID is not null) "
                                          "order by F_code, F_ID limit ?"),
                           {0, 0, g_matchedHouseLink, 3}));
    g_pending = QSet<qint64>(picked.cbegin(), picked.cend());
    if (!g_busyDay.isValid() || g_matchedHouseLink <= 0 || g_pending.size() != 3) {
        std::fprintf(stderr, "The benchmark database has no reminders or no matches.\n");
        return false;
    }
    return true;
}

// Fills the copy's recycle bin and files pictures under the houses the
// deletes will take, all before the program's connection opens the copy.
bool prepareCopy()
{
    const int recycled = RecycleBin::RecycledFlag;
    bool ok = run(g_rawCopy, SqlFragment(QStringLiteral("BEGIN IMMEDIATE")));
    // Spread over the code order, as recycling day by day leaves them.
    ok = ok
         && run(g_rawCopy, SqlFragment(QStringLiteral("update House set F_flag = ? where F_ID in (select F_ID from House "
                                                      "where F_flag = ? and F_ID % ? = ? order by F_ID limit ?)"),
                                       {recycled, 0, 9, 4, ExtraRecycledHouses}))
         && sqlite3_changes(g_rawCopy) == ExtraRecycledHouses;
    // Houses that own their link number (the engine keeps it unique), so that
    // a delete takes their details with them.
    const QList<qint64> withDetails = readInts(
        g_rawCopy,
        SqlFragment(QStringLiteral("select H.F_ID from House as H where H.F_flag = ? and H.F_mainID > ? "
                                   "and exists (select 1 from T_gjREC as g where g.F_mainID = H.F_mainID) "
                                   "and exists (select 1 from T_cjREC as c where c.F_mainID = H.F_mainID) "
                                   "order by H.F_ID limit ?"),
                    {recycled, 0, 2 * Deletes}));
    QByteArray picture(PictureBytes, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 131 + 7) & 0xff);
    for (int i = 0; ok && i < withDetails.size(); ++i) {
        const qint64 id = withDetails.at(i);
        const qint64 link = linkOf(id);
        for (int p = 0; ok && p < PicturesPerHouse; ++p)
            ok = run(g_rawCopy,
                     SqlFragment(QStringLiteral("insert into t_imageREC (F_mainID, F_FileName, F_imagePath, F_FileExt, "
                                                "F_SETimage, F_Caption) values (?, ?, ?, ?, ?, ?)"),
                                 {link, QStringLiteral("外景%1").arg(p + 1), QString(), QStringLiteral(".jpg"), picture,
                                  QStringLiteral("外景")}));
        (i % 2 == 0 ? g_oursToDelete : g_rawToDelete).push_back(id);
    }
    ok = run(g_rawCopy, SqlFragment(QString::fromLatin1(ok ? "COMMIT" : "ROLLBACK"))) && ok;
    if (!ok || withDetails.size() < 2 * Deletes) {
        std::fprintf(stderr, "The copy could not be prepared (%d recycled houses with details).\n", int(withDetails.size()));
        return false;
    }
    return true;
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
    if (!adminSession(dm).isValid()) {
        std::fprintf(stderr, "No admin in the benchmark database.\n");
        return 1;
    }
    if (!findSubjects())
        return 1;

    // The bin and the deletes work on a copy, so the cached file stays what
    // the other benchmarks measure. Opened and upgraded above, the file may
    // still have pages in its write-ahead log: they go into the file first.
    QTemporaryDir copyFolder;
    const QString copyFile = copyFolder.filePath(Database::databaseFileName());
    if (!dm.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !QFile::copy(dm.databaseFile(), copyFile)) {
        std::fprintf(stderr, "Cannot copy the benchmark database to %s\n", qPrintable(copyFile));
        return 1;
    }
    if (sqlite3_open_v2(copyFile.toUtf8().constData(), &g_rawCopy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(copyFile));
        return 1;
    }
    // Another connection may be between two steps of its own write.
    sqlite3_busy_timeout(g_rawCopy, 10000);
    if (!prepareCopy())
        return 1;
    Database copy;
    if (!copy.openDatabase(copyFolder.path(), false).ok()) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(copyFile));
        return 1;
    }
    g_copy = &copy;

    const std::vector<std::pair<ReminderQueries::Kind, std::string>> kinds{
        {ReminderQueries::HouseFollowUps, "house_follow_ups"},
        {ReminderQueries::HouseDeals, "house_deals"},
        {ReminderQueries::ClientFollowUps, "client_follow_ups"}};
    const std::string busy = "busy_day_" + g_busyDay.toString(Qt::ISODate).toStdString();
    for (const auto &entry : kinds) {
        const ReminderQueries::Kind kind = entry.first;
        for (const auto &[dayValue, dayName] : {std::pair{QDate(), std::string("today")}, std::pair{g_busyDay, busy}}) {
            const QDate day = dayValue;
            const std::string name = "Reminders/" + entry.second + "/" + dayName;
            benchmark::RegisterBenchmark(name.c_str(), [kind, day, name](benchmark::State &state) {
                reminders(state, kind, day, name);
            })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
        }
    }
    for (const auto &entry : {std::pair{RecordKind::House, std::string("RecycleBin/houses")},
                              std::pair{RecordKind::Client, std::string("RecycleBin/clients")}}) {
        const RecordKind kind = entry.first;
        const std::string name = entry.second;
        benchmark::RegisterBenchmark(name.c_str(), [kind, name](benchmark::State &state) {
            recycleBinList(state, kind, name);
        })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    benchmark::RegisterBenchmark("Match/pick_query", pickQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("Match/pick_dialog", pickDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    // Each run takes a house of its own, so the count is fixed.
    benchmark::RegisterBenchmark("RecycleBin/delete_for_good", deleteForGood)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Deletes);

    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    std::printf("  busy day %s; house link %lld with %lld match(es), 3 clients picked; %d extra houses recycled in the copy\n",
                qPrintable(g_busyDay.toString(Qt::ISODate)), g_matchedHouseLink, g_matchedHouseMatches,
                ExtraRecycledHouses);
    if (shownMessages() > 0)
        std::printf("  The code showed %d message(s): see above.\n", shownMessages());
    benchmark::Shutdown();
    sqlite3_close(g_rawCopy);
    sqlite3_close(g_raw);
    return shownMessages() > 0 ? 1 : 0;
}
