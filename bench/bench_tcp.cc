// The game channel's throughput over loopback against plain single-thread clients with the same
// window and batching on the same echo peer: one that also builds, enciphers and checks the
// frames as the channel does, and one that sends prebuilt frames with no cipher.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/KtovRc4Keystream.h"
#include "kestrel/online/KtovTcpNetwork.h"

namespace
{

using VEX::Kestrel::Core::Algorithm::Crc32;

constexpr int kSocketBuffer = 4 << 20;

// Echoes everything of each accepted connection back, a thread per connection.
class EchoPeer
{
public:
    EchoPeer()
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Listen, 4) != 0)
        {
            throw std::runtime_error("echo peer: cannot listen on loopback");
        }
        socklen_t length = sizeof address;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Accept(); });
    }
    // The clients close first; their connections' threads end at the end of their streams.
    ~EchoPeer()
    {
        ::shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listen);
        for (std::thread& t : m_Connections)
        {
            t.join();
        }
    }
    int Port() const { return m_Port; }

private:
    void Accept()
    {
        while (true)
        {
            int conn = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
            {
                return;
            }
            ::setsockopt(conn, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
            ::setsockopt(conn, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
            m_Connections.emplace_back([conn] { Echo(conn); });
        }
    }

    static void Echo(int conn)
    {
        std::vector<uint8_t> buffer(1 << 20);
        while (true)
        {
            ssize_t n = ::recv(conn, buffer.data(), buffer.size(), 0);
            if (n <= 0)
            {
                break;
            }
            ssize_t done = 0;
            while (done < n)
            {
                ssize_t w = ::send(conn, buffer.data() + done, size_t(n - done), MSG_NOSIGNAL);
                if (w <= 0)
                {
                    break;
                }
                done += w;
            }
        }
        ::close(conn);
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::vector<std::thread> m_Connections;
};

// Network byte order through the socket API's own conversions.
void Put32(uint8_t* at, uint32_t value)
{
    value = htonl(value);
    std::memcpy(at, &value, 4);
}

uint32_t Get32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return ntohl(value);
}

// The peers: one thread, one socket, a window of frames gathered into one writev, the echo read
// back while the window is written (a non-blocking socket and poll, so large windows cannot
// deadlock against the echo). With a cipher, each frame is built as the channel builds it (the
// CRC-32 of header and plain payload, the payload enciphered with the same keystream) and each
// echoed frame is deciphered and its CRC checked; without, the frames are prebuilt and only their
// sequence numbers change.
class PlainClient
{
public:
    PlainClient(int port, Networks::KtovRc4Keystream* keystream) : m_Keystream(keystream)
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::setsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
        ::setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS)
        {
            throw std::runtime_error("plain client: cannot connect");
        }
        pollfd p{m_Socket, POLLOUT, 0};
        if (::poll(&p, 1, 10000) != 1)
        {
            throw std::runtime_error("plain client: connect timed out");
        }
    }
    ~PlainClient() { ::close(m_Socket); }

    void Exchange(const std::vector<uint8_t>& payload, int count, int window)
    {
        const size_t frameSize = Networks::KtovTcpNetwork::kHeaderLength + payload.size();
        if (m_Frames.size() != size_t(window) || m_Frames[0].size() != frameSize)
        {
            m_Frames.assign(size_t(window), std::vector<uint8_t>(frameSize));
            for (auto& frame : m_Frames)
            {
                std::copy(payload.begin(), payload.end(),
                          frame.begin() + Networks::KtovTcpNetwork::kHeaderLength);
            }
            m_In.resize(frameSize * size_t(window));
            m_Plain.resize(payload.size());
            m_Iov.resize(size_t(window));
        }
        for (int sent = 0; sent < count; sent += window)
        {
            const int n = std::min(window, count - sent);
            for (int i = 0; i < n; ++i)
            {
                Build(m_Frames[size_t(i)], payload, sent + i);
                m_Iov[size_t(i)] = {m_Frames[size_t(i)].data(), frameSize};
            }
            Transfer(n, frameSize * size_t(n));
            if (m_Keystream != nullptr)
            {
                for (int i = 0; i < n; ++i)
                {
                    Check(m_In.data() + frameSize * size_t(i), frameSize);
                }
            }
        }
    }

