/*
 * Checks GridModel against plain SQL on the same database: what rows it lists, in what order, its
 * footer sums, prefix search, one-row refresh, masking, and how it survives failing or vanishing
 * rows. Read-only cases share one demo database filled once in initTestCase. Cases that change or
 * break data get their own small database from smallOffice. SumProbe and KeyProbe are SQLite
 * functions put on the model's sums and keys connections through its hooks, so a test can slow
 * that background work, make it fail, and count how far it got. Their state is static and shared,
 * so each test resets it first.
 */
#include "Clock.h"
#include "DatabaseCopier.h"
#include "DemoDataGenerator.h"
#include "GridModel.h"
#include "SqliteStatement.h"
#include "TestSupport.h"
#include "TestMain.h"
#include "WriteTransaction.h"

#include <QAbstractItemModelTester>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::MessageRecorder;

namespace {
// The layout most tests use: six columns, where column 0 carries a text footer, column 2
// (F_salePrice) is the only summed one, and column 5 names a field House lacks, which gives the
// empty-cell and failing-sum cases.
GridColumns houseColumns()
{
    GridColumns columns;
    // Only a FooterText column gets footer text; the default footer is FooterNone, so a plain
    // add() call makes a column with no footer.
    auto add = [&columns](const char *field, const char *caption, int footer = GridColumn::FooterNone) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.footer = footer;
        if (footer == GridColumn::FooterText)
            c.footerText = QStringLiteral("合计");
        columns << c;
    };
    // Its footer text is what footerText(0) must still show while sums are pending, masked or
    // failed.
    add("F_code", "编号", GridColumn::FooterText);
    add("F_name", "居住圈");
    add("F_salePrice", "售价(万元)", GridColumn::FooterSum);
    add("F_editDate", "录入日期");
    add("F_memo3", "备注");
    // Index 5 matters: listsWhatTheStatementLists expects an empty cell here, and
    // failedSumShowsTheErrorMark sums it to make the sum statement fail.
    add("F_NoSuchField", "无此字段");
    return columns;
}

// The trailing space lets callers append "and …" or " order by …" straight onto it, as
// footerSumsTheWholeList and codesInOrder do.
const QString HouseList = QStringLiteral("select * from House where (F_flag=0) ");

// With byTable the model reads rows by key from House. Without it, rows come through the statement
// itself, which is the case failedRowReadLeavesCellsEmpty breaks by renaming F_ID.
GridQuery houseQuery(bool byTable = true)
{
    GridQuery query(SqlFragment(HouseList), QStringLiteral("F_code"));
    if (byTable)
        query.setRowTable(QStringLiteral("House"));
    return query;
}

// The reference list every order check compares with. Callers pass an order that ends in F_ID,
// e.g. "F_code, F_ID", because that is the tie-break the model is expected to use. A failed exec
// is not checked: it yields an empty list, and the comparison then fails.
QStringList codesInOrder(Database &dm, const QString &order)
{
    QStringList codes;
    QSqlQuery q(dm.database());
    q.exec(HouseList + QStringLiteral(" order by ") + order);
    while (q.next())
        codes << q.value(QStringLiteral("F_code")).toString();
    return codes;
}

// A database of its own for a test that changes or breaks it: houses whose
// codes run 00000001 up and whose prices are known.
std::unique_ptr<FixtureDatabase> smallOffice(int houses)
{
    // Returned on the heap, so the caller owns it and it outlives the models made on it within the
    // test.
    auto office = std::make_unique<FixtureDatabase>();
    Database &dm = office->dm();
    // One transaction for all the inserts, so hundreds of rows cost one commit.
    WriteTransaction t(dm);
    for (int i = 1; i <= houses; ++i) {
        // i=7 gives F_mainID 7 and code "00000007". With codes padded to eight digits, text order
        // by F_code is numeric order, so row n-1 holds house n. The price is (i*37)%500, e.g. i=14
        // gives 518%500 = 18.
        insertRow(dm, QStringLiteral("House"),
                  {{"F_mainID", i}, {"F_code", QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))},
                   {"F_name", QStringLiteral("楼盘%1").arg(i)}, {"F_salePrice", (i * 37) % 500}});
    }
    t.commit();
    return office;
}

QString priceTotal(Database &dm)
{
    // Two decimals, to match the "0.00" display format that pricedColumns puts on the price
    // column.
    return QString::number(dm.queryText("select sum(F_salePrice) from House where F_flag=0").toDouble(), 'f', 2);
}

// The sums' connection gets this sum() in place of the engine's: the same
// total, and a way to slow one run down (a millisecond a row) or to fail.
struct SumProbe
{
    // Counts aggregate instances that received at least one row. Each gets the next number, so the
    // first sum run after reset() is run 1.
    static inline std::atomic<int> runs{0};
    // The run number to slow down. Runs start at 1, so the default 0 slows none.
    static inline std::atomic<int> slowRun{0};
    // Rows the slow run has stepped through. A total below the row count shows the run was stopped
    // rather than waited for.
    static inline std::atomic<int> stepsOfSlowRun{0};
    // When set, every step reports an error, so the whole sum statement fails.
    static inline std::atomic<bool> fails{false};

    // Per-aggregate state kept in sqlite3_aggregate_context. SQLite zero-fills it on first
    // allocation, so run == 0 means this is the first step.
    struct Total
    {
        int run;
        double sum;
        bool any;
    };

