#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace QuellonTest {

// A TCP forwarder between a test and the database server that can be told
// to stop forwarding, as a link that dies does: the connections stay open
// and nothing more passes either way, not even a cancel request. It runs on
// a thread of its own, so it forwards while the test's thread is blocked in
// a statement.
class StallingProxy
{
public:
    // Listens on 127.0.0.1, on a port of the system's choice.
    StallingProxy(const QString &serverHost, int serverPort);
    ~StallingProxy();
    StallingProxy(const StallingProxy &) = delete;
    StallingProxy &operator=(const StallingProxy &) = delete;

    bool isListening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    void stall() { m_stalled = true; }

private:
    void run();

    QString m_serverHost;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace QuellonTest
