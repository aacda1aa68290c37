#include "TestSupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

#include <QTest>

namespace QuellonTest {

MessageRecorder::MessageRecorder()
{
    m_previous = Quellon::setMessagePresenter([this](const QString &text, Quellon::MessageKind kind, const QString &title) {
        messages.append({int(kind), text});
        titles.append(title);
        if (kind != Quellon::MessageKind::Question)
            return int(Quellon::AnswerNone);
        if (m_answers.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
            return int(Quellon::AnswerNo);
        }
        return m_answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    Quellon::setMessagePresenter(m_previous);
}

bool testsRunOnServer()
{
    return qEnvironmentVariable("QUELLON_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

namespace {
QString environmentPassword()
{
    return qEnvironmentVariable("PGPASSWORD");
}

// Runs a statement on the server outside any database of the program.
// Through the client library itself, so that it works as late as the
// process's exit, when Qt's connections are gone.
bool runOnServer(const QByteArray &sql, QString *error = nullptr)
{
    PGconn *conn = PQconnectdb("dbname=postgres");
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult *result = PQexec(conn, sql.constData());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok && error)
            *error = QString::fromUtf8(PQerrorMessage(conn));
        PQclear(result);
    } else if (error) {
        *error = QString::fromUtf8(PQerrorMessage(conn));
    }
    PQfinish(conn);
    return ok;
}

// Dropping a database makes the server write a checkpoint, which takes as
// long as the test that used it: fixtures are dropped on a thread of their
// own while the next test runs, and all of them before the process ends.
class FixtureDropper
{
public:
    static FixtureDropper &instance()
    {
        // Never destroyed: the exit handler that finishes it may run after
        // the static objects are gone.
        static auto *dropper = new FixtureDropper;
        return *dropper;
    }

    void drop(const QString &database)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back("DROP DATABASE IF EXISTS " + database.toUtf8() + " WITH (FORCE)");
            if (!m_thread.joinable())
                m_thread = std::thread([this] { work(); });
        }
        m_wake.notify_one();
    }

    // Runs at exit: the last fixtures go before the template they came from.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void work()
    {
        for (;;) {
            QByteArray statement;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_finishing || !m_pending.empty(); });
                if (m_pending.empty())
                    return;
                statement = m_pending.front();
                m_pending.pop_front();
            }
            runOnServer(statement);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_pending;
    std::thread m_thread;
    bool m_finishing = false;
};

// Making the schema and its seed rows takes the server longer than copying
// a database that has them: the first fixture of a run sets up a template,
// every fixture is a copy of it, and the template goes when the run ends.
// The copy is made file by file, which for a database this small takes the
// server half as long as copying it through the write-ahead log.
QString templateDatabase()
{
    static QString name;
    static bool tried = false;
    if (tried)
        return name;
    tried = true;
    const QString candidate = QStringLiteral("quellon_template_%1").arg(QCoreApplication::applicationPid());
    QString error;
    runOnServer("DROP DATABASE IF EXISTS " + candidate.toUtf8());
    if (!runOnServer("CREATE DATABASE " + candidate.toUtf8() + " ENCODING 'UTF8' TEMPLATE template0", &error)) {
        qWarning().noquote() << "the test server refuses a template database:" << error;
        return name;
    }
    {
        Quellon::Database maker;
        const Quellon::OpenStatus status = maker.openServer(Quellon::ServerAddress::fromEnvironment(candidate), environmentPassword(), true);
        if (!status.ok()) {
            qWarning().noquote() << "setting up the template database failed:" << status.message;
            return name;
        }
    }
    std::atexit([] {
        FixtureDropper::instance().finish();
        runOnServer("DROP DATABASE IF EXISTS " + templateDatabase().toUtf8() + " WITH (FORCE)");
    });
    name = candidate;
    return name;
}
} // namespace

