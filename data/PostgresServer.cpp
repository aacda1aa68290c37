#include "PostgresServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QDebug>
#include <QVariant>

#include <libpq-fe.h>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quellon {

namespace {
// A workstation waits this long for an unreachable server, not the
// operating system's minutes.
constexpr int ConnectTimeoutSeconds = 5;

// A link that dies while a statement waits for its answer is otherwise
// noticed after the system's quarter of an hour: the system asks the server
// after 5 quiet seconds, three times 2 seconds apart, and gives up on data
// the server has not taken within 15 seconds.
const QList<std::pair<const char *, QString>> &liveLinkParameters()
{
    static const QList<std::pair<const char *, QString>> parameters = {
        {"keepalives", QStringLiteral("1")},
        {"keepalives_idle", QStringLiteral("5")},
        {"keepalives_interval", QStringLiteral("2")},
        {"keepalives_count", QStringLiteral("3")},
        {"tcp_user_timeout", QStringLiteral("15000")},
    };
    return parameters;
}

struct Parameters
{
    QList<QByteArray> keys;
    QList<QByteArray> values;

    void add(const char *key, const QString &value)
    {
        if (value.isEmpty())
            return;
        keys << QByteArray(key);
        values << value.toUtf8();
    }
    // Null-terminated arrays that live as long as this object.
    std::pair<std::vector<const char *>, std::vector<const char *>> arrays() const
    {
        std::vector<const char *> k, v;
        for (int i = 0; i < keys.size(); ++i) {
            k.push_back(keys.at(i).constData());
            v.push_back(values.at(i).constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        return {k, v};
    }
};

Parameters parametersOf(const ServerAddress &address, const QString &password, const QString &database)
{
    Parameters p;
    p.add("host", address.host);
    p.add("port", QString::number(address.port));
    p.add("dbname", database);
    p.add("user", address.user);
    p.add("password", password);
    p.add("connect_timeout", QString::number(ConnectTimeoutSeconds));
    for (const auto &[key, value] : liveLinkParameters())
        p.add(key, value);
    return p;
}

// Whether anything at the address takes a TCP connection within the
// connect timeout. A socket folder (a host starting with "/") is the local
// server's own, so nothing else can listen there.
bool acceptsConnections(const ServerAddress &address)
{
    if (address.host.isEmpty() || address.host.startsWith(QLatin1Char('/')))
        return false;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(address.host.toUtf8().constData(), QByteArray::number(address.port).constData(), &hints, &found) != 0)
        return false;
    bool accepted = false;
    for (addrinfo *a = found; a && !accepted; a = a->ai_next) {
        const int socket = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (socket < 0)
            continue;
        if (::connect(socket, a->ai_addr, a->ai_addrlen) == 0) {
            accepted = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{socket, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            accepted = ::poll(&waiting, 1, ConnectTimeoutSeconds * 1000) == 1
                       && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(socket);
    }
    freeaddrinfo(found);
    return accepted;
}

struct Attempt
{
    bool ok = false;
    bool neededPassword = false;
};

Attempt tryConnect(const ServerAddress &address, const QString &password, const QString &database)
{
    const Parameters p = parametersOf(address, password, database);
    auto [keys, values] = p.arrays();
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 0);
    Attempt attempt;
    if (conn) {
        attempt.ok = PQstatus(conn) == CONNECTION_OK;
        attempt.neededPassword = !attempt.ok && PQconnectionNeedsPassword(conn);
        PQfinish(conn);
    }
    return attempt;
}
} // namespace

pg_conn *PostgresServer::clientConnection(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // Named by its typedef or, as Qt 6.4 reports it, by the struct behind it.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

bool PostgresServer::isDriverAvailable()
{
    return QSqlDatabase::isDriverAvailable(driverName());
}

void PostgresServer::configure(QSqlDatabase &db, const ServerAddress &address, const QString &password)
{
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    db.setPassword(password);
    // An office's server holds the program's tables in its memory or on a
    // solid-state disk, where a page read out of order costs about what one
    // read in order does. Priced as on a spinning disk (the server's
    // default), a list's search would read the whole house table (190 MB)
    // rather than the list's own index that carries what it looks for (20 MB).
    // Every connection gets it, the workers' clones and a reconnection too.
    QString options = QStringLiteral("connect_timeout=%1;application_name=%2;options=-crandom_page_cost=1.1")
                          .arg(ConnectTimeoutSeconds)
                          .arg(applicationName());
    for (const auto &[key, value] : liveLinkParameters())
        options += QStringLiteral(";%1=%2").arg(QLatin1String(key), value);
    db.setConnectOptions(options);
}

QString PostgresServer::applicationName()
{
    // The server keeps 63 bytes of it; a host name is ASCII. Characters the
    // connection string would take apart are left out.
    QString host = QSysInfo::machineHostName();
    host.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    return QStringLiteral("quellon-%1-%2").arg(host.left(36)).arg(QCoreApplication::applicationPid());
}

int PostgresServer::otherProgramConnections(QSqlDatabase db)
{
    QSqlQuery q(db);
    // Another user's sessions show their database and name to anyone; the
    // program's own connections share its name.
    if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                               "and pid <> pg_backend_pid() and application_name like 'quellon%' "
                               "and application_name <> current_setting('application_name')"))
        || !q.next()) {
        qWarning().noquote() << "counting the server's other connections failed:" << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

OpenStatus PostgresServer::connectFailure(const ServerAddress &address, const QString &password)
{
    const QString server = address.port == ServerAddress::DefaultPort
                               ? address.host
                               : QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    const Parameters p = parametersOf(address, password, address.database);
    auto [keys, values] = p.arrays();
    if (PQpingParams(keys.data(), values.data(), 0) == PQPING_NO_RESPONSE) {
        // Something took the connection but did not answer as a database
        // server does: another program listens on that port.
        if (acceptsConnections(address))
            return OpenStatus::refused(OpenResult::HostUnreachable,
                                       QStringLiteral("“%1”上应答的程序不是 PostgreSQL 数据库服务器。请检查服务器地址和端口。")
                                           .arg(server));
        return OpenStatus::refused(OpenResult::HostUnreachable,
                                   QStringLiteral("无法连接数据库服务器“%1”：服务器没有响应。请检查服务器地址、端口和网络。").arg(server));
    }
    const Attempt attempt = tryConnect(address, password, address.database);
    if (attempt.ok)
        return OpenStatus::refused(OpenResult::Failed,
                                   QStringLiteral("连接数据库服务器“%1”时出错，详细原因已记入日志。").arg(server));
    if (attempt.neededPassword)
        return OpenStatus::refused(OpenResult::PasswordRequired,
                                   QStringLiteral("数据库服务器“%1”要求输入用户“%2”的密码。").arg(server, address.user));
    // The server checks the database only after the password: when the same
    // user and password get into the server's own database, it is the name
    // of ours that is wrong.
    for (const QString &other : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
        if (other != address.database && tryConnect(address, password, other).ok)
            return OpenStatus::refused(OpenResult::Missing,
                                       QStringLiteral("数据库服务器“%1”上没有数据库“%2”，或用户“%3”无权使用它。")
                                           .arg(server, address.database, address.user));
    }
    return OpenStatus::refused(OpenResult::WrongPassword,
                               QStringLiteral("数据库服务器“%1”拒绝了用户“%2”：用户名或密码不正确。").arg(server, address.user));
}

QList<std::pair<QString, QString>> PostgresServer::columnTypes(QSqlDatabase db, const QString &table)
{
    QList<std::pair<QString, QString>> columns;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns"
                             " WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
    q.addBindValue(table.toLower());
    if (!q.exec())
        return columns;
    while (q.next())
        columns.append({q.value(0).toString(), q.value(1).toString()});
    return columns;
}

bool PostgresServer::beginSnapshot(QSqlDatabase db)
{
    if (!db.transaction())
        return false;
    if (QSqlQuery(db).exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
        return true;
    db.rollback();
    return false;
}

bool PostgresServer::restartIdentity(QSqlDatabase db, const QString &table, const QString &column, QString *error)
{
    // setval(..., false): the next key handed out is the value itself.
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?),"
                                       " (SELECT coalesce(max(%2), 0) + 1 FROM %1), false)")
                            .arg(table, column));
    if (ok) {
        q.addBindValue(table.toLower());
        q.addBindValue(column.toLower());
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

QString PostgresServer::sqlState(const QSqlError &error)
{
    // The driver gives the five-character SQLSTATE as the native code.
    const QString code = error.nativeErrorCode();
    return code.size() == 5 ? code : QString();
}

bool PostgresServer::isConnectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    const QString state = sqlState(error);
    // Class 08 is a connection exception, 57P01-57P03 the server shutting
    // down or starting.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return true;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    if (!db.isValid() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The driver names the handle's type after libpq's struct.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

QString PostgresServer::explainError(const QSqlError &error)
{
    const QString state = sqlState(error);
    if (state.isEmpty())
        return {};
    const auto is = [&](const char *code) { return state == QLatin1String(code); };
    const auto inClass = [&](const char *prefix) { return state.startsWith(QLatin1String(prefix)); };
    if (inClass("08") || inClass("57P"))
        return QStringLiteral("与数据库服务器的连接已断开，请检查网络或服务器后再试。");
    if (is("57014"))
        return QStringLiteral("操作已被中止。");
    if (is("40001") || is("40P01") || is("55P03"))
        return QStringLiteral("数据库正被其他用户同时修改，请稍后再试。");
    if (is("22001"))
        return QStringLiteral("输入的内容超出了字段的长度。");
    if (inClass("23"))
        return QStringLiteral("数据与已有记录冲突（重复或不完整）。");
    if (is("53100"))
        return QStringLiteral("数据库服务器的磁盘空间已满，数据未能保存。");
    if (inClass("53"))
        return QStringLiteral("数据库服务器资源不足，请稍后再试。");
    if (is("42501"))
        return QStringLiteral("数据库用户没有执行该操作的权限。");
    if (is("25006"))
        return QStringLiteral("数据库为只读，无法保存修改。");
    return {};
}

bool PostgresServer::isRetryable(const QSqlError &error)
{
    const QString state = sqlState(error);
    return state == QLatin1String("40001") || state == QLatin1String("40P01");
}

bool PostgresServer::isUniqueViolation(const QSqlError &error)
{
    return sqlState(error) == QLatin1String("23505");
}

bool PostgresServer::openConnection(const QString &name, const ServerAddress &address, const QString &password,
                                    QString *error)
{
    if (!isDriverAvailable()) {
        if (error)
            *error = missingDriverMessage();
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), name);
    configure(db, address, password);
    if (db.open())
        return true;
    qWarning().noquote() << "connecting to" << address.displayName() << "failed:" << db.lastError().text();
    if (error)
        *error = connectFailure(address, password).message;
    return false;
}

} // namespace Quellon
