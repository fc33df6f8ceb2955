// SocketUtil on POSIX: eventfd for wake-ups, poll for the connect wait, MSG_NOSIGNAL for sends.
#include "kestrel/framework/core/SocketUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace VEX::Kestrel::Core::Net
{

// Turns address text and end points into the kernel's socket structures and back, and wraps the
// socket calls so that failures come out as errno values. Connecting, sending and receiving work
// on non-blocking descriptors: only the connect waits, in poll, while sends and receives return at
// once and leave the waiting to the caller. An eventfd serves as the wake handle, which one thread
// writes to end another's wait. No state is kept between calls, and the caller closes what it
// opened.
std::optional<IPAddress> IPAddress::Parse(std::string_view text)
{
    // inet_pton needs a terminated string; longer texts are no address anyway.
    char buffer[INET6_ADDRSTRLEN + 1];
    if (text.empty() || text.size() >= sizeof buffer || text.find('\0') != std::string_view::npos)
    {
        return std::nullopt;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    IPAddress address;
    // IPv4 fills only the first 4 bytes; the other 12 stay zero, which equality relies on because
    // it compares all 16.
    if (inet_pton(AF_INET, buffer, address.m_Bytes.data()) == 1)
    {
        return address;
    }
    if (inet_pton(AF_INET6, buffer, address.m_Bytes.data()) == 1)
    {
        address.m_V6 = true;
        return address;
    }
    return std::nullopt;
}

IPAddress IPAddress::Loopback()
{
    IPAddress address;
    address.m_Bytes[0] = 127;
    address.m_Bytes[3] = 1;
    return address;
}

std::string IPAddress::ToString() const
{
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(m_V6 ? AF_INET6 : AF_INET, m_Bytes.data(), buffer, sizeof buffer);
    return buffer;
}

std::string IPEndPoint::ToString() const
{
    std::string address = Address.ToString();
    return (Address.IsV6() ? "[" + address + "]" : address) + ":" + std::to_string(Port);
}

unsigned SocketUtil::ToSockAddr(const IPEndPoint& endPoint, sockaddr_storage& storage)
{
    std::memset(&storage, 0, sizeof storage);
    if (endPoint.Address.IsV6())
    {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(endPoint.Port));
        std::memcpy(&v6->sin6_addr, endPoint.Address.m_Bytes.data(), 16);
        return sizeof(sockaddr_in6);
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(endPoint.Port));
    std::memcpy(&v4->sin_addr, endPoint.Address.m_Bytes.data(), 4);
    return sizeof(sockaddr_in);
}

std::optional<IPEndPoint> SocketUtil::FromSockAddr(const sockaddr* address, unsigned length)
{
    IPEndPoint endPoint;
    // The length is checked against the family's structure before the cast, so a shorter one gives
    // nothing rather than being read past its end.
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in))
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        std::memcpy(endPoint.Address.m_Bytes.data(), &v4->sin_addr, 4);
        endPoint.Port = ntohs(v4->sin_port);
        return endPoint;
    }
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6))
    {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        endPoint.Address.m_V6 = true;
        std::memcpy(endPoint.Address.m_Bytes.data(), &v6->sin6_addr, 16);
        endPoint.Port = ntohs(v6->sin6_port);
        return endPoint;
    }
    return std::nullopt;
}

int SocketUtil::OpenTcpSocket(const IPAddress& family, int& error)
{
    // Both flags are set by the call itself, so no other thread can fork and exec before the
    // descriptor is marked.
    int fd =
        ::socket(family.IsV6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
    {
        error = errno;
    }
    return fd;
}

int SocketUtil::Connect(int socket, const IPEndPoint& remote, int wakeHandle)
{
    sockaddr_storage storage;
    unsigned length = ToSockAddr(remote, storage);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&storage), length) == 0)
    {
        return 0;
    }
    // EINPROGRESS is the usual answer of a non-blocking connect, and after EINTR the attempt also
    // goes on in the background. Both are waited for below, since a second connect would only
    // report EALREADY.
    if (errno != EINPROGRESS && errno != EINTR)
    {
        return errno;
    }
    while (true)
    {
        pollfd fds[2] = {{socket, POLLOUT, 0}, {wakeHandle, POLLIN, 0}};
        int ready = ::poll(fds, wakeHandle >= 0 ? 2 : 1, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return errno;
        }
        // The wake is looked at first, so a cancel wins even when the connect ended in the same
        // poll. The handle is not read here and stays readable until DrainWake; the socket stays
        // open for the caller to close.
        if (wakeHandle >= 0 && (fds[1].revents & POLLIN) != 0)
        {
            return ECANCELED;
        }
        if (fds[0].revents != 0)
        {
            // A ready socket only shows that the attempt has ended. SO_ERROR tells how: 0 when
            // connected, otherwise an error such as ECONNREFUSED.
            int pending = 0;
            socklen_t size = sizeof pending;
            if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size) != 0)
            {
                return errno;
            }
            return pending;
        }
    }
}

std::optional<IPEndPoint> SocketUtil::LocalEndPoint(int socket)
{
    sockaddr_storage storage;
    socklen_t length = sizeof storage;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    {
        return std::nullopt;
    }
    return FromSockAddr(reinterpret_cast<const sockaddr*>(&storage), length);
}

std::ptrdiff_t SocketUtil::SendSome(int socket, std::span<const uint8_t> bytes, int& error)
{
    while (true)
    {
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0)
        {
            return sent;
        }
        if (errno == EINTR)
        {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            // A full send buffer is no failure, so error is left untouched. ReceiveSome cannot do
            // the same, as its 0 means end of stream.
            return 0;
        }
        error = errno;
        return -1;
    }
}

std::ptrdiff_t SocketUtil::ReceiveSome(int socket, std::span<uint8_t> buffer, int& error)
{
    while (true)
    {
        ssize_t received = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (received >= 0)
        {
            return received;
        }
        if (errno == EINTR)
        {
            continue;
        }
        error = (errno == EWOULDBLOCK) ? EAGAIN : errno;
        return -1;
    }
}

void SocketUtil::Shutdown(int socket)
{
    if (socket >= 0)
    {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void SocketUtil::ShutdownAndClose(int socket)
{
    if (socket >= 0)
    {
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

int SocketUtil::OpenWakeHandle(int& error)
{
    // The counter starts at 0, so the handle is not readable before the first Wake. Being
    // non-blocking, it lets DrainWake return at once when there is nothing to drain.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
    {
        error = errno;
    }
    return fd;
}

void SocketUtil::Wake(int wakeHandle)
{
    uint64_t one = 1;
    // A full counter still wakes the waiter, so a failed write needs no handling.
    [[maybe_unused]] ssize_t written = ::write(wakeHandle, &one, sizeof one);
}

void SocketUtil::DrainWake(int wakeHandle)
{
    // One read takes the whole count and resets it to 0, so a single drain clears three wakes.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t read = ::read(wakeHandle, &count, sizeof count);
}

void SocketUtil::CloseHandle(int handle)
{
    if (handle >= 0)
    {
        ::close(handle);
    }
}

}  // namespace VEX::Kestrel::Core::Net