    // The fields are static and shared by every test, so each test that installs the probe calls
    // this first.
    static void reset(int slow = 0)
    {
        runs = 0;
        slowRun = slow;
        stepsOfSlowRun = 0;
        fails = false;
    }
    // Registered on that one connection only, as a one-argument aggregate named sum, so it
    // replaces the engine's sum() there and nowhere else. The return code is ignored.
    static void install(const QSqlDatabase &db)
    {
        sqlite3_create_function_v2(SqliteStatement::handleOf(db), "sum", 1, SQLITE_UTF8, nullptr, nullptr, &step, &final, nullptr);
    }
    static void step(sqlite3_context *context, int, sqlite3_value **values)
    {
        // A null context means the allocation failed, and the row is skipped.
        auto *total = static_cast<Total *>(sqlite3_aggregate_context(context, sizeof(Total)));
        if (!total)
            return;
        // The run number is taken before the failure check, so a failing run is still counted.
        if (total->run == 0)
            total->run = ++runs;
        if (fails) {
            sqlite3_result_error(context, "the sum probe failed", -1);
            return;
        }
        // NULLs are skipped, and any records whether a non-null value was seen, so final() can
        // return NULL for empty or all-NULL input as the built-in sum does.
        if (sqlite3_value_type(values[0]) != SQLITE_NULL) {
            total->sum += sqlite3_value_double(values[0]);
            total->any = true;
        }
        // One millisecond a row: over 1000 houses the slow run would take about a second, which
        // leaves time to overtake or cancel it.
        if (total->run == slowRun) {
            ++stepsOfSlowRun;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static void final(sqlite3_context *context)
    {
        // Asking for size 0 returns null when step never allocated, i.e. no rows were summed, and
        // the result is then NULL.
        const auto *total = static_cast<Total *>(sqlite3_aggregate_context(context, 0));
        if (total && total->any)
            sqlite3_result_double(context, total->sum);
        else
            sqlite3_result_null(context);
    }
};

// The two-decimal format makes footerText(2) comparable with priceTotal().
GridColumns pricedColumns()
{
    GridColumns columns = houseColumns();
    columns[2].displayFormat = QStringLiteral("0.00");
    return columns;
}

// QStringList::filter matches substrings, so this counts every open Qt connection whose name
// contains "grid-sums-". It shows whether the model's sums connection exists.
int sumConnections()
{
    return int(QSqlDatabase::connectionNames().filter(QStringLiteral("grid-sums-")).size());
}

// As sumConnections, for the connection requested keys are read on.
int keyConnections()
{
    return int(QSqlDatabase::connectionNames().filter(QStringLiteral("grid-keys-")).size());
}

// keyprobe(value, delay) on the connection requested keys are read on: the
// value, after a pause of delay milliseconds; a negative delay fails. A
// statement thus says itself how slow it is. Slow calls are counted off the
// test's own thread, where the requested keys are read.
struct KeyProbe
{
    // Every call, on any thread, including calls with no delay.
    static inline std::atomic<int> calls{0};
    // Only calls that sleep and run off testThread, i.e. on the background key read.
    static inline std::atomic<int> slowCalls{0};
    // Written only in reset(), before any model that could call the probe exists.
    static inline std::thread::id testThread;

    static void reset()
    {
        calls = 0;
        slowCalls = 0;
        testThread = std::this_thread::get_id();
    }
    static void install(const QSqlDatabase &db)
    {
        // A two-argument scalar function, so only the call slot is given and no aggregate slots.
        sqlite3_create_function_v2(SqliteStatement::handleOf(db), "keyprobe", 2, SQLITE_UTF8, nullptr, &call, nullptr, nullptr, nullptr);
    }
    static void call(sqlite3_context *context, int, sqlite3_value **values)
    {
        ++calls;
        const int delay = sqlite3_value_int(values[1]);
        if (delay < 0) {
            sqlite3_result_error(context, "the key probe failed", -1);
            return;
        }
        if (delay > 0) {
            // In synchronousRunTakesOverARequest the probe also runs on the test thread. Those
            // sleeps are not counted, so slowCalls measures only the background read.
            if (std::this_thread::get_id() != testThread)
                ++slowCalls;
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        // Passing the first argument through unchanged keeps "between ? and ?" a plain filter on
        // F_mainID.
        sqlite3_result_value(context, values[0]);
    }
};

// Live houses whose F_mainID lies from first to last, each passed through
// keyprobe(); rows are read by table, where the probe is not needed.
GridQuery probedQuery(int delay, int first, int last)
{
    // Bound in placeholder order: delay, first, last. keyprobe is evaluated on every live row
    // before the range test, so probedQuery(2, 501, 1000) over 1000 houses makes 1000 calls, about
    // two seconds, though only 500 rows pass.
    GridQuery query(SqlFragment(QStringLiteral("select * from House where (F_flag=0) and keyprobe(F_mainID, ?) between ? and ?"),
                                {delay, first, last}),
                    QStringLiteral("F_code"));
    // Rows come by key from House, so reading cells never calls keyprobe. That matters because the
    // model's own connection has no such function unless a test installs it there.
    query.setRowTable(QStringLiteral("House"));
    return query;
}

// The expected keys in the model's default order, code then F_ID, for houses whose F_mainID lies
// in the range.
QList<qint64> keysOf(Database &dm, int first, int last)
{
    QList<qint64> keys;
    QSqlQuery q(dm.database());
    q.prepare("select F_ID from House where F_flag=0 and F_mainID between ? and ? order by F_code, F_ID");
    q.addBindValue(first);
    q.addBindValue(last);
    q.exec();
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

// The keys as the model lists them, row by row, for comparison with keysOf(Database&).
QList<qint64> keysOf(const GridModel &model)
{
    QList<qint64> keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.keyAt(row);
    return keys;
}

// Columns without sums: the sums' connection has no key probe.
GridColumns unsummedColumns()
{
    // With no summed column no sum statement runs. One would fail, because keyprobe exists only on
    // the keys connection and the requested statement calls it.
    GridColumns columns = houseColumns();
    for (GridColumn &c : columns)
        c.footer = GridColumn::FooterNone;
    return columns;
}

// The caption is the field name. The masking tests build their layouts from this.
GridColumn column(const char *field, int footer = GridColumn::FooterNone)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = c.field;
    c.footer = footer;
    return c;
}
} // namespace

// The model against the database: what it lists must be what SQL lists, in
// the same order, whatever part of the list is looked at.
class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsWhatTheStatementLists();
    void sortsInTheDatabase_data();
    void sortsInTheDatabase();
    void footerSumsTheWholeList();
    void footerNeverShowsAnOvertakenTotal_data();
    void footerNeverShowsAnOvertakenTotal();
    void failedSumShowsTheErrorMark_data();
    void failedSumShowsTheErrorMark();
    void sumConnectionEndsWithItsModel_data();
    void sumConnectionEndsWithItsModel();
    void findsByPrefix_data();
    void findsByPrefix();
    void refreshesOneRow();
    void memoryStaysBounded();
    void failedQueryIsReported();
    void failedRowReadLeavesCellsEmpty_data();
    void failedRowReadLeavesCellsEmpty();
    void deletedRowsLeaveTheList_data();
    void deletedRowsLeaveTheList();
    void passesTheModelChecker();
    void masksOtherSalespersonsContacts_data();
    void masksOtherSalespersonsContacts();
    void maskedColumnShowsNoFooterSum();
    void newerRequestSupersedesOlder_data();
    void newerRequestSupersedesOlder();
    void failedRequestIsReportedOnce_data();
    void failedRequestIsReportedOnce();
    void synchronousRunTakesOverARequest_data();
    void synchronousRunTakesOverARequest();
    void keyConnectionLetsGoOfTheFile_data();
    void keyConnectionLetsGoOfTheFile();

private:
    // Reads from the shared database at call time, so it reflects any row a test changed just
    // before.
    QStringList sqlCodes(const QString &order) { return codesInOrder(m_db.dm(), order); }
    // Reads column 0 through value(), which is F_code in every layout these tests pass.
    static QStringList modelCodes(const GridModel &model)
    {
        QStringList codes;
        for (int row = 0; row < model.rowCount(); ++row)
            codes << model.value(row, 0).toString();
        return codes;
    }
    // Shared by each test that does not make its own database. Some tests change single rows in
    // it, so the others compare against SQL read at the same moment, never against fixed figures.
    FixtureDatabase m_db;
};

void TestGridModel::initTestCase()
{
    // A fixed clock while generating, together with seed 7, makes the generated dates and data
    // repeat from run to run.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    // On a server the generator writes a temporary database file, and DatabaseCopier moves its
    // contents into the server database.
    if (m_db.onServer()) {
        // The generator writes a database file; the server gets a copy of one.
        QTemporaryDir dir;
        Database file;
        QVERIFY(file.openDatabase(dir.path(), true).ok());
        DemoDataGenerator generator(file, 7);
        QCOMPARE(generator.generate(3000), DemoDataGenerator::Result::Done);
        DatabaseCopier copier;
        QCOMPARE(copier.copy(file.database(), m_db.dm().database()), DatabaseCopier::Result::Done);
    } else {
        DemoDataGenerator generator(m_db.dm(), 7);
        QCOMPARE(generator.generate(3000), DemoDataGenerator::Result::Done);
    }
    Clock::setFixed({});
    // A quote and a percent sign in the data must not disturb anything.
    QVERIFY(m_db.dm().execute("update House set F_name = 'O''Brien 50%' where F_mainID = 10"));
}

// The model must list exactly the live houses, in code order with F_ID as tie-break, and the
// quoted, percent-signed name must come through intact.
void TestGridModel::listsWhatTheStatementLists()
{
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList), QStringLiteral("F_code"))));
    QCOMPARE(model.rowCount(), int(m_db.dm().queryInt("select count(*) from House where F_flag=0")));
    QCOMPARE(modelCodes(model), sqlCodes(QStringLiteral("F_code, F_ID")));
    // The house renamed in initTestCase, found by its key whatever row it landed on.
    const int row = model.rowOfKey(m_db.dm().queryInt("select F_ID from House where F_mainID = 10"));
    QVERIFY(row >= 0);
    QCOMPARE(model.data(model.index(row, 1)).toString(), QStringLiteral("O'Brien 50%"));
    // A column whose field the statement does not have stays empty.
    QCOMPARE(model.data(model.index(row, 5)).toString(), QString());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("居住圈"));
}

