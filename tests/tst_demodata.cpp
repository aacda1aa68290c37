/*
 * Generates one demo office of 1001 houses in initTestCase under a fixed clock and seed, then
 * checks that shared data with SQL: counts that must fall in ranges, consistency statements that
 * must count zero, and the progress reports recorded during the run. Other cases build their own
 * FixtureDatabase to check that equal seeds give equal rows, that a cancelled or failed run rolls
 * everything back, and that refused inputs change nothing. The last case starts two demo processes
 * on one folder and checks that exactly one database is left. The helpers scalar, digest and
 * indexDefinitions read the database with plain QSqlQuery.
 */
#include "Clock.h"
#include "DemoDataGenerator.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {

// The clock is fixed to this day, so generated dates and the bounds built by day() refer to the
// same Today.
const QDate Today(2024, 3, 15);
// Integer division applies to this odd count: Houses / 2 is 500 and Houses * 12 / 10 is 1201.
const int Houses = 1001;

// Returns the first column of the first row, or -1 when the statement fails or yields no row.
// Every counts range starts at 1 or more and every consistency case expects 0, so -1 always fails
// the case.
qint64 scalar(Database &dm, const QString &sql)
{
    QSqlQuery q(dm.database());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Every value of every table the generator writes, in row order.
QByteArray digest(Database &dm)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table :
         {"House", "Client", "T_gjREC", "T_KHgjREC", "T_cjREC", "T_FYcltLink", "t_code", "t_treecode"}) {
        QSqlQuery q(dm.database());
        // A failing select yields an empty digest, which sameSeedSameRows rejects; rowid order
        // makes the digest follow insertion order.
        if (!q.exec(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table))))
            return {};
        // Each value is hashed as text followed by the 0x1f unit separator, so splitting the same
        // characters differently between columns, such as "ab","c" against "a","bc", gives a
        // different digest.
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData((q.value(i).toString() + QLatin1Char('\x1f')).toUtf8());
        }
    }
    return hash.result();
}

QStringList indexDefinitions(Database &dm)
{
    QStringList list;
    QSqlQuery q(dm.database());
    // Indexes made implicitly by constraints have a null sql and are left out; ordering by name
    // makes two lists comparable.
    q.exec("select name || ': ' || sql from sqlite_master where type = 'index' and sql is not null order by name");
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// ISO text of Today shifted by offset days, e.g. day(-31) is 31 days earlier, for string
// comparison with dates in SQL.
QString day(int offset)
{
    return Today.addDays(offset).toString(Qt::ISODate);
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void counts_data();
    void counts();
    void consistency_data();
    void consistency();
    void progressRunsUpToTheTotal();
    void indexesAsInANewDatabase();
    void sameSeedSameRows();
    void nothingLeftBehind_data();
    void nothingLeftBehind();
    void refusesWhatItCannotFill();
    void twoRunsOnOneFolderAtOnce();

private:
    FixtureDatabase m_db;
    // Every (done, total) pair reported during initTestCase, in call order.
    QList<QPair<int, int>> m_progress;
};

void TestDemoData::initTestCase()
{
    // Fixed before generating so every date the generator writes is relative to Today at 10:00,
    // which the date bounds in counts and consistency assume.
    Clock::setFixed(QDateTime(Today, QTime(10, 0)));
    QVERIFY(m_db.isValid());
    DemoDataGenerator generator(m_db.dm(), 42);
    // Returning true lets the run go on; nothingLeftBehind returns false to cancel.
    generator.setProgress([this](int done, int total) {
        m_progress.append({done, total});
        return true;
    });
    // Seed 42 gives the same shared data on every run, so the count ranges hold reproducibly.
    QCOMPARE(generator.generate(Houses), DemoDataGenerator::Result::Done);
}

void TestDemoData::cleanupTestCase()
{
    Clock::setFixed({});
}

void TestDemoData::counts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    QTest::newRow("houses") << "select count(*) from House" << Houses << Houses;
    QTest::newRow("clients") << "select count(*) from Client" << Houses / 2 << Houses / 2;
    // Bounds are inclusive: 1201 to 1801 house follow-ups for 1001 houses, 1.2 to 1.8 per house on
    // average.
    QTest::newRow("house follow-ups") << "select count(*) from T_gjREC" << Houses * 12 / 10 << Houses * 18 / 10;
    // Client follow-ups: 500 * 7 / 10 = 350 up to 500 * 13 / 10 = 650.
    QTest::newRow("client follow-ups") << "select count(*) from T_KHgjREC" << Houses / 2 * 7 / 10
                                       << Houses / 2 * 13 / 10;
    // Deals from 50 up to 1001 * 15 / 100 = 150; matches below run from 25 to 100.
    QTest::newRow("deals") << "select count(*) from T_cjREC" << Houses / 20 << Houses * 15 / 100;
    QTest::newRow("matches") << "select count(*) from T_FYcltLink" << Houses / 40 << Houses / 10;
    QTest::newRow("houses in the recycle bin") << "select count(*) from House where F_flag = 2" << 1 << Houses / 20;
    QTest::newRow("clients in the recycle bin") << "select count(*) from Client where F_flag = 2" << 1 << Houses / 40;
    QTest::newRow("salespersons") << "select count(*) from t_code where F_type = 'empname'" << 12 << 12;
    QTest::newRow("deal salespersons") << "select count(*) from t_code where F_type = 'cjempname'" << 12 << 12;
    // A leaf region has three levels of three characters, a code of length 9.
    QTest::newRow("region leaves")
        << "select count(*) from t_treecode where F_flag = 'area' and length(F_code) = 9" << 24 << 99;
    QTest::newRow("client categories") << "select count(*) from t_treecode where F_flag = 'clttype'" << 3 << 30;
    // All nine house types must occur at least once.
    QTest::newRow("every house type") << "select count(distinct F_FWtype) from House" << 9 << 9;
    // The reminder rows compare text dates with day(0), so they rely on the clock fixed in
    // initTestCase.
    QTest::newRow("overdue reminders")
        << QStringLiteral("select count(*) from T_gjREC where F_IFawoke = 1 and F_awokeDate < '%1'").arg(day(0))
        << 1 << Houses;
    QTest::newRow("reminders to come")
        << QStringLiteral("select count(*) from T_KHgjREC where F_IFawoke = 1 and F_SJdate > '%1'").arg(day(0))
        << 1 << Houses;
    QTest::newRow("deal reminders") << "select count(*) from T_cjREC where F_IFawoke = 1" << 1 << Houses;
}

