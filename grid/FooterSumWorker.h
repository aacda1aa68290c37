#pragma once

#include "RequestTokens.h"
#include "SqlFragment.h"
#include "WorkerConnection.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace Quellon {

// Works out a grid's footer sums on the thread it was moved to, over a
// connection of its own: a connection belongs to the thread that opened it,
// and a sum reads every row of the list, which must not hold up the user.
// The connection stays open from one request to the next and is closed when
// the worker is destroyed on its thread, or when asked.
//
// Only the newest request counts. One that a newer request overtakes before
// it starts is skipped; one that is running is stopped where the engine
// allows it. Neither reports anything.
class FooterSumWorker : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        quint64 token = 0;
        QString source;      // connection to clone
        QStringList setup;   // statements every new connection runs
        QString before;      // runs before each sum (may be empty)
        QString after;       // and after it, whether it succeeded or not
        SqlFragment sql;     // one row, one sum a column
        int columns = 0;
        WorkerConnection::Hook connectionHook;
    };

    FooterSumWorker() : m_connection(QStringLiteral("grid-sums-")) {}

    // Any thread: from now on only the request with this token counts (0: none).
    void supersede(quint64 token) { m_tokens.supersede(token); }

    // The worker's thread.
    void sum(const Request &request);
    void closeConnection() { m_connection.close(); }

signals:
    // One value a column; error holds the engine's text, empty on success.
    void summed(quint64 token, const QVariantList &values, const QString &error);

private:
    RequestTokens m_tokens;
    WorkerConnection m_connection;
};

} // namespace Quellon
