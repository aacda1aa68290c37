/*
 * Qt Test cases that exercise DetailStore against a fresh FixtureDatabase for the house follow-up,
 * client follow-up and house deal definitions. Each case builds a Values from cleared(Today),
 * fills fields keyed by lower-cased column names and calls save with an edit flag, a row id, a
 * link number and the day. It then checks the Result's status, message and focusColumn, and reads
 * the tables back with SQL or through load. The edit cases rely on the storedState captured by
 * load: a row written elsewhere after loading is refused, and reloading it makes a later save
 * succeed.
 */
#include "Database.h"
#include "DetailStore.h"
#include "RecordStore.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

namespace {
// Fixed day passed to cleared, save and load, so defaulted and stamped dates such as F_editDate
// are predictable.
const QDate Today(2024, 3, 1);

// Starts from the store's cleared values for the day and sets only the subject and employee name,
// enough for a save to pass the store's checks in most cases.
DetailStore::Values followUp(DetailStore &store, const QString &subject)
{
    DetailStore::Values v = store.cleared(Today);
    v.fields.insert(QStringLiteral("f_gjcaption"), subject);
    v.fields.insert(QStringLiteral("f_empname"), QStringLiteral("张三"));
    return v;
}
} // namespace

// Runs without a GUI; every case gets its own database and message recorder through init and
// cleanup, so row counts start at zero.
class TestDetailStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reminderIsStoredAsThreeColumns_data();
    void reminderIsStoredAsThreeColumns();
    void widthsAreTheSchemas();
    void longDescriptionRoundTrips();
    void noLinkNumberStoresNothing();
    void valuesCheckedBeforeWriting_data();
    void valuesCheckedBeforeWriting();
    void editOfDeletedRowFails();
    void editMeetsAnotherWorkstationsWrite_data();
    void editMeetsAnotherWorkstationsWrite();
    void dealStoresItsFieldsAndDay();
    void deleteOfRowAlreadyGoneFails();

private:
    std::unique_ptr<FixtureDatabase> m_db;
    // Watches messages raised during a case; editMeetsAnotherWorkstationsWrite expects it to stay
    // at zero, so conflicts must be reported through Result only.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestDetailStore::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    // A fixture that failed to open stops the case here, before any store is built.
    QVERIFY(m_db->isValid());
}

void TestDetailStore::cleanup()
{
    m_db.reset();
    m_messages.reset();
}

void TestDetailStore::reminderIsStoredAsThreeColumns_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QDate>("lastDay");
    QTest::addColumn<int>("days");
    // Expected text of the four reminder columns joined with '|', in this order.
    QTest::addColumn<QString>("stored"); // F_IFawoke|F_awokeDate|F_TSnum|F_SJdate
    QTest::addColumn<bool>("loadedWanted");
    QTest::addColumn<QDate>("loadedDay");
    QTest::addColumn<int>("loadedDays");

    // F_SJdate is the last day minus the days ahead: 2024-03-10 minus 3 gives 2024-03-07.
    QTest::newRow("three days ahead") << true << QDate(2024, 3, 10) << 3 << "1|2024-03-10|3|2024-03-07" << true
                                      << QDate(2024, 3, 10) << 3;
    QTest::newRow("on the day") << true << QDate(2024, 6, 1) << 0 << "1|2024-06-01|0|2024-06-01" << true
                                << QDate(2024, 6, 1) << 0;
    // Crosses into May, which has 31 days: 2024-06-01 minus 5 gives 2024-05-27.
    QTest::newRow("across a month") << true << QDate(2024, 6, 1) << 5 << "1|2024-06-01|5|2024-05-27" << true
                                    << QDate(2024, 6, 1) << 5;
    // Unticked: the greyed controls' values are not stored.
    QTest::newRow("off") << false << QDate(2024, 3, 10) << 3 << "0|1900-08-14|0|1900-08-14" << false << Today << 0;
}

