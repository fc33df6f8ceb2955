// Framed TCP channel against a loopback peer started by each test: connect states, send batching,
// packet cutting across receives, close steps, and failures reported through the handler.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TcpChannel.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using KestrelTest::ErrorParamOf;
using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Net;

namespace
{

using Bytes = std::vector<uint8_t>;
// Tests TcpChannel over real loopback sockets, with a small framed protocol of an 8-byte header
// and a body. Each connected test pairs a channel with a recording handler and a listening peer.
// The peer writes raw bytes or reads what the channel sent, while the handler encodes, decodes and
// logs the calls it gets. Channel I/O runs on another thread, so tests wait on the handler's
// counters before they check anything; received packets reach the handler only when the test calls
// Update. A trailing header without its body tells a test that all packets before it are queued.
constexpr int kHeaderLength = 8;
// An upper limit only: a wait ends as soon as its condition holds, so a long limit costs time just
// in failing tests.
constexpr auto kWait = std::chrono::seconds(10);
const TimeStruct kFrame(0.016f, 0.016f, 1.0f, 1.0f);

// The handler casts packets to this type without a check, so tests must send no other kind.
class TestPacket : public Packet
{
public:
    TestPacket(int32_t id, Bytes body) : m_Id(id), Body(std::move(body)) {}
    int32_t PacketId() const override { return m_Id; }

private:
    int32_t m_Id;

public:
    Bytes Body;
};

// The length counts the body alone, without the 8 header bytes.
class TestHeader : public IPacketHeader
{
public:
    int32_t PacketLength() const override { return m_Length; }
    void SetPacketLength(int32_t value) override { m_Length = value; }
    int32_t PacketId() const override { return m_Id; }
    void SetPacketId(int32_t value) override { m_Id = value; }

private:
    int32_t m_Length = 0;
    int32_t m_Id = 0;
};

// Writes the highest byte first: 1025 becomes 0, 0, 4, 1, and -1 becomes four bytes of 255.
void PutInt(Bytes& out, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

int32_t GetInt(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, because a first byte of 128 or more would
    // not fit a signed int after a shift by 24.
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                p[3]);
}

// The wire form of the test protocol: body length and id, big-endian, then the body.
Bytes Frame(int32_t id, const Bytes& body, int32_t announcedLength = -2)
{
    Bytes out;
    // -2 means "use the real body size", so it cannot itself be announced. Any other value, -1
    // included, goes out as given, even if it does not match the body.
    PutInt(out, announcedLength == -2 ? static_cast<int32_t>(body.size()) : announcedLength);
    PutInt(out, id);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The header of a packet whose body never comes: once the channel has decoded it, every packet
// written before it has been queued for delivery.
Bytes Sentinel()
{
    // Announces one body byte and sends none, so the channel decodes the header and then keeps
    // waiting, still connected.
    return Frame(999, {}, 1);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
    {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
    {
        // Neighbouring bytes differ, and the values repeat only after 256 bytes.
        out[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return out;
}

struct ErrorReport
{
    std::string message;
    std::any data;
    // Read inside OnError, which lets a test prove that the channel had already changed state when
    // it reported.
    NetChannelState stateWhenHeard;
};

// Records every call; optional hooks let a test make a call fail or act.
class RecordingHandler : public INetChannelHandler
{
public:
    // The hook runs first and outside the lock. A test that sees connected reach 1 knows that the
    // hook has finished, and the hook may call the channel, which can call back into this handler.
    void OnConnected() override
    {
        if (onConnected)
        {
            onConnected();
        }
        Note([&] { ++connected; });
    }
    void OnError(const std::string& errorMessage, const std::any& errorData) override
    {
        // The state is read before the lock is taken, so the handler's mutex is not held during a
        // call into the channel.
        NetChannelState state = channel ? channel->State() : NetChannelState::Unknown;
        Note([&] { errors.push_back({errorMessage, errorData, state}); });
    }
    // Does not wake waiters. Delivery happens inside Update on the test's own thread, so the test
    // can look right after that call returns.
    void OnReceive(std::shared_ptr<Packet> packet) override
    {
        std::lock_guard lock(m_Mutex);
        received.push_back(std::static_pointer_cast<TestPacket>(packet));
        receiveThreads.push_back(std::this_thread::get_id());
    }
    void Serialize(const Packet& packet, Stream& targetStream) override
    {
        const auto& p = static_cast<const TestPacket&>(packet);
        {
            std::lock_guard lock(m_Mutex);
            // Recorded before the possible failure. The position shows where in its batch the
            // packet begins, with 0 for the first one.
            serialized.emplace_back(p.PacketId(), targetStream.Position());
        }
        if (failSerialize)
        {
            throw InvalidOperationException("serialize broke");
        }
        Bytes bytes = Frame(p.PacketId(), p.Body);
        targetStream.Write(bytes);
    }
    std::shared_ptr<IPacketHeader> DeserializePacketHeader(Stream& sourceStream) override
    {
        uint8_t raw[kHeaderLength];
        // One read has to return the whole header; the channel is expected to call this only when
        // all 8 bytes are there.
        if (sourceStream.Read(raw, kHeaderLength) != kHeaderLength)
        {
            throw EndOfStreamException();
        }
        auto header = std::make_shared<TestHeader>();
        header->SetPacketLength(GetInt(raw));
        header->SetPacketId(GetInt(raw + 4));
        // The tests' main signal from the I/O thread. It rises once per decoded header, before the
        // body is necessarily complete.
        Note([&] { ++headers; });
        return header;
    }
    std::shared_ptr<Packet> Deserialize(std::shared_ptr<IPacketHeader> packetHeader,
                                        Stream& sourceStream) override
    {
        if (failDeserialize)
        {
            throw FormatException("bad body");
        }
        // Relies on the channel refusing negative lengths first, since -1 would turn into an
        // enormous size here.
        Bytes body(static_cast<size_t>(packetHeader->PacketLength()));
        size_t got = 0;
        // A read may return only part of the body, so it continues until the body is full. A 0
        // before that means that the stream holds less than the header announced.
        while (got < body.size())
        {
            int n = sourceStream.Read(body.data() + got, static_cast<int>(body.size() - got));
            if (n == 0)
            {
                throw EndOfStreamException();
            }
            got += static_cast<size_t>(n);
        }
        auto packet = std::make_shared<TestPacket>(packetHeader->PacketId(), std::move(body));
        Note([&] { ++deserialized; });
        return packet;
    }
    void OnRecycle(std::shared_ptr<Packet> packet) override
    {
        // Keeps the ids in the order the packets come back, so tests can check both order and
        // duplicates.
        Note([&] { recycled.push_back(packet->PacketId()); });
    }

    // The condition runs with the mutex held, so it must look at the fields directly; calling Read
    // inside it would lock the same mutex twice. Returns false if the condition still fails after
    // kWait.
    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, kWait, done);
    }
    // Runs f under the lock and returns its result by value. A container is copied out and can be
    // examined while the I/O thread goes on recording.
    template <class F>
    auto Read(F&& f)
    {
        std::lock_guard lock(m_Mutex);
        return f();
    }

    // Set by the test before any I/O starts.
    INetChannel* channel = nullptr;
    std::function<void()> onConnected;
    bool failSerialize = false;
    bool failDeserialize = false;

    // Guarded by m_Mutex.
    int connected = 0;
    int headers = 0;
    int deserialized = 0;
    std::vector<ErrorReport> errors;
    std::vector<std::shared_ptr<TestPacket>> received;
    std::vector<std::thread::id> receiveThreads;
    std::vector<int32_t> recycled;
    std::vector<std::pair<int32_t, int64_t>> serialized;

private:
    // Every change a test may wait for goes through here. The lock is released before the wake-up,
    // so a woken waiter does not run straight into it.
    template <class F>
    void Note(F&& f)
    {
        {
            std::lock_guard lock(m_Mutex);
            f();
        }
        m_Changed.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

// A loopback server on a free port; blocking calls are bounded by poll timeouts.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(int backlog = 8)
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; the chosen number is read back after the
        // bind.
        address.sin_port = 0;
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Listen, backlog) != 0)
        {
            ADD_FAILURE() << "peer could not listen: " << errno;
        }
        socklen_t length = sizeof address;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseClient();
        ::close(m_Listen);
    }

    // Polls first, so a connection that never arrives gives false after kWait instead of blocking
    // the run.
    bool Accept()
    {
        pollfd fd{m_Listen, POLLIN, 0};
        if (::poll(&fd, 1, WaitMs()) != 1)
        {
            return false;
        }
        m_Client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        // Turns off the delay for small segments, so single-byte writes leave without waiting for
        // more data.
        int one = 1;
        ::setsockopt(m_Client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return m_Client >= 0;
    }
    // Waits for a connection but leaves it in the accept queue, where it keeps its place.
    bool HasPendingConnection()
    {
        pollfd fd{m_Listen, POLLIN, 0};
        return ::poll(&fd, 1, WaitMs()) == 1;
    }
    // A send may take only part of the bytes, so it repeats from where it stopped. A failed
    // assertion leaves this method only, not the calling test.
    void Write(const Bytes& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            // Without MSG_NOSIGNAL, writing to a connection the channel has closed would raise
            // SIGPIPE and end the whole test process.
            ssize_t n = ::send(m_Client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0) << "peer write failed: " << errno;
            sent += static_cast<size_t>(n);
        }
    }
    // Returns fewer bytes than asked when the channel closes or a wait times out, so callers must
    // compare the result. The time limit applies to each wait, not to the whole read.
    Bytes Read(size_t count)
    {
        Bytes out(count);
        size_t got = 0;
        while (got < count)
        {
            pollfd fd{m_Client, POLLIN, 0};
            if (::poll(&fd, 1, WaitMs()) != 1)
            {
                ADD_FAILURE() << "peer read timed out after " << got << " bytes";
                out.resize(got);
                return out;
            }
            ssize_t n = ::recv(m_Client, out.data() + got, count - got, 0);
            if (n <= 0)
            {
                out.resize(got);
                return out;
            }
            got += static_cast<size_t>(n);
        }
        return out;
    }
    // True when the channel's side has closed: the next read sees the end of the stream.
    bool SeesEndOfStream()
    {
        // A return of 0 from recv means an orderly close. Data still unread or a reset connection
        // gives false, so read what is expected before asking.
        pollfd fd{m_Client, POLLIN, 0};
        uint8_t byte;
        return ::poll(&fd, 1, WaitMs()) == 1 && ::recv(m_Client, &byte, 1, 0) == 0;
    }
    void CloseClient()
    {
        if (m_Client >= 0)
        {
            ::close(m_Client);
            // Marks the socket as closed, so the destructor does not close the descriptor again
            // after a test has done so.
            m_Client = -1;
        }
    }
    // The far end as seen by the peer, which should be the channel's own local end point.
    sockaddr_in ClientAddress() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getpeername(m_Client, reinterpret_cast<sockaddr*>(&address), &length);
        return address;
    }

