// Once the pools are warm, a packet's round trip (frame, send, receive, cut, decipher, deliver)
// allocates nothing: counted with a global operator new that counts while armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "support/ChannelTestSupport.h"
#include "support/LoopbackPeer.h"
#include "support/counting/CountingAllocator.h"

using namespace KestrelTest;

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
    channel->SetReceivePkgHandle([&](int, int, const std::vector<uint8_t>& payload)
                                 { received += long(payload.size()); });
    const std::vector<uint8_t> message(64, 0x5A);
    constexpr int kBatch = 10;

    auto roundTrips = [&](int batches)
    {
        for (int b = 0; b < batches; ++b)
        {
            long want = received + kBatch * long(message.size());
            for (int i = 0; i < kBatch; ++i) channel->SendMessage(1000 + i, b * kBatch + i, message);
            if (!PumpUntil([&] { return received >= want; }))
                return false;
        }
        return true;
    };

    ASSERT_TRUE(roundTrips(200));
    // The counter itself works.
    static std::vector<int>* volatile probe;
    CountingAllocator::ArmAllThreads();
    probe = new std::vector<int>(8);
    long probed = CountingAllocator::DisarmAllThreads();
    delete probe;
    ASSERT_GE(probed, 2);

    // A pool may still grow once when a thread returns its arrays a little late (a new high-water
    // mark, at most a batch of frames at a time); what must never happen is an allocation per
    // packet. So: some phase of 1000 round trips allocates nothing, none allocates near 1000.
    long best = -1;
    for (int phase = 0; phase < 10 && best != 0; ++phase)
    {
        CountingAllocator::ArmAllThreads();
        bool ok = roundTrips(100);
        long count = CountingAllocator::DisarmAllThreads();
        ASSERT_TRUE(ok);
        EXPECT_LT(count, 100) << "phase " << phase;
        best = best < 0 ? count : std::min(best, count);
    }
    EXPECT_EQ(best, 0);
}

}  // namespace
}  // namespace OnlineTest