FixtureDatabase::FixtureDatabase()
    : m_dm(std::make_unique<Quellon::Database>())
{
    if (!m_dir.isValid())
        return;
    if (!testsRunOnServer()) {
        m_ok = m_dir.isValid() && m_dm->openDatabase(m_dir.path(), true).ok();
        return;
    }
    static int made = 0;
    const QString source = templateDatabase();
    if (source.isEmpty())
        return;
    // Database names are identifiers: made here of digits only, never bound.
    const QString name = QStringLiteral("quellon_fixture_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    QString error;
    if (!runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, source).toUtf8(), &error)) {
        qWarning().noquote() << "the test server refuses a fixture database:" << error;
        return;
    }
    m_serverDatabase = name;
    const Quellon::OpenStatus status = m_dm->openServer(serverAddress(), environmentPassword(), false);
    if (!status.ok())
        qWarning().noquote() << "opening the fixture database failed:" << status.message;
    m_ok = status.ok();
}

FixtureDatabase::~FixtureDatabase()
{
    m_dm.reset();
    // Worker threads of a grid may still hold a connection of their own.
    if (!m_serverDatabase.isEmpty())
        FixtureDropper::instance().drop(m_serverDatabase);
}

QString FixtureDatabase::file() const
{
    return m_dm->databaseFile();
}

Quellon::ServerAddress FixtureDatabase::serverAddress() const
{
    return Quellon::ServerAddress::fromEnvironment(m_serverDatabase);
}

bool FixtureDatabase::openAnother(Quellon::Database &other) const
{
    if (onServer())
        return other.openServer(serverAddress(), environmentPassword(), false).ok();
    return other.openDatabase(folder(), false).ok();
}

bool storeTreeNode(Quellon::Database &db, const QString &flag, const QString &code, const QString &name,
                   const QString &path)
{
    return db.execute(Quellon::SqlFragment(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values(?,?,?,?)"),
                                           {code, name, path, flag}));
}

bool refuseWrites(Quellon::Database &db, const QString &name, const QString &operation, const QString &table,
                  const QString &condition)
{
    if (db.isServer()) {
        const QString function = QStringLiteral("refuse_") + name;
        return db.execute(QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                                         "$$ begin raise exception 'refused by the test'; end $$")
                              .arg(function))
               && db.execute(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %5()")
                                 .arg(name, operation, table,
                                      condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition),
                                      function));
    }
    return db.execute(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, 'refused by the test'); end")
                          .arg(name, operation, table, condition.isEmpty() ? QString() : QStringLiteral("when ") + condition));
}

bool allowWrites(Quellon::Database &db, const QString &name, const QString &table)
{
    if (db.isServer())
        return db.execute(QStringLiteral("drop trigger %1 on %2").arg(name, table));
    return db.execute(QStringLiteral("drop trigger %1").arg(name));
}

QStringList columnsOf(Quellon::Database &db, const QString &table)
{
    const QSqlRecord record = db.database().record(db.isServer() ? table.toLower() : table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

QString joinedRows(Quellon::Database &db, const QString &sql, const QString &separator)
{
    QSqlQuery q;
    if (!db.openQuery(sql, q))
        return QStringLiteral("(failed)");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows.join(separator);
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

QString rowText(Quellon::Database &db, const Quellon::SqlFragment &statement, const QString &separator)
{
    QSqlQuery q;
    if (!db.openQuery(statement, q))
        return QStringLiteral("(failed)");
    if (!q.next())
        return {};
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i)
        values << valueText(q.value(i));
    return values.join(separator);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool insertRow(Quellon::Database &db, const QString &table, const QVariantMap &row)
{
    return db.execute(Quellon::SqlFragment::insert(table, row.keys(), row.values()));
}

QList<qint64> keysOf(Quellon::Database &db, const Quellon::SqlFragment &statement)
{
    QList<qint64> keys;
    QSqlQuery q;
    if (!db.openQuery(statement, q))
        return {-1};
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

} // namespace QuellonTest