void TestDemoData::counts()
{
    QFETCH(QString, sql);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    const qint64 count = scalar(m_db.dm(), sql);
    // The message shows the actual count when it falls outside [atLeast, atMost].
    QVERIFY2(count >= atLeast && count <= atMost, qPrintable(QString::number(count)));
}

// Each statement counts the rows that break a rule the program relies on.
void TestDemoData::consistency_data()
{
    QTest::addColumn<QString>("sql");
    // Counts details whose F_mainID link number matches no row of the parent table.
    const QString notDetail = QStringLiteral("select count(*) from %1 where F_mainID not in (select F_mainID from %2)");
    QTest::newRow("house follow-ups") << notDetail.arg("T_gjREC", "House");
    QTest::newRow("client follow-ups") << notDetail.arg("T_KHgjREC", "Client");
    QTest::newRow("deals") << notDetail.arg("T_cjREC", "House");
    // Count minus distinct count is zero only when no code repeats.
    QTest::newRow("unique house codes") << "select count(*) - count(distinct F_code) from House";
    QTest::newRow("unique client codes") << "select count(*) - count(distinct F_code) from Client";
    // Each code is the link number left-padded with zeros to eight characters: F_mainID 42 becomes
    // '000000042', whose last eight characters are '00000042'.
    QTest::newRow("codes follow the link numbers")
        << "select count(*) from (select F_mainID, F_code from House union all select F_mainID, F_code from Client)"
           " where F_code <> substr('0000000' || F_mainID, -8)";
    QTest::newRow("house regions in the tree")
        << "select count(*) from House where F_area not in (select F_likecode from t_treecode where F_flag = 'area')";
    QTest::newRow("client categories in the tree")
        << "select count(*) from Client"
           " where F_cltType not in (select F_likecode from t_treecode where F_flag = 'clttype')";
    // Codes grow three characters per level. A top-level path is '\\' then the name, two
    // backslashes since SQLite does not unescape them; a deeper node needs a parent of the same
    // flag whose code is its own minus the last three characters, e.g. '001002' under '001', and
    // its path is the parent's plus a backslash and its name.
    QTest::newRow("tree codes and paths") << R"(select count(*) from t_treecode t
        where length(t.F_code) % 3 <> 0
           or (length(t.F_code) = 3 and t.F_likecode <> '\\' || t.F_name)
           or (length(t.F_code) > 3 and not exists (select 1 from t_treecode p
                 where p.F_flag = t.F_flag and p.F_code = substr(t.F_code, 1, length(t.F_code) - 3)
                   and t.F_likecode = p.F_likecode || '\' || t.F_name)))";
    QTest::newRow("unique tree codes")
        << "select count(*) from (select 1 from t_treecode group by F_flag, F_code having count(*) > 1)";
    // Each follow-up and deal table gets the same three reminder rules.
    for (const char *table : {"T_gjREC", "T_KHgjREC", "T_cjREC"}) {
        // With a reminder the lead F_TSnum is 0 to 31 days and F_SJdate lies that many days before
        // F_awokeDate; a lead of 3 puts F_SJdate three days earlier.
        QTest::addRow("%s reminder lead", table)
            << QStringLiteral("select count(*) from %1 where F_IFawoke = 1 and (F_TSnum not between 0 and 31"
                              " or F_SJdate <> date(F_awokeDate, '-' || F_TSnum || ' days'))")
                   .arg(table);
        // Without a reminder all three fields hold the same fixed date and a zero lead.
        QTest::addRow("%s without reminder", table)
            << QStringLiteral("select count(*) from %1 where F_IFawoke = 0 and (F_awokeDate <> '1900-08-14'"
                              " or F_SJdate <> '1900-08-14' or F_TSnum <> 0)")
                   .arg(table);
        // Reminder dates stay within 31 days either side of Today.
        QTest::addRow("%s reminders around today", table)
            << QStringLiteral("select count(*) from %1 where F_IFawoke = 1 and F_awokeDate not between '%2' and '%3'")
                   .arg(table, day(-31), day(31));
    }
    // F_editDate holds a time of day, so the upper bound carries 23:59:59 to admit any entry later
    // on Today; the lower bound is 1095 days back.
    QTest::newRow("entry dates in the last three years")
        << QStringLiteral("select count(*) from (select F_editDate from House union all select F_editDate from Client)"
                          " where F_editDate not between '%1' and '%2 23:59:59'")
               .arg(day(-3 * 365), day(0));
    // substr keeps only the date part of the house's entry stamp so it compares with the follow-up
    // date.
    QTest::newRow("follow-ups after entry, not ahead")
        << QStringLiteral("select count(*) from T_gjREC g join House h on h.F_mainID = g.F_mainID"
                          " where g.F_GJdate < substr(h.F_editDate, 1, 10) or g.F_GJdate > '%1'")
               .arg(day(0));
    QTest::newRow("unset house dates")
        << "select count(*) from House where F_RQ1 <> '1900-08-14' or F_RQ2 <> '1900-08-14' or F_RQ3 <> '1900-08-14'";
    // Each flag must be 1 exactly when the trade type is one of the two values that include it;
    // comparing truth values catches both a missing and a stray flag.
    QTest::newRow("trade flags") << "select count(*) from House where (F_IFzu = 1) <> (F_JYtype in ('出租', '租售'))"
                                    " or (F_IFsale = 1) <> (F_JYtype in ('出售', '租售'))";
    // Rent 800 to 20000, sale price 30 to 2000, and the unit price within 1 of sale price * 10000
    // / floor area: a sale price of 150 on 100 gives 15000.
    QTest::newRow("prices") << "select count(*) from House where (F_IFzu = 1 and F_zuPrice not between 800 and 20000)"
                               " or (F_IFsale = 1 and F_salePrice not between 30 and 2000)"
                               " or (F_IFsale = 1 and abs(F_dprice2 - F_salePrice * 10000 / F_jzMianji) > 1)";
    // Counts values absent from the t_code list of the given type.
    const QString notListed = QStringLiteral("select count(*) from %1 where %2 not in "
                                             "(select F_Name from t_code where F_type = '%3')");
    QTest::newRow("house salespersons") << notListed.arg("House", "F_EmpName", "empname");
    QTest::newRow("client salespersons") << notListed.arg("Client", "F_empName", "empname");
    QTest::newRow("deal salespersons") << notListed.arg("T_cjREC", "F_empName", "cjempname");
    QTest::newRow("house types") << notListed.arg("House", "F_FWtype", "fwtype");
    QTest::newRow("house status") << notListed.arg("House", "F_status", "status");
    QTest::newRow("house sources") << notListed.arg("House", "F_Laiyuan", "laiyuan");
    QTest::newRow("client wishes") << notListed.arg("Client", "F_JYtype", "jytype");
    QTest::newRow("follow-up modes") << notListed.arg("T_gjREC", "F_GJmode", "gjmode");
    // Every house with a deal must carry the dealt status.
    QTest::newRow("dealt houses") << "select count(*) from House where F_mainID in (select F_mainID from T_cjREC)"
                                     " and F_status <> '已成交'";
    // The left joins with 'is not' count a missing house or client as a mismatch, since its NULL
    // flag is 'not 0'; every copied field must equal its source, NULLs included.
    QTest::newRow("matches copy live houses and clients") << R"(select count(*) from T_FYcltLink l
        left join House h on h.F_mainID = l.F_fyID left join Client c on c.F_mainID = l.F_cltID
        where h.F_flag is not 0 or c.F_flag is not 0
           or l.F_FYcode is not h.F_code or l.F_fyName is not h.F_name or l.F_fyArea is not h.F_area
           or l.F_fyZuPrice is not h.F_zuPrice or l.F_fySalePrice is not h.F_salePrice
           or l.F_fyEmpName is not h.F_EmpName or l.F_cltCode is not c.F_code or l.F_cltName is not c.F_cltName
           or l.F_cltphone is not c.F_cltPhone or l.F_cltType is not c.F_cltType or l.F_cltJYtype is not c.F_JYtype)";
    // Matches must pair a house offered for one trade type with clients whose wish holds the
    // matching character.
    QTest::newRow("matched clients want what the house offers") << R"(select count(*) from T_FYcltLink l
        join House h on h.F_mainID = l.F_fyID join Client c on c.F_mainID = l.F_cltID
        where (h.F_JYtype = '出租' and c.F_JYtype not like '%租%')
           or (h.F_JYtype = '出售' and c.F_JYtype not like '%购%'))";
}

