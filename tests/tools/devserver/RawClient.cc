// RawClient: POSIX sockets with poll-bounded reads.
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DevServerTest
{

// Failure does not throw; it leaves m_Socket at -1, which Connected reports.
RawClient::RawClient(int port)
{
    m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (m_Socket >= 0 && ::connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(m_Socket);
        // Keeps the destructor from closing the same descriptor again.
        m_Socket = -1;
    }
}

RawClient::~RawClient()
{
    if (m_Socket >= 0)
    {
        ::close(m_Socket);
    }
}

void RawClient::Send(std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // Without MSG_NOSIGNAL, writing to a connection the server has ended would raise SIGPIPE
        // and kill the test process.
        ssize_t n = ::send(m_Socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// Appends to into. The timeout bounds each wait, not the whole read. On failure into keeps its
// enlarged size, with zeros where nothing arrived, so the callers discard it.
bool RawClient::ReadExactly(size_t count, std::vector<uint8_t>& into, int timeoutMs)
{
    size_t start = into.size();
    into.resize(start + count);
    size_t done = 0;
    while (done < count)
    {
        pollfd p{m_Socket, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
        {
            return false;
        }
        ssize_t n = ::recv(m_Socket, into.data() + start + done, count - done, 0);
        if (n <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> RawClient::ReadFrame(int timeoutMs)
{
    std::vector<uint8_t> frame;
    if (!ReadExactly(4, frame, timeoutMs))
    {
        return std::nullopt;
    }
    uint32_t length =
        (uint32_t(frame[0]) << 24) | (uint32_t(frame[1]) << 16) | (uint32_t(frame[2]) << 8) | frame[3];
    // The length is bounded at 16 MiB before ReadExactly allocates for it.
    if (length > (1u << 24) || !ReadExactly(length, frame, timeoutMs))
    {
        return std::nullopt;
    }
    // Includes the 4 length bytes, so it compares directly with MakeFrame's result.
    return frame;
}

bool RawClient::WaitForEnd(int timeoutMs)
{
    uint8_t scratch[4096];
    while (true)
    {
        pollfd p{m_Socket, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
        {
            return false;
        }
        // Data still arriving is thrown away; an orderly end and a reset both count as the end.
        if (::recv(m_Socket, scratch, sizeof scratch, 0) <= 0)
        {
            return true;
        }
    }
}

}  // namespace DevServerTest
