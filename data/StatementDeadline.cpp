#include "StatementDeadline.h"

#include "PostgresServer.h"


#include <libpq-fe.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Quellon {

struct StatementDeadline::Watch
{
    int socket = -1;
    std::chrono::steady_clock::time_point until;
    std::atomic<bool> expired{false};
};

namespace {

// One thread for all deadlines, asleep until the nearest one; a save that
// ends in time takes its watch away before it is due.
class DeadlineWatcher
{
public:
    using Watch = StatementDeadline::Watch;

    static DeadlineWatcher &instance()
    {
        // Never destroyed: a deadline may be dropped during the exit.
        static auto *watcher = new DeadlineWatcher;
        return *watcher;
    }

    void add(const std::shared_ptr<Watch> &watch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_watches.push_back(watch);
            // Detached, a thread is no longer joinable: a flag says it runs.
            if (!m_running) {
                std::thread([this] { run(); }).detach();
                m_running = true;
            }
        }
        m_wake.notify_all();
    }

    // Once this returns, the watched connection is not cut any more.
    void remove(const Watch *watch)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_watches, [watch](const std::shared_ptr<Watch> &w) { return w.get() == watch; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_watches.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            auto nearest = std::chrono::steady_clock::time_point::max();
            for (auto it = m_watches.begin(); it != m_watches.end();) {
                if ((*it)->until <= now) {
                    // The client library keeps its socket; cut, it reads the
                    // end of the connection and gives up the statement.
                    ::shutdown((*it)->socket, SHUT_RDWR);
                    (*it)->expired = true;
                    it = m_watches.erase(it);
                } else {
                    nearest = std::min(nearest, (*it)->until);
                    ++it;
                }
            }
            if (!m_watches.empty())
                m_wake.wait_until(lock, nearest);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<Watch>> m_watches;
    bool m_running = false;
};

} // namespace

StatementDeadline::StatementDeadline(const QSqlDatabase &db, std::chrono::milliseconds limit)
{
    PGconn *connection = PostgresServer::clientConnection(db);
    if (!connection || PQstatus(connection) != CONNECTION_OK || PQsocket(connection) < 0)
        return;
    m_watch = std::make_shared<Watch>();
    m_watch->socket = PQsocket(connection);
    m_watch->until = std::chrono::steady_clock::now() + limit;
    DeadlineWatcher::instance().add(m_watch);
}

StatementDeadline::~StatementDeadline()
{
    if (m_watch)
        DeadlineWatcher::instance().remove(m_watch.get());
}

bool StatementDeadline::expired() const
{
    return m_watch && m_watch->expired;
}

} // namespace Quellon