void TestDemoData::consistency()
{
    QFETCH(QString, sql);
    // Every consistency statement must find zero offending rows.
    QCOMPARE(scalar(m_db.dm(), sql), 0);
}

void TestDemoData::progressRunsUpToTheTotal()
{
    // The total reported is houses plus clients, 1001 + 500 = 1501, and the last report must reach
    // it.
    const int total = Houses + Houses / 2;
    QVERIFY(m_progress.size() >= 2);
    QCOMPARE(m_progress.constLast(), qMakePair(total, total));
    // done never goes back and the total stays the same from report to report.
    for (int i = 1; i < m_progress.size(); ++i) {
        QVERIFY(m_progress[i].first >= m_progress[i - 1].first);
        QCOMPARE(m_progress[i].second, total);
    }
}

void TestDemoData::indexesAsInANewDatabase()
{
    // A database with no generated data gives the reference indexes; generating must neither add
    // nor drop one.
    FixtureDatabase fresh;
    QCOMPARE(indexDefinitions(m_db.dm()), indexDefinitions(fresh.dm()));
}

void TestDemoData::sameSeedSameRows()
{
    QByteArray digests[3];
    // Two equal seeds and one different: the first pair must match row for row, the third must
    // differ.
    const quint64 seeds[3] = {7, 7, 8};
    for (int i = 0; i < 3; ++i) {
        // Each run gets a fresh database so the digests differ only by seed.
        FixtureDatabase db;
        QCOMPARE(DemoDataGenerator(db.dm(), seeds[i]).generate(300), DemoDataGenerator::Result::Done);
        digests[i] = digest(db.dm());
        QVERIFY(!digests[i].isEmpty());
    }
    QCOMPARE(digests[0], digests[1]);
    QVERIFY(digests[0] != digests[2]);
}

