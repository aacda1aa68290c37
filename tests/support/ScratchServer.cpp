/*
 * Gives tests a PostgreSQL server reached through libpq's environment. The constructor opens an
 * admin connection or records why it cannot. createDatabase makes uniquely named databases through
 * that connection and remembers them, and execute runs SQL in one of them over a short-lived
 * connection. The destructor drops each created database before removing the admin connection.
 * NoRememberedPassword hides PGPASSWORD and points PGPASSFILE at passFile() while it lives, then
 * restores both to their earlier value or unset state.
 */
#include "ScratchServer.h"

#include "PostgresServer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace QuellonTest {

namespace {
// Tells an unset variable (nullopt) from one set empty, so restore can put back the exact earlier
// state.
std::optional<QByteArray> environment(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void restore(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}
} // namespace

ScratchServer::ScratchServer()
{
    // m_available stays false on each early return; m_reason says why.
    if (!Quellon::PostgresServer::isDriverAvailable()) {
        m_reason = QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed");
        return;
    }
    if (qEnvironmentVariableIsEmpty("PGHOST")) {
        m_reason = QStringLiteral("no PostgreSQL server given: set PGHOST (and PGPORT, PGUSER, PGPASSWORD as "
                                  "needed), e.g. run the test under pg_virtualenv");
        return;
    }
    m_password = qEnvironmentVariable("PGPASSWORD");
    // Gives each instance its own connection name, so two servers in one process do not replace
    // each other's connection.
    static int serial = 0;
    m_adminName = QStringLiteral("scratch-admin-%1").arg(++serial);
    // Empty connection options leave every one to libpq's environment.
    QSqlDatabase admin = QSqlDatabase::addDatabase(Quellon::PostgresServer::driverName(), m_adminName);
    if (!admin.open()) {
        m_reason = QStringLiteral("no PostgreSQL server reachable through PGHOST=%1: %2")
                       .arg(qEnvironmentVariable("PGHOST"), admin.lastError().text());
        return;
    }
    m_available = true;
}

ScratchServer::~ScratchServer()
{
    // Empty when the constructor returned before adding a connection, so there is nothing to drop
    // or remove.
    if (m_adminName.isEmpty())
        return;
    {
        // The inner scope destroys admin and q before removeDatabase, which Qt warns about while a
        // handle is still in use.
        QSqlDatabase admin = QSqlDatabase::database(m_adminName, false);
        QSqlQuery q(admin);
        for (const QString &name : std::as_const(m_created)) {
            // Connections a test left open must not keep the database alive.
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)))
                qWarning("scratch database %s left behind: %s", qPrintable(name), qPrintable(q.lastError().text()));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(m_adminName);
}

QString ScratchServer::createDatabase(QString *error)
{
    if (!m_available)
        return {};
    static int serial = 0;
    // A database name is an identifier: it cannot be bound, and this one is
    // made here from digits only.
    const QString name = QStringLiteral("quellon_scratch_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    QSqlQuery q(QSqlDatabase::database(m_adminName, false));
    // Clears a leftover from an earlier process that had the same pid.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // template0 lets the UTF8 encoding be chosen whatever template1's encoding is.
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name))) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    m_created << name;
    return name;
}

bool ScratchServer::execute(const QString &database, const QString &sql, QString *error)
{
    // A connection name per database, distinct from the admin connection's.
    const QString name = m_adminName + QStringLiteral("-in-") + database;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Quellon::PostgresServer::driverName(), name);
        db.setDatabaseName(database);
        // The environment's, as it was when the server was reached: a test
        // may hide it meanwhile.
        db.setPassword(m_password);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            // The query and connection are released before removeDatabase below.
            q.finish();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

Quellon::ServerAddress ScratchServer::address(const QString &database) const
{
    return Quellon::ServerAddress::fromEnvironment(database);
}

// Captures both variables before changing them, so the destructor can restore them.
NoRememberedPassword::NoRememberedPassword()
    : m_password(environment("PGPASSWORD"))
    , m_passFile(environment("PGPASSFILE"))
{
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", passFile().toLocal8Bit());
}

NoRememberedPassword::~NoRememberedPassword()
{
    restore("PGPASSWORD", m_password);
    restore("PGPASSFILE", m_passFile);
}

} // namespace QuellonTest
