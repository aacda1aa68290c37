// The four statistics lists of follow-ups, deals and matches on a generated
// office of 200,000 houses and 100,000 clients whose houses have 1,000,000
// follow-ups between them, logged in as admin: the window's query
// requested, its keys read, and its first screen read, against the same
// statements on the engine's own interface in the same run.

#include "BenchLists.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DetailStatistics.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "LoginSession.h"
#include "SqlDialect.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

using namespace QuellonBench;
using namespace Quellon;

namespace {

Database *g_dm = nullptr;
sqlite3 *g_raw = nullptr;

// The generated office writes about 1.5 follow-ups a house; an office that
// has worked for years holds more. The copy measured is filled up to this.
constexpr qint64 HouseFollowUps = 1000000;

bool run(sqlite3 *db, const QString &sql, const QVariantList &values = {})
{
    sqlite3_stmt *stmt = prepare(db, sql, values);
    const bool done = stmt && sqlite3_step(stmt) == SQLITE_DONE;
    if (stmt && !done)
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return done;
}

// Older follow-ups of the same houses, copied from the ones there with their
// dates a year and more back, until there are HouseFollowUps of them.
bool fillFollowUps(sqlite3 *db)
{
    bool ok = run(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (int round = 1; ok; ++round) {
        const qint64 have = readInts(db, SqlFragment(QStringLiteral("select count(*) from T_gjREC"))).value(0);
        if (have >= HouseFollowUps)
            break;
        ok = run(db,
                 QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate, F_GJcaption, F_GJmode, F_empName, F_memo1, "
                                "F_IFawoke, F_awokeDate, F_TSnum, F_SJdate) "
                                "select F_mainID, date(F_GJdate, ?), F_GJcaption, F_GJmode, F_empName, F_memo1, "
                                "0, F_awokeDate, 0, F_SJdate from T_gjREC order by F_ID limit ?"),
                 {QStringLiteral("-%1 days").arg(400 * round), HouseFollowUps - have});
    }
    return ok && run(db, QStringLiteral("COMMIT"));
}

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
    if (name.find("three conditions") != std::string::npos) {
        // What an office asks at the end of a quarter: this quarter's
        // telephone follow-ups of flats.
        for (int i = 0; i < config.fields.size(); ++i) {
            if (config.fields.at(i).name == QLatin1String("followUpMode"))
                conditions.texts[i] = QStringLiteral("电话");
            if (config.fields.at(i).name == QLatin1String("houseType"))
                conditions.texts[i] = QStringLiteral("住宅");
        }
        conditions.from = QDate::currentDate().addDays(-90);
    }
    GridModel model(*g_dm);
    GridColumns columns = GridLayoutStore(*g_dm).load(config.layoutName);
    model.setColumns(columns.isEmpty() ? config.defaultColumns : columns);
    model.setMasking(DetailStatistics::masking(kind, session));
    measureRequestedList(state, model, DetailStatistics::query(kind, conditions, session, g_dm->dialect()), g_raw, name);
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
        {DetailStatistics::HouseFollowUps, "", "", "house follow-ups, three conditions"},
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
    sqlite3 *cached = nullptr;
    if (!openBenchDatabase(dm, &cached))
        return 1;
    sqlite3_close(cached);
    // The follow-ups go into a copy, so the cached file stays what the other
    // benchmarks measure; the log's pages go into the file first.
    QTemporaryDir copyFolder;
    const QString copyFile = copyFolder.filePath(Database::databaseFileName());
    if (!dm.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !QFile::copy(dm.databaseFile(), copyFile)) {
        std::fprintf(stderr, "Cannot copy the benchmark database to %s\n", qPrintable(copyFile));
        return 1;
    }
    if (sqlite3_open_v2(copyFile.toUtf8().constData(), &g_raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !fillFollowUps(g_raw)) {
        std::fprintf(stderr, "Cannot fill the follow-ups of %s\n", qPrintable(copyFile));
        return 1;
    }
    Database copy;
    if (!copy.openDatabase(copyFolder.path(), false).ok()) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(copyFile));
        return 1;
    }
    g_dm = &copy;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    sqlite3_close(g_raw);
    return 0;
}
