#pragma once

#include "ConnectionWorker.h"
#include "SqlFragment.h"

#include <QVariantList>

namespace Quellon {

// Works out a grid's footer sums off the user-interface thread: a sum reads
// every row of the list.
class FooterSumWorker : public ConnectionWorker
{
    Q_OBJECT
public:
    struct Request : WorkerRequest
    {
        SqlFragment sql; // one row, one sum a column
        int columns = 0;
    };

    FooterSumWorker() : ConnectionWorker(QStringLiteral("grid-sums-")) {}

    // The worker's thread.
    void sum(const Request &request);

signals:
    // One value a column; error holds the engine's text, empty on success.
    void summed(quint64 token, const QVariantList &values, const QString &error);
};

} // namespace Quellon