    int port = 0;

private:
    static int WaitMs() { return static_cast<int>(std::chrono::milliseconds(kWait).count()); }

    int m_Listen = -1;
    int m_Client = -1;
};

// A channel with its handler, connected to a fresh peer.
struct Connection
{
    explicit Connection(int32_t maxPacketLength = TcpChannel::DefaultMaxPacketLength)
        : handler(std::make_shared<RecordingHandler>()),
          channel(std::make_unique<TcpChannel>("test", handler, kHeaderLength, maxPacketLength))
    {
        // Set before Connect can start any I/O, since the handler reads this pointer without a
        // lock.
        handler->channel = channel.get();
    }

    ::testing::AssertionResult Open()
    {
        // Connect returns before the outcome is known, so the same thread can go on to accept.
        // Waiting for OnConnected afterwards ensures that Send is allowed when this returns.
        channel->Connect(IPAddress::Loopback(), peer.port);
        if (!peer.Accept())
        {
            return ::testing::AssertionFailure() << "peer saw no connection";
        }
        if (!handler->WaitFor([&] { return handler->connected == 1; }))
        {
            return ::testing::AssertionFailure() << "OnConnected never came";
        }
        return ::testing::AssertionSuccess();
    }

    // Waits until the channel decoded the sentinel after count packets, then ticks once.
    size_t DeliverUntil(size_t count)
    {
        // The sentinel adds one header to those of the packets. A timeout is not reported here:
        // the returned count then falls short and fails the caller's check.
        handler->WaitFor([&] { return static_cast<size_t>(handler->headers) >= count + 1; });
        channel->Update(kFrame);
        return handler->Read([&] { return handler->received.size(); });
    }