void TestGridModel::sortsInTheDatabase_data()
{
    // Sort text in the form parseSort takes: lower-case fields, each followed by a direction and a
    // comma.
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("order");
    // F_ID follows the direction of the last sort key: "f_editdate DESC,f_code ASC," ends
    // ascending, so F_ID is ascending. A sort on price alone ends descending, so F_ID is
    // descending.
    QTest::newRow("price descending") << "f_saleprice DESC," << "F_salePrice desc, F_ID desc";
    QTest::newRow("name ascending") << "f_name ASC," << "F_name, F_ID";
    QTest::newRow("two keys") << "f_editdate DESC,f_code ASC," << "F_editDate desc, F_code, F_ID";
    QTest::newRow("code descending") << "f_code DESC," << "F_code desc, F_ID desc";
    // An empty sort returns to the default order, code then F_ID.
    QTest::newRow("back to the own order") << "" << "F_code, F_ID";
}

void TestGridModel::sortsInTheDatabase()
{
    QFETCH(QString, sort);
    QFETCH(QString, order);
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    GridQuery query(SqlFragment(HouseList), QStringLiteral("F_code"));
    query.setRowTable(QStringLiteral("House"));
    QVERIFY(model.setQuery(query));
    // Keys taken before sorting show that rowOfKey follows the new order rather than the old one.
    const qint64 first = model.keyAt(0);
    QCOMPARE(model.rowOfKey(first), 0);
    QCOMPARE(model.rowOfKey(model.keyAt(1)), 1);
    QVERIFY(model.setSort(GridQuery::parseSort(sort)));
    QCOMPARE(modelCodes(model), sqlCodes(order));
    // Finding a row by its key follows the new order.
    QCOMPARE(model.keyAt(model.rowOfKey(first)), first);
    QCOMPARE(model.rowOfKey(model.keyAt(model.rowCount() - 1)), model.rowCount() - 1);
}

void TestGridModel::footerSumsTheWholeList()
{
    GridModel model(m_db.dm());
    GridColumns columns = houseColumns();
    columns[2].displayFormat = QStringLiteral("0.00");
    model.setColumns(columns);
    // An extra condition appended to the list, so the sum must cover exactly the statement's rows
    // and not the whole table.
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList + QStringLiteral("and F_EmpName <> '' ")), QStringLiteral("F_code"))));
    QSqlQuery q(m_db.dm().database());
    // The reference sum, read before the price change below.
    QVERIFY(q.exec("select sum(F_salePrice) from House where F_flag=0 and F_EmpName <> ''") && q.next());
    QSignalSpy summed(&model, &GridModel::footerChanged);
    QTRY_VERIFY(!model.footerPending());
    QCOMPARE(model.footerText(2), QString::number(q.value(0).toDouble(), 'f', 2));
    // A sum asked for before the last one came back never shows the older figure.
    QVERIFY(m_db.dm().execute("update House set F_salePrice = F_salePrice + 1 where F_mainID = 20"));
    // Two refreshes in a row: the footer stays at the pending mark until the last one comes back.
    model.refreshFooter();
    model.refreshFooter();
    QCOMPARE(model.footerText(2), QStringLiteral("…"));
    QTRY_VERIFY(!model.footerPending());
    // Each matching row gained 1. Since F_mainID picks at most one house, the new total is the old
    // sum plus 0 or 1, depending on whether house 20 passes the list's filter.
    QCOMPARE(model.footerText(2), QString::number(q.value(0).toDouble() + (m_db.dm().queryInt("select count(*) from House where F_mainID = 20 and F_flag=0 and F_EmpName <> ''")), 'f', 2));
    QCOMPARE(model.footerText(0), QStringLiteral("合计"));
    QCOMPARE(model.footerText(1), QString());
}

