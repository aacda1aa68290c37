// A house with 200 pictures shown in the picture strip, the first time and
// when the user comes back to it, and an advanced house query with five
// conditions on a generated office of 200,000 houses, logged in as admin,
// each against a baseline in the same run.

#include "BenchLists.h"
#include "BenchSupport.h"
#include "Database.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "HouseListQuery.h"
#include "HouseQuery.h"
#include "ColumnMasking.h"
#include "ListSearch.h"
#include "LoginService.h"
#include "LoginSession.h"
#include "PictureStore.h"
#include "PictureStrip.h"
#include "RowCache.h"
#include "SqliteStatement.h"
#include "SqlDialect.h"
#include "ThumbnailCache.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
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
Database *g_copy = nullptr; // a copy holding the pictures
sqlite3 *g_rawCopy = nullptr;

constexpr int Pictures = 200;
// A camera photo of a few hundred kilobytes, as agencies file them.
const QSize PictureSize(1600, 1200);
constexpr int JpegQuality = 85;
// The house the user moves to and back from holds a few pictures of its own.
constexpr int OtherPictures = 3;

qint64 g_link = 0;      // the house with the 200 pictures
qint64 g_otherLink = 0; // its neighbour
// The stored bytes of the 200 pictures, read back through the engine, for
// the baseline.
std::vector<QByteArray> g_stored;

// Picture data reads on the program's connection: the strip's cache reads a
// picture's bytes only to decode it, once per decode.
int g_dataReads = 0;

int countDataReads(unsigned, void *, void *, void *sql)
{
    if (qstrncmp(static_cast<const char *>(sql), "select F_SETimage from", 22) == 0)
        ++g_dataReads;
    return 0;
}

// ------------------------------------------------------------ pictures

// A photo-like picture: a gradient sky, shapes of many colours and a grain,
// different for every seed, so that JPEG has real work on every one.
QImage makePicture(int seed)
{
    QRandomGenerator random(quint32(seed) * 7919u + 17u);
    QImage image(PictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, PictureSize.height());
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 80 + random.bounded(100), 200 + random.bounded(55)));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 60 + random.bounded(120), 60 + random.bounded(120)));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 120; ++i) {
        const QColor colour = QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256),
                                              120 + random.bounded(136));
        const QRect r(random.bounded(PictureSize.width()), random.bounded(PictureSize.height()),
                      20 + random.bounded(400), 20 + random.bounded(300));
        painter.setPen(QPen(colour.darker(150), 1 + random.bounded(4)));
        painter.setBrush(colour);
        if (i % 3 == 0)
            painter.drawEllipse(r);
        else
            painter.drawRect(r);
    }
    painter.end();
    // A generator per pixel would make filing the pictures take minutes.
    quint32 state = random.generate() | 1u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state % 13) - 6;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                           qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image;
}

// Notes the paint of a widget, which is when the user sees it.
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

// Large enough that all 200 tiles lie in the viewport: the paint after
// showing covers every one of them.
QSize stripSize()
{
    return QSize(22 * (ThumbnailCache::TileSize + 24), 11 * (ThumbnailCache::TileSize + 30));
}