    std::string FirstError()
    {
        // An empty string means that no error has been reported so far.
        return handler->Read(
            [&] { return handler->errors.empty() ? std::string() : handler->errors[0].message; });
    }

    // Members are destroyed in reverse order: the channel goes first, while the handler it calls
    // and the peer it talks to still exist.
    LoopbackPeer peer;
    std::shared_ptr<RecordingHandler> handler;
    std::unique_ptr<TcpChannel> channel;
};

// A port nothing listens on: bound once, then released.
int UnusedPort()
{
    LoopbackPeer probe;
    return probe.port;
}

}  // namespace

TEST(TcpChannel, ConstructorChecksArgumentsInOrder)
{
    auto handler = std::make_shared<RecordingHandler>();
    // The name, the length and the handler are all wrong at first, and later calls correct them
    // from the left, so each failure shows which check comes next.
    EXPECT_EQ(ErrorOf<ArgumentException>([&] { TcpChannel("", nullptr, 0); }), "Name is invalid.");
    EXPECT_EQ(ErrorParamOf<ArgumentException>([&] { TcpChannel("", nullptr, 0); }), "name");
    EXPECT_EQ(ErrorOf<ArgumentOutOfRangeException>([&] { TcpChannel("c", nullptr, 0); }),
              "Must be positive.");
    EXPECT_EQ(ErrorParamOf<ArgumentOutOfRangeException>([&] { TcpChannel("c", nullptr, -3); }),
              "receivePacketHeaderLength");
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { TcpChannel("c", nullptr, 4); }), "handler");

    TcpChannel channel("c", handler, 4);
    EXPECT_EQ(channel.State(), NetChannelState::Disconnected);
    EXPECT_EQ(channel.Name(), "c");
    EXPECT_EQ(channel.ReceivePacketHeaderLength(), 4);
    EXPECT_EQ(channel.Handler(), handler);
    // Neither end point is known before Connect.
    EXPECT_FALSE(channel.RemoteEndPoint());
    EXPECT_FALSE(channel.LocalEndPoint());
}