void TestGridModel::footerNeverShowsAnOvertakenTotal_data()
{
    QTest::addColumn<bool>("firstIsRunning");
    QTest::newRow("overtaken before it starts") << false;
    QTest::newRow("overtaken while it runs") << true;
}

void TestGridModel::footerNeverShowsAnOvertakenTotal()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(bool, firstIsRunning);
    // At a millisecond a row the slow run would take about a second, so a stopped run leaves
    // stepsOfSlowRun well under 1000.
    constexpr int Houses = 1000;
    auto office = smallOffice(Houses);
    // Slowing run 1 makes the sum started by setQuery still be running when the refresh comes; 0
    // slows nothing.
    SumProbe::reset(firstIsRunning ? 1 : 0);
    GridModel model(office->dm());
    model.setSumConnectionHook(&SumProbe::install);
    model.setColumns(pricedColumns());
    QVERIFY(model.setQuery(houseQuery()));
    const QString stale = priceTotal(office->dm());
    if (firstIsRunning)
        QTRY_VERIFY(SumProbe::stepsOfSlowRun > 0);
    QStringList shown;
    // Records every figure the footer shows from here on, to prove that only the fresh one ever
    // appears.
    connect(&model, &GridModel::footerChanged, this, [&] { shown << model.footerText(2); });
    // A price rise of 1000 on one house makes the fresh total surely differ from the stale one.
    QVERIFY(office->dm().execute("update House set F_salePrice = F_salePrice + 1000 where F_mainID = 7"));
    model.refreshFooter();
    QCOMPARE(model.footerText(2), QStringLiteral("…"));
    QTRY_VERIFY(!model.footerPending());
    const QString fresh = priceTotal(office->dm());
    QVERIFY(fresh != stale);
    QCOMPARE(shown, QStringList{fresh});
    // Without a slow run only one sum ever executed: the one started by setQuery was dropped
    // before it began.
    QCOMPARE(SumProbe::runs.load(), firstIsRunning ? 2 : 1);
    // The first sum was stopped, not waited for: it would have read every row.
    if (firstIsRunning)
        QVERIFY2(SumProbe::stepsOfSlowRun < Houses, qPrintable(QString::number(SumProbe::stepsOfSlowRun)));
}

void TestGridModel::failedSumShowsTheErrorMark_data()
{
    // Two ways a sum fails: a summed field the statement lacks, or the probe reporting an error
    // part-way.
    QTest::addColumn<bool>("missingColumn");
    QTest::newRow("a summed column the list does not have") << true;
    QTest::newRow("the engine fails in the middle") << false;
}

void TestGridModel::failedSumShowsTheErrorMark()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(bool, missingColumn);
    auto office = smallOffice(300);
    SumProbe::reset();
    // Only the engine case makes the probe fail; the other fails because the column is missing.
    SumProbe::fails = !missingColumn;
    GridModel model(office->dm());
    model.setSumConnectionHook(&SumProbe::install);
    GridColumns columns = pricedColumns();
    // Summing the missing field makes the whole sum statement fail, so the price column shows the
    // error mark too.
    if (missingColumn)
        columns[5].footer = GridColumn::FooterSum;
    model.setColumns(columns);
    MessageRecorder messages;
    // The failure goes to the log with the engine's words, and MessageRecorder must see nothing,
    // so no message reaches the user.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(missingColumn ? "^grid footer sums: no such column" : "^grid footer sums: the sum probe failed"));
    QVERIFY(model.setQuery(houseQuery()));
    QTRY_VERIFY(!model.footerPending());
    QVERIFY(model.footerFailed());
    QCOMPARE(model.footerText(2), GridModel::footerErrorMark());
    QCOMPARE(model.footerText(0), QStringLiteral("合计"));
    QCOMPARE(messages.count(), 0);
    // The next sum that works shows its figure again.
    SumProbe::fails = false;
    // The missing-column case recovers by dropping that sum from the layout; the engine case
    // recovers with a plain refresh once the probe works again.
    if (missingColumn)
        model.setColumns(pricedColumns());
    else
        model.refreshFooter();
    QTRY_VERIFY(!model.footerPending());
    QCOMPARE(model.footerText(2), priceTotal(office->dm()));
}

void TestGridModel::sumConnectionEndsWithItsModel_data()
{
    // Whether the model dies while its sum runs, and whether the database is closed under it
    // first.
    QTest::addColumn<bool>("whileSumming");
    QTest::addColumn<bool>("closeDatabase");
    QTest::newRow("model destroyed after its sum") << false << false;
    QTest::newRow("model destroyed in the middle of a sum") << true << false;
    QTest::newRow("database closed in the middle of a sum") << true << true;
}

void TestGridModel::sumConnectionEndsWithItsModel()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(bool, whileSumming);
    QFETCH(bool, closeDatabase);
    auto office = smallOffice(1000);
    SumProbe::reset(whileSumming ? 1 : 0);
    // Counted before, so other tests' connections do not matter, only this model's one.
    const int before = sumConnections();
    {
        GridModel model(office->dm());
        model.setSumConnectionHook(&SumProbe::install);
        model.setColumns(pricedColumns());
        QVERIFY(model.setQuery(houseQuery()));
        if (whileSumming)
            QTRY_VERIFY(SumProbe::stepsOfSlowRun > 0);
        else
            QTRY_VERIFY(!model.footerPending());
        QCOMPARE(sumConnections(), before + 1);
        if (closeDatabase) {
            // The file is let go of before closeDatabase() returns: a restore
            // may copy over it next.
            office->dm().closeDatabase();
            QCOMPARE(sumConnections(), before);
            QVERIFY(SumProbe::stepsOfSlowRun < 1000);
            // After reopening, the same model sums again by itself and shows the right total.
            QVERIFY(office->dm().reopenDatabase());
            QTRY_VERIFY(!model.footerPending());
            QCOMPARE(model.footerText(2), priceTotal(office->dm()));
        }
    }
    // Leaving the scope destroyed the model, which must have removed its sums connection.
    QCOMPARE(sumConnections(), before);
    if (whileSumming)
        QVERIFY(SumProbe::stepsOfSlowRun < 1000);
}

