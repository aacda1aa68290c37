/*
 * Tests WriteTransaction against a fresh fixture database per test, checking which rows survive,
 * which error is kept and when Database::dataChanged fires. Each test opens one or more
 * transactions on the same Database, writes template and log rows through them, then commits,
 * drops or fails them. Announcements queued on a transaction are expected only after the outermost
 * commit, and any failed or uncommitted write must leave no rows and a transaction depth of zero.
 * WriteTransaction::run is driven by a lambda that counts its attempts, showing which
 * first-attempt failures lead to a second try.
 */
#include "Database.h"
#include "TestSupport.h"
#include "TestMain.h"
#include "WriteTransaction.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

// The one way the program writes: all or nothing, quiet, the first error
// kept and classified, announcements only after the commit, and whole
// writes run again when another workstation got in the way.
class TestWriteTransaction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void committedWriteIsAnnouncedAfterwards();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void nestedWriteRollsBackOnlyItsOwnPart();
    void runTriesAgainOnlyWhatMayPass_data();
    void runTriesAgainOnlyWhatMayPass();

private:
    Database &db() { return m_fixture->dm(); }
    std::unique_ptr<FixtureDatabase> m_fixture;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {
// A single quote, a percent sign, double quotes and non-ASCII text, so the round trip through
// bound values covers characters that matter in SQL text.
const QString Name = QStringLiteral("O'Brien 100% \"模板\"");

// Yields the new row's id, or an empty optional when the insert fails; inserting the same name
// twice is expected to fail as Database::Failure::KeyTaken.
std::optional<qint64> addTemplate(WriteTransaction &write, const QString &name)
{
    return write.insertReturningId(QStringLiteral("ReportTemplate"), {QStringLiteral("F_name"), QStringLiteral("F_json")},
                                   {name, QStringLiteral("{}")});
}
} // namespace

void TestWriteTransaction::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_fixture = std::make_unique<FixtureDatabase>();
    QVERIFY(m_fixture->isValid());
}

void TestWriteTransaction::cleanup()
{
    // The fixture goes first so any message raised while closing the database is still counted
    // below.
    m_fixture.reset();
    // Whatever failed, nobody was shown a box.
    QCOMPARE(m_messages->count(), 0);
    m_messages.reset();
}

void TestWriteTransaction::committedWriteIsAnnouncedAfterwards()
{
    QSignalSpy announced(&db(), &Database::dataChanged);
    {
        WriteTransaction write(db());
        QVERIFY(write.ok());
        const std::optional<qint64> id = addTemplate(write, Name);
        QVERIFY(id && *id > 0);
        write.announce({QStringLiteral("ReportTemplate"), DataChange::Saved, {*id}});
        QVERIFY(write.log(QStringLiteral("admin"), QStringLiteral("保存报表模板")));
        // announce only queues the change; nothing is emitted while the transaction is open.
        QCOMPARE(announced.count(), 0);
        QVERIFY(write.commit());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.first().first().value<DataChange>().ids, QList<qint64>{*id});
        QCOMPARE(db().queryText(SqlFragment(QStringLiteral("select F_name from ReportTemplate where F_ID = ?"), {*id})),
                 Name);
    }
    // Outside the scope the log row is visible, and the count below shows that destroying a
    // committed transaction emits nothing more.
    QCOMPARE(joinedRows(db(), QStringLiteral("select F_OperType from LogRec where F_EmpName = 'admin'")),
             QStringLiteral("保存报表模板"));
    QCOMPARE(announced.count(), 1);
}

void TestWriteTransaction::failedWriteLeavesNothing_data()
{
    // An empty value means a bad statement; otherwise it is the name for a second insert, and Name
    // repeats the first insert to collide on the key.
    QTest::addColumn<QString>("failing"); // the second statement
    QTest::addColumn<int>("failure");
    QTest::newRow("a key taken") << Name << int(Database::Failure::KeyTaken);
    QTest::newRow("a wrong statement") << QString() << int(Database::Failure::Other);
}