void TestDetailStore::reminderIsStoredAsThreeColumns()
{
    QFETCH(bool, wanted);
    QFETCH(QDate, lastDay);
    QFETCH(int, days);
    QFETCH(QString, stored);
    QFETCH(bool, loadedWanted);
    QFETCH(QDate, loadedDay);
    QFETCH(int, loadedDays);
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::houseFollowUps());
    DetailStore::Values v = followUp(store, QStringLiteral("看房"));
    v.fields.insert(QStringLiteral("f_gjdate"), QDate(2024, 2, 29));
    v.reminder.wanted = wanted;
    v.reminder.lastDay = lastDay;
    v.reminder.daysAhead = days;
    // New row (edit flag false, id 0) linked to main id 7; the expected text appends the follow-up
    // date and this link number.
    const DetailStore::Result r = store.save(false, 0, 7, v, Today);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_IFawoke, F_awokeDate, F_TSnum, F_SJdate, F_GJdate, F_mainID from T_gjREC")),
             stored + QStringLiteral("|2024-02-29|7"));
    DetailStore::Values back;
    // Loading an unticked reminder gives back the day passed to load and zero days, not the values
    // that were set before saving.
    QVERIFY(store.load(r.id, back, Today));
    QCOMPARE(back.reminder.wanted, loadedWanted);
    QCOMPARE(back.reminder.lastDay, loadedDay);
    QCOMPARE(back.reminder.daysAhead, loadedDays);
    QCOMPARE(back.fields.value(QStringLiteral("f_gjdate")).toDate(), QDate(2024, 2, 29));
}

void TestDetailStore::widthsAreTheSchemas()
{
    for (const DetailDefinition *d :
         {&DetailDefinition::houseFollowUps(), &DetailDefinition::clientFollowUps(), &DetailDefinition::houseDeals()}) {
        // Sits inside the loop, so on a server the whole case is skipped at the first definition.
        QUELLON_SKIP_ON_SERVER("the server's column types are compared with the file's in the schema test");
        QSqlQuery q(m_db->dm().database());
        QVERIFY(q.exec(QStringLiteral("pragma table_info(%1)").arg(d->table)));
        QHash<QString, QString> declared;
        while (q.next())
            declared.insert(q.value(1).toString().toLower(), q.value(2).toString().toUpper());
        for (const EditField &f : d->fields) {
            const QString type = declared.value(f.column.toLower());
            // Every field of a definition must exist in its table; the message names the table and
            // column that is missing.
            QVERIFY2(!type.isEmpty(), qPrintable(d->table + f.column));
            // For "VARCHAR(50)", mid(8) gives "50)" and chopped(1) gives "50"; any other declared
            // type must have width 0 in the definition.
            const int width = type.startsWith(QLatin1String("VARCHAR(")) ? type.mid(8).chopped(1).toInt() : 0;
            QCOMPARE(f.width, width);
        }
    }
}

void TestDetailStore::longDescriptionRoundTrips()
{
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::clientFollowUps());
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("客户说'很满意' 100% \"再看\"\n");
    text = text.trimmed();
    DetailStore::Values v = followUp(store, QStringLiteral("回访"));
    v.fields.insert(QStringLiteral("f_memo1"), text);
    const DetailStore::Result r = store.save(false, 0, 3, v, Today);
    QVERIFY2(r.ok(), qPrintable(r.message));
    DetailStore::Values back;
    QVERIFY(store.load(r.id, back, Today));
    QCOMPARE(back.fields.value(QStringLiteral("f_memo1")).toString(), text);

    // A subject longer than its column is refused before anything is written.
    v.fields.insert(QStringLiteral("f_gjcaption"), QString(256, QChar(0x770B)));
    // 256 characters go into a subject column that the case expects to be too narrow, so the save
    // is refused.
    const DetailStore::Result tooLong = store.save(false, 0, 3, v, Today);
    QCOMPARE(tooLong.status, DetailStore::Result::Refused);
    // The focus column uses the definition's spelling of the column, not the lower-cased key used
    // in fields.
    QCOMPARE(tooLong.focusColumn, QStringLiteral("F_GJcaption"));
    // The single row is the one saved earlier in this case; the refused save added none.
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_KHgjREC")), 1);
}

void TestDetailStore::valuesCheckedBeforeWriting_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // An empty message means the save must succeed and the column must then hold the stored text.
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");
    QTest::newRow("date before the sentinel") << "F_GJdate" << QVariant(QDate(1900, 1, 1))
                                              << "“跟进日期”不能早于1901-08-14，请修改！" << "";
    // One day before 1901-08-14 is refused with the same message as a much earlier date.
    QTest::newRow("date that would show empty") << "F_GJdate" << QVariant(QDate(1901, 8, 13))
                                                << "“跟进日期”不能早于1901-08-14，请修改！" << "";
    QTest::newRow("first date shown") << "F_GJdate" << QVariant(QDate(1901, 8, 14)) << "" << "1901-08-14";
    QTest::newRow("line break in the subject") << "F_GJcaption" << QVariant(QStringLiteral("带看\r\n议价"))
                                               << "" << "带看 议价";
    QTest::newRow("override in a name") << "F_empName" << QVariant(QStringLiteral("\u202e张三\x07"))
                                        << "" << "张三";
    QTest::newRow("description keeps its lines") << "F_memo1" << QVariant(QStringLiteral("第一行\n\t第二行"))
                                                 << "" << "第一行\n\t第二行";
}

