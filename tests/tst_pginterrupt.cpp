#include "PostgresInterrupt.h"
#include "PostgresServer.h"
#include "StallingProxy.h"
#include "StatementDeadline.h"
#include "StatementInterrupt.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Quellon;

// Stopping a statement on a database server that nobody wants any more,
// against a server from libpq's environment (PGHOST etc.; pg_virtualenv sets
// it). The statements only sleep on the server, so no database of the
// program is needed.
class TestPgInterrupt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void overtakenStatementIsCancelled_data();
    void overtakenStatementIsCancelled();
    void lateRequestSparesTheNextStatement();
    void deadLinkIsCutAndHoldsUpNoOther();
    void deadlinesShareOneThread();
    void droppedWatchAsksNothing();
    void unopenedConnectionIsNotWatched();

private:
    QSqlDatabase connection() const { return QSqlDatabase::database(m_name, false); }
    QString m_name;
};

namespace {
// Turns the flag to stop after a while, from a thread of its own: the test's
// thread is blocked in the statement meanwhile.
class StopLater
{
public:
    StopLater(std::atomic<bool> &flag, int afterMs)
    {
        if (afterMs >= 0)
            m_thread = std::thread([&flag, afterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                flag = true;
            });
    }
    ~StopLater()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};
} // namespace

void TestPgInterrupt::initTestCase()
{
    if (!PostgresServer::isDriverAvailable())
        QSKIP("Qt's PostgreSQL driver (QPSQL) is not installed");
    if (qEnvironmentVariableIsEmpty("PGHOST"))
        QSKIP("no PostgreSQL server given: set PGHOST (and PGPORT, PGUSER, PGPASSWORD, PGDATABASE as needed), "
              "e.g. run the test under pg_virtualenv");
    m_name = QStringLiteral("pginterrupt");
    QSqlDatabase db = QSqlDatabase::addDatabase(PostgresServer::driverName(), m_name);
    if (!db.open())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server reachable through PGHOST=%1: %2")
                             .arg(qEnvironmentVariable("PGHOST"), db.lastError().text())));
}

void TestPgInterrupt::cleanupTestCase()
{
    if (m_name.isEmpty())
        return;
    connection().close();
    QSqlDatabase::removeDatabase(m_name);
}

void TestPgInterrupt::overtakenStatementIsCancelled_data()
{
    QTest::addColumn<double>("seconds");  // how long the statement sleeps on the server
    QTest::addColumn<int>("stopAfterMs"); // when the check turns to stop; -1 never
    QTest::addColumn<bool>("completes");
    QTest::newRow("overtaken") << 30.0 << 300 << false;
    QTest::newRow("overtaken at once") << 30.0 << 0 << false;
    QTest::newRow("still wanted") << 0.5 << -1 << true;
    // The check turns to stop only once the statement is done: nothing to
    // cancel, and the request the server gets then is ignored.
    QTest::newRow("overtaken after its end") << 0.1 << 600 << true;
}