TEST(TcpChannel, ConnectChecksAddressAndPort)
{
    auto handler = std::make_shared<RecordingHandler>();
    TcpChannel channel("c", handler, kHeaderLength);
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { channel.Connect(std::nullopt, 80); }), "remoteIP");
    // One past the highest port, one below zero, and a value far above the range.
    for (int32_t port : {65536, -1, 1 << 20})
    {
        EXPECT_EQ(
            ErrorParamOf<ArgumentOutOfRangeException>([&] { channel.Connect(IPAddress::Loopback(), port); }),
            "port")
            << port;
    }
    // A refused argument leaves the channel unused, so the Connect below can still succeed.
    EXPECT_EQ(channel.State(), NetChannelState::Disconnected);

    // The highest port is accepted; whatever answers there, the channel leaves Disconnected.
    EXPECT_NO_THROW(channel.Connect(IPAddress::Loopback(), 65535));
    EXPECT_NE(channel.State(), NetChannelState::Disconnected);
    // The remote end point comes from the Connect call itself and does not depend on anyone
    // answering.
    EXPECT_EQ(channel.RemoteEndPoint(), (IPEndPoint{IPAddress::Loopback(), 65535}));
    channel.Close();
    EXPECT_EQ(channel.State(), NetChannelState::Closed);
}

TEST(TcpChannel, ConnectsAndKnowsBothEndPoints)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    EXPECT_EQ(c.channel->State(), NetChannelState::Connected);
    EXPECT_EQ(c.channel->RemoteEndPoint(), (IPEndPoint{IPAddress::Loopback(), c.peer.port}));
    std::optional<IPEndPoint> local = c.channel->LocalEndPoint();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Address, IPAddress::Loopback());
    // The peer's view holds the port in network byte order, so it is converted before comparing.
    EXPECT_EQ(local->Port, ntohs(c.peer.ClientAddress().sin_port));

    c.channel->Close();
    // The local end point goes away with the socket.
    EXPECT_FALSE(c.channel->LocalEndPoint());
    EXPECT_TRUE(c.peer.SeesEndOfStream());
    EXPECT_TRUE(c.handler->Read([&] { return c.handler->errors.empty(); }))
        << "a user's Close reports nothing";
}