bool waitForPaint(const PaintWatcher &watcher)
{
    QElapsedTimer patience;
    patience.start();
    while (!watcher.painted && patience.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watcher.painted;
}

// Every tile there, with its picture, inside the viewport that was painted.
bool allTilesShown(const PictureStrip &strip)
{
    if (strip.count() != Pictures)
        return false;
    const QRect viewport = strip.viewport()->rect();
    for (int i = 0; i < strip.count(); ++i) {
        const QListWidgetItem *item = strip.item(i);
        if (item->icon().isNull() || !viewport.contains(strip.visualItemRect(item)))
            return false;
    }
    return true;
}

// The baseline: the stored bytes decoded at the tile's picture size, as the
// cache asks the reader for them.
qint64 decodeAll()
{
    qint64 pixels = 0;
    for (const QByteArray &data : g_stored) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setScaledSize(PictureSize.scaled(QSize(ThumbnailCache::Box, ThumbnailCache::Box), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        pixels += qint64(image.width()) * image.height();
    }
    return pixels;
}

// A new strip (its cache empty, as after starting the program) given the
// house, shown, until its viewport has painted all 200 tiles.
void firstShowing(benchmark::State &state)
{
    Pair pair;
    bool shown = true;
    int decodes = 0;
    for (auto _ : state) {
        auto strip = std::make_unique<PictureStrip>(*g_copy);
        strip->resize(stripSize());
        PaintWatcher watcher;
        strip->viewport()->installEventFilter(&watcher);
        g_dataReads = 0;
        const auto start = Stopwatch::now();
        strip->setHouse(g_link);
        strip->show();
        const bool painted = waitForPaint(watcher);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        decodes += g_dataReads;
        shown = shown && painted && allTilesShown(*strip);
        strip.reset();
        QCoreApplication::processEvents();

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(decodeAll());
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, "Pictures/first_showing", pair);
    if (pair.runs > 0)
        state.counters["decodes"] = double(decodes) / double(pair.runs);
    if (!shown)
        state.SkipWithError("the strip did not show 200 tiles with their pictures");
}

// One strip that has shown the house: the user moves to the next house and
// back. Only the move back is timed; the baseline is decoding the 200
// pictures, which the move back must not do again.
void backToHouse(benchmark::State &state)
{
    PictureStrip strip(*g_copy);
    strip.resize(stripSize());
    strip.setHouse(g_link);
    strip.show();
    QCoreApplication::processEvents();
    Pair pair;
    bool shown = true;
    int decodes = 0;
    for (auto _ : state) {
        strip.setHouse(g_otherLink);
        QCoreApplication::processEvents();
        PaintWatcher watcher;
        strip.viewport()->installEventFilter(&watcher);
        g_dataReads = 0;
        const auto start = Stopwatch::now();
        strip.setHouse(g_link);
        const bool painted = waitForPaint(watcher);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        decodes += g_dataReads;
        strip.viewport()->removeEventFilter(&watcher);
        shown = shown && painted && allTilesShown(strip);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(decodeAll());
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, "Pictures/back_to_house", pair);
    state.counters["decodes"] = double(decodes);
    if (!shown)
        state.SkipWithError("the strip did not show 200 tiles with their pictures");
    if (decodes > 0)
        state.SkipWithError("coming back to the house decoded pictures again");
}

// ------------------------------------------------------------ advanced query

// Five fields of the house query window filled with values the generated
// office holds, the entry-date range on.
HouseQuery advancedQuery()
{
    HouseQuery query(g_dm->dialect());
    HouseQuery::Values &v = query.values();
    v.houseType = QStringLiteral("住宅");
    v.layout = QStringLiteral("两室一厅");
    v.region = QStringLiteral("\\\\杭州市\\西湖区");
    v.name = QStringLiteral("金色");
    v.entered.enabled = true;
    v.entered.from = QDate(2026, 1, 1);
    v.entered.to = QDate(2026, 12, 31);
    return query;
}

GridQuery listQuery(const HouseQuery &query, const LoginSession &session)
{
    ListSearch search;
    search.advanced = query.condition();
    return HouseListQuery::query(search, session, g_dm->dialect());
}

// The query window's result as the house page runs it: the condition made
// of the fields, the page's list statement with it, its keys read on the
// user-interface thread, until the first screen is read.
void advancedFiveConditions(benchmark::State &state)
{
    const LoginSession session = adminSession(*g_dm);
    GridModel model(*g_dm);
    const GridColumns columns = GridLayoutStore(*g_dm).load(GridLayoutNames::HouseMain);
    model.setColumns(
        GridLayoutStore::withNumberFormats(columns, session.amountFormat, session.priceFormat, session.valueFormat));
    ColumnMasking masking;
    masking.enabled = session.masked;
    masking.operatorName = session.operatorName;
    masking.maskedFields = HouseListQuery::maskedFields();
    model.setMasking(masking);
    const HouseQuery query = advancedQuery();
    const GridQuery statement = listQuery(query, session);
    qint64 rawRows = 0;
    rawList(g_raw, statement, &rawRows);
    Pair pair;
    bool same = true;
    for (auto _ : state) {
        const auto start = Stopwatch::now();
        model.setQuery(listQuery(query, session));
        benchmark::DoNotOptimize(readScreen(model));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pair.ours += seconds;
        same = same && model.rowCount() == rawRows;
        waitForFooter(model);

        const auto rawStart = Stopwatch::now();
        benchmark::DoNotOptimize(rawList(g_raw, statement));
        pair.raw += secondsSince(rawStart);
        ++pair.runs;
    }
    report(state, "Query/advanced_five_conditions", pair);
    state.counters["rows"] = model.rowCount();
    state.counters["raw_rows"] = double(rawRows);
    if (!same)
        state.SkipWithError("the grid listed other rows than the statement");
    if (rawRows == 0)
        state.SkipWithError("the query found no house: pick values the demo data holds");
}

// How the engine runs the query's key statement, for the summary.
QStringList keysPlan()
{
    const LoginSession session = adminSession(*g_dm);
    const SqlFragment keys = listQuery(advancedQuery(), session).keysSql();
    sqlite3_stmt *stmt = prepare(g_raw, SqlFragment(QStringLiteral("EXPLAIN QUERY PLAN ") + keys.sql(), keys.values()));
    QStringList steps;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return steps;
}

// ------------------------------------------------------------ setting up

// Two live neighbouring houses from the middle of the table, each the only
// holder of its link number.
bool findHouses()
{
    const QList<qint64> links = readInts(
        g_rawCopy, SqlFragment(QStringLiteral("select F_mainID from House where F_flag = ? and F_mainID > ? "
                                              "and F_ID >= (select max(F_ID) from House) / ? order by F_ID limit ?"),
                               {0, 0, 2, 2}));
    if (links.size() != 2)
        return false;
    g_link = links.at(0);
    g_otherLink = links.at(1);
    return true;
}

// Files the pictures through the program's store, as the add command does
// with a file the user picked, then reads the stored bytes back.
bool filePictures(const QString &folder)
{
    PictureStore store(*g_copy);
    for (int i = 0; i < Pictures + OtherPictures; ++i) {
        const QString path = folder + QStringLiteral("/照片%1.jpg").arg(i + 1);
        if (!makePicture(i).save(path, "JPEG", JpegQuality))
            return false;
        const qint64 link = i < Pictures ? g_link : g_otherLink;
        const PictureStore::Result r = store.addFromFile(link, path, PictureStore::proposedCaption(path));
        QFile::remove(path);
        if (!r.ok()) {
            std::fprintf(stderr, "Storing picture %d failed: %s\n", i + 1, qPrintable(r.message));
            return false;
        }
    }
    sqlite3_stmt *stmt = prepare(
        g_rawCopy, SqlFragment(QStringLiteral("select F_SETimage from t_imageREC where F_mainID = ? order by F_ID"), {g_link}));
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        g_stored.emplace_back(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return int(g_stored.size()) == Pictures;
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

    // The pictures go into a copy, so the cached file stays what the other
    // benchmarks measure. Opened and upgraded above, the file may still have
    // pages in its write-ahead log: they go into the file first.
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
    sqlite3_busy_timeout(g_rawCopy, 10000);
    Database copy;
    if (!copy.openDatabase(copyFolder.path(), false).ok()) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(copyFile));
        return 1;
    }
    g_copy = &copy;
    QTemporaryDir pictureFolder;
    if (!findHouses() || !filePictures(pictureFolder.path())) {
        std::fprintf(stderr, "The pictures could not be filed in the copy.\n");
        return 1;
    }
    qint64 storedBytes = 0;
    for (const QByteArray &data : g_stored)
        storedBytes += data.size();
    sqlite3 *engine = SqliteStatement::handleOf(copy.database());
    if (!engine) {
        std::fprintf(stderr, "The copy's connection is not an SQLite one.\n");
        return 1;
    }
    sqlite3_trace_v2(engine, SQLITE_TRACE_STMT, countDataReads, nullptr);

    benchmark::RegisterBenchmark("Pictures/first_showing", firstShowing)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    // Each run also decodes the 200 pictures for the baseline (0.7 s): a
    // fixed count keeps the program's run short.
    benchmark::RegisterBenchmark("Pictures/back_to_house", backToHouse)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("Query/advanced_five_conditions", advancedFiveConditions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);

    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    std::printf("  house link %lld with %d pictures of %dx%d, %.0f KB each on average; %d picture(s) on link %lld\n",
                g_link, Pictures, PictureSize.width(), PictureSize.height(),
                double(storedBytes) / Pictures / 1024.0, OtherPictures, g_otherLink);
    std::printf("  advanced query keys: %s\n", qPrintable(keysPlan().join(QStringLiteral("; "))));
    if (shownMessages() > 0)
        std::printf("  The code showed %d message(s): see above.\n", shownMessages());
    benchmark::Shutdown();
    sqlite3_close(g_rawCopy);
    sqlite3_close(g_raw);
    return shownMessages() > 0 ? 1 : 0;
}
