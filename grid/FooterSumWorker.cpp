/*
 * Runs one footer-sum request on the worker's own connection and emits one value per column
 * through summed. The request's token is checked before the query runs and again after it. A
 * request overtaken at either point ends silently, without emitting.
 */
#include "FooterSumWorker.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

void FooterSumWorker::sum(const Request &request)
{
    if (!wanted(request.token))
        return;
    QVariantList values;
    QString error;
    runOnConnection(request, [&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Only the first row is read, one value for each of the request's columns.
        const bool ran = Database::execBound(q, request.sql);
        if (ran && q.next()) {
            for (int i = 0; i < request.columns; ++i)
                values << q.value(i);
        } else {
            // A query that runs but returns no row gets a text of its own. When the connection
            // cannot be opened, error holds runOnConnection's text instead.
            error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the sums gave no row");
        }
    }, &error);
    // Figures of a list that has changed since, or the interruption itself,
    // would only mislead.
    if (!wanted(request.token))
        return;
    // On failure, values holds only what was read before the failure (often nothing), and error is
    // set.
    emit summed(request.token, values, error);
}

} // namespace Quellon

#include "moc_FooterSumWorker.cpp"