void TestDetailStore::valuesCheckedBeforeWriting()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::houseFollowUps());
    DetailStore::Values v = followUp(store, QStringLiteral("看房"));
    // Keys in fields are lower case, so the column is lower-cased before being set.
    v.fields.insert(column.toLower(), value);
    const DetailStore::Result r = store.save(false, 0, 3, v, Today);
    // Whether refused or saved, save must not leave a transaction open.
    QCOMPARE(db.transactionDepth(), 0);
    if (!message.isEmpty()) {
        QCOMPARE(r.status, DetailStore::Result::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(r.focusColumn, column);
        QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_gjREC")), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Only the first 10 characters are compared, so a stored date is checked as yyyy-MM-dd and any
    // time part is ignored.
    QCOMPARE(db.queryText(SqlFragment(QStringLiteral("select %1 from T_gjREC").arg(column))).left(10), stored);
}

void TestDetailStore::noLinkNumberStoresNothing()
{
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::houseFollowUps());
    // Link number 0 is refused before anything is written.
    const DetailStore::Result r = store.save(false, 0, 0, followUp(store, QStringLiteral("看房")), Today);
    QCOMPARE(r.status, DetailStore::Result::Refused);
    QVERIFY(r.message.contains(QStringLiteral("没有内部编号")));
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_gjREC")), 0);
}

void TestDetailStore::editOfDeletedRowFails()
{
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::houseFollowUps());
    const DetailStore::Result first = store.save(false, 0, 5, followUp(store, QStringLiteral("看房")), Today);
    QVERIFY(first.ok());
    // The row is removed behind the store's back, so the edit below finds nothing to update.
    QVERIFY(db.execute(QStringLiteral("delete from T_gjREC")));
    // An edit of a missing row is a Failed result, not Refused, and inserts no row in its place.
    const DetailStore::Result r = store.save(true, first.id, 5, followUp(store, QStringLiteral("改了")), Today);
    QCOMPARE(r.status, DetailStore::Result::Failed);
    QVERIFY(r.message.startsWith(QStringLiteral("保存失败，请检测数据库连接！")));
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_gjREC")), 0);
    QCOMPARE(db.transactionDepth(), 0);
}

void TestDetailStore::editMeetsAnotherWorkstationsWrite_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("otherWrite"); // %1: the table
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stored"); // the description afterwards; empty: no row
    // What the other workstation did after this one opened the window.
    const int houseFollowUp = DetailDefinition::HouseFollowUps;
    const int clientFollowUp = DetailDefinition::ClientFollowUps;
    const int deal = DetailDefinition::HouseDeals;
    const int saved = DetailStore::Result::Saved;
    const int refused = DetailStore::Result::Refused;
    QTest::newRow("nothing") << houseFollowUp << QString() << saved << "我的修改";
    QTest::newRow("changed the description")
        << houseFollowUp << "update %1 set F_memo1 = '对方的修改' where F_ID = ?" << refused << "对方的修改";
    QTest::newRow("changed the reminder only")
        << houseFollowUp << "update %1 set F_TSnum = 4 where F_ID = ?" << refused << "原来的描述";
    QTest::newRow("saved it unchanged")
        << houseFollowUp << "update %1 set F_memo1 = F_memo1 where F_ID = ?" << saved << "我的修改";
    QTest::newRow("deleted it") << houseFollowUp << "delete from %1 where F_ID = ?" << int(DetailStore::Result::Failed)
                                << "";
    QTest::newRow("client follow-up changed")
        << clientFollowUp << "update %1 set F_GJmode = '电话' where F_ID = ?" << refused << "原来的描述";
    QTest::newRow("deal, nothing") << deal << QString() << saved << "我的修改";
    QTest::newRow("deal changed")
        << deal << "update %1 set F_cltPhone = '13900000000' where F_ID = ?" << refused << "原来的描述";
}