TEST(TcpChannel, ConnectUnderAnotherStateIsReportedAndChangesNothing)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    // A wrong state is reported through OnError instead of thrown. The report is made before
    // Connect returns, so no wait is needed below.
    c.channel->Connect(IPAddress::Loopback(), c.peer.port);
    EXPECT_EQ(c.FirstError(), "Cannot connect under state 'Connected'.");
    EXPECT_EQ(c.channel->State(), NetChannelState::Connected);
    EXPECT_FALSE(c.handler->Read([&] { return c.handler->errors[0].data.has_value(); }));

    c.channel->Close();
    // A closed channel cannot be opened again; a new connection needs a new channel.
    c.channel->Connect(IPAddress::Loopback(), c.peer.port);
    EXPECT_EQ(c.handler->Read([&] { return c.handler->errors.back().message; }),
              "Cannot connect under state 'Closed'.");
    EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
}

TEST(TcpChannel, HeldWhileConnectingThenClosed)
{
    // A peer whose accept queue is full lets the connect hang, so Connecting can be observed.
    LoopbackPeer full(0);
    // On Linux a backlog of 0 still leaves room for one waiting connection. This plain socket
    // takes that place.
    int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(full.port));
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The filler must already be queued before the channel connects, or the channel could take the
    // free place.
    ASSERT_TRUE(full.HasPendingConnection());

    auto handler = std::make_shared<RecordingHandler>();
    TcpChannel channel("c", handler, kHeaderLength);
    handler->channel = &channel;
    channel.Connect(IPAddress::Loopback(), full.port);
    // Kernels differ in how they treat a full queue, and without a hanging connect there is
    // nothing to observe.
    if (channel.State() != NetChannelState::Connecting)
    {
        ::close(filler);
        GTEST_SKIP() << "this kernel completed the connect at once";
    }
    EXPECT_EQ(
        ErrorOf<InvalidOperationException>([&] { channel.Send(std::make_shared<TestPacket>(1, Bytes{})); }),
        "Send() can be called only on state 'Connected'.");
    channel.Connect(IPAddress::Loopback(), full.port);
    EXPECT_EQ(handler->Read([&] { return handler->errors.at(0).message; }),
              "Cannot connect under state 'Connecting'.");

    channel.Close();
    EXPECT_EQ(channel.State(), NetChannelState::Closed);
    EXPECT_EQ(handler->Read([&] { return handler->connected; }), 0);
    // The single error comes from the second Connect above. Closing a pending connect adds no
    // error and no OnConnected.
    EXPECT_EQ(handler->Read([&] { return handler->errors.size(); }), 1u);
    ::close(filler);
}

TEST(TcpChannel, SendChecksStateThenPacket)
{
    Connection c;
    // The packet is null too, but the state is checked first; once connected, the same call
    // complains about the packet.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { c.channel->Send(nullptr); }),
              "Send() can be called only on state 'Connected'.");
    ASSERT_TRUE(c.Open());
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { c.channel->Send(nullptr); }), "packet");
}

TEST(TcpChannel, SendsWhileABatchIsInFlightLeaveTogetherInOrder)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    // The first packet is far larger than the socket buffers, so its batch stays in flight until
    // the peer reads; the next three queue behind it.
    const Bytes big = Pattern(32 * 1024 * 1024, 1);
    // 32 MiB is 33,554,432 bytes. Send returns without waiting for them to leave, otherwise this
    // thread would never get to the read below.
    c.channel->Send(std::make_shared<TestPacket>(1, big));
    c.channel->Send(std::make_shared<TestPacket>(2, Bytes{2, 2}));
    c.channel->Send(std::make_shared<TestPacket>(3, Bytes{}));
    c.channel->Send(std::make_shared<TestPacket>(4, Bytes{4}));

    // The three small frames take 10, 8 and 9 bytes, so with the first header 33,554,467 bytes are
    // read.
    Bytes wire =
        c.peer.Read(kHeaderLength + big.size() + (kHeaderLength + 2) + kHeaderLength + (kHeaderLength + 1));
    Bytes expected = Concat({Frame(1, big), Frame(2, {2, 2}), Frame(3, {}), Frame(4, {4})});
    EXPECT_TRUE(wire == expected) << "bytes on the wire differ";

    // Packets are handed back after sending, which may happen slightly later than the peer's last
    // read, hence the wait.
    ASSERT_TRUE(c.handler->WaitFor([&] { return c.handler->recycled.size() == 4; }));
    // In the second batch packet 2 takes 8 + 2 = 10 bytes, so packet 3 starts at 10; it has no
    // body, so packet 4 starts at 18.
    auto serialized = c.handler->Read([&] { return c.handler->serialized; });
    // Position 0 starts a batch: [1] alone, then [2, 3, 4] in one stream.
    EXPECT_EQ(serialized, (std::vector<std::pair<int32_t, int64_t>>{
                              {1, 0}, {2, 0}, {3, kHeaderLength + 2}, {4, 2 * kHeaderLength + 2}}));
    EXPECT_EQ(c.handler->Read([&] { return c.handler->recycled; }), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(TcpChannel, BodySplitOverTwoReceivesIsDeliveredAfterTheSecond)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    const Bytes body = Pattern(100, 9);
    Bytes wire = Frame(7, body);
    // Sends the header and 40 of the 100 body bytes.
    c.peer.Write(Bytes(wire.begin(), wire.begin() + kHeaderLength + 40));
    // Waiting for the decoded header proves that the first part was processed alone; otherwise
    // both writes could arrive in one receive.
    ASSERT_TRUE(c.handler->WaitFor([&] { return c.handler->headers == 1; }));
    c.channel->Update(kFrame);
    EXPECT_EQ(c.handler->Read([&] { return c.handler->received.size(); }), 0u);

    // The remaining 60 bytes and the sentinel travel together, so the channel must also cut
    // correctly after completing a split body.
    c.peer.Write(Concat({Bytes(wire.begin() + kHeaderLength + 40, wire.end()), Sentinel()}));
    ASSERT_EQ(c.DeliverUntil(1), 1u);
    auto packet = c.handler->Read([&] { return c.handler->received[0]; });
    EXPECT_EQ(packet->PacketId(), 7);
    EXPECT_TRUE(packet->Body == body);
    // OnReceive runs on the thread that calls Update, not on the I/O thread that decoded the
    // packet.
    EXPECT_EQ(c.handler->Read([&] { return c.handler->receiveThreads[0]; }), std::this_thread::get_id());
}

