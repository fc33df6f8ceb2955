// The game channel's throughput over loopback against a plain blocking-socket client that sends
// the same frames (no cipher, no threads) to the same echo peer: many small messages, and large
// frames.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Bench.h"
#include "online/DataUtils.h"
#include "online/KtovTcpNetwork.h"

namespace
{

constexpr int kSocketBuffer = 4 << 20;

// Echoes everything of each accepted connection back, one connection at a time.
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
        m_Thread = std::thread([this] { Run(); });
    }
    ~EchoPeer()
    {
        m_Stop = true;
        ::shutdown(m_Listen, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Listen);
    }
    int Port() const { return m_Port; }

private:
    void Run()
    {
        std::vector<uint8_t> buffer(1 << 20);
        while (!m_Stop)
        {
            int conn = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
            {
                return;
            }
            ::setsockopt(conn, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
            ::setsockopt(conn, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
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
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

std::vector<uint8_t> PlainFrame(int id, int seq, size_t payloadSize)
{
    std::vector<uint8_t> frame(20 + payloadSize, 0x5A);
    uint32_t length = uint32_t(payloadSize + 16);
    for (int i = 0; i < 4; ++i) frame[i] = uint8_t(length >> (24 - 8 * i));
    frame[4] = uint8_t(id >> 8);
    frame[5] = uint8_t(id);
    for (int i = 0; i < 4; ++i) frame[6 + i] = uint8_t(uint32_t(seq) >> (24 - 8 * i));
    std::memset(frame.data() + 10, 0, 10);
    return frame;
}

// The baseline: a blocking socket, each frame written with its own send, a window of frames in
// flight, the echo read back in bulk.
class PlainClient
{
public:
    explicit PlainClient(int port)
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
        ::setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        {
            throw std::runtime_error("plain client: cannot connect");
        }
    }
    ~PlainClient() { ::close(m_Socket); }

    void Exchange(const std::vector<uint8_t>& frame, int count, int window)
    {
        std::vector<uint8_t> in(frame.size() * size_t(window));
        for (int sent = 0; sent < count; sent += window)
        {
            int n = std::min(window, count - sent);
            for (int i = 0; i < n; ++i) SendAll(frame);
            RecvAll(in.data(), frame.size() * size_t(n));
        }
    }

private:
    void SendAll(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            ssize_t w = ::send(m_Socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (w <= 0)
                throw std::runtime_error("plain client: send failed");
            done += size_t(w);
        }
    }
    void RecvAll(uint8_t* into, size_t count)
    {
        size_t done = 0;
        while (done < count)
        {
            ssize_t r = ::recv(m_Socket, into + done, count - done, 0);
            if (r <= 0)
                throw std::runtime_error("plain client: receive failed");
            done += size_t(r);
        }
    }

    int m_Socket = -1;
};

// A connected channel whose handler counts delivered payload bytes and CRC failures.
struct ChannelRig
{
    explicit ChannelRig(int port, int receiveBuffer)
    {
        DataUtils::SetAccessKey("bench-key0");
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

    // count messages of payload bytes with at most window in flight, pumping as the scripts do
    // between sends; false on a stall or a CRC error.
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

KestrelBench::Result Run(int messages, size_t payloadSize, int channelWindow, int plainWindow,
                         int receiveBuffer, bool rate)
{
    EchoPeer peer;
    const std::vector<uint8_t> payload(payloadSize, 0x5A);
    const std::vector<uint8_t> frame = PlainFrame(1000, 1, payloadSize);
    double plainSeconds = 0;
    {
        PlainClient plain(peer.Port());
        plain.Exchange(frame, std::min(messages, 1000), plainWindow);  // warm-up
        plainSeconds = KestrelBench::BestSeconds(3, [&] { plain.Exchange(frame, messages, plainWindow); });
    }
    double channelSeconds = 0;
    {
        ChannelRig rig(peer.Port(), receiveBuffer);
        if (!rig.Exchange(payload, std::min(messages, 1000), channelWindow))
        {
            return KestrelBench::Result{0, rate ? "msg/s" : "MB/s", 1, "plain_blocking_client_FAILED"};
        }
        bool ok = true;
        channelSeconds =
            KestrelBench::BestSeconds(3, [&] { ok = ok && rig.Exchange(payload, messages, channelWindow); });
        if (!ok)
        {
            return KestrelBench::Result{0, rate ? "msg/s" : "MB/s", 1, "plain_blocking_client_FAILED"};
        }
    }
    auto figure = [&](double seconds)
    { return rate ? messages / seconds : double(messages) * double(frame.size()) / seconds / 1e6; };
    return KestrelBench::Result{figure(channelSeconds), rate ? "msg/s" : "MB/s", figure(plainSeconds),
                                "plain_blocking_client"};
}

}  // namespace

// 100,000 messages of 64 bytes, echoed; up to 1000 frames in flight for both clients.
KESTREL_BENCHMARK("tcp_small_messages", [] { return Run(100000, 64, 1000, 1000, 64 * 1024, true); });

// 256 frames of 1 MiB, echoed. The plain client has one frame in flight (more would stall a
// single blocking thread once the socket buffers fill); the channel, with its own threads, up to
// 16 and a receive buffer of 4 MiB (the sizes are the scripts' choice).
KESTREL_BENCHMARK("tcp_large_frames", [] { return Run(256, 1 << 20, 16, 1, 4 << 20, false); });