void TestGridModel::findsByPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // A quote in the typed text must match the stored name O'Brien without breaking the search.
    QTest::newRow("quote") << "O'B" << true;
    QTest::newRow("letter case") << "o'brien" << true;
    // Taken as a wildcard, "%" would match any name; matched literally, no name starts with it.
    QTest::newRow("percent is literal") << "%" << false;
    QTest::newRow("nothing") << QStringLiteral("不存在的名称") << false;
}

void TestGridModel::findsByPrefix()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList), QStringLiteral("F_code"))));
    MessageRecorder messages;
    // Searches column 1, the names, for the first row whose value starts with the text, ignoring
    // letter case.
    const int row = model.findPrefix(1, text);
    QCOMPARE(row >= 0, found);
    if (found)
        QVERIFY(model.value(row, 1).toString().startsWith(text, Qt::CaseInsensitive));
    QCOMPARE(messages.count(), 0);
}

void TestGridModel::refreshesOneRow()
{
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList), QStringLiteral("F_code"))));
    const qint64 key = model.keyAt(5);
    // Reading first puts the row in the cache, so the later check proves refreshRow replaced
    // cached data rather than reading it for the first time.
    QVERIFY(!model.value(5, 1).toString().isEmpty()); // read into the cache
    QVERIFY(m_db.dm().execute(SqlFragment(QStringLiteral("update House set F_name = '改过的名称' where F_ID = ?"), {key})));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.refreshRow(key);
    // Exactly one dataChanged for the one refreshed row.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.value(5, 1).toString(), QStringLiteral("改过的名称"));
}

void TestGridModel::memoryStaysBounded()
{
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList), QStringLiteral("F_code"))));
    // Every seventh row through the whole list, touching each chunk in turn.
    for (int row = 0; row < model.rowCount(); row += 7)
        QVERIFY(!model.value(row, 0).toString().isEmpty());
    // Reading throughout the list must not keep more than 32 chunks cached at once.
    QVERIFY(model.cachedChunks() <= 32);
    // After earlier chunks were dropped, the last row still reads correctly.
    QCOMPARE(model.value(model.rowCount() - 1, 0).toString(), sqlCodes(QStringLiteral("F_code, F_ID")).constLast());
}

void TestGridModel::failedQueryIsReported()
{
    GridModel model(m_db.dm());
    model.setColumns(houseColumns());
    MessageRecorder messages;
    // A statement on a missing table fails at once: setQuery returns false and the model stays
    // closed and empty.
    QVERIFY(!model.setQuery(GridQuery(SqlFragment(QStringLiteral("select * from NoSuchTable")), QStringLiteral("F_code"))));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    // Unlike later read failures, this one reaches the user as an error message.
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    QVERIFY(messages.lastText().startsWith(QStringLiteral("打开操作失败，请检查数据连接... ")));
}

void TestGridModel::failedRowReadLeavesCellsEmpty_data()
{
    QTest::addColumn<bool>("byTable");
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<QString>("mending");
    QTest::addColumn<QString>("logged");
    // Each case breaks the table the way that row source uses it. The logged pattern covers both
    // the file engine's and the server's wording.
    QTest::newRow("table renamed, rows by table")
        << true << "alter table House rename to HouseGone" << "alter table HouseGone rename to House" << "(no such table|does not exist)";
    QTest::newRow("key column renamed, rows by statement")
        << false << "alter table House rename column F_ID to F_Gone" << "alter table House rename column F_Gone to F_ID"
        << "(no such column|does not exist)";
}

void TestGridModel::failedRowReadLeavesCellsEmpty()
{
    QFETCH(bool, byTable);
    QFETCH(QString, breaking);
    QFETCH(QString, mending);
    QFETCH(QString, logged);
    auto office = smallOffice(600);
    GridModel model(office->dm());
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(houseQuery(byTable)));
    MessageRecorder messages;
    QSignalSpy failed(&model, &GridModel::readFailed);
    // Broken after setQuery, so the keys are already listed and only reading cells fails.
    QVERIFY(office->dm().execute(breaking));
    // One warning with the engine's words for each chunk of rows, once.
    for (int chunk = 0; chunk < 3; ++chunk)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^grid rows: .*" + logged));
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(model.data(model.index(row, 0)).toString().isEmpty());
    // One user-facing report, however many chunks failed.
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(QStringLiteral("读取列表数据失败")), qPrintable(message));
    // The user message holds neither the engine's words nor the table name.
    QVERIFY2(!message.contains(QRegularExpression(logged)) && !message.contains("House"), qPrintable(message));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^grid search: .*" + logged));
    QCOMPARE(model.findPrefix(1, QStringLiteral("楼盘")), -1);
    QCOMPARE(messages.count(), 0);
    // Rows that could not be read are not rows that were deleted.
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 600);

    // Once the list has been read again, a new failure is told again.
    QVERIFY(office->dm().execute(mending));
    // Reloading after the repair resets the once-only report, so the next failure is reported
    // again.
    QVERIFY(model.reload());
    QCOMPARE(model.value(0, 0).toString(), QStringLiteral("00000001"));
    QVERIFY(office->dm().execute(breaking));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^grid rows: .*" + logged));
    // Row 599 lies in the last chunk, which was read again after the reload, so breaking the table
    // makes it fail afresh.
    QVERIFY(model.value(599, 0).toString().isEmpty());
    QCOMPARE(failed.count(), 2);
    QCOMPARE(messages.count(), 0);
}