// A cancelled or failed run leaves the database as it was, and usable.
void TestDemoData::nothingLeftBehind_data()
{
    QTest::addColumn<int>("cancelAt"); // -1: never
    QTest::addColumn<bool>("failingDeals");
    QTest::addColumn<DemoDataGenerator::Result>("result");
    // cancelAt 0 stops at the first report, since done < 0 is false.
    QTest::newRow("cancelled at the first report") << 0 << false << DemoDataGenerator::Result::Cancelled;
    // 3000 houses give a total of 3000 + 1500 = 4500, so only the final report, with done 4500,
    // returns false.
    QTest::newRow("cancelled at the end") << 4500 << false << DemoDataGenerator::Result::Cancelled;
    QTest::newRow("a write fails") << -1 << true << DemoDataGenerator::Result::Failed;
}

void TestDemoData::nothingLeftBehind()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, failingDeals);
    QFETCH(DemoDataGenerator::Result, result);
    FixtureDatabase db;
    MessageRecorder messages;
    Database &dm = db.dm();
    // The trigger aborts inserting a deal for a link number above 2000 with a message errorText
    // must then carry.
    if (failingDeals) {
        QVERIFY(dm.execute("create trigger no_deals before insert on T_cjREC when new.F_mainID > 2000"
                           " begin select raise(abort, 'disk full'); end"));
    }
    // Digest and indexes are taken before the run to show the rollback restores both.
    const QByteArray before = digest(dm);
    const QStringList indexes = indexDefinitions(dm);

    DemoDataGenerator generator(dm);
    // Returns false once done reaches cancelAt; with -1 it never cancels.
    generator.setProgress([cancelAt](int done, int) { return cancelAt < 0 || done < cancelAt; });
    QCOMPARE(generator.generate(3000), result);
    // A cancelled run must set an error text as well as a failed one.
    QVERIFY(!generator.errorText().isEmpty());
    if (failingDeals)
        QVERIFY2(generator.errorText().contains("disk full"), qPrintable(generator.errorText()));

    QCOMPARE(digest(dm), before);
    QCOMPARE(indexDefinitions(dm), indexes);
    // No transaction may stay open after the rollback.
    QCOMPARE(dm.transactionDepth(), 0);
    // The trigger is dropped so a run of 10 houses can succeed, showing the database is still
    // usable.
    if (failingDeals)
        QVERIFY(dm.execute("drop trigger no_deals"));
    QCOMPARE(DemoDataGenerator(dm).generate(10), DemoDataGenerator::Result::Done);
    QCOMPARE(scalar(dm, "select count(*) from House"), 10);
    // The recorder created before the run must have caught no message.
    QCOMPARE(messages.count(), 0);
}

