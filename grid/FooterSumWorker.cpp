#include "FooterSumWorker.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

void FooterSumWorker::sum(const Request &request)
{
    if (!m_tokens.wanted(request.token))
        return;
    QVariantList values;
    QString error;
    if (m_connection.open(request.source, request.setup, request.connectionHook, [this] { return m_tokens.overtaken(); },
                          &error)) {
        m_tokens.running(request.token);
        if (!request.before.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.before);
        {
            QSqlQuery q(m_connection.database());
            q.setForwardOnly(true);
            bool ran = q.prepare(request.sql.sql());
            if (ran) {
                Database::bind(q, request.sql.values());
                ran = q.exec();
            }
            if (ran && q.next()) {
                for (int i = 0; i < request.columns; ++i)
                    values << q.value(i);
            } else {
                error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the sums gave no row");
            }
        }
        // The statement is finished by now, so the engine may let go of what
        // it held for it.
        if (!request.after.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.after);
        m_tokens.finished();
    }
    // Figures of a list that has changed since, or the interruption itself,
    // would only mislead.
    if (!m_tokens.wanted(request.token))
        return;
    emit summed(request.token, values, error);
}

} // namespace Quellon