private:
    void Build(std::vector<uint8_t>& frame, const std::vector<uint8_t>& payload, int seq)
    {
        uint8_t* at = frame.data();
        Put32(at, uint32_t(payload.size() + 16));
        const uint16_t id = htons(1000);
        std::memcpy(at + 4, &id, 2);
        Put32(at + 6, uint32_t(seq));
        at[10] = 0;
        at[11] = 0;
        if (m_Keystream == nullptr)
        {
            std::memset(at + 12, 0, 8);
            return;
        }
        uint32_t crc = Crc32::HashInit();
        crc = Crc32::HashCore(crc, std::span<const uint8_t>(at, 10));
        crc = Crc32::HashCore(crc, payload);
        m_Keystream->Apply(payload, std::span<uint8_t>(at + 20, payload.size()));
        Put32(at + 12, 0);  // the CRC field is 8 bytes, its high half 0
        Put32(at + 16, Crc32::HashFinal(crc));
    }

    void Check(const uint8_t* frame, size_t frameSize)
    {
        const size_t length = Get32(frame);
        if (length + 4 != frameSize)
        {
            throw std::runtime_error("plain client: a frame came back cut");
        }
        m_Keystream->Apply(std::span<const uint8_t>(frame + 20, frameSize - 20), m_Plain);
        uint32_t crc = Crc32::HashInit();
        crc = Crc32::HashCore(crc, std::span<const uint8_t>(frame, 10));
        crc = Crc32::HashCore(crc, m_Plain);
        if (Get32(frame + 12) != 0 || Crc32::HashFinal(crc) != Get32(frame + 16))
        {
            throw std::runtime_error("plain client: CRC mismatch");
        }
    }

    // One gather write of the window's frames (continued where the system took part of it) while
    // the echo of `want` bytes is read back.
    void Transfer(int frames, size_t want)
    {
        size_t first = 0;
        const size_t last = size_t(frames);
        size_t got = 0;
        while (first < last || got < want)
        {
            bool progressed = false;
            if (first < last)
            {
                ssize_t w =
                    ::writev(m_Socket, m_Iov.data() + first, int(std::min<size_t>(last - first, IOV_MAX)));
                if (w > 0)
                {
                    progressed = true;
                    size_t left = size_t(w);
                    while (first < last && left >= m_Iov[first].iov_len)
                    {
                        left -= m_Iov[first].iov_len;
                        ++first;
                    }
                    if (left > 0)
                    {
                        m_Iov[first].iov_base = static_cast<uint8_t*>(m_Iov[first].iov_base) + left;
                        m_Iov[first].iov_len -= left;
                    }
                }
                else if (w < 0 && errno != EAGAIN && errno != EINTR)
                {
                    throw std::runtime_error("plain client: send failed");
                }
            }
            ssize_t r = ::recv(m_Socket, m_In.data() + got, want - got, 0);
            if (r > 0)
            {
                got += size_t(r);
                progressed = true;
            }
            else if (r == 0 || (errno != EAGAIN && errno != EINTR))
            {
                throw std::runtime_error("plain client: receive failed");
            }
            if (!progressed)
            {
                pollfd p{m_Socket, short(POLLIN | (first < last ? POLLOUT : 0)), 0};
                if (::poll(&p, 1, 60000) != 1)
                {
                    throw std::runtime_error("plain client: stalled");
                }
            }
        }
    }

    int m_Socket = -1;
    Networks::KtovRc4Keystream* m_Keystream;
    std::vector<std::vector<uint8_t>> m_Frames;
    std::vector<iovec> m_Iov;
    std::vector<uint8_t> m_In;
    std::vector<uint8_t> m_Plain;
};

