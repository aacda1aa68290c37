#pragma once

#include "RequestTokens.h"
#include "SqlFragment.h"
#include "SummaryStatistics.h"
#include "WorkerConnection.h"

#include <QObject>
#include <QStringList>

namespace Quellon {

// Reads the summary statistics on the thread it was moved to, over a
// connection of its own: a grouping reads every house, which must not hold
// up the window. Only the newest request counts; an older one still running
// is stopped where the engine allows it and reports nothing.
class SummaryWorker : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        quint64 token = 0;
        QString source;      // connection to clone
        QStringList setup;   // statements every new connection runs
        QString before;      // runs before each reading (may be empty)
        QString after;       // and after it, whether it succeeded or not
        SqlFragment groups;  // may be empty: the house count alone
        SqlFragment houseCount;
        WorkerConnection::Hook connectionHook;
    };

    SummaryWorker() : m_connection(QStringLiteral("summary-")) {}

    // Any thread: from now on only the request with this token counts (0: none).
    void supersede(quint64 token) { m_tokens.supersede(token); }

    // The worker's thread.
    void read(const Request &request);
    void closeConnection() { m_connection.close(); }

signals:
    void finished(quint64 token, const Quellon::SummaryResult &result);

private:
    RequestTokens m_tokens;
    WorkerConnection m_connection;
};

} // namespace Quellon
