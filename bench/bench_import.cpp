// Importing 100,000 houses from a workbook: reading the sheet into the
// preview (with every cell checked and the duplicate lookups), and writing
// the rows into an office database in one transaction. Each is set against
// reading the same file with the reader alone, in the same iteration; the
// peak of resident memory over the whole import is reported too.
//
// The workbook is made once from the generated office: its first 100,000
// houses under the import template's headers, prices as numbers and entry
// dates as dates, as an office's own sheet would hold them.

#include "BenchSupport.h"
#include "Database.h"
#include "ImportMapping.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "LoginSession.h"
#include "SheetReader.h"
#include "SheetTable.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace QuellonBench;
using namespace Quellon;

constexpr int SheetRows = 100000;
QString g_workbook;
QTemporaryDir *g_work = nullptr;

bool makeWorkbook(const QString &path)
{
    Database source;
    if (!source.openDatabase(QFileInfo(benchDatabase()).absolutePath(), false).ok())
        return false;
    const QList<ImportColumn> columns = ImportMapping::read(source, RecordKind::House);
    XlsxWriter writer(path);
    if (!writer.open(QStringLiteral("房源")))
        return false;
    const int date = writer.format(QStringLiteral("yyyy-mm-dd"));
    QStringList names;
    for (int c = 0; c < columns.size(); ++c) {
        names << columns.at(c).column();
        writer.writeText(0, c, columns.at(c).header);
    }
    QSqlQuery q(source.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select %1 from House order by F_ID limit %2").arg(names.join(QLatin1Char(',')))
                    .arg(SheetRows)))
        return false;
    int row = 1;
    while (q.next()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = q.value(c);
            const EditField::Kind kind = columns.at(c).field->kind;
            if (kind == EditField::Number)
                writer.writeNumber(row, c, v.toDouble());
            else if (kind == EditField::EntryDate && v.toDate().isValid())
                writer.writeDateTime(row, c, QDateTime(v.toDate(), QTime(0, 0)), date);
            else if (!v.toString().isEmpty())
                writer.writeText(row, c, v.toString());
        }
        ++row;
    }
    return row > SheetRows && writer.commit();
}

// The floor: every row of the sheet handed over by the reader, nothing kept.
double readAlone(qint64 *cells)
{
    const auto start = Stopwatch::now();
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(g_workbook);
    if (!reader || !reader->open(g_workbook))
        return 0;
    *cells = 0;
    const bool read = reader->readSheet(reader->sheetNames().value(0), [cells](const SheetRow &row) {
        *cells += row.cells.size();
        return true;
    });
    return read ? secondsSince(start) : 0;
}

void import(benchmark::State &state)
{
    Pair toPreview;
    Pair toWritten;
    double peak = 0;
    for (auto _ : state) {
        qint64 cells = 0;
        const double raw = readAlone(&cells);
        if (raw <= 0) {
            state.SkipWithError("the workbook could not be read");
            return;
        }
        const QString folder = g_work->filePath(QStringLiteral("office"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Database db;
        if (!db.openDatabase(folder, true).ok()) {
            state.SkipWithError("the office could not be made");
            return;
        }
        const double before = resetPeak();
        const auto start = Stopwatch::now();
        std::unique_ptr<SheetReader> reader = SheetReader::forFile(g_workbook);
        SheetTable sheet;
        if (!reader || !reader->open(g_workbook) || !sheet.load(*reader, reader->sheetNames().value(0))) {
            state.SkipWithError("the sheet could not be loaded");
            return;
        }
        ImportPreview preview(RecordDefinition::houses());
        preview.build(sheet, ImportMapping::read(db, RecordKind::House));
        preview.findExisting(db);
        const double previewed = secondsSince(start);
        LoginSession session;
        session.operatorName = QStringLiteral("admin");
        const ImportWriter::Result result = ImportWriter(db, session).write(preview, preview.goodRows());
        const double written = secondsSince(start);
        peak = qMax(peak, peakGrowthMb(before));
        if (!result.ok || result.written != SheetRows) {
            state.SkipWithError(qPrintable(QStringLiteral("import failed: %1 rows, %2").arg(result.written).arg(result.message)));
            return;
        }
        state.SetIterationTime(written);
        toPreview.ours += previewed;
        toPreview.raw += raw;
        ++toPreview.runs;
        toWritten.ours += written;
        toWritten.raw += raw;
        ++toWritten.runs;
        state.counters["cells"] = double(cells);
        db.closeDatabase();
    }
    report(state, "Import/to-preview", toPreview);
    pairs()["Import/to-written"] = toWritten;
    state.counters["written_ratio"] = toWritten.ours / toWritten.raw;
    state.counters["peak_growth_MB"] = peak;
    std::printf("Import of %d houses: peak resident memory grew by %.0f MB\n", SheetRows, peak);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    const QString demo = benchDatabase();
    if (demo.isEmpty()) {
        std::fprintf(stderr, "The benchmark database could not be created.\n");
        return 1;
    }
    QTemporaryDir work(QFileInfo(demo).absolutePath() + QStringLiteral("/import-XXXXXX"));
    g_work = &work;
    g_workbook = QFileInfo(demo).absoluteDir().filePath(QStringLiteral("import-100000.xlsx"));
    if (!QFileInfo::exists(g_workbook) && !makeWorkbook(g_workbook)) {
        std::fprintf(stderr, "The workbook to import could not be made.\n");
        return 1;
    }
    benchmark::RegisterBenchmark("Import/houses-xlsx", import)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    return 0;
}
