// The house list of 200,000 houses, every column of its layout, exported to a
// workbook as the export command does (the list's keys, rows read in chunks
// by key on a connection of the export's own, cells typed by their display
// formats), against the same rows read by the engine's own interface in one
// statement and written with the workbook library directly, in the same run:
// time, rows per second and the growth of peak memory.

#include "BenchLists.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DisplayFormat.h"
#include "GridExport.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "HouseListQuery.h"
#include "ListDataset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>

using namespace Quellon;
using namespace QuellonBench;

namespace {

Database *g_dm = nullptr;
sqlite3 *g_raw = nullptr;

// The kernel's high-water mark counts the database pages mapped for reading
// as they are touched, which a pass over every row touches all of; the
// program's own memory (RssAnon) has no such mark, so it is sampled as the
// rows go.
struct AnonPeak
{
    double before = statusMb("RssAnon:");
    double peak = before;
    void sample() { peak = qMax(peak, statusMb("RssAnon:")); }
    double growth() const { return peak - before; }
};

// The house list's layout with every column shown, and the operator's money
// formats on the prices, as the main window shows it.
GridColumns houseColumns(Database &db)
{
    GridColumns columns = GridLayoutStore(db).load(GridLayoutNames::HouseMain);
    for (GridColumn &c : columns)
        c.visible = true;
    return GridLayoutStore::withNumberFormats(columns, QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"),
                                              QStringLiteral("#,##0.00"));
}

// The baseline: one statement over the list in its order, each cell written
// as the export types it (text with "@", numbers and dates with their
// format), straight from the engine's values.
qint64 writeDirectly(const GridQuery &query, const GridColumns &columns, const QString &path, AnonPeak &anon)
{
    sqlite3_stmt *stmt = prepare(g_raw, query.listSql());
    if (!stmt)
        return -1;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "房源资料");
    enum Kind { Text, Number, Date };
    struct Column
    {
        int source;
        Kind kind;
        lxw_format *format;
    };
    std::vector<Column> out;
    for (int p = 0; p < columns.size(); ++p) {
        const GridColumn &c = columns.at(p);
        worksheet_write_string(sheet, 0, lxw_col_t(p), c.caption.toUtf8().constData(), nullptr);
        int source = -1;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (c.field.section(QLatin1Char('.'), -1).compare(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                                               Qt::CaseInsensitive) == 0)
                source = i;
        }
        const QString display = c.displayFormat.trimmed();
        lxw_format *format = workbook_add_format(book);
        format_set_num_format(format, GridExport::numberFormat(display).toUtf8().constData());
        out.push_back({source, display.isEmpty() ? Text : DisplayFormat::isDateFormat(display) ? Date : Number, format});
    }
    qint64 row = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (++row % 256 == 0)
            anon.sample();
        for (size_t p = 0; p < out.size(); ++p) {
            const Column &c = out[p];
            if (c.source < 0 || sqlite3_column_type(stmt, c.source) == SQLITE_NULL)
                continue;
            const int type = sqlite3_column_type(stmt, c.source);
            if (c.kind == Number && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(p), sqlite3_column_double(stmt, c.source), c.format);
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c.source));
            if (qstrncmp(text, "1900-08-14", 10) == 0)
                continue;
            lxw_datetime moment{};
            if (c.kind == Date
                && std::sscanf(text, "%d-%d-%d %d:%d:%lf", &moment.year, &moment.month, &moment.day, &moment.hour,
                               &moment.min, &moment.sec)
                       >= 3)
                worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(p), &moment, c.format);
            else
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(p), text, c.format);
        }
    }
    sqlite3_finalize(stmt);
    return workbook_close(book) == LXW_NO_ERROR ? row : -1;
}

void exportHouseList(benchmark::State &state)
{
    const LoginSession session = adminSession(*g_dm);
    GridModel model(*g_dm);
    const GridColumns columns = houseColumns(*g_dm);
    model.setColumns(columns);
    const GridQuery query = HouseListQuery::query({}, session, g_dm->dialect());
    if (!model.setQuery(query) || model.rowCount() == 0) {
        state.SkipWithError("the house list did not open");
        return;
    }
    // The live houses; the recycled ones are not listed.
    const int listed = model.rowCount();
    QTemporaryDir folder;
    Pair pair;
    for (auto _ : state) {
        const QString ours = folder.filePath(QStringLiteral("ours.xlsx"));
        const double before = resetPeak();
        AnonPeak oursAnon;
        auto start = Stopwatch::now();
        {
            ListDataset rows(QStringLiteral("export"), *g_dm, model, -1);
            QString error;
            const auto sample = [&oursAnon](qint64, qint64) {
                oursAnon.sample();
                return true;
            };
            if (GridExport::write(ours, QStringLiteral("房源资料"), model.columns(), &rows, model.rowCount(), sample, &error)
                != GridExport::Outcome::Written) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
        const double oursSeconds = secondsSince(start);
        const double oursMb = peakGrowthMb(before);

        const QString raw = folder.filePath(QStringLiteral("raw.xlsx"));
        const double rawBefore = resetPeak();
        AnonPeak rawAnon;
        start = Stopwatch::now();
        const qint64 rawRows = writeDirectly(query, columns, raw, rawAnon);
        const double rawSeconds = secondsSince(start);
        const double rawMb = peakGrowthMb(rawBefore);
        if (rawRows != listed) {
            state.SkipWithError("the direct export failed");
            return;
        }
        state.SetIterationTime(oursSeconds);
        pair.ours += oursSeconds;
        pair.raw += rawSeconds;
        ++pair.runs;
        state.counters["rows_per_s"] = listed / oursSeconds;
        state.counters["raw_rows_per_s"] = listed / rawSeconds;
        state.counters["peak_mb"] = oursMb;
        state.counters["raw_peak_mb"] = rawMb;
        state.counters["anon_peak_mb"] = oursAnon.growth();
        state.counters["raw_anon_peak_mb"] = rawAnon.growth();
        std::printf("  %d rows x %d columns: export %.2f s (%.0f rows/s, %.1f MB file, peak +%.1f MB resident, "
                    "+%.1f MB own); direct %.2f s (%.0f rows/s, %.1f MB file, peak +%.1f MB resident, +%.1f MB own); "
                    "ratio %.2f\n",
                    listed, int(columns.size()), oursSeconds, listed / oursSeconds,
                    QFileInfo(ours).size() / 1048576.0, oursMb, oursAnon.growth(), rawSeconds, listed / rawSeconds,
                    QFileInfo(raw).size() / 1048576.0, rawMb, rawAnon.growth(), oursSeconds / rawSeconds);
        QFile::remove(ours);
        QFile::remove(raw);
    }
    report(state, "Export/house_list_xlsx", pair);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Database dm;
    if (!openBenchDatabase(dm, &g_raw))
        return 1;
    g_dm = &dm;
    benchmark::RegisterBenchmark("Export/house_list_xlsx", exportHouseList)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