void TestWriteTransaction::failedWriteLeavesNothing()
{
    QFETCH(QString, failing);
    QFETCH(int, failure);
    QSignalSpy announced(&db(), &Database::dataChanged);
    WriteTransaction write(db());
    QVERIFY(addTemplate(write, Name));
    write.announce({QStringLiteral("ReportTemplate"), DataChange::Saved, {}});
    QVERIFY(write.log(QStringLiteral("admin"), QStringLiteral("保存报表模板")));
    if (failing.isEmpty())
        QVERIFY(!write.exec(SqlFragment(QStringLiteral("update NoSuchTable set x = ?"), {1})));
    else
        QVERIFY(!addTemplate(write, failing));
    QVERIFY(!write.ok());
    const QSqlError first = write.error();
    QVERIFY(first.isValid());
    // Passed over, and the first error stays.
    QVERIFY(!write.exec(SqlFragment(QStringLiteral("delete from LogRec"))));
    QCOMPARE(write.error().nativeErrorCode(), first.nativeErrorCode());
    QCOMPARE(int(write.failure()), failure);
    QVERIFY(!write.commit());
    QCOMPARE(announced.count(), 0);
    // Both the template row and the log row written before the failure are rolled back.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from ReportTemplate")), 0);
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from LogRec where F_OperType = '保存报表模板'")), 0);
    QCOMPARE(db().transactionDepth(), 0);
    // The connection goes on.
    WriteTransaction next(db());
    QVERIFY(addTemplate(next, Name));
    QVERIFY(next.commit());
}

void TestWriteTransaction::nestedWriteRollsBackOnlyItsOwnPart()
{
    QSignalSpy announced(&db(), &Database::dataChanged);
    WriteTransaction outer(db());
    QVERIFY(addTemplate(outer, QStringLiteral("甲")));
    outer.announce({QStringLiteral("ReportTemplate"), DataChange::Saved, {1}});
    {
        WriteTransaction inner(db());
        QVERIFY(addTemplate(inner, QStringLiteral("乙")));
        inner.announce({QStringLiteral("ReportTemplate"), DataChange::Saved, {2}});
        // Dropped without a commit.
    }
    {
        WriteTransaction inner(db());
        QVERIFY(addTemplate(inner, QStringLiteral("丙")));
        inner.announce({QStringLiteral("ReportTemplate"), DataChange::Saved, {3}});
        QVERIFY(inner.commit());
    }
    // The committed inner part hands its announcement to the outer transaction rather than
    // emitting it.
    QCOMPARE(announced.count(), 0);
    QVERIFY(outer.commit());
    // The dropped inner write of "乙" is gone, while "甲" and the committed "丙" remain.
    QCOMPARE(joinedRows(db(), QStringLiteral("select F_name from ReportTemplate order by F_ID")), QStringLiteral("甲,丙"));
    // Two signals: the outer change with id 1 first, then the committed inner one with id 3; id 2
    // from the dropped inner write is never emitted.
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).first().value<DataChange>().ids, QList<qint64>{3});
}

void TestWriteTransaction::runTriesAgainOnlyWhatMayPass_data()
{
    QTest::addColumn<QString>("firstAttempt"); // what goes wrong the first time
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("failed");
    // Another workstation took the name between the check and the write.
    QTest::newRow("key taken") << "key" << 2 << "已有,新的" << false;
    QTest::newRow("wrong statement") << "statement" << 1 << "已有" << true;
    QTest::newRow("refused") << "refuse" << 1 << "已有" << false;
    QTest::newRow("nothing") << "" << 1 << "已有,新的" << false;
}

void TestWriteTransaction::runTriesAgainOnlyWhatMayPass()
{
    QFETCH(QString, firstAttempt);
    QFETCH(int, attempts);
    QFETCH(QString, stored);
    QFETCH(bool, failed);
    {
        WriteTransaction write(db());
        QVERIFY(addTemplate(write, QStringLiteral("已有")));
        QVERIFY(write.commit());
    }
    int attempt = 0;
    // The lambda returns whether its work went through; the second attempt must be able to write,
    // since on the key row "新的" is stored.
    const QSqlError error = WriteTransaction::run(db(), [&](WriteTransaction &write) {
        ++attempt;
        if (attempt == 1 && firstAttempt == QLatin1String("refuse")) {
            write.refuse();
            return false;
        }
        if (attempt == 1 && firstAttempt == QLatin1String("statement"))
            return write.exec(SqlFragment(QStringLiteral("update NoSuchTable set x = 1")));
        // On the key row the first attempt reinserts "已有" and collides; every other attempt
        // inserts "新的".
        return addTemplate(write, attempt == 1 && firstAttempt == QLatin1String("key") ? QStringLiteral("已有")
                                                                                       : QStringLiteral("新的"))
            .has_value();
    });
    QCOMPARE(attempt, attempts);
    QCOMPARE(error.isValid(), failed);
    QCOMPARE(joinedRows(db(), QStringLiteral("select F_name from ReportTemplate order by F_ID")), stored);
    // Whatever the outcome, run leaves no transaction open.
    QCOMPARE(db().transactionDepth(), 0);
}

QUELLON_GUILESS_TEST_MAIN(TestWriteTransaction)
#include "tst_writetransaction.moc"
