#pragma once

#include "RequestTokens.h"
#include "WorkerConnection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Quellon {

// What every request to a connection worker carries besides its statement.
struct WorkerRequest
{
    quint64 token = 0;
    QString source;    // connection to clone
    QStringList setup; // statements every new connection runs
    QString before;    // runs before the work (may be empty)
    QString after;     // and after it, whether it succeeded or not
    WorkerConnection::Hook connectionHook;
};

// A worker that reads on the thread it was moved to, over a connection of
// its own: a connection belongs to the thread that opened it, and a read of
// a whole list must not hold up the user. The connection stays open from
// one request to the next and is closed when the worker is destroyed on its
// thread, or when asked.
//
// Only the newest request counts. One that a newer request overtakes before
// it starts is skipped; one that is running is stopped where the engine
// allows it. Neither reports anything.
class ConnectionWorker : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionWorker(const QString &namePrefix) : m_connection(namePrefix) {}

    // Any thread: from now on only the request with this token counts (0: none).
    void supersede(quint64 token) { m_tokens.supersede(token); }

    // The worker's thread.
    void closeConnection() { m_connection.close(); }

protected:
    bool wanted(quint64 token) const { return m_tokens.wanted(token); }
    // Runs work on the connection, opened first unless it is, between the
    // request's statements before and after, as the request being run (so
    // that a newer one can stop it). False with the engine's text in *error
    // when the connection cannot be opened.
    bool runOnConnection(const WorkerRequest &request, const std::function<void(const QSqlDatabase &)> &work,
                         QString *error);

private:
    RequestTokens m_tokens;
    WorkerConnection m_connection;
};

} // namespace Quellon
