#include "KeyReadWorker.h"

#include "KeyReader.h"

namespace Quellon {

void KeyReadWorker::read(const Request &request)
{
    if (!wanted(request.token))
        return;
    QList<qint64> keys;
    QSqlError error;
    QString openError;
    const bool opened = runOnConnection(request, [&](const QSqlDatabase &db) {
        KeyReader::read(db, request.sql, keys, &error, [&] { return wanted(request.token); });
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