TEST(TcpChannel, CutsPacketsWhereverTheBytesBreak)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, Bytes>> packets;
        size_t writeSize;  // 0: everything in one write
    };
    const Case cases[] = {
        {"three whole packets in one receive", {{1, {1}}, {2, {2, 2}}, {3, {3, 3, 3}}}, 0},
        {"a packet larger than the receive buffer", {{5, Pattern(10000, 3)}, {6, {6}}}, 0},
        {"a header-only packet ending the bytes", {{8, {8, 8, 8, 8, 8}}, {9, {}}}, 0},
        {"one byte at a time", {{10, {1, 2, 3}}, {11, {}}, {12, Pattern(20, 5)}}, 1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Connection c;
        ASSERT_TRUE(c.Open());
        Bytes wire;
        for (const auto& [id, body] : k.packets)
        {
            Bytes frame = Frame(id, body);
            wire.insert(wire.end(), frame.begin(), frame.end());
        }
        wire = Concat({wire, Sentinel()});
        // With a write size of 1 the last case makes 55 writes: frames of 11, 8 and 28 bytes and
        // the 8-byte sentinel. TCP may still merge some of them.
        size_t step = k.writeSize == 0 ? wire.size() : k.writeSize;
        for (size_t at = 0; at < wire.size(); at += step)
        {
            // The end is capped at the size of the wire data, so a last piece shorter than the
            // step stays in range.
            c.peer.Write(Bytes(wire.begin() + at, wire.begin() + std::min(at + step, wire.size())));
        }
        // A wrong count stops the case here, before the loop below indexes the received packets.
        ASSERT_EQ(c.DeliverUntil(k.packets.size()), k.packets.size());
        auto received = c.handler->Read([&] { return c.handler->received; });
        for (size_t i = 0; i < k.packets.size(); ++i)
        {
            EXPECT_EQ(received[i]->PacketId(), k.packets[i].first);
            EXPECT_TRUE(received[i]->Body == k.packets[i].second) << "packet " << i;
        }
        // A header still waiting for its body is no error.
        EXPECT_EQ(c.channel->State(), NetChannelState::Connected);
    }
}

TEST(TcpChannel, PeerClosingIsReportedAfterTheChannelClosed)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    c.peer.CloseClient();
    ASSERT_TRUE(c.handler->WaitFor([&] { return !c.handler->errors.empty(); }));
    auto report = c.handler->Read([&] { return c.handler->errors[0]; });
    EXPECT_EQ(report.message, "Server stops this connection.");
    EXPECT_FALSE(report.data.has_value());
    // The channel closes first and reports afterwards, so a handler that asks for the state inside
    // OnError sees Closed.
    EXPECT_EQ(report.stateWhenHeard, NetChannelState::Closed);
    EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
}

