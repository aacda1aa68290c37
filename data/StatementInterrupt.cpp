#include "StatementInterrupt.h"

#include "PostgresInterrupt.h"
#include "SqliteInterrupt.h"
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>

namespace Quellon {

std::unique_ptr<StatementInterrupt> StatementInterrupt::watch(const QSqlDatabase &db, StopCheck stop)
{
    if (!stop)
        return nullptr;
    if (sqlite3 *engine = SqliteStatement::handleOf(db))
        return std::make_unique<SqliteInterrupt>(engine, std::move(stop));
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The driver's handle is libpq's connection, named by its typedef or,
    // as Qt 6.4 reports it, by the struct behind it.
    const QVariant handle = db.driver()->handle();
    if (handle.isValid()
        && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return PostgresInterrupt::watch(*static_cast<pg_conn *const *>(handle.constData()), std::move(stop));
    return nullptr;
}

} // namespace Quellon