void TestGridModel::deletedRowsLeaveTheList_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("how");
    // The first chunk has been read by the model checker: rows deleted
    // behind the list's back are looked for in the chunks after it.
    QTest::newRow("one row") << QList<int>{300} << "found while reading";
    // With chunks of 256, rows 510–511 end chunk 1 and 512–513 start chunk 2.
    QTest::newRow("a run across two chunks") << QList<int>{510, 511, 512, 513} << "found while reading";
    // Row 256 opens chunk 1, and row 599 is the last row of the list.
    QTest::newRow("first row of a chunk, last of the list") << QList<int>{256, 599} << "found while reading";
    QTest::newRow("rows apart") << QList<int>{260, 262, 400, 520} << "found while reading";
    QTest::newRow("rows read before, refreshed one by one") << QList<int>{0, 10, 300, 301} << "refreshed";
    // Sent to the recycle bin: still there by key, only the list's statement
    // leaves them out, and nothing reads the list again.
    QTest::newRow("taken out by the program, read or not") << QList<int>{0, 10, 300, 301, 599} << "taken out";
}

void TestGridModel::deletedRowsLeaveTheList()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, how);
    // Rows are read into the cache beforehand in every case except the one where the model must
    // find the deletions itself.
    const bool readBefore = how != QLatin1String("found while reading");
    auto office = smallOffice(600);
    GridModel model(office->dm());
    // Checks that each removal is signalled the way the item model rules require.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(houseQuery()));
    // The lookup by key is built before anything is removed: it must follow.
    QCOMPARE(model.rowOfKey(model.keyAt(599)), 599);
    QCOMPARE(model.rowOfKey(model.keyAt(598)), 598);
    QList<qint64> keys;
    for (int row : rows) {
        keys << model.keyAt(row);
        if (readBefore)
            QVERIFY(!model.value(row, 0).toString().isEmpty());
    }
    if (how == QLatin1String("taken out")) {
        // Flag 2 leaves the row in House, so reading it by key still works; only the list's
        // F_flag=0 condition drops it.
        for (qint64 key : keys)
            QVERIFY(office->dm().execute(SqlFragment(QStringLiteral("update House set F_flag = 2 where F_ID = ?"), {key})));
    } else {
        for (qint64 key : keys)
            QVERIFY(office->dm().deleteById("House", key));
    }
    MessageRecorder messages;
    QSignalSpy reloads(&model, &GridModel::reloaded);
    if (how == QLatin1String("taken out")) {
        // Removing keys takes the rows out directly, without a reload.
        for (qint64 key : keys)
            model.removeKey(key);
        QCOMPARE(reloads.count(), 0);
    } else if (readBefore) {
        for (qint64 key : keys)
            model.refreshRow(key);
    } else {
        // Found gone while the view reads: empty for now, never removed from
        // inside data().
        for (int row : rows)
            QVERIFY(model.data(model.index(row, 0)).toString().isEmpty());
        QCOMPARE(model.rowCount(), 600);
        QTRY_COMPARE(model.rowCount(), 600 - int(rows.size()));
    }
    QCOMPARE(model.rowCount(), 600 - int(rows.size()));
    for (qint64 key : keys)
        QCOMPARE(model.rowOfKey(key), -1);
    // Every row that remains still maps back to itself by key.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.rowOfKey(model.keyAt(row)), row);
    QCOMPARE(modelCodes(model), codesInOrder(office->dm(), QStringLiteral("F_code, F_ID")));
    // More events must not remove anything twice.
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 600 - int(rows.size()));
    QCOMPARE(messages.count(), 0);
}

void TestGridModel::passesTheModelChecker()
{
    GridModel model(m_db.dm());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(houseColumns());
    QVERIFY(model.setQuery(GridQuery(SqlFragment(HouseList), QStringLiteral("F_code"))));
    // false sorts descending, as the reversed keys in synchronousRunTakesOverARequest show.
    QVERIFY(model.setSort({{QStringLiteral("F_name"), false}}));
    // Closing under the checker must also be a correct reset.
    model.close();
}

// Where the salesperson field is: in the layout, only in the statement, or in neither.
enum SalespersonColumn { InLayout, NotInLayout, NotInList };

void TestGridModel::masksOtherSalespersonsContacts_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("salesperson");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("salespersonColumn");
    QTest::addColumn<bool>("byTable");
    QTest::addColumn<bool>("hidden");
    const QString zhang = QStringLiteral("张三");
    const QString li = QStringLiteral("李四");
    const QString phone = QStringLiteral("13800000001");
    QTest::newRow("own row") << true << zhang << zhang << phone << int(InLayout) << true << false;
    // The stored name is trimmed before the comparison, so it counts as the operator's own row.
    QTest::newRow("own row, name stored with spaces") << true << zhang << QStringLiteral(" 张三 ") << phone << int(InLayout) << true << false;
    QTest::newRow("other's row") << true << zhang << li << phone << int(InLayout) << true << true;
    QTest::newRow("other's row, rows by statement") << true << zhang << li << phone << int(InLayout) << false << true;
    // Another's row with no phone shows empty, not the mask.
    QTest::newRow("other's row without a contact") << true << zhang << li << QString() << int(InLayout) << true << true;
    QTest::newRow("masking off") << false << zhang << li << phone << int(InLayout) << true << false;
    // "Tom" and "tom" differ, so the row counts as another's.
    QTest::newRow("letter case counts") << true << "Tom" << "tom" << phone << int(InLayout) << true << true;
    QTest::newRow("own row, salesperson not in the layout") << true << zhang << zhang << phone << int(NotInLayout) << true << false;
    QTest::newRow("own row, salesperson not in the layout, rows by statement") << true << zhang << zhang << phone << int(NotInLayout) << false << false;
    QTest::newRow("other's row, salesperson not in the layout") << true << zhang << li << phone << int(NotInLayout) << true << true;
    // Whose row it is cannot be told: it counts as another's.
    QTest::newRow("own row of a list without salespersons") << true << zhang << zhang << phone << int(NotInList) << false << true;
    // An empty operator name does not match an empty salesperson: the row counts as another's.
    QTest::newRow("no operator name, no salesperson") << true << QString() << QString() << phone << int(InLayout) << true << true;
}

