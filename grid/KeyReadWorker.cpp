#include "KeyReadWorker.h"

#include "Database.h"
#include "SqliteStatement.h"

#include <QSqlQuery>

namespace Quellon {

void KeyReadWorker::read(const Request &request)
{
    if (!m_tokens.wanted(request.token))
        return;
    QList<qint64> keys;
    QSqlError error;
    QString openError;
    m_tokens.running(request.token);
    if (!m_connection.open(request.source, request.setup, request.connectionHook, [this] { return m_tokens.overtaken(); },
                           &openError)) {
        error = QSqlError(openError, {}, QSqlError::ConnectionError);
    } else if (sqlite3 *engine = SqliteStatement::handleOf(m_connection.database())) {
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
    } else {
        QSqlQuery q(m_connection.database());
        q.setForwardOnly(true);
        bool ran = q.prepare(request.sql.sql());
        if (ran) {
            Database::bind(q, request.sql.values());
            ran = q.exec();
        }
        while (ran && q.next() && m_tokens.wanted(request.token))
            keys.append(q.value(0).toLongLong());
        if (q.lastError().isValid())
            error = q.lastError();
    }
    m_tokens.finished();
    // Keys of a list the user has gone past, or the interruption itself,
    // would only mislead.
    if (!m_tokens.wanted(request.token))
        return;
    emit keysRead(request.token, keys, error);
}

} // namespace Quellon
