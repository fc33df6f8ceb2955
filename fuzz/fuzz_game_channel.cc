// Fuzz target: the game channel's frame cutter, fed by a loopback peer in pieces of 1 to 64 bytes
// (first byte) and pumped through UpdateNetwork until the peer's close arrives.
#include <memory>

#include "FuzzInput.h"
#include "LoopbackFeeder.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/KtovTcpNetwork.h"

namespace
{

KestrelFuzz::LoopbackFeeder& Feeder()
{
    static KestrelFuzz::LoopbackFeeder* feeder = []
    {
        Engine::Debug::SetEcho(Engine::LogEcho::None);
        DataUtils::SetAccessKey(KestrelFuzz::kChannelKey);
        return new KestrelFuzz::LoopbackFeeder();
    }();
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
    auto channel = std::make_unique<Networks::KtovTcpNetwork>(64 * 1024, 1024 * 1024);
    bool ended = false;
    channel->SetOnConnect([&ended](Networks::KtovNetworkBase*, int result, const std::string&)
                          { ended = result != 0; });
    channel->SetOnClosed([&ended](Networks::KtovNetworkBase*, int, const std::string&) { ended = true; });
    channel->SetReceivePkgHandle([](int, int, const std::vector<uint8_t>&) {});
    channel->SetHostPort("127.0.0.1", feeder.Port());
    channel->Connect();
    feeder.FeedAndPump(
        KestrelFuzz::Bytes(data + 1, size - 1), data[0] % 64 + 1, [&] { channel->UpdateNetwork(); },
        [&] { return ended; });
    channel->Close();
    channel->Dispose();
    return 0;
}
