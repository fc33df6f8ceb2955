// LoopbackFeeder: blocking accept with a time limit, TCP_NODELAY writes, then close.
#include "LoopbackFeeder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace KestrelFuzz
{

// Plays the server side of one loopback connection per call on a listener that stays open for the
// object's life. The constructor leaves the port at zero so that the system picks a free one, then
// reads it back for clients. Feed writes and closes before FeedAndPump starts pumping, so the
// client must have begun connecting before either is called.
LoopbackFeeder::LoopbackFeeder()
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(m_Listener, 4) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        throw std::runtime_error("LoopbackFeeder: cannot listen on 127.0.0.1");
    }
    m_Port = ntohs(addr.sin_port);
}

LoopbackFeeder::~LoopbackFeeder()
{
    if (m_Listener >= 0)
    {
        close(m_Listener);
    }
}

bool LoopbackFeeder::Feed(std::span<const uint8_t> bytes, size_t pieceSize)
{
    pollfd waiting{m_Listener, POLLIN, 0};
    if (poll(&waiting, 1, 5000) != 1)
    {
        return false;
    }
    int peer = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
    {
        return false;
    }
    int on = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // A zero piece size would make send return 0 and end the loop with nothing written.
    pieceSize = std::max<size_t>(pieceSize, 1);
    for (size_t at = 0; at < bytes.size();)
    {
        // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a SIGPIPE
        // that would kill the process.
        ssize_t n = send(peer, bytes.data() + at, std::min(pieceSize, bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
        {
            break;
        }
        // send may take less than a piece, so the next one starts after what was really taken.
        at += static_cast<size_t>(n);
    }
    close(peer);
    return true;
}

void LoopbackFeeder::FeedAndPump(std::span<const uint8_t> bytes, size_t pieceSize,
                                 const std::function<void()>& pump, const std::function<bool()>& ended)
{
    if (!Feed(bytes, pieceSize))
    {
        return;
    }
    // This limit starts after Feed's own wait of up to five seconds for a client.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended() && std::chrono::steady_clock::now() < end)
    {
        pump();
    }
}

}  // namespace KestrelFuzz
