#pragma once

#include "StatementInterrupt.h"

struct sqlite3;

namespace Quellon {

// SQLite's way: a progress handler on the connection, asked every so many
// steps of the virtual machine; answering "stop" ends the running statement
// with SQLITE_INTERRUPT. A connection has one handler, so one object a
// connection.
class SqliteInterrupt final : public StatementInterrupt
{
public:
    SqliteInterrupt(sqlite3 *engine, StopCheck stop);
    // Takes the handler off again: it must not call into a dead object.
    ~SqliteInterrupt() override;

private:
    static int progress(void *self);

    sqlite3 *m_engine;
    StopCheck m_stop;
};

} // namespace Quellon
