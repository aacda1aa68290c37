#pragma once

#include <QSqlDatabase>

#include <chrono>
#include <memory>

namespace Quellon {

// Bounds how long the statements of one interactive step (a save the user
// waits for) may keep the window waiting on a database server. A link that
// stops forwarding leaves the client library waiting for an answer that
// never comes, and a cancel request would wait on the same dead link: once
// the time is up, the connection is cut on this side, the statement ends
// with a connection error, and the next statement connects again. A file
// needs none of it (its waits are bounded by the engine's busy timeout).
//
// Made and dropped on the connection's thread, around the statements.
class StatementDeadline
{
public:
    StatementDeadline(const QSqlDatabase &db, std::chrono::milliseconds limit);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline &) = delete;
    StatementDeadline &operator=(const StatementDeadline &) = delete;

    // Whether the time ran out and the connection was cut.
    bool expired() const;

    struct Watch;

private:
    std::shared_ptr<Watch> m_watch;
};

} // namespace Quellon
