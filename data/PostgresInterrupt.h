#pragma once

#include "StatementInterrupt.h"

#include <memory>

struct pg_conn;
struct pg_cancel;

namespace Quellon {

// A server's way: the statement runs in another process, which has to be
// sent a cancel request over a connection of its own while this one waits
// for its answer. The connection's thread is blocked in the statement, so a
// watcher thread shared by every watched connection asks the stop checks
// every few tens of milliseconds and sends the request the moment one says
// stop; the statement then ends with an error (SQLSTATE 57014).
//
// The check may say stop a moment before the statement reaches the server,
// and the server ignores a request that finds no statement running; so while
// the check goes on saying stop, the request goes again now and then rather
// than at every look, each being a new connection to the server. A request
// still on its way when the statement has ended would stop the connection's
// next statement: settle() waits for it.
//
// A link that stops carrying anything (a cable pulled, a router gone) takes
// the request with it, and the statement would keep its worker waiting for
// the system's own timeouts. When the check has said stop for the give-up
// time, or a request has not got through in that time, the connection is
// cut on this side: the statement ends with a connection error and the
// connection is opened again for the next one.
class PostgresInterrupt final : public StatementInterrupt
{
public:
    // Null when the library cannot make a cancel request for the connection.
    static std::unique_ptr<PostgresInterrupt> watch(pg_conn *connection, StopCheck stop);
    // From then on the check is not asked any more; a request being sent
    // at that moment still finishes, with its own copy of what it needs.
    ~PostgresInterrupt() override;

    void settle() override;
    bool linkLost() const override;

    // Tests hold every request back this long before it goes, so that one is
    // still on its way when the next statement starts.
    static void delayRequestsForTests(int ms);
    // Tests shorten the give-up time; 0 restores it.
    static void setGiveUpForTests(int ms);

    // The watcher's pause between two looks at the checks.
    static constexpr int CheckIntervalMs = 50;
    // The pause before a request goes again while the check still says stop.
    static constexpr int ResendIntervalMs = 250;
    // How long an overtaken statement may go on being asked to stop.
    static constexpr int GiveUpMs = 5000;

    struct Watched;

private:
    explicit PostgresInterrupt(std::shared_ptr<Watched> watched);

    std::shared_ptr<Watched> m_watched;
};

} // namespace Quellon
