#pragma once

#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace Quellon {

// Stops the statement a connection is running once nobody wants its result
// any more: a worker reading a whole list that a newer request has overtaken
// should give its core back at once, not after the last row. Only the way the
// engine is asked differs from one engine to the next, so that is all that
// lives behind this class. SQLite calls back into the program every few
// thousand steps of its virtual machine and gives up when told to; an engine
// on a server has to be sent a cancel request instead.
//
// An object watches its connection for as long as it lives. It is made and
// dropped on the connection's thread while the connection is open.
class StatementInterrupt
{
public:
    // Whether the running statement is no longer wanted. An engine may ask
    // from another thread and at any moment, so the answer is read from
    // atomics and comes at once.
    using StopCheck = std::function<bool()>;

    virtual ~StatementInterrupt() = default;
    StatementInterrupt(const StatementInterrupt &) = delete;
    StatementInterrupt &operator=(const StatementInterrupt &) = delete;

    // Starts watching db. Null when its engine cannot be asked to stop (or
    // the connection is not open): its statements then run to their end.
    static std::unique_ptr<StatementInterrupt> watch(const QSqlDatabase &db, StopCheck stop);

    // On the connection's thread, before its next statement, once the check
    // says that statement is wanted: returns when no stop sent for an earlier
    // statement can reach the engine any more. A server's cancel request
    // stops whatever its connection runs when the request arrives, so one
    // still on its way would stop the wanted statement instead.
    virtual void settle() {}

    // Whether the connection is beyond use: cut after a stop that did not get
    // through, or found broken by the engine. It is opened again then.
    virtual bool linkLost() const { return false; }

protected:
    StatementInterrupt() = default;
};

} // namespace Quellon