void TestGridModel::masksOtherSalespersonsContacts()
{
    QFETCH(bool, enabled);
    QFETCH(QString, operatorName);
    QFETCH(QString, salesperson);
    QFETCH(QString, phone);
    QFETCH(int, salespersonColumn);
    QFETCH(bool, byTable);
    QFETCH(bool, hidden);
    FixtureDatabase office;
    QVERIFY(office.dm().execute(SqlFragment(
        QStringLiteral("insert into House(F_mainID,F_code,F_EmpName,F_LXphone,F_salePrice) values(1,'00000001',?,?,120)"),
        {salesperson, phone})));
    GridModel model(office.dm());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Phone at index 1 and summed price at index 2. The salesperson column is appended only for
    // InLayout.
    GridColumns columns{column("F_code"), column("F_LXphone"), column("F_salePrice", GridColumn::FooterSum)};
    if (salespersonColumn == InLayout)
        columns << column("F_EmpName");
    model.setColumns(columns);
    // NotInList selects F_ID and the shown fields but no F_EmpName, so whose row it is cannot be
    // told.
    GridQuery query(SqlFragment(salespersonColumn == NotInList
                                    ? QStringLiteral("select F_ID, F_code, F_LXphone, F_salePrice from House where (F_flag=0)")
                                    : HouseList),
                    QStringLiteral("F_code"));
    if (byTable)
        query.setRowTable(QStringLiteral("House"));
    QVERIFY(model.setQuery(query));
    // Rows held from before the masking must not outlive it.
    QCOMPARE(model.value(0, 1).toString(), phone);

    // Masking as {enabled, operator name, fields}. The field is given in lower case yet masks
    // F_LXphone, since isColumnMasked(1) follows enabled.
    model.setMasking({enabled, operatorName, {QStringLiteral("f_lxphone")}});
    QCOMPARE(model.isColumnMasked(1), enabled);
    // E.g. another's row with a phone expects ColumnMasking::mask(); with no phone it expects an
    // empty string; an own row expects the phone itself.
    const QString shown = hidden && !phone.isEmpty() ? ColumnMasking::mask() : hidden ? QString() : phone;
    const QModelIndex cell = model.index(0, 1);
    QCOMPARE(model.data(cell).toString(), shown);
    QCOMPARE(model.data(cell, Qt::EditRole).toString(), shown);
    QCOMPARE(model.value(0, 1).toString(), shown);
    QCOMPARE(model.value(0, 0).toString(), QStringLiteral("00000001"));
    if (hidden && !phone.isEmpty()) {
        // Every role up to UserRole+16, so the number cannot leak through any role.
        for (int role = 0; role <= Qt::UserRole + 16; ++role)
            QVERIFY2(!model.data(cell, role).toString().contains(phone), qPrintable(QString::number(role)));
        const QMap<int, QVariant> all = model.itemData(cell);
        for (const QVariant &v : all)
            QVERIFY(!v.toString().contains(phone));
    }
    // Typing finds a row by its contact only where nothing is masked.
    if (!phone.isEmpty())
        QCOMPARE(model.findPrefix(1, phone.left(5)), enabled ? -1 : 0);
    // A row read again is masked alike.
    model.refreshRow(model.keyAt(0));
    QCOMPARE(model.data(cell).toString(), shown);
}

void TestGridModel::maskedColumnShowsNoFooterSum()
{
    auto office = smallOffice(300);
    GridModel model(office->dm());
    GridColumns columns = pricedColumns();
    // F_mainID becomes column 6. Over houses 1..300 its sum is 300*301/2 = 45150.
    columns << column("F_mainID", GridColumn::FooterSum);
    model.setColumns(columns);
    model.setMasking({true, QStringLiteral("张三"), {QStringLiteral("F_salePrice")}});
    QVERIFY(model.setQuery(houseQuery()));
    // The masked column shows no sum, neither while pending nor once done.
    QCOMPARE(model.footerText(2), QString());
    QTRY_VERIFY(!model.footerPending());
    QCOMPARE(model.footerText(2), QString());
    QCOMPARE(model.footerText(6), QStringLiteral("45150"));
    QCOMPARE(model.footerText(0), QStringLiteral("合计"));
    // Clearing the masking brings the price total back without a new query.
    model.setMasking({});
    QTRY_VERIFY(!model.footerPending());
    QCOMPARE(model.footerText(2), priceTotal(office->dm()));
}

void TestGridModel::newerRequestSupersedesOlder_data()
{
    QTest::addColumn<int>("overtaken");
    // 0: replaced before the slow read starts; 1: while it reads; 2: after its keys were read but
    // before they were taken in.
    QTest::newRow("before it starts") << 0;
    QTest::newRow("while it runs") << 1;
    QTest::newRow("after its keys were read") << 2;
}

void TestGridModel::newerRequestSupersedesOlder()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(int, overtaken);
    constexpr int Houses = 1000;
    auto office = smallOffice(Houses);
    KeyProbe::reset();
    GridModel model(office->dm());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Puts keyprobe on the model's keys connection, where requested statements run.
    model.setKeyConnectionHook(&KeyProbe::install);
    model.setColumns(unsummedColumns());
    // A synchronous listing of all 1000 houses: the rows that must stay while the request loads.
    QVERIFY(model.setQuery(houseQuery()));
    QList<QList<qint64>> shown;
    // Records the keys shown after each reset. Exactly one entry, the newer request's, is
    // expected.
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { shown << keysOf(model); });
    QSignalSpy reloaded(&model, &GridModel::reloaded);

    // Two milliseconds a row: the older read would take two seconds.
    model.requestQuery(probedQuery(overtaken == 1 ? 2 : 0, 501, Houses));
    QVERIFY(model.isLoading());
    if (overtaken == 1)
        QTRY_VERIFY(KeyProbe::slowCalls > 0);
    if (overtaken == 2) {
        // Read, and its keys on their way, but not taken in: no event loop runs.
        while (KeyProbe::calls < Houses)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The rows listed before stay meanwhile.
    QCOMPARE(model.rowCount(), Houses);
    QCOMPARE(model.value(0, 0).toString(), QStringLiteral("00000001"));
    // The newer request covers houses 1 to 10 with no delay.
    model.requestQuery(probedQuery(0, 1, 10));
    QTRY_VERIFY(!model.isLoading());
    // One reload only: the older result, even when already delivered, is dropped.
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(shown, QList<QList<qint64>>{keysOf(office->dm(), 1, 10)});
    QCOMPARE(model.value(9, 0).toString(), QStringLiteral("00000010"));
    // The older read was stopped, not waited for.
    QVERIFY2(KeyProbe::slowCalls < Houses, qPrintable(QString::number(KeyProbe::slowCalls)));
    QTest::qWait(20);
    // No late reset from the older request arrives afterwards.
    QCOMPARE(shown.size(), 1);
}

