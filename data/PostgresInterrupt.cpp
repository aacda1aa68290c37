#include "PostgresInterrupt.h"

#include <QtGlobal>

#include <libpq-fe.h>

#include <sys/socket.h>

#include <algorithm>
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
    // The connection and its socket, valid while the watch is registered:
    // it is dropped before its connection closes.
    pg_conn *connection = nullptr;
    int socket = -1;
    // The rest is guarded by the watcher.
    // When the last request went, while the check has said stop since.
    std::optional<std::chrono::steady_clock::time_point> sentAt;
    // Since when the check has said stop without a break.
    std::optional<std::chrono::steady_clock::time_point> stopSince;
    // Requests decided on and not yet through: at most one, sent on a thread
    // of its own.
    int onTheirWay = 0;
    // The socket was shut down on this side.
    bool cut = false;
};

namespace {

constexpr std::chrono::milliseconds ResendInterval(PostgresInterrupt::ResendIntervalMs);
std::atomic<int> requestDelayMs{0};
std::atomic<int> giveUpMs{PostgresInterrupt::GiveUpMs};

// One thread for every watched connection: a list shows several grids, each
// with its own connections, and all of them together cost one thread that
// reads a few atomics every few tens of milliseconds, and sleeps without a
// timer while nothing is watched. The requests themselves go on threads of
// their own: one that hangs on a dead link must not hold up the others.
class CancelWatcher
{
public:
    using Watched = PostgresInterrupt::Watched;

    static CancelWatcher &instance()
    {
        // Never destroyed: a request may still be on its way at the exit.
        static auto *watcher = new CancelWatcher;
        return *watcher;
    }

    void add(std::shared_ptr<Watched> watched)
    {
        {
            std::lock_guard lock(m_mutex);
            m_watched.push_back(std::move(watched));
            // Detached, a thread is no longer joinable: a flag says it runs.
            if (!m_running) {
                std::thread([this] { run(); }).detach();
                m_running = true;
            }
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
    // A request that does not get through within the give-up time is on a
    // link that no longer carries anything: the connection is cut rather
    // than the worker kept waiting, and opened again for the next statement.
    void settle(const std::shared_ptr<Watched> &watched)
    {
        std::unique_lock lock(m_mutex);
        if (m_through.wait_for(lock, std::chrono::milliseconds(giveUpMs.load()),
                               [&watched] { return watched->onTheirWay == 0 || watched->cut; }))
            return;
        if (std::find(m_watched.begin(), m_watched.end(), watched) != m_watched.end())
            cut(*watched);
    }

    bool isCut(const Watched &watched)
    {
        std::lock_guard lock(m_mutex);
        return watched.cut;
    }

private:
    CancelWatcher() = default;

    // The client library keeps its socket; shut down, the statement waiting
    // on it reads the end of the connection and fails, and so does any
    // statement after it. Only under the lock and for a registered watch, so
    // the socket is still the connection's own.
    static void cut(Watched &watched)
    {
        if (watched.cut)
            return;
        qWarning("the database server did not answer a cancel request in time; the connection is closed");
        ::shutdown(watched.socket, SHUT_RDWR);
        watched.cut = true;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_watched.empty()) {
                m_wake.wait(lock, [this] { return !m_watched.empty(); });
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            for (const std::shared_ptr<Watched> &watched : m_watched) {
                if (!watched->stop() || watched->cut) {
                    watched->sentAt.reset();
                    watched->stopSince.reset();
                    continue;
                }
                if (!watched->stopSince)
                    watched->stopSince = now;
                if (now - *watched->stopSince >= std::chrono::milliseconds(giveUpMs.load())) {
                    cut(*watched);
                } else if (watched->onTheirWay == 0
                           && (!watched->sentAt || now - *watched->sentAt >= ResendInterval)) {
                    watched->sentAt = now;
                    ++watched->onTheirWay;
                    send(watched);
                }
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(PostgresInterrupt::CheckIntervalMs));
        }
    }

    // Sending opens a connection to the server, which may never answer; the
    // request has its own copy of what it needs, so the watch may go meanwhile.
    void send(const std::shared_ptr<Watched> &watched)
    {
        std::thread([this, watched] {
            if (const int delay = requestDelayMs.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            char error[256] = {};
            if (!PQcancel(watched->cancel.get(), error, int(sizeof error)))
                qWarning("cancelling a statement on the database server failed: %s", error);
            {
                std::lock_guard lock(m_mutex);
                --watched->onTheirWay;
            }
            m_through.notify_all();
        }).detach();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_through;
    std::vector<std::shared_ptr<Watched>> m_watched;
    bool m_running = false;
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
    watched->connection = connection;
    watched->socket = PQsocket(connection);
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
    CancelWatcher::instance().settle(m_watched);
}

bool PostgresInterrupt::linkLost() const
{
    return CancelWatcher::instance().isCut(*m_watched) || PQstatus(m_watched->connection) == CONNECTION_BAD;
}

void PostgresInterrupt::delayRequestsForTests(int ms)
{
    requestDelayMs.store(ms);
}

void PostgresInterrupt::setGiveUpForTests(int ms)
{
    giveUpMs.store(ms > 0 ? ms : GiveUpMs);
}

} // namespace Quellon
