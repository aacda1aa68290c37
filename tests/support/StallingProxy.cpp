/*
 * Forwards TCP bytes between test clients and the database server on a thread of its own until
 * told to stall. The constructor binds a loopback listener on a port the system picks and starts
 * run(). run() polls the listener and both ends of each link every 50 ms, copies whatever one end
 * reads to the other, and closes a link when a read or write fails. Once m_stalled is set, links
 * are no longer polled, so nothing passes either way, and new clients are accepted but parked
 * without a server connection. The destructor sets m_quit and joins the thread, and run() closes
 * every socket it still holds before returning.
 */
#include "StallingProxy.h"

#include <QByteArray>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

namespace QuellonTest {

namespace {
// Tries each address getaddrinfo gives until one connects; returns that socket, or -1 when the
// lookup or every connect fails.
int connectTo(const QString &host, int port)
{
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    for (addrinfo *a = found; a && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (socket >= 0 && ::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(socket);
            socket = -1;
        }
    }
    freeaddrinfo(found);
    return socket;
}
} // namespace

StallingProxy::StallingProxy(const QString &serverHost, int serverPort)
    : m_serverHost(serverHost)
    , m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // If any step fails, the listener is closed and left at -1, so isListening() reports false and
    // no thread is started for the destructor to join.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    // Binding to port 0 lets the system choose the port, and getsockname reads the chosen one
    // back.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    // run() checks m_quit at the top of each round, so the join waits for about one 50 ms poll
    // plus any forwarding already under way.
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void StallingProxy::run()
{
    std::vector<std::pair<int, int>> links; // client, server
    std::vector<int> waiting;               // taken while stalled
    while (!m_quit) {
        // watched[0] is always the listener, and linkOf maps each later entry back to its link,
        // two entries per link: with two links, watched holds the listener, c0, s0, c1 and s1, and
        // linkOf holds 0, 0, 0, 1, 1.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        std::vector<size_t> linkOf{0};
        if (!m_stalled) {
            for (size_t l = 0; l < links.size(); ++l) {
                watched.push_back({links[l].first, POLLIN, 0});
                watched.push_back({links[l].second, POLLIN, 0});
                linkOf.insert(linkOf.end(), {l, l});
            }
        }
        // A timeout or error goes straight to the next round, which checks m_quit and m_stalled
        // again.
        if (::poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // Once stalled, a new connection is taken and then left waiting.
            const int server = client >= 0 && !m_stalled ? connectTo(m_serverHost, m_serverPort) : -1;
            if (client >= 0 && server >= 0)
                links.emplace_back(client, server);
            else if (client >= 0 && m_stalled)
                waiting.push_back(client);
            else if (client >= 0)
                ::close(client);
        }
        std::vector<size_t> ended;
        // Testing m_stalled on each step stops forwarding at once when stall() is called partway
        // through a round.
        for (size_t i = 1; i < watched.size() && !m_stalled; ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const auto [client, server] = links[linkOf[i]];
            const int from = watched[i].fd;
            const int to = from == client ? server : client;
            char buffer[16384];
            // A read of 0 (the peer closed) or a failed read ends the link, and so does a failed
            // write.
            const ssize_t read = ::read(from, buffer, sizeof buffer);
            bool ok = read > 0;
            for (ssize_t written = 0; ok && written < read;) {
                const ssize_t step = ::write(to, buffer + written, size_t(read - written));
                ok = step > 0;
                written += step;
            }
            if (!ok)
                ended.push_back(linkOf[i]);
        }
        // From the back, so that the indexes of the others stay.
        for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
            // Both ends of one link can be ready, which lists that link twice: the first pass
            // closes it and marks it {-1, -1}, and the second pass skips it.
            if (links[*it].first < 0)
                continue;
            ::close(links[*it].first);
            ::close(links[*it].second);
            links[*it] = {-1, -1};
        }
        std::erase_if(links, [](const std::pair<int, int> &link) { return link.first < 0; });
    }
    // On quit, every remaining link and every client parked while stalled is closed.
    for (const auto &[client, server] : links) {
        ::close(client);
        ::close(server);
    }
    for (const int client : waiting)
        ::close(client);
}

} // namespace QuellonTest