void TestGridModel::failedRequestIsReportedOnce_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("logged");
    QTest::newRow("statement cannot be prepared") << "select * from NoSuchTable" << "no such table";
    // A delay of -1 makes keyprobe fail on the first row, after the statement has prepared fine.
    QTest::newRow("engine fails while reading")
        << "select * from House where (F_flag=0) and keyprobe(F_mainID, -1) > 0" << "the key probe failed";
}

void TestGridModel::failedRequestIsReportedOnce()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(QString, statement);
    QFETCH(QString, logged);
    auto office = smallOffice(300);
    KeyProbe::reset();
    GridModel model(office->dm());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setKeyConnectionHook(&KeyProbe::install);
    model.setColumns(unsummedColumns());
    QVERIFY(model.setQuery(houseQuery()));
    MessageRecorder messages;
    QSignalSpy failed(&model, &GridModel::readFailed);
    QSignalSpy reloaded(&model, &GridModel::reloaded);
    // The engine's words go to the log under "grid keys:", once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^grid keys: " + logged));
    GridQuery broken(SqlFragment(statement), QStringLiteral("F_code"));
    broken.setRowTable(QStringLiteral("House"));
    model.requestQuery(broken);
    QTRY_VERIFY(!model.isLoading());
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(QStringLiteral("读取列表失败")), qPrintable(message));
    QVERIFY2(!message.contains(logged), qPrintable(message));
    // The failed request still ends in one reload, leaving the model closed and empty.
    QCOMPARE(reloaded.count(), 1);
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    // A pause proves the failure is not reported a second time.
    QTest::qWait(20);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(messages.count(), 0);

    // The next request works as if nothing had happened.
    model.requestQuery(probedQuery(0, 11, 20));
    QTRY_VERIFY(!model.isLoading());
    QVERIFY(model.isOpen());
    QCOMPARE(keysOf(model), keysOf(office->dm(), 11, 20));
    QCOMPARE(model.value(0, 0).toString(), QStringLiteral("00000011"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(messages.count(), 0);
}

void TestGridModel::synchronousRunTakesOverARequest_data()
{
    QTest::addColumn<QString>("run");
    QTest::newRow("sort") << "sort";
    QTest::newRow("reload") << "reload";
    QTest::newRow("close") << "close";
}

void TestGridModel::synchronousRunTakesOverARequest()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(QString, run);
    auto office = smallOffice(300);
    KeyProbe::reset();
    GridModel model(office->dm());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setKeyConnectionHook(&KeyProbe::install);
    model.setColumns(unsummedColumns());
    QVERIFY(model.setQuery(houseQuery()));
    // The request's statement runs on the model's own connection too.
    KeyProbe::install(office->dm().database());
    // 100 matching houses, but keyprobe runs on all 300 live rows at 2 ms each in the background.
    model.requestQuery(probedQuery(2, 1, 100));
    QTRY_VERIFY(KeyProbe::slowCalls > 0);
    QList<qint64> expected = keysOf(office->dm(), 1, 100);
    if (run == QLatin1String("sort")) {
        // A descending sort on code over the requested rows, hence the reversed expectation.
        QVERIFY(model.setSort({{QStringLiteral("F_code"), false}}));
        std::reverse(expected.begin(), expected.end());
    } else if (run == QLatin1String("reload")) {
        // Reload repeats the requested query synchronously, so the keys are the request's own.
        QVERIFY(model.reload());
    } else {
        model.close();
        expected.clear();
    }
    // Each synchronous call finishes the request itself, so nothing is still loading when it
    // returns.
    QVERIFY(!model.isLoading());
    QCOMPARE(keysOf(model), expected);
    // Nothing of the request comes after, and its read has stopped.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Waits for any late result from the background read; none may reset the model.
    QTest::qWait(100);
    QCOMPARE(reset.count(), 0);
    // Fewer than all 300 slow calls means the background read was stopped.
    QVERIFY2(KeyProbe::slowCalls < 300, qPrintable(QString::number(KeyProbe::slowCalls)));
}

void TestGridModel::keyConnectionLetsGoOfTheFile_data()
{
    QTest::addColumn<bool>("closeDatabase");
    // Either the model dies while reading keys, or the database is closed under it.
    QTest::newRow("model destroyed while it reads keys") << false;
    QTest::newRow("database closed while it reads keys") << true;
}

void TestGridModel::keyConnectionLetsGoOfTheFile()
{
    QUELLON_SKIP_ON_SERVER("its probes are functions registered on the file engine's own interface; "
                           "cancelling on the server is tested with the server's interrupt");
    QFETCH(bool, closeDatabase);
    constexpr int Houses = 300;
    auto office = smallOffice(Houses);
    KeyProbe::reset();
    // Counted before, so only this model's keys connection is measured.
    const int before = keyConnections();
    {
        GridModel model(office->dm());
        model.setKeyConnectionHook(&KeyProbe::install);
        model.setColumns(unsummedColumns());
        // requestQuery without an earlier setQuery: a request may open a model that was never
        // opened.
        model.requestQuery(probedQuery(2, 1, 20));
        QTRY_VERIFY(KeyProbe::slowCalls > 0);
        // The keys connection exists only while the request is reading.
        QCOMPARE(keyConnections(), before + 1);
        if (closeDatabase) {
            // Let go of before closeDatabase() returns: a restore may copy over the file next.
            office->dm().closeDatabase();
            QCOMPARE(keyConnections(), before);
            QVERIFY(KeyProbe::slowCalls < Houses);
            // Closing drops the connection but keeps the request pending.
            QVERIFY(model.isLoading());
            // The request is read again once the database is back.
            QVERIFY(office->dm().reopenDatabase());
            // Rerunning the request costs about 300 × 2 ms, plus the wait for the reopen to be
            // noticed, hence the long timeout.
            QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 10000);
            QCOMPARE(keysOf(model), keysOf(office->dm(), 1, 20));
        }
    }
    // Destroying the model removed its keys connection.
    QCOMPARE(keyConnections(), before);
    if (!closeDatabase)
        QVERIFY(KeyProbe::slowCalls < Houses);
}

QUELLON_GUILESS_TEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
