/*
 * Reads the first column of every row of a statement as 64-bit keys. When the connection yields an
 * SQLite handle, it steps the engine directly; otherwise it goes through QSqlQuery, asking wanted
 * between rows. Either path can record a failure, which empties the list and is passed back
 * through the optional error.
 */
#include "KeyReader.h"

#include "Database.h"
#include "SqliteStatement.h"

#include <QSqlQuery>

namespace Quellon {

bool KeyReader::read(const QSqlDatabase &db, const SqlFragment &statement, QList<qint64> &keys, QSqlError *error,
                     const std::function<bool()> &wanted)
{
    keys.clear();
    QSqlError failure;
    if (sqlite3 *engine = SqliteStatement::handleOf(db)) {
        SqliteStatement step;
        if (step.prepare(engine, statement.sql().toStdString())) {
            step.values(statement.values());
            while (step.next())
                keys.append(step.columnInt(0));
        }
        if (!step.errorText().isEmpty())
            failure = QSqlError({}, step.errorText(), QSqlError::StatementError, QString::number(step.errorCode()));
    } else {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const bool ran = Database::execBound(q, statement);
        while (ran && q.next() && (!wanted || wanted()))
            keys.append(q.value(0).toLongLong());
        if (q.lastError().isValid())
            failure = q.lastError();
    }
    // A failed read leaves keys empty rather than partial, so a caller never acts on a list cut
    // short by an error.
    if (failure.isValid())
        keys.clear();
    if (error)
        *error = failure;
    return !failure.isValid();
}

} // namespace Quellon
