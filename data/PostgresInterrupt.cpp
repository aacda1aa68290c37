#include "PostgresInterrupt.h"

#include <QtGlobal>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Quellon {

struct PostgresInterrupt::Watched
{
    StopCheck stop;
    // Shared with a request being sent, so that dropping the watch never
    // waits for the network.
    std::shared_ptr<PGcancel> cancel;
    // When the last request went, while the check has said stop since.
    std::optional<std::chrono::steady_clock::time_point> sentAt;
    // Requests decided on and not yet through (guarded by the watcher).
    int onTheirWay = 0;
};

namespace {

constexpr std::chrono::milliseconds ResendInterval(PostgresInterrupt::ResendIntervalMs);
std::atomic<int> requestDelayMs{0};

// One thread for every watched connection: a list shows several grids, each
// with its own connections, and all of them together cost one thread that
// reads a few atomics every few tens of milliseconds, and sleeps without a
// timer while nothing is watched.
class CancelWatcher
{
public:
    using Watched = PostgresInterrupt::Watched;

    static CancelWatcher &instance()
    {
        static CancelWatcher watcher;
        return watcher;
    }

    void add(std::shared_ptr<Watched> watched)
    {
        {
            std::lock_guard lock(m_mutex);
            m_watched.push_back(std::move(watched));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    // Once this returns, the watched check is not asked again.
    void remove(const Watched *watched)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_watched, [watched](const std::shared_ptr<Watched> &w) { return w.get() == watched; });
    }

    // A request decided on under the lock is counted there too: whoever
    // settles after its check said "wanted" either sees it counted or made
    // the check say so before the watcher looked.
    void settle(const Watched *watched)
    {
        std::unique_lock lock(m_mutex);
        m_through.wait(lock, [watched] { return watched->onTheirWay == 0; });
    }

private:
    CancelWatcher() = default;
    ~CancelWatcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_watched.empty()) {
                m_wake.wait(lock, [this] { return m_quit || !m_watched.empty(); });
                continue;
            }
            std::vector<std::shared_ptr<Watched>> due;
            const auto now = std::chrono::steady_clock::now();
            for (const std::shared_ptr<Watched> &watched : m_watched) {
                if (!watched->stop()) {
                    watched->sentAt.reset();
                } else if (!watched->sentAt || now - *watched->sentAt >= ResendInterval) {
                    due.push_back(watched);
                    watched->sentAt = now;
                    ++watched->onTheirWay;
                }
            }
            if (!due.empty()) {
                // Sending opens a connection to the server: the watches may
                // come and go meanwhile.
                lock.unlock();
                if (const int delay = requestDelayMs.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                for (const std::shared_ptr<Watched> &watched : due)
                    send(watched->cancel.get());
                lock.lock();
                for (const std::shared_ptr<Watched> &watched : due)
                    --watched->onTheirWay;
                m_through.notify_all();
                continue;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(PostgresInterrupt::CheckIntervalMs),
                            [this] { return m_quit; });
        }
    }

    static void send(PGcancel *cancel)
    {
        char error[256] = {};
        if (!PQcancel(cancel, error, int(sizeof error)))
            qWarning("cancelling a statement on the database server failed: %s", error);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_through;
    std::vector<std::shared_ptr<Watched>> m_watched;
    std::thread m_thread;
    bool m_quit = false;
};

} // namespace

std::unique_ptr<PostgresInterrupt> PostgresInterrupt::watch(pg_conn *connection, StopCheck stop)
{
    if (!connection || !stop || PQstatus(connection) != CONNECTION_OK)
        return nullptr;
    PGcancel *cancel = PQgetCancel(connection);
    if (!cancel)
        return nullptr;
    auto watched = std::make_shared<Watched>();
    watched->stop = std::move(stop);
    watched->cancel = std::shared_ptr<PGcancel>(cancel, &PQfreeCancel);
    CancelWatcher::instance().add(watched);
    return std::unique_ptr<PostgresInterrupt>(new PostgresInterrupt(std::move(watched)));
}

PostgresInterrupt::PostgresInterrupt(std::shared_ptr<Watched> watched)
    : m_watched(std::move(watched))
{
}

PostgresInterrupt::~PostgresInterrupt()
{
    CancelWatcher::instance().remove(m_watched.get());
}

void PostgresInterrupt::settle()
{
    CancelWatcher::instance().settle(m_watched.get());
}

void PostgresInterrupt::delayRequestsForTests(int ms)
{
    requestDelayMs.store(ms);
}

} // namespace Quellon