void TestDemoData::refusesWhatItCannotFill()
{
    FixtureDatabase db;
    DemoDataGenerator generator(db.dm());
    // A negative house count is refused with an error text, writing nothing.
    QCOMPARE(generator.generate(-1), DemoDataGenerator::Result::Failed);
    QVERIFY(!generator.errorText().isEmpty());
    QCOMPARE(generator.generate(20), DemoDataGenerator::Result::Done);
    const QByteArray filled = digest(db.dm());
    // A second run would give its houses the link numbers and codes of the first.
    QCOMPARE(generator.generate(20), DemoDataGenerator::Result::Failed);
    // The refusal text must hold a fixed phrase, and the unchanged digest shows the second run
    // wrote nothing.
    QVERIFY(generator.errorText().contains(QStringLiteral("新建的数据库")));
    QCOMPARE(digest(db.dm()), filled);

    // With the database closed the generator must fail rather than write.
    db.dm().closeDatabase();
    QCOMPARE(generator.generate(20), DemoDataGenerator::Result::Failed);
}

QUELLON_GUILESS_TEST_MAIN(TestDemoData)
void TestDemoData::twoRunsOnOneFolderAtOnce()
{
    // Both find no database and start building; exactly one may finish, and
    // the loser must not take the winner's file with it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("office"));
    QList<QProcess *> runs;
    for (int i = 0; i < 2; ++i) {
        auto *run = new QProcess(this);
        // Both processes get the same folder, which does not exist yet, and 300 houses.
        run->start(QStringLiteral(QUELLON_DEMO), {QStringLiteral("300"), folder});
        runs << run;
    }
    int succeeded = 0;
    for (QProcess *run : std::as_const(runs)) {
        // Up to two minutes each; a crash would show as an abnormal exit status.
        QVERIFY(run->waitForFinished(120000));
        QCOMPARE(run->exitStatus(), QProcess::NormalExit);
        // Exit code 0 is the winner; the loser must exit with exactly 1.
        if (run->exitCode() == 0)
            ++succeeded;
        else
            QCOMPARE(run->exitCode(), 1);
        delete run;
    }
    QCOMPARE(succeeded, 1);
    Database built;
    QVERIFY(built.openDatabase(folder, false).ok());
    // The winner's 300 houses survived the loser's run.
    QCOMPARE(built.queryInt(QStringLiteral("select count(*) from House")), 300);
    // Backups go beside the file, not to the folder it was built in.
    QCOMPARE(built.queryText(QStringLiteral("select F_BakPath from SysInfo")),
             QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QStringLiteral("backup"))));
    built.closeDatabase();
    // Nothing of either run's own building is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("House.db")});

    // A third run finds the file and leaves it alone.
    QProcess third;
    // The file now exists, so the third run must exit with 1 and the house count stays 300.
    third.start(QStringLiteral(QUELLON_DEMO), {QStringLiteral("10"), folder});
    QVERIFY(third.waitForFinished(60000));
    QCOMPARE(third.exitCode(), 1);
    QVERIFY(built.openDatabase(folder, false).ok());
    QCOMPARE(built.queryInt(QStringLiteral("select count(*) from House")), 300);
}

#include "tst_demodata.moc"