void TestPgInterrupt::overtakenStatementIsCancelled()
{
    QFETCH(double, seconds);
    QFETCH(int, stopAfterMs);
    QFETCH(bool, completes);
    std::atomic<bool> stop{false};
    auto interrupt = StatementInterrupt::watch(connection(), [&stop] { return stop.load(); });
    QVERIFY(interrupt);

    QSqlQuery q(connection());
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    {
        StopLater later(stop, stopAfterMs);
        ran = q.exec(QStringLiteral("select pg_sleep(%1)").arg(seconds));
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(ran == completes, qPrintable(q.lastError().text()));
    if (completes) {
        QVERIFY(took >= qint64(seconds * 1000) - 50);
    } else {
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        QVERIFY2(took >= stopAfterMs, qPrintable(QString::number(took)));
        QCOMPARE(PostgresServer::sqlState(q.lastError()), QStringLiteral("57014")); // query_canceled
    }
    q.finish();

    // The connection goes on, and the next statement, wanted, runs to its end
    // even with the watch still there.
    stop = false;
    interrupt->settle();
    QVERIFY2(q.exec(QStringLiteral("select pg_sleep(0.3), 7")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(1).toInt(), 7);
}

// A statement overtaken just before its end: the request sent for it is
// still on its way when the worker starts the next, wanted statement on the
// same connection. Settling first keeps that request off the new statement.
void TestPgInterrupt::lateRequestSparesTheNextStatement()
{
    PostgresInterrupt::delayRequestsForTests(600);
    const auto noDelay = qScopeGuard([] { PostgresInterrupt::delayRequestsForTests(0); });
    std::atomic<bool> stop{true};
    auto interrupt = StatementInterrupt::watch(connection(), [&stop] { return stop.load(); });
    QVERIFY(interrupt);
    QSqlQuery q(connection());
    // The watcher decides to stop it while it runs; the request leaves
    // after the statement has ended.
    QVERIFY2(q.exec(QStringLiteral("select pg_sleep(0.3)")), qPrintable(q.lastError().text()));
    q.finish();
    stop = false;
    interrupt->settle();
    QVERIFY2(q.exec(QStringLiteral("select pg_sleep(0.8), 7")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(1).toInt(), 7);
}

// A link that stops carrying anything takes the cancel request with it. The
// statement's connection is cut once the give-up time is over, and while
// that request hangs, another connection's statement is still stopped at once.
void TestPgInterrupt::deadLinkIsCutAndHoldsUpNoOther()
{
    const QString host = qEnvironmentVariable("PGHOST");
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        QSKIP("the test server is reached through a local socket, not a network link");
    PostgresInterrupt::setGiveUpForTests(1500);
    const auto restore = qScopeGuard([] { PostgresInterrupt::setGiveUpForTests(0); });
    const int port = qEnvironmentVariableIsSet("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    QuellonTest::StallingProxy proxy(host, port);
    QVERIFY(proxy.isListening());
    const QString name = QStringLiteral("pginterrupt-stalled");
    {
        QSqlDatabase linked = QSqlDatabase::addDatabase(PostgresServer::driverName(), name);
        linked.setHostName(QStringLiteral("127.0.0.1"));
        linked.setPort(proxy.port());
        QVERIFY2(linked.open(), qPrintable(linked.lastError().text()));
        std::atomic<bool> stop{false};
        auto interrupt = StatementInterrupt::watch(linked, [&stop] { return stop.load(); });
        QVERIFY(interrupt);
        QVERIFY(!interrupt->linkLost());

        proxy.stall();
        QSqlQuery q(linked);
        QElapsedTimer clock;
        clock.start();
        bool ran = true;
        {
            StopLater later(stop, 200);
            ran = q.exec(QStringLiteral("select 1"));
        }
        QVERIFY(!ran);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(interrupt->linkLost());

        std::atomic<bool> otherStop{false};
        auto other = StatementInterrupt::watch(connection(), [&otherStop] { return otherStop.load(); });
        QVERIFY(other);
        QSqlQuery o(connection());
        clock.restart();
        {
            StopLater later(otherStop, 100);
            QVERIFY(!o.exec(QStringLiteral("select pg_sleep(30)")));
        }
        QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(PostgresServer::sqlState(o.lastError()), QStringLiteral("57014"));
        o.finish();
        otherStop = false;
        other->settle();

        // Nothing is waited for on a connection that is gone.
        stop = false;
        clock.restart();
        interrupt->settle();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        q.finish();
        interrupt.reset();
        linked.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Every save sets a deadline: they all share the one thread that watches
// them, however many come and go.
void TestPgInterrupt::deadlinesShareOneThread()
{
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    { const StatementDeadline first(connection(), std::chrono::seconds(30)); }
    const qsizetype before = threads();
    for (int i = 0; i < 20; ++i) {
        const StatementDeadline deadline(connection(), std::chrono::seconds(30));
        QVERIFY(!deadline.expired());
        QSqlQuery q(connection());
        QVERIFY2(q.exec(QStringLiteral("select 1")), qPrintable(q.lastError().text()));
    }
    // Fewer is fine: a cancel request of an earlier test may end meanwhile.
    QVERIFY2(threads() <= before, qPrintable(QStringLiteral("%1 threads, %2 before").arg(threads()).arg(before)));
}

void TestPgInterrupt::droppedWatchAsksNothing()
{
    std::atomic<int> asked{0};
    std::atomic<bool> stop{false};
    auto interrupt = StatementInterrupt::watch(connection(), [&] {
        ++asked;
        return stop.load();
    });
    QVERIFY(interrupt);
    QTRY_VERIFY_WITH_TIMEOUT(asked > 0, 2000);
    interrupt.reset();
    const int before = asked;
    stop = true;
    QSqlQuery q(connection());
    QVERIFY2(q.exec(QStringLiteral("select pg_sleep(0.3)")), qPrintable(q.lastError().text()));
    QCOMPARE(asked.load(), before);

    // Dropped before its connection closes, as a worker does: a second
    // connection comes and goes with a watch, and nothing is left asking.
    const QString name = QStringLiteral("pginterrupt-second");
    {
        QSqlDatabase second = QSqlDatabase::cloneDatabase(connection(), name);
        QVERIFY2(second.open(), qPrintable(second.lastError().text()));
        std::atomic<int> secondAsked{0};
        auto watch = StatementInterrupt::watch(second, [&secondAsked] {
            ++secondAsked;
            return true;
        });
        QVERIFY(watch);
        QTRY_VERIFY_WITH_TIMEOUT(secondAsked > 0, 2000);
        watch.reset();
        second.close();
        const int after = secondAsked;
        QTest::qWait(100);
        QCOMPARE(secondAsked.load(), after);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestPgInterrupt::unopenedConnectionIsNotWatched()
{
    const QString name = QStringLiteral("pginterrupt-unopened");
    {
        const QSqlDatabase unopened = QSqlDatabase::cloneDatabase(connection(), name);
        QVERIFY(!StatementInterrupt::watch(unopened, [] { return true; }));
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(!StatementInterrupt::watch(connection(), {}));
}

QUELLON_GUILESS_TEST_MAIN(TestPgInterrupt)
#include "tst_pginterrupt.moc"
