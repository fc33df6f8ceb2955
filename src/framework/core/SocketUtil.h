// SocketUtil: the thin POSIX socket layer under the framework's TCP channels: addresses, non-blocking
// TCP sockets, connect with a wake-up, partial sends and receives, and errno-style error codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sockaddr;
struct sockaddr_storage;

namespace VEX::Kestrel::Core::Net
{

// An IPv4 or IPv6 address, parsed from and shown as its usual text.
class IPAddress
{
public:
    // Dotted IPv4 ("127.0.0.1") or IPv6 text ("::1"); nothing for anything else (names included).
    static std::optional<IPAddress> Parse(std::string_view text);
    static IPAddress Loopback();

    // 0.0.0.0.
    IPAddress() = default;

    bool IsV6() const { return m_V6; }
    std::span<const uint8_t> Bytes() const { return {m_Bytes.data(), m_V6 ? 16u : 4u}; }
    std::string ToString() const;

    friend bool operator==(const IPAddress& a, const IPAddress& b) = default;

private:
    bool m_V6 = false;
    std::array<uint8_t, 16> m_Bytes{};

    friend class SocketUtil;
};

// An address and a port.
struct IPEndPoint
{
    IPAddress Address;
    int32_t Port = 0;

    std::string ToString() const;
    friend bool operator==(const IPEndPoint& a, const IPEndPoint& b) = default;
};

// Socket calls that report failures as errno values instead of throwing; handles are plain
// descriptors, -1 for none. Every socket is non-blocking and closed on exec.
class SocketUtil
{
public:
    // Fills storage with the end point's socket address; returns its length.
    static unsigned ToSockAddr(const IPEndPoint& endPoint, sockaddr_storage& storage);
    static std::optional<IPEndPoint> FromSockAddr(const sockaddr* address, unsigned length);

    // A non-blocking TCP stream socket for the address's family, or -1 with error set.
    static int OpenTcpSocket(const IPAddress& family, int& error);

    // Connects a non-blocking socket, waiting until it is connected, it fails, or wakeHandle
    // becomes readable (then ECANCELED). Returns 0 or the errno value of the failure.
    static int Connect(int socket, const IPEndPoint& remote, int wakeHandle);

    // The socket's local end point, or nothing.
    static std::optional<IPEndPoint> LocalEndPoint(int socket);

    // Sends what the socket takes at once. Returns the count sent (possibly 0 when it would
    // block), or -1 with error set. Never raises SIGPIPE.
    static std::ptrdiff_t SendSome(int socket, std::span<const uint8_t> bytes, int& error);
    // Receives what has arrived, up to the buffer's size. Returns the count (0 at end of stream),
    // or -1 with error set; EAGAIN when nothing has arrived.
    static std::ptrdiff_t ReceiveSome(int socket, std::span<uint8_t> buffer, int& error);

    // Shuts the socket down both ways and closes it; errors are ignored.
    static void ShutdownAndClose(int socket);
    // Shuts the socket down both ways without closing it, so a waiting thread wakes.
    static void Shutdown(int socket);

    // A handle that a thread can wait on next to its socket and another thread can signal.
    static int OpenWakeHandle(int& error);
    static void Wake(int wakeHandle);
    static void DrainWake(int wakeHandle);
    static void CloseHandle(int handle);
};

}  // namespace VEX::Kestrel::Core::Net