void TestDetailStore::editMeetsAnotherWorkstationsWrite()
{
    QFETCH(int, kind);
    QFETCH(QString, otherWrite);
    QFETCH(int, status);
    QFETCH(QString, stored);
    // Falls back to house follow-ups for any kind other than the two named ones.
    const DetailDefinition &definition = kind == DetailDefinition::HouseDeals ? DetailDefinition::houseDeals()
                                         : kind == DetailDefinition::ClientFollowUps ? DetailDefinition::clientFollowUps()
                                                                                     : DetailDefinition::houseFollowUps();
    Database &db = m_db->dm();
    DetailStore store(db, definition);
    DetailStore::Values original = store.cleared(Today);
    original.fields.insert(QStringLiteral("f_memo1"), QStringLiteral("原来的描述"));
    original.reminder.wanted = true;
    original.reminder.lastDay = Today.addDays(7);
    original.reminder.daysAhead = 2;
    const DetailStore::Result first = store.save(false, 0, 5, original, Today);
    QVERIFY2(first.ok(), qPrintable(first.message));

    DetailStore::Values shown;
    QVERIFY(store.load(first.id, shown, Today));
    QVERIFY(!shown.storedState.isEmpty());
    shown.fields.insert(QStringLiteral("f_memo1"), QStringLiteral("我的修改"));
    if (!otherWrite.isEmpty()) {
        // A second connection stands for the other workstation; it goes out of scope and is
        // released before this store saves.
        Database other;
        QVERIFY(m_db->openAnother(other));
        // The '?' in the write is bound to the id of the row saved above.
        QVERIFY(other.execute(SqlFragment(otherWrite.arg(definition.table), {first.id})));
    }
    // Saves the window's values, loaded before the other write, over the row.
    const DetailStore::Result r = store.save(true, first.id, 5, shown, Today);
    QCOMPARE(int(r.status), status);
    QCOMPARE(db.transactionDepth(), 0);
    if (status == DetailStore::Result::Refused)
        QCOMPARE(r.message, RecordStore::changedMeanwhileMessage());
    if (status == DetailStore::Result::Failed)
        QVERIFY2(r.message.contains(RecordStore::deletedMeanwhileMessage()), qPrintable(r.message));
    const SqlFragment memo(QStringLiteral("select F_memo1 from %1 where F_ID = ?").arg(definition.table), {first.id});
    // Refused cases must leave whatever the other connection wrote; the saved cases hold this
    // window's edit.
    QCOMPARE(db.queryText(memo), stored);
    QCOMPARE(m_messages->count(), 0);

    // Read again, the row is saved over: the comparison is with what the
    // window read, not with what it held at first.
    if (status == DetailStore::Result::Refused) {
        QVERIFY(store.load(first.id, shown, Today));
        shown.fields.insert(QStringLiteral("f_memo1"), QStringLiteral("我的修改"));
        // After reloading, storedState matches the row again, so the same edit now succeeds.
        QVERIFY(store.save(true, first.id, 5, shown, Today).ok());
        QCOMPARE(db.queryText(memo), QStringLiteral("我的修改"));
    }
}

void TestDetailStore::dealStoresItsFieldsAndDay()
{
    Database &db = m_db->dm();
    // A house with main id 9 to which the deal is linked; its status is checked after the save.
    QVERIFY(db.execute(QStringLiteral("insert into House (F_mainID, F_code, F_status) values (9, '1', '在售')")));
    DetailStore store(db, DetailDefinition::houseDeals());
    DetailStore::Values v = store.cleared(Today);
    v.fields.insert(QStringLiteral("f_cjtype"), QStringLiteral("出售"));
    // The surrounding spaces must be trimmed before storing.
    v.fields.insert(QStringLiteral("f_cltname"), QStringLiteral(" 王先生 "));
    v.fields.insert(QStringLiteral("f_empname"), QStringLiteral("李四"));
    const DetailStore::Result r = store.save(false, 0, 9, v, Today);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The third argument differs from the reminder case, and the expected text has no separators
    // between values; F_CJdate and F_editDate both take the day passed in.
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_CJdate, F_CJtype, F_cltName, F_empName, F_editDate from T_cjREC"), {}),
             QStringLiteral("2024-03-01出售王先生李四2024-03-01"));
    // A deal is a note: the house is untouched.
    QCOMPARE(db.queryText(QStringLiteral("select F_status from House")), QStringLiteral("在售"));
    DetailStore::Values back;
    QVERIFY(store.load(r.id, back, Today));
    QCOMPARE(back.fields.value(QStringLiteral("f_empname")).toString(), QStringLiteral("李四"));
}

void TestDetailStore::deleteOfRowAlreadyGoneFails()
{
    Database &db = m_db->dm();
    DetailStore store(db, DetailDefinition::houseFollowUps());
    const DetailStore::Result saved = store.save(false, 0, 5, followUp(store, QStringLiteral("看房")), Today);
    // The first remove must succeed and leave the table empty.
    QVERIFY(store.remove(saved.id).ok());
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_gjREC")), 0);
    // Removing the same id again is not a silent success; the message must say the row is already
    // gone.
    const DetailStore::Result again = store.remove(saved.id);
    QVERIFY(!again.ok());
    QVERIFY(again.message.contains(QStringLiteral("已被其他用户删除")));
}

QUELLON_GUILESS_TEST_MAIN(TestDetailStore)
#include "tst_detailstore.moc"
