/*
 * Tests RecordActions without a window. The copy and delete checks return a refusal text, where an
 * empty string means the action is allowed. They are driven by rows that carry the RecordKind as
 * an int and build a LoginSession holding only an operator name. The recycle-bin test runs against
 * a FixtureDatabase holding both tables, so it can also check that only the table of the chosen
 * kind changes. It also checks that a failure comes back as an Outcome instead of being shown.
 */
#include "LoginSession.h"
#include "Messages.h"
#include "RecordActions.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

// Who may copy or delete a house or client, what the window asks before a
// delete, and the move to the recycle bin against a second workstation.
class TestRecordActions : public QObject
{
    Q_OBJECT
private slots:
    void copyRefusal_data();
    void copyRefusal();
    void deleteRefusal_data();
    void deleteRefusal();
    void deleteQuestion();
    void moveToRecycleBin_data();
    void moveToRecycleBin();
};

namespace {
// Only the operator name is set; the other session fields keep their defaults.
LoginSession operatorNamed(const QString &name)
{
    LoginSession session;
    session.operatorName = name;
    return session;
}
} // namespace

void TestRecordActions::copyRefusal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("salesperson");
    QTest::addColumn<bool>("listEmpty");
    QTest::addColumn<QString>("refusal");
    const int houses = int(RecordKind::House);
    const int clients = int(RecordKind::Client);
    // Salesperson names are compared after trimming blanks, but with letter case, so "obrien" does
    // not match "OBrien". A record with no salesperson belongs to nobody and is refused.
    QTest::newRow("house, own") << houses << "张三" << "张三" << false << "";
    QTest::newRow("house, own with blanks") << houses << "张三" << " 张三 " << false << "";
    QTest::newRow("house, colleague's") << houses << "张三" << "李四" << false << "此房产记录不是当前业务员的，您不能复制!";
    QTest::newRow("house, letter case") << houses << "obrien" << "OBrien" << false << "此房产记录不是当前业务员的，您不能复制!";
    QTest::newRow("house, nobody's") << houses << "张三" << "" << false << "此房产记录不是当前业务员的，您不能复制!";
    // "Admin" here and "admin" elsewhere both bypass the ownership check, so the administrator
    // name is matched without letter case.
    QTest::newRow("house, administrator") << houses << "Admin" << "李四" << false << "";
    // The empty-list refusal applies even to the administrator, so it is checked before the
    // administrator bypass.
    QTest::newRow("house, empty list") << houses << "admin" << "" << true << "房源记录是空，不能复制！";
    QTest::newRow("client, colleague's") << clients << "张三" << "李四" << false << "此客户记录不是当前业务员的，您不能复制!";
    QTest::newRow("client, own") << clients << "张三" << "张三" << false << "";
    // An empty list is refused even when the record is the operator's own.
    QTest::newRow("client, empty list") << clients << "张三" << "张三" << true << "客源记录是空，不能复制！";
}

void TestRecordActions::copyRefusal()
{
    QFETCH(int, kind);
    QFETCH(QString, operatorName);
    QFETCH(QString, salesperson);
    QFETCH(bool, listEmpty);
    QFETCH(QString, refusal);
    QCOMPARE(RecordActions(RecordKind(kind)).copyRefusal(operatorNamed(operatorName), salesperson, listEmpty), refusal);
}

void TestRecordActions::deleteRefusal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("salesperson");
    QTest::addColumn<QString>("refusal");
    // A trailing blank on the salesperson still matches, just as for copying.
    QTest::newRow("house, own") << int(RecordKind::House) << "张三" << "张三 " << "";
    QTest::newRow("house, colleague's") << int(RecordKind::House) << "张三" << "李四" << "此房产记录不是当前业务员的，您不能删除!";
    QTest::newRow("house, administrator") << int(RecordKind::House) << "admin" << "李四" << "";
    // Letter case counts for clients as it does for houses.
    QTest::newRow("client, letter case") << int(RecordKind::Client) << "Zhang" << "zhang" << "此客户记录不是当前业务员的，您不能删除!";
    QTest::newRow("client, own") << int(RecordKind::Client) << "Zhang" << "Zhang" << "";
}

void TestRecordActions::deleteRefusal()
{
    QFETCH(int, kind);
    QFETCH(QString, operatorName);
    QFETCH(QString, salesperson);
    QFETCH(QString, refusal);
    QCOMPARE(RecordActions(RecordKind(kind)).deleteRefusal(operatorNamed(operatorName), salesperson), refusal);
}

void TestRecordActions::deleteQuestion()
{
    QCOMPARE(RecordActions(RecordKind::House).deleteQuestion(QStringLiteral("幸福家园")),
             QStringLiteral("真的要删除物业名称为 “幸福家园”的房源记录吗？"));
    // The record name is placed inside the quotes unchanged, apostrophe included.
    QCOMPARE(RecordActions(RecordKind::Client).deleteQuestion(QStringLiteral("O'Brien")),
             QStringLiteral("真的要删除客户名称为 “O'Brien”的客户记录吗？"));
}

void TestRecordActions::moveToRecycleBin_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("house") << int(RecordKind::House);
    QTest::newRow("client") << int(RecordKind::Client);
}

void TestRecordActions::moveToRecycleBin()
{
    QFETCH(int, kind);
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    // The database is local to this test, so rows added here do not leak into other rows of the
    // data table.
    Database &db = fixture.dm();
    // Record 1 and 2 live in both tables, 3 is in the recycle bin already.
    for (const QString &table : {QStringLiteral("House"), QStringLiteral("Client")}) {
        // Each table gets three rows with flags 0, 0 and 2; a flag of 2 marks a row already in the
        // recycle bin.
        for (const int flag : {0, 0, 2})
            QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into %1(F_code, F_flag) values('x', ?)").arg(table), {flag})));
    }
    const QString table = RecordKind(kind) == RecordKind::House ? QStringLiteral("House") : QStringLiteral("Client");
    const QString other = RecordKind(kind) == RecordKind::House ? QStringLiteral("Client") : QStringLiteral("House");
    // Lists a table's F_flag values in F_ID order joined by commas, for example "2,0,2".
    const auto flags = [&](const QString &t) {
        QStringList items;
        db.readList(SqlFragment(QStringLiteral("select F_flag from %1 order by F_ID").arg(t)), items);
        return items.join(QLatin1Char(','));
    };
    const RecordActions actions{RecordKind(kind)};
    MessageRecorder messages;

    // Moving record 1 sets its flag to 2 in the kind's own table only; the other table still reads
    // "0,0,2".
    QVERIFY(actions.moveToRecycleBin(db, 1));
    // No message may be raised by the move itself.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(flags(table), QStringLiteral("2,0,2"));
    QCOMPARE(flags(other), QStringLiteral("0,0,2"));

    // Another workstation was first, or the record is gone: not done here.
    for (const qint64 id : {qint64(1), qint64(3), qint64(99)}) {
        // Record 1 was just moved, 3 was already in the bin and 99 does not exist. Each must give
        // a false Outcome of Warning kind that carries a message for the caller.
        const Outcome outcome = actions.moveToRecycleBin(db, id);
        QVERIFY(!outcome);
        QCOMPARE(int(outcome.kind), int(MessageKind::Warning));
        QVERIFY(!outcome.message.isEmpty());
    }
    // The warnings travel in the Outcome and nothing is shown, and the flags stay as they were
    // after the first move.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(flags(table), QStringLiteral("2,0,2"));
}

QUELLON_GUILESS_TEST_MAIN(TestRecordActions)
#include "tst_recordactions.moc"
