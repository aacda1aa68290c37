#include "KeyReadWorker.h"

#include "Database.h"
#include "SqliteStatement.h"

#include <QSqlQuery>

namespace Quellon {

void KeyReadWorker::read(const Request &request)
{
    if (!wanted(request.token))
        return;
    QList<qint64> keys;
    QSqlError error;
    QString openError;
    const bool opened = runOnConnection(request, [&](const QSqlDatabase &db) {
        if (sqlite3 *engine = SqliteStatement::handleOf(db)) {
            // Through the driver each key would cost several times the engine's work.
            SqliteStatement statement;
            if (statement.prepare(engine, request.sql.sql().toStdString())) {
                statement.values(request.sql.values());
                while (statement.next())
                    keys.append(statement.columnInt(0));
            }
            if (!statement.errorText().isEmpty())
                error = QSqlError({}, statement.errorText(), QSqlError::StatementError,
                                  QString::number(statement.errorCode()));
            return;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const bool ran = Database::execBound(q, request.sql);
        while (ran && q.next() && wanted(request.token))
            keys.append(q.value(0).toLongLong());
        if (q.lastError().isValid())
            error = q.lastError();
    }, &openError);
    if (!opened)
        error = QSqlError(openError, {}, QSqlError::ConnectionError);
    // Keys of a list the user has gone past, or the interruption itself,
    // would only mislead.
    if (!wanted(request.token))
        return;
    emit keysRead(request.token, keys, error);
}

} // namespace Quellon

#include "moc_KeyReadWorker.cpp"
