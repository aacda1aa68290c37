#pragma once

#include "ConnectionWorker.h"
#include "SqlFragment.h"
#include "SummaryStatistics.h"

namespace Quellon {

// Reads the summary statistics off the window's thread: a grouping may read
// every house.
class SummaryWorker : public ConnectionWorker
{
    Q_OBJECT
public:
    struct Request : WorkerRequest
    {
        SqlFragment groups; // may be empty: the house count alone
        SqlFragment houseCount;
    };

    SummaryWorker() : ConnectionWorker(QStringLiteral("summary-")) {}

    // The worker's thread.
    void read(const Request &request);

signals:
    void finished(quint64 token, const Quellon::SummaryResult &result);
};

} // namespace Quellon
