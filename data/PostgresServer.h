#pragma once

#include "OpenStatus.h"
#include "ServerAddress.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <utility>

class QSqlError;
struct pg_conn;

namespace Quellon {

// What is particular to a database on a PostgreSQL server: the connection's
// options, and why a connection failed, in the user's words. The client
// library's messages follow the computer's language, so the reason is found
// by asking the library and the server again (is anybody there, does it want
// a password, may this user sign in to another database), never by reading
// its text.
class PostgresServer
{
public:
    static QString driverName() { return QStringLiteral("QPSQL"); }
    // The client library's connection behind an open connection of the
    // driver; null for any other connection.
    static pg_conn *clientConnection(const QSqlDatabase &db);
    static bool isDriverAvailable();
    // What the user is told when it is not.
    static QString missingDriverMessage()
    {
        return QStringLiteral("本机缺少连接数据库服务器所需的组件（Qt 的 PostgreSQL 驱动）。");
    }

    // Points an unopened connection at the server. An empty password leaves
    // it to the client library's password file.
    static void configure(QSqlDatabase &db, const ServerAddress &address, const QString &password);
    // Adds a connection of the given name to the server and opens it; false
    // with the words for the user in *error (the driver missing, or why the
    // server refused), the engine's words going to the log.
    static bool openConnection(const QString &name, const ServerAddress &address, const QString &password,
                               QString *error);
    // How this program's connections name themselves to the server: the
    // program, the computer and the process, so that another workstation's
    // connections can be told from this one's own (its workers included).
    static QString applicationName();
    // Connections of other copies of the program (or its tools) to the same
    // database; -1 when the server does not say.
    static int otherProgramConnections(QSqlDatabase db);

    // Why a connection to the address could not be opened: HostUnreachable,
    // PasswordRequired, WrongPassword or Missing (the database), with a
    // message naming the server; Failed when none of these.
    static OpenStatus connectFailure(const ServerAddress &address, const QString &password);

    // Whether an error means the connection to the server is gone (the
    // server stopped, the network failed), as opposed to a refused statement.
    // The connection is asked as well: a statement sent over a connection
    // the server has dropped comes back without any state of its own.
    static bool isConnectionLost(const QSqlDatabase &db, const QSqlError &error);
    // Whether an error is one the same transaction may succeed at when run
    // again: a serialization failure or a deadlock between workstations.
    static bool isRetryable(const QSqlError &error);
    // Whether an error is a unique key that another row already holds.
    static bool isUniqueViolation(const QSqlError &error);

    // A Chinese explanation of an error the server gave, for messages; empty
    // text when the error has no SQLSTATE of the server's.
    static QString explainError(const QSqlError &error);

    // The columns of a table in their order, each with the catalogue's name
    // of its type ("character varying", "date", "bytea"...); empty when the
    // table cannot be read. The table's name as written in the program: the
    // catalogue holds it folded to lower case.
    static QList<std::pair<QString, QString>> columnTypes(QSqlDatabase db, const QString &table);
    // Starts a transaction that reads the database as it was at its first
    // statement, whatever other connections commit meanwhile.
    static bool beginSnapshot(QSqlDatabase db);
    // Sets the key sequence of a table's identity column past the largest
    // key in the table: rows copied in with their own keys do not make the
    // next insert collide. The names come from the program's schema.
    static bool restartIdentity(QSqlDatabase db, const QString &table, const QString &column, QString *error);

    // The engine's SQLSTATE of an error, or empty text.
    static QString sqlState(const QSqlError &error);
};

} // namespace Quellon
