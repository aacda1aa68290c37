#include "SummaryWorker.h"

#include <QSqlQuery>

namespace Quellon {

void SummaryWorker::read(const Request &request)
{
    if (!m_tokens.wanted(request.token))
        return;
    SummaryResult result;
    QString error;
    if (m_connection.open(request.source, request.setup, request.connectionHook, [this] { return m_tokens.overtaken(); },
                          &error)) {
        m_tokens.running(request.token);
        if (!request.before.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.before);
        result = SummaryStatistics::read(m_connection.database(), request.groups, request.houseCount);
        // Whatever pages the scan mapped are let go of now.
        if (!request.after.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.after);
        m_tokens.finished();
    } else {
        result.error = QSqlError(error, {}, QSqlError::ConnectionError);
    }
    if (!m_tokens.wanted(request.token))
        return;
    emit finished(request.token, result);
}

} // namespace Quellon
