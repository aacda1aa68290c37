/*
 * Picks the stop mechanism by engine: a raw SQLite handle first, then a PostgreSQL client
 * connection. A missing check, or any other connection, gets null.
 */
#include "StatementInterrupt.h"

#include "PostgresInterrupt.h"
#include "PostgresServer.h"
#include "SqliteInterrupt.h"
#include "SqliteStatement.h"

namespace Quellon {

std::unique_ptr<StatementInterrupt> StatementInterrupt::watch(const QSqlDatabase &db, StopCheck stop)
{
    if (!stop)
        return nullptr;
    if (sqlite3 *engine = SqliteStatement::handleOf(db))
        return std::make_unique<SqliteInterrupt>(engine, std::move(stop));
    if (pg_conn *connection = PostgresServer::clientConnection(db))
        return PostgresInterrupt::watch(connection, std::move(stop));
    return nullptr;
}

} // namespace Quellon
