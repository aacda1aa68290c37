#include "Clock.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "LoginSession.h"
#include "ReminderQueries.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

using Ids = QList<qint64>;
using Kind = ReminderQueries::Kind;
using QuellonTest::insertRow;
using QuellonTest::keysOf;

namespace {

Ids sortedKeys(Ids keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString planOf(Database &db, const SqlFragment &statement)
{
    QSqlQuery q;
    if (!db.openQuery(SqlFragment(QStringLiteral("explain query plan ")) + statement, q))
        return QStringLiteral("failed");
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    return plan.join(QLatin1Char('\n'));
}

LoginSession session(int scope = LoginSession::AllRecords, const QString &name = QStringLiteral("admin"),
                     const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    return s;
}

void fixToday(const QDate &day)
{
    // Late in the day: the date alone decides.
    Clock::setFixed(QDateTime(day, QTime(23, 59, 30)));
}

const QDate Inside(2024, 5, 8);

QString tableOf(Kind kind)
{
    switch (kind) {
    case ReminderQueries::HouseFollowUps:
        return QStringLiteral("T_gjREC");
    case ReminderQueries::HouseDeals:
        return QStringLiteral("T_cjREC");
    case ReminderQueries::ClientFollowUps:
        return QStringLiteral("T_KHgjREC");
    }
    return {};
}

QString layoutOf(Kind kind)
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

const char *nameOf(Kind kind)
{
    switch (kind) {
    case ReminderQueries::HouseFollowUps:
        return "house follow-ups";
    case ReminderQueries::HouseDeals:
        return "house deals";
    case ReminderQueries::ClientFollowUps:
        return "client follow-ups";
    }
    return "";
}

} // namespace

// The reminders page's three lists on a small office: which days a reminder
// is listed on, whose reminders an operator sees, reminders of houses and
// clients that are gone or were never linked, and the indexes that keep a
// large office's follow-ups from being read in full.
class TestReminderQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dateWindow_data();
    void dateWindow();
    void scope_data();
    void scope();
    void goneAndUnlinkedOwnersShowNoColumns_data();
    void goneAndUnlinkedOwnersShowNoColumns();
    void rowsHoldTheLayoutColumns_data();
    void rowsHoldTheLayoutColumns();
    void remindersWalkTheirIndex_data();
    void remindersWalkTheirIndex();
    void anyDue_data();
    void anyDue();

private:
    Database &db() { return m_db->dm(); }

    std::unique_ptr<FixtureDatabase> m_db;
};