TEST(TcpChannel, CloseHandsBackUndeliveredPacketsOnce)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    c.peer.Write(Concat({Frame(1, {1}), Frame(2, {2}), Sentinel()}));
    // Three headers mean that both packets are decoded and queued. No Update has run, so neither
    // has been delivered.
    ASSERT_TRUE(c.handler->WaitFor([&] { return c.handler->headers == 3; }));

    c.channel->Close();
    EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
    // Close hands the queued packets back before it returns, in the order they arrived.
    EXPECT_EQ(c.handler->Read([&] { return c.handler->recycled; }), (std::vector<int32_t>{1, 2}));
    // Update on a closed channel is allowed and delivers nothing.
    c.channel->Update(kFrame);
    EXPECT_EQ(c.handler->Read([&] { return c.handler->received.size(); }), 0u);

    // Further Close and Dispose calls must not hand the packets back again.
    c.channel->Close();
    c.channel->Dispose();
    c.channel->Dispose();
    EXPECT_EQ(c.handler->Read([&] { return c.handler->recycled.size(); }), 2u);
    EXPECT_TRUE(c.handler->Read([&] { return c.handler->errors.empty(); }));
    EXPECT_EQ(ErrorOf<InvalidOperationException>(
                  [&] { c.channel->Send(std::make_shared<TestPacket>(3, Bytes{})); }),
              "Send() can be called only on state 'Connected'.");
}

TEST(TcpChannel, PacketLengthOutsideTheLimitClosesTheChannel)
{
    const int32_t limit = 1024;
    struct Case
    {
        int32_t announced;
        std::string error;  // empty: accepted
    };
    // The limit itself is allowed: 1024 passes and 1025 does not. The largest int checks that the
    // test does not overflow.
    const Case cases[] = {
        {-1, "Packet length -1 is out of range."},
        {limit + 1, "Packet length 1025 is out of range."},
        {INT32_MAX, "Packet length 2147483647 is out of range."},
        {limit, ""},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.announced);
        Connection c(limit);
        ASSERT_TRUE(c.Open());
        // A refused case sends only the header, so the refusal must come from the announced length
        // alone. No unread body is left in the channel's socket either, which would let the close
        // reach the peer as a reset.
        Bytes body = k.error.empty() ? Pattern(static_cast<size_t>(limit), 1) : Bytes{};
        c.peer.Write(k.error.empty() ? Concat({Frame(1, body, k.announced), Sentinel()})
                                     : Frame(1, body, k.announced));
        if (k.error.empty())
        {
            EXPECT_EQ(c.DeliverUntil(1), 1u);
            EXPECT_EQ(c.channel->State(), NetChannelState::Connected);
            continue;
        }
        ASSERT_TRUE(c.handler->WaitFor([&] { return !c.handler->errors.empty(); }));
        EXPECT_EQ(c.FirstError(), k.error);
        EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
        // The peer sees the close too, so the channel has given up the socket as well as changed
        // its state.
        EXPECT_TRUE(c.peer.SeesEndOfStream());
    }
}

TEST(TcpChannel, HandlerFailuresOnTheIoThreadAreReportedAndClose)
{
    // The error data should hold an exception_ptr; it is rethrown to get at its text. Data of
    // another type gives a marker string that fails the comparison.
    auto innerMessage = [](const std::any& data) -> std::string
    {
        const auto* failure = std::any_cast<std::exception_ptr>(&data);
        if (failure == nullptr)
        {
            return "<no exception>";
        }
        return ErrorOf([&] { std::rethrow_exception(*failure); });
    };
    {
        Connection c;
        // Set before Open, because the I/O thread reads this flag without a lock.
        c.handler->failDeserialize = true;
        ASSERT_TRUE(c.Open());
        c.peer.Write(Frame(1, {1, 2}));
        ASSERT_TRUE(c.handler->WaitFor([&] { return !c.handler->errors.empty(); }));
        auto report = c.handler->Read([&] { return c.handler->errors[0]; });
        EXPECT_EQ(report.message, "Deserializing packets failed. Error data is an exception.");
        EXPECT_EQ(innerMessage(report.data), "bad body");
        EXPECT_EQ(report.stateWhenHeard, NetChannelState::Closed);
    }
    {
        Connection c;
        c.handler->failSerialize = true;
        ASSERT_TRUE(c.Open());
        // Send does not throw for this failure. It reaches the test through OnError.
        c.channel->Send(std::make_shared<TestPacket>(5, Bytes{5}));
        ASSERT_TRUE(c.handler->WaitFor([&] { return !c.handler->errors.empty(); }));
        auto report = c.handler->Read([&] { return c.handler->errors[0]; });
        EXPECT_EQ(report.message, "Serializing packets failed. Error data is an exception.");
        EXPECT_EQ(innerMessage(report.data), "serialize broke");
        EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
        // A packet that could not be serialized is still handed back, exactly once. There is no
        // wait here, so it must be back before the error is reported.
        EXPECT_EQ(c.handler->Read([&] { return c.handler->recycled; }), (std::vector<int32_t>{5}));
    }
}

