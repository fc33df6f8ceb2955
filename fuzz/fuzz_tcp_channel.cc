// Fuzz target: the framework TCP channel's packet cutter with an 8-byte header (body length and
// id, big-endian), fed by a loopback peer in pieces of 1 to 64 bytes (first byte) and updated
// until the peer's close is reported.
#include <atomic>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTcpProtocol.h"
#include "LoopbackFeeder.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SocketUtil.h"
#include "kestrel/framework/core/TcpChannel.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Net;

namespace
{

// Connects a TcpChannel to the loopback feeder and drives it with Update while the handler turns
// the received bytes into headers and packets. The handler drops the finished packets and keeps
// just one piece of state, the ended flag, which OnError sets and the pump loop polls. Each run
// makes a new handler and channel, but the listening feeder is shared by the whole process.
class Handler : public INetChannelHandler
{
public:
    // Atomic so that the flag may be set on a different thread from the one polling it.
    std::atomic<bool> ended{false};

    void OnConnected() override {}
    void OnError(const std::string&, const std::any&) override { ended = true; }
    void OnReceive(std::shared_ptr<Packet>) override {}
    void Serialize(const Packet&, Stream&) override {}
    std::shared_ptr<IPacketHeader> DeserializePacketHeader(Stream& source) override
    {
        uint8_t raw[KestrelFuzz::kHeaderLength];
        // A header is taken whole or not at all; a short read throws before any field is decoded.
        if (source.Read(raw, KestrelFuzz::kHeaderLength) != KestrelFuzz::kHeaderLength)
        {
            throw EndOfStreamException();
        }
        auto header = std::make_shared<KestrelFuzz::FuzzHeader>();
        header->SetPacketLength(KestrelFuzz::GetInt(raw));
        header->SetPacketId(KestrelFuzz::GetInt(raw + 4));
        return header;
    }
    std::shared_ptr<Packet> Deserialize(std::shared_ptr<IPacketHeader> header, Stream& source) override
    {
        std::vector<uint8_t> body(static_cast<size_t>(header->PacketLength()));
        for (size_t got = 0; got < body.size();)
        {
            // Read may return fewer bytes than asked for, so the loop continues until the body is
            // full, and 0 means the stream ended early.
            int n = source.Read(body.data() + got, static_cast<int>(body.size() - got));
            if (n == 0)
            {
                throw EndOfStreamException();
            }
            got += static_cast<size_t>(n);
        }
        return std::make_shared<KestrelFuzz::FuzzPacket>(header->PacketId());
    }
    void OnRecycle(std::shared_ptr<Packet>) override {}
};

KestrelFuzz::LoopbackFeeder& Feeder()
{
    // Never deleted, so the port stays the same from run to run.
    static auto* feeder = new KestrelFuzz::LoopbackFeeder();
    return *feeder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    KestrelFuzz::LoopbackFeeder& feeder = Feeder();
    auto handler = std::make_shared<Handler>();
    auto channel = std::make_unique<TcpChannel>("fuzz", handler, KestrelFuzz::kHeaderLength, 1 << 20);
    // The connection must be started before feeding, because Feed waits for a client and gives up
    // after five seconds.
    channel->Connect(IPAddress::Loopback(), feeder.Port());
    const TimeStruct frame(0.016f, 0.016f, 1.0f, 1.0f);
    // A first byte of 3 gives 4-byte pieces, 63 gives 64, and 64 wraps round to 1.
    feeder.FeedAndPump(
        KestrelFuzz::Bytes(data + 1, size - 1), data[0] % 64 + 1, [&] { channel->Update(frame); },
        [&] { return handler->ended.load(); });
    channel->Close();
    channel->Dispose();
    return 0;
}
