#pragma once

#include "ConnectionWorker.h"
#include "SqlFragment.h"

#include <QList>
#include <QSqlError>

namespace Quellon {

// Reads the ordered keys of a grid's list off the user-interface thread, so
// that running a list again (a search narrowed with every typed letter)
// never holds it up.
class KeyReadWorker : public ConnectionWorker
{
    Q_OBJECT
public:
    struct Request : WorkerRequest
    {
        SqlFragment sql; // the keys, one a row, in list order
    };

    KeyReadWorker() : ConnectionWorker(QStringLiteral("grid-keys-")) {}

    // The worker's thread.
    void read(const Request &request);

signals:
    // error is invalid on success; its text is the engine's, for the log.
    void keysRead(quint64 token, const QList<qint64> &keys, const QSqlError &error);
};

} // namespace Quellon
