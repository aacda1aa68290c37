/*
 * Reads one summary on the worker's thread and emits it, unless wanted() refuses the request's
 * token before the read or after it.
 */
#include "SummaryWorker.h"

namespace Quellon {

void SummaryWorker::read(const Request &request)
{
    if (!wanted(request.token))
        return;
    SummaryResult result;
    QString error;
    const bool opened = runOnConnection(request, [&](const QSqlDatabase &db) {
        result = SummaryStatistics::read(db, request.groups, request.houseCount);
    }, &error);
    // A connection that would not open still yields a result, carrying the error.
    if (!opened)
        result.error = QSqlError(error, {}, QSqlError::ConnectionError);
    if (!wanted(request.token))
        return;
    emit finished(request.token, result);
}

} // namespace Quellon

#include "moc_SummaryWorker.cpp"
