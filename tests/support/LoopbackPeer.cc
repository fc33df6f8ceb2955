// LoopbackPeer: POSIX sockets with poll-bounded waits.
#include "support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace OnlineTest
{

namespace
{

// Plays the remote end of a TCP connection on loopback, one connection at a time, with waits
// bounded by poll. Binding to port 0 lets the kernel choose a free port, which getsockname then
// reads back for the caller. Accept must succeed before the read, send and echo methods have a
// connection to work on. While the echo thread runs it consumes the incoming bytes, so direct
// reads belong before StartEcho or after StopEcho.
int BoundSocket(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        throw std::runtime_error("socket failed");
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

LoopbackPeer::LoopbackPeer()
{
    m_Listen = BoundSocket(m_Port);
    if (::listen(m_Listen, 16) != 0)
    {
        throw std::runtime_error("listen failed");
    }
}

LoopbackPeer::~LoopbackPeer()
{
    // The echo thread uses the connection's descriptor, so it is joined before that descriptor is
    // closed.
    StopEcho();
    CloseConnection();
    ::close(m_Listen);
}

// The socket is bound but never listens, so connecting to the port is refused. Keeping holder open
// reserves the port; the caller closes it when done.
int LoopbackPeer::RefusingPort(int& holder)
{
    int port = 0;
    holder = BoundSocket(port);
    return port;
}

// Also true when the peer has closed or the socket has an error, which the following recv reports
// as 0 or less. A timeout and a failed poll both give false.
bool LoopbackPeer::WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

bool LoopbackPeer::Accept(int timeoutMs)
{
    // A new Accept replaces the previous connection, even if it then times out.
    StopEcho();
    CloseConnection();
    if (!WaitReadable(m_Listen, timeoutMs))
    {
        return false;
    }
    m_Conn = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_Conn >= 0;
}

// Appends to into. The timeout applies to each wait, not to the whole read, so a slow sender can
// stretch the total. On failure the vector is trimmed to the bytes that did arrive.
bool LoopbackPeer::ReadExactly(size_t count, std::vector<uint8_t>& into, int timeoutMs)
{
    size_t start = into.size();
    into.resize(start + count);
    size_t done = 0;
    while (done < count)
    {
        if (!WaitReadable(m_Conn, timeoutMs))
        {
            into.resize(start + done);
            return false;
        }
        ssize_t n = ::recv(m_Conn, into.data() + start + done, count - done, 0);
        if (n <= 0)
        {
            into.resize(start + done);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> LoopbackPeer::ReadFrame(int timeoutMs)
{
    std::vector<uint8_t> frame;
    if (!ReadExactly(4, frame, timeoutMs))
    {
        return std::nullopt;
    }
    // Big-endian length of what follows the 4-byte header: 00 00 01 02 means 258, and the returned
    // frame is 262 bytes because it keeps the header. A length of 0 returns the header alone.
    uint32_t length =
        (uint32_t(frame[0]) << 24) | (uint32_t(frame[1]) << 16) | (uint32_t(frame[2]) << 8) | frame[3];
    // Lengths above 64 MiB are rejected before ReadExactly would allocate room for them.
    if (length > (64u << 20) || !ReadExactly(length, frame, timeoutMs))
    {
        return std::nullopt;
    }
    return frame;
}

// Discards incoming data until the peer closes or recv fails; false means that timeoutMs passed in
// silence first.
bool LoopbackPeer::WaitForEnd(int timeoutMs)
{
    uint8_t scratch[4096];
    while (WaitReadable(m_Conn, timeoutMs))
    {
        ssize_t n = ::recv(m_Conn, scratch, sizeof scratch, 0);
        if (n <= 0)
        {
            return true;
        }
    }
    return false;
}

// Collects bytes until the line is quiet for idleMs or the connection ends; the result does not
// say which.
std::vector<uint8_t> LoopbackPeer::ReadAvailable(int idleMs)
{
    std::vector<uint8_t> bytes;
    uint8_t scratch[4096];
    while (WaitReadable(m_Conn, idleMs))
    {
        ssize_t n = ::recv(m_Conn, scratch, sizeof scratch, 0);
        if (n <= 0)
        {
            break;
        }
        bytes.insert(bytes.end(), scratch, scratch + n);
    }
    return bytes;
}

void LoopbackPeer::Send(std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(m_Conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void LoopbackPeer::CloseConnection()
{
    if (m_Conn >= 0)
    {
        ::shutdown(m_Conn, SHUT_RDWR);
        ::close(m_Conn);
        // Marks the connection as gone, so a repeated call does not close a descriptor number that
        // may have been reused.
        m_Conn = -1;
    }
}

void LoopbackPeer::StartEcho()
{
    // Cleared before the thread starts, or a stop left from an earlier echo would end it at once.
    // The earlier thread must already be joined, since assigning over a joinable std::thread
    // terminates the program.
    m_EchoStop = false;
    int conn = m_Conn;
    m_Echo = std::thread(
        [this, conn]
        {
            static thread_local uint8_t buffer[1 << 16];
            while (!m_EchoStop.load())
            {
                pollfd p{conn, POLLIN, 0};
                // The short wait brings the loop back to the stop flag about every 100 ms on a
                // quiet connection.
                if (::poll(&p, 1, 100) <= 0)
                {
                    continue;
                }
                ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
                if (n <= 0)
                {
                    return;
                }
                ssize_t done = 0;
                // send may take only part of the data, so the rest is retried to echo each byte in
                // order.
                while (done < n)
                {
                    ssize_t w = ::send(conn, buffer + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                    if (w <= 0)
                    {
                        return;
                    }
                    done += w;
                }
            }
        });
}

void LoopbackPeer::StopEcho()
{
    // True also for a thread that has already returned by itself, which still needs its join;
    // false when no echo was started.
    if (m_Echo.joinable())
    {
        m_EchoStop = true;
        m_Echo.join();
    }
}

}  // namespace OnlineTest