TEST(TcpChannel, RefusedConnectionReportsTheSocketError)
{
    auto handler = std::make_shared<RecordingHandler>();
    TcpChannel channel("c", handler, kHeaderLength);
    handler->channel = &channel;
    channel.Connect(IPAddress::Loopback(), UnusedPort());
    ASSERT_TRUE(handler->WaitFor([&] { return !handler->errors.empty(); }));
    auto report = handler->Read([&] { return handler->errors[0]; });
    EXPECT_EQ(report.message, "Connection failed. Error data is a SocketError.");
    ASSERT_TRUE(std::any_cast<int>(&report.data));
    // The data is the plain errno value held as an int, so a cast to another integer type would
    // fail.
    EXPECT_EQ(std::any_cast<int>(report.data), ECONNREFUSED);
    EXPECT_EQ(report.stateWhenHeard, NetChannelState::Closed);
}

TEST(TcpChannel, CloseFromInsideTheHandlerOnTheIoThread)
{
    Connection c;
    // Close runs here on the channel's own I/O thread, so it must not wait for that thread to end.
    // OnConnected is counted after this hook, so Close has finished by the time Open returns.
    c.handler->onConnected = [&] { c.channel->Close(); };
    ASSERT_TRUE(c.Open());
    EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
    EXPECT_TRUE(c.peer.SeesEndOfStream());
}

TEST(TcpChannel, DestroyingAConnectedChannelClosesIt)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    c.channel->Send(std::make_shared<TestPacket>(1, Bytes{1}));
    // Reading the whole frame shows that the connection works, and leaves nothing unread before
    // the end of stream is checked.
    EXPECT_EQ(c.peer.Read(kHeaderLength + 1), Frame(1, {1}));
    // No Close is called; the destructor has to do it.
    c.channel.reset();
    EXPECT_TRUE(c.peer.SeesEndOfStream());
}

TEST(TcpChannel, SendsFromManyThreadsRaceCloseSafely)
{
    Connection c;
    ASSERT_TRUE(c.Open());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
    {
        senders.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    try
                    {
                        // The ids run from 0 to 1199 without repeats, so an id found twice later
                        // means one packet handed back twice.
                        c.channel->Send(
                            std::make_shared<TestPacket>(t * kPerThread + i, Bytes(64, uint8_t(i))));
                        // Reached only when Send took the packet. Once the channel is closed Send
                        // throws the exception caught below; any other type would escape the
                        // thread and end the process.
                        ++accepted;
                    }
                    catch (const InvalidOperationException&)
                    {
                    }
                }
            });
    }
    // Lets at least 100 packets go through, so that Close meets a channel in full use. A timeout
    // shows up in the last check.
    c.handler->WaitFor([&] { return c.handler->recycled.size() >= 100; });
    c.channel->Close();
    for (auto& sender : senders)
    {
        // The threads have to end before accepted is read, since late senders could still raise
        // it.
        sender.join();
    }
    EXPECT_EQ(c.channel->State(), NetChannelState::Closed);
    auto recycled = c.handler->Read([&] { return c.handler->recycled; });
    // Sorting puts equal ids side by side, where adjacent_find can see them.
    std::sort(recycled.begin(), recycled.end());
    EXPECT_EQ(std::adjacent_find(recycled.begin(), recycled.end()), recycled.end())
        << "a packet came back twice";
    // Only a batch caught in flight by Close is not handed back.
    EXPECT_LE(recycled.size(), static_cast<size_t>(accepted.load()));
    EXPECT_GE(recycled.size(), 100u);
}