void TestReminderQueries::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    Database &d = db();
    // Owners 1..3 of three salespersons, and one from before link numbers
    // were given out, under 0.
    const QList<QPair<QVariant, QString>> owners{
        {1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}, {3, QStringLiteral("王五")}, {0, QStringLiteral("张三")}};
    int n = 0;
    for (const auto &[mainId, salesperson] : owners) {
        ++n;
        QVERIFY(insertRow(d, QStringLiteral("House"),
                          {{"F_mainID", mainId}, {"F_code", QStringLiteral("HF%1").arg(n)}, {"F_EmpName", salesperson},
                           {"F_LXphone", QStringLiteral("1380000000%1").arg(n)}}));
        QVERIFY(insertRow(d, QStringLiteral("Client"),
                          {{"F_mainID", mainId}, {"F_code", QStringLiteral("KH%1").arg(n)}, {"F_empName", salesperson},
                           {"F_cltPhone", QStringLiteral("1390000000%1").arg(n)}}));
    }
    // Every reminder table holds, in this order: reminders from 7 to 10 May
    // on owners 1, 2, 3, on an owner that is gone (99) and under link
    // number 0; a record without a reminder on owner 1; a reminder on 11 May
    // alone on owner 1. Reminders are written by somebody other than the
    // owner's salesperson where it matters: scope goes by the owner.
    struct Reminder
    {
        QVariant mainId;
        QString writer;
        QString first;
        QString last;
    };
    const QList<Reminder> reminders{
        {1, QStringLiteral("李四"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10")},
        {2, QStringLiteral("张三"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10")},
        {3, QStringLiteral("张三"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10")},
        {99, QStringLiteral("张三"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10")},
        {0, QStringLiteral("张三"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-10")},
        {1, QStringLiteral("张三"), QStringLiteral("1900-08-14"), QStringLiteral("1900-08-14")},
        {1, QStringLiteral("张三"), QStringLiteral("2024-05-11"), QStringLiteral("2024-05-11")},
    };
    for (Kind kind : ReminderQueries::kinds()) {
        for (const Reminder &r : reminders) {
            QVariantMap row{{"F_mainID", r.mainId}, {"F_empName", r.writer}, {"F_SJdate", r.first},
                            {"F_awokeDate", r.last}, {"F_memo1", QStringLiteral("备注")}};
            if (kind == ReminderQueries::HouseDeals)
                row.insert(QStringLiteral("F_cltName"), QStringLiteral("买方"));
            QVERIFY(insertRow(d, tableOf(kind), row));
        }
    }
    fixToday(Inside);
}

void TestReminderQueries::cleanup()
{
    Clock::setFixed(QDateTime());
    m_db.reset();
}

void TestReminderQueries::dateWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<Ids>("ids");
    // The record without a reminder (6) is listed on no day.
    for (Kind kind : ReminderQueries::kinds()) {
        QTest::addRow("%s, day before the first", nameOf(kind)) << int(kind) << QDate(2024, 5, 6) << Ids{};
        QTest::addRow("%s, first day", nameOf(kind)) << int(kind) << QDate(2024, 5, 7) << Ids{1, 2, 3, 4, 5};
        QTest::addRow("%s, last day", nameOf(kind)) << int(kind) << QDate(2024, 5, 10) << Ids{1, 2, 3, 4, 5};
        QTest::addRow("%s, day after the last", nameOf(kind)) << int(kind) << QDate(2024, 5, 11) << Ids{7};
        QTest::addRow("%s, a year later", nameOf(kind)) << int(kind) << QDate(2025, 5, 8) << Ids{};
    }
}

void TestReminderQueries::dateWindow()
{
    QFETCH(int, kind);
    QFETCH(QDate, day);
    QFETCH(Ids, ids);
    MessageRecorder messages;
    fixToday(day);
    const GridQuery query = ReminderQueries::query(Kind(kind), session());
    QCOMPARE(sortedKeys(keysOf(db(), query.keysSql())), ids);
    // The day is bound, not written into the statement.
    QVERIFY2(!query.statement().sql().contains(QStringLiteral("2024")), qPrintable(query.statement().sql()));
    QCOMPARE(messages.count(), 0);
}

void TestReminderQueries::scope_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<Ids>("ids");
    // 张三 sees the reminder 李四 wrote on his house or client (1), not those
    // he wrote on others' (2, 3, 99), nor the one under link number 0 (5),
    // although a record of his holds 0 too.
    for (Kind kind : ReminderQueries::kinds()) {
        QTest::addRow("%s, all records", nameOf(kind)) << int(kind) << 0 << "admin" << QStringList{} << Ids{1, 2, 3, 4, 5};
        QTest::addRow("%s, own records of 张三", nameOf(kind)) << int(kind) << 1 << "张三" << QStringList{} << Ids{1};
        QTest::addRow("%s, own records of 李四", nameOf(kind)) << int(kind) << 1 << "李四" << QStringList{} << Ids{2};
        QTest::addRow("%s, listed 张三 and 王五", nameOf(kind))
            << int(kind) << 2 << "李四" << QStringList{QStringLiteral("张三"), QStringLiteral("王五")} << Ids{1, 3};
        QTest::addRow("%s, nobody listed", nameOf(kind)) << int(kind) << 2 << "李四" << QStringList{} << Ids{};
    }
}

void TestReminderQueries::scope()
{
    QFETCH(int, kind);
    QFETCH(int, scope);
    QFETCH(QString, name);
    QFETCH(QStringList, listed);
    QFETCH(Ids, ids);
    MessageRecorder messages;
    QCOMPARE(sortedKeys(keysOf(db(), ReminderQueries::query(Kind(kind), session(scope, name, listed)).keysSql())), ids);
    QCOMPARE(messages.count(), 0);
}

void TestReminderQueries::goneAndUnlinkedOwnersShowNoColumns_data()
{
    QTest::addColumn<int>("kind");
    for (Kind kind : ReminderQueries::kinds())
        QTest::newRow(nameOf(kind)) << int(kind);
}

void TestReminderQueries::goneAndUnlinkedOwnersShowNoColumns()
{
    QFETCH(int, kind);
    MessageRecorder messages;
    const GridQuery query = ReminderQueries::query(Kind(kind), session());
    QSqlQuery q;
    QVERIFY(db().openQuery(query.rowsSql({1, 4, 5}), q));
    QHash<qint64, QSqlRecord> rows;
    while (q.next())
        rows.insert(q.value(query.keyField()).toLongLong(), q.record());
    QCOMPARE(rows.size(), 3);
    // Owner 1 for comparison; 99 is gone and 0 links to nothing.
    QCOMPARE(rows.value(1).value(QStringLiteral("F_code")).toString(),
             kind == ReminderQueries::ClientFollowUps ? QStringLiteral("KH1") : QStringLiteral("HF1"));
    for (qint64 key : {4, 5}) {
        const QSqlRecord row = rows.value(key);
        QVERIFY2(row.value(QStringLiteral("F_code")).isNull(), qPrintable(row.value(QStringLiteral("F_code")).toString()));
        QVERIFY(row.value(ReminderQueries::salespersonField()).isNull());
        QCOMPARE(row.value(QStringLiteral("F_awokeDate")).toString(), QStringLiteral("2024-05-10"));
        QCOMPARE(row.value(QStringLiteral("F_memo1")).toString(), QStringLiteral("备注"));
    }
    QCOMPARE(messages.count(), 0);
}

void TestReminderQueries::rowsHoldTheLayoutColumns_data()
{
    QTest::addColumn<int>("kind");
    for (Kind kind : ReminderQueries::kinds())
        QTest::newRow(nameOf(kind)) << int(kind);
}

void TestReminderQueries::rowsHoldTheLayoutColumns()
{
    QFETCH(int, kind);
    MessageRecorder messages;
    // A layout column the rows do not carry stays empty on every row; the
    // masked columns and the salesperson must be there for masking to work.
    const GridColumns layout = GridLayoutStore(db()).load(layoutOf(Kind(kind)));
    QVERIFY(!layout.isEmpty());
    const GridQuery query = ReminderQueries::query(Kind(kind), session());
    QSqlQuery q;
    QVERIFY(db().openQuery(query.rowsSql({1}), q));
    QVERIFY(q.next());
    const QSqlRecord record = q.record();
    QStringList fields{query.keyField(), ReminderQueries::salespersonField()};
    for (const GridColumn &c : layout)
        fields << c.field;
    fields << ReminderQueries::maskedFields(Kind(kind));
    for (const QString &field : std::as_const(fields))
        QVERIFY2(record.indexOf(field) >= 0, qPrintable(field));
    // The salesperson is the owner's, not the writer's.
    QCOMPARE(record.value(ReminderQueries::salespersonField()).toString(), QStringLiteral("张三"));
    QCOMPARE(messages.count(), 0);
}

void TestReminderQueries::remindersWalkTheirIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("index");
    // A large office holds a million follow-ups, most without a reminder:
    // the keys must come from a range of the reminder index, not a read of
    // every follow-up, whatever the scope joins in. The plan is the engine's
    // choice on a new database, the one an office starts with.
    const QStringList indexes{QStringLiteral("ix_gj_remind"), QStringLiteral("ix_cj_remind"), QStringLiteral("ix_khgj_remind")};
    for (Kind kind : ReminderQueries::kinds()) {
        for (int scope : {0, 1, 2})
            QTest::addRow("%s, scope %d", nameOf(kind), scope) << int(kind) << scope << indexes.at(kind);
    }
}

void TestReminderQueries::remindersWalkTheirIndex()
{
    QFETCH(int, kind);
    QFETCH(int, scope);
    QFETCH(QString, index);
    QUELLON_SKIP_ON_SERVER("the server plans by its statistics, not by the indexes alone: the plan of a small table says nothing");
    MessageRecorder messages;
    const LoginSession s = session(scope, QStringLiteral("张三"), {QStringLiteral("张三"), QStringLiteral("王五")});
    const GridQuery query = ReminderQueries::query(Kind(kind), s);
    const QString alias = kind == ReminderQueries::HouseDeals ? QStringLiteral("cj") : QStringLiteral("gj");

    const QString keys = planOf(db(), query.keysSql());
    QVERIFY2(keys.contains(QStringLiteral("SEARCH %1 USING INDEX %2 (F_SJdate>? AND F_SJdate<?)").arg(alias, index)),
             qPrintable(keys));
    QVERIFY2(!keys.contains(QStringLiteral("SCAN")), qPrintable(keys));

    // A screenful of rows is read by key, whatever the date window would
    // tempt the planner with.
    const QString rows = planOf(db(), query.rowsSql({1, 2, 3}));
    QVERIFY2(rows.contains(QStringLiteral("SEARCH %1 USING INTEGER PRIMARY KEY (rowid=?)").arg(alias)), qPrintable(rows));
    QVERIFY2(!rows.contains(QStringLiteral("SCAN")), qPrintable(rows));
    QCOMPARE(messages.count(), 0);
}

void TestReminderQueries::anyDue_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("kept"); // tables whose rows stay
    QTest::addColumn<bool>("due");
    const QStringList all{QStringLiteral("T_gjREC"), QStringLiteral("T_cjREC"), QStringLiteral("T_KHgjREC")};
    QTest::newRow("every list") << Inside << 0 << all << true;
    QTest::newRow("house follow-ups alone") << Inside << 0 << QStringList{QStringLiteral("T_gjREC")} << true;
    QTest::newRow("house deals alone") << Inside << 0 << QStringList{QStringLiteral("T_cjREC")} << true;
    QTest::newRow("client follow-ups alone") << Inside << 0 << QStringList{QStringLiteral("T_KHgjREC")} << true;
    QTest::newRow("no list") << Inside << 0 << QStringList{} << false;
    QTest::newRow("none today") << QDate(2024, 5, 12) << 0 << all << false;
    QTest::newRow("none in scope") << Inside << 2 << all << false;
}

void TestReminderQueries::anyDue()
{
    QFETCH(QDate, day);
    QFETCH(int, scope);
    QFETCH(QStringList, kept);
    QFETCH(bool, due);
    MessageRecorder messages;
    for (Kind kind : ReminderQueries::kinds()) {
        if (!kept.contains(tableOf(kind)))
            QVERIFY(db().execute(QStringLiteral("delete from ") + tableOf(kind)));
    }
    fixToday(day);
    // Scope 2 lists nobody.
    QCOMPARE(ReminderQueries::anyDue(db(), session(scope, QStringLiteral("张三"))), due);
    QCOMPARE(messages.count(), 0);
}

QUELLON_GUILESS_TEST_MAIN(TestReminderQueries)
#include "tst_reminderqueries.moc"
