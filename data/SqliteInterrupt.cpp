#include "SqliteInterrupt.h"

#include <sqlite3.h>

namespace Quellon {

namespace {
// Virtual-machine steps between two looks at whether the running statement is
// still wanted: a few microseconds of work, so an overtaken scan of 200,000
// rows stops at once, while the look itself costs nothing measurable.
constexpr int StepsBetweenChecks = 1000;
} // namespace

SqliteInterrupt::SqliteInterrupt(sqlite3 *engine, StopCheck stop)
    : m_engine(engine)
    , m_stop(std::move(stop))
{
    sqlite3_progress_handler(m_engine, StepsBetweenChecks, &SqliteInterrupt::progress, this);
}

SqliteInterrupt::~SqliteInterrupt()
{
    sqlite3_progress_handler(m_engine, 0, nullptr, nullptr);
}

int SqliteInterrupt::progress(void *self)
{
    return static_cast<const SqliteInterrupt *>(self)->m_stop() ? 1 : 0;
}

} // namespace Quellon