// A connected channel whose handler counts delivered payload bytes and CRC failures.
struct ChannelRig
{
    explicit ChannelRig(int port, int receiveBuffer)
    {
        channel = std::make_unique<Networks::KtovTcpNetwork>(receiveBuffer, receiveBuffer);
        channel->SetReceivePkgHandle(
            [this](int id, int, const std::vector<uint8_t>& payload)
            {
                ++packets;
                bytes += long(payload.size());
                if (id == 99999)
                    ++crcErrors;
            });
        channel->SetOnConnect([this](Networks::KtovNetworkBase*, int result, const std::string&)
                              { connected = result == 0; });
        channel->SetHostPort("127.0.0.1", port);
        channel->Connect();
        if (!PumpUntil([&] { return connected; }))
            throw std::runtime_error("channel: cannot connect");
    }

    template <class F>
    bool PumpUntil(F done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            channel->UpdateNetwork();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // count messages of payload bytes with at most window in flight, pumping between sends as
    // the scripts' frames would; false on a stall or a CRC error.
    bool Exchange(const std::vector<uint8_t>& payload, int count, int window)
    {
        const long start = packets;
        long sent = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (packets - start < count)
        {
            if (sent < count && sent - (packets - start) < window)
            {
                channel->SendMessage(1000, int(sent), payload);
                ++sent;
            }
            else
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                std::this_thread::yield();
            }
            channel->UpdateNetwork();
        }
        return crcErrors == 0;
    }

    std::unique_ptr<Networks::KtovTcpNetwork> channel;
    long packets = 0;
    long bytes = 0;
    long crcErrors = 0;
    bool connected = false;
};

KestrelBench::Result Run(int messages, size_t payloadSize, int window, int receiveBuffer, bool rate)
{
    EchoPeer peer;
    const std::vector<uint8_t> payload(payloadSize, 0x5A);
    const std::string key = "bench-key0";
    Networks::KtovRc4Keystream keystream(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    PlainClient plain(peer.Port(), nullptr);
    PlainClient enciphering(peer.Port(), &keystream);
    DataUtils::SetAccessKey(key);
    ChannelRig rig(peer.Port(), receiveBuffer);
    // Connections are made once; every run moves `messages` frames over each side's own.
    auto [ours, cipherPeer, plainPeer] = KestrelBench::Alternate(
        9,
        [&]
        {
            if (!rig.Exchange(payload, messages, window))
            {
                throw std::runtime_error("the channel stalled or saw a CRC error");
            }
        },
        [&] { enciphering.Exchange(payload, messages, window); },
        [&] { plain.Exchange(payload, messages, window); });
    const double frameBytes = double(payloadSize + Networks::KtovTcpNetwork::kHeaderLength);
    auto figure = [&](double seconds)
    { return rate ? messages / seconds : messages * frameBytes / seconds / 1e6; };
    auto r =
        KestrelBench::Compare(rate ? "msg/s" : "MB/s", "plain_client_rc4_crc", KestrelBench::Better::Higher,
                              KestrelBench::Map(ours, figure), KestrelBench::Map(cipherPeer, figure));
    r.AddField("window", double(window));
    r.AddPeer("plain_client_no_cipher", KestrelBench::Map(plainPeer, figure));
    return r;
}

}  // namespace

// 100,000 messages of 64 bytes, echoed; up to 1000 frames in flight on every side.
KESTREL_BENCHMARK("tcp_small_messages", [] { return Run(100000, 64, 1000, 64 * 1024, true); });

// 256 frames of 1 MiB, echoed; up to 16 in flight on every side, the channel with a receive buffer
// of 4 MiB (the sizes are the scripts' choice).
KESTREL_BENCHMARK("tcp_large_frames", [] { return Run(256, 1 << 20, 16, 4 << 20, false); });
