#pragma once

#include <QtGlobal>

#include <atomic>

namespace Quellon {

// A list worker's requests: which one is the newest (set from the
// user-interface thread) and which one its connection is running (set on the
// worker's thread). Only the newest counts; a running statement of an older
// one is stopped where the engine allows it, asked from any thread.
class RequestTokens
{
public:
    // Any thread: from now on only the request with this token counts (0: none).
    void supersede(quint64 token) { m_latest.store(token, std::memory_order_relaxed); }
    bool wanted(quint64 token) const { return token == m_latest.load(std::memory_order_relaxed); }

    // The worker's thread: this request's statement runs until finished().
    void running(quint64 token) { m_running.store(token, std::memory_order_relaxed); }
    void finished() { m_running.store(0, std::memory_order_relaxed); }

    // Any thread: the statement being run belongs to an overtaken request.
    bool overtaken() const
    {
        const quint64 running = m_running.load(std::memory_order_relaxed);
        return running != 0 && !wanted(running);
    }

private:
    std::atomic<quint64> m_latest{0};
    std::atomic<quint64> m_running{0}; // 0 between statements
};

} // namespace Quellon
