// Once the pools are warm, a packet's round trip (frame, send, receive, cut, decipher, deliver)
// allocates nothing: counted with a global operator new that counts while armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "ChannelTestSupport.h"
#include "LoopbackPeer.h"

namespace
{
std::atomic<bool> g_Armed{false};
std::atomic<long> g_Allocations{0};
}  // namespace

namespace
{
void* CountedAlloc(std::size_t size)
{
    if (g_Armed.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace OnlineTest
{
namespace
{

TEST_F(ChannelTest, NoAllocationPerPacketOnceThePoolsAreWarm)
{
    LoopbackPeer peer;
    channel = MakeChannel(64 * 1024);
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    peer.StartEcho();
    long received = 0;
    channel->SetReceivePkgHandle([&](int, int, const std::vector<uint8_t>& payload) { received += long(payload.size()); });
    const std::vector<uint8_t> message(64, 0x5A);
    constexpr int kBatch = 10;

    auto roundTrips = [&](int batches) {
        for (int b = 0; b < batches; ++b)
        {
            long want = received + kBatch * long(message.size());
            for (int i = 0; i < kBatch; ++i) channel->SendMessage(1000 + i, b * kBatch + i, message);
            if (!PumpUntil([&] { return received >= want; })) return false;
        }
        return true;
    };

    ASSERT_TRUE(roundTrips(200));
    // The counter itself works.
    static std::vector<int>* volatile probe;
    g_Allocations = 0;
    g_Armed = true;
    probe = new std::vector<int>(8);
    g_Armed = false;
    delete probe;
    ASSERT_GE(g_Allocations.load(), 2);

    // A pool may still grow once when a thread returns its arrays a little late (a new high-water
    // mark, at most a batch of frames at a time); what must never happen is an allocation per
    // packet. So: some phase of 1000 round trips allocates nothing, none allocates near 1000.
    long best = -1;
    for (int phase = 0; phase < 10 && best != 0; ++phase)
    {
        g_Allocations = 0;
        g_Armed = true;
        bool ok = roundTrips(100);
        g_Armed = false;
        ASSERT_TRUE(ok);
        long count = g_Allocations.load();
        EXPECT_LT(count, 100) << "phase " << phase;
        best = best < 0 ? count : std::min(best, count);
    }
    EXPECT_EQ(best, 0);
}

}  // namespace
}  // namespace OnlineTest
