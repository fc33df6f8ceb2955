// ChannelTestSupport: frames built independently of the channel (own RC4, zlib's CRC-32), a
// recorder of channel events and log lines, and a bounded pump loop.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/KtovTcpNetwork.h"
#include "support/LoopbackPeer.h"

namespace OnlineTest
{

// MakeFrame enciphers with this key by default and SetUp gives the same one to DataUtils, so
// frames built here match the channel's key unless a test passes another.
inline const std::string kAccessKey = "Tk3y-0n1ne";

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    // The braces still pick the iterator constructor, since string iterators do not convert to
    // uint8_t; the result is the text's bytes, not a two-element list.
    return {text.begin(), text.end()};
}

// Textbook RC4, kept apart from the code under test.
inline std::vector<uint8_t> Rc4(const std::string& key, const std::vector<uint8_t>& data)
{
    // The cipher state is local, so each call starts the keystream afresh, and a second call with
    // the same key restores the data. The key must not be empty, as its size is a divisor below.
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
    int j = 0;
    for (int i = 0; i < 256; ++i)
    {
        j = (j + s[i] + uint8_t(key[i % key.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    std::vector<uint8_t> out(data.size());
    int a = 0, b = 0;
    for (size_t k = 0; k < data.size(); ++k)
    {
        a = (a + 1) % 256;
        b = (b + s[a]) % 256;
        std::swap(s[a], s[b]);
        out[k] = data[k] ^ s[(s[a] + s[b]) % 256];
    }
    return out;
}

// Appends the low `bytes` bytes of v, highest first: v = 0x0102 with bytes = 2 appends 01 then 02.
// At most 8 bytes, or the shift exceeds the width of v.
inline void PutBe(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// A frame as the game server writes it.
inline std::vector<uint8_t> MakeFrame(int msgId, int seq, const std::vector<uint8_t>& payload,
                                      const std::string& key = kAccessKey)
{
    std::vector<uint8_t> frame;
    // The length counts all that follows this field: 2 + 4 + 2 + 8 = 16 header bytes plus the
    // payload. A 3-byte payload gives 19 in a frame of 23 bytes.
    PutBe(frame, payload.size() + 16, 4);
    PutBe(frame, uint16_t(msgId), 2);
    PutBe(frame, uint32_t(seq), 4);
    // The checksum covers the first 10 bytes (length, id and sequence) and then the plain payload,
    // so it must be taken before the two zero bytes are appended and does not depend on the key.
    uLong crc = crc32(0, frame.data(), 10);
    if (!payload.empty())
        crc = crc32(crc, payload.data(), uInt(payload.size()));  // zlib treats null as reset
    frame.push_back(0);
    frame.push_back(0);
    PutBe(frame, crc, 8);
    auto enciphered = Rc4(key, payload);
    frame.insert(frame.end(), enciphered.begin(), enciphered.end());
    return frame;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Packet
{
    int msgId;
    int seq;
    std::vector<uint8_t> payload;
};

struct Event
{
    std::string kind;  // "connect" or "closed"
    int result;
    std::string msg;
    bool operator==(const Event&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in Event's namespace to make
// failed comparisons readable.
inline void PrintTo(const Event& e, std::ostream* os)
{
    *os << e.kind << "(" << e.result << ", \"" << e.msg << "\")";
}

// Engine log lines, from any thread; the framework log is routed there as the app does it.
class LogCapture
{
public:
    LogCapture()
    {
        VEX::Kestrel::Engine::Log::SetLogger(std::make_shared<VEX::Kestrel::Engine::LoggerImpl>());
        // The callback holds `this` and may run on any thread, hence the lock around m_Lines and
        // the removal by id in the destructor.
        m_Id = Engine::Application::AddLogMessageReceivedThreaded(
            [this](const std::string& condition, const std::string&, Engine::LogType)
            {
                std::lock_guard guard(m_Lock);
                m_Lines.push_back(condition);
            });
    }
    ~LogCapture() { Engine::Application::RemoveLogMessageReceivedThreaded(m_Id); }
    std::vector<std::string> Lines()
    {
        std::lock_guard guard(m_Lock);
        return m_Lines;
    }

private:
    int m_Id;
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

// A channel wired to record what its handlers receive.
class ChannelTest : public ::testing::Test
{
protected:
    static constexpr int kBuffer = 256;

    void SetUp() override
    {
        // The key is set before the channel exists, so no channel of this fixture starts without
        // it.
        DataUtils::SetAccessKey(kAccessKey);
        channel = MakeChannel(kBuffer);
    }

    // The handlers compare the sender with `channel`, so a channel made here must be stored there
    // before its events are pumped. They fill packets and events without a lock and so must run on
    // the thread that reads them.
    std::unique_ptr<Networks::KtovTcpNetwork> MakeChannel(int bufferSize)
    {
        auto made = std::make_unique<Networks::KtovTcpNetwork>(1024, bufferSize);
        made->SetReceivePkgHandle(
            [this](int id, int seq, const std::vector<uint8_t>& payload) {
                packets.push_back({id, seq, payload});
            });
        made->SetOnConnect(
            [this](Networks::KtovNetworkBase* sender, int result, const std::string& msg)
            {
                EXPECT_EQ(sender, channel.get());
                // The event is recorded before onEvent sees it. The reference passed points into
                // the vector, so it is no longer usable once onEvent causes another event to be
                // recorded.
                events.push_back({"connect", result, msg});
                if (onEvent)
                    onEvent(events.back());
            });
        made->SetOnClosed(
            [this](Networks::KtovNetworkBase* sender, int result, const std::string& msg)
            {
                EXPECT_EQ(sender, channel.get());
                events.push_back({"closed", result, msg});
                if (onEvent)
                    onEvent(events.back());
            });
        return made;
    }

    // Pumps until done() holds or five seconds pass; the waiting is on the channel's threads.
    bool PumpUntil(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Pumping comes before the check, so done() sees what this round delivered.
            channel->UpdateNetwork();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    bool PumpEvents(size_t count)
    {
        return PumpUntil([&] { return events.size() >= count; });
    }

    bool PumpPackets(size_t count)
    {
        return PumpUntil([&] { return packets.size() >= count; });
    }

    // Connects to the peer, accepts there and pumps until the connect event.
    void ConnectTo(LoopbackPeer& peer)
    {
        // Only events from here on count, so the connect event of an earlier connection cannot
        // satisfy the wait on a reconnect.
        size_t before = events.size();
        channel->SetHostPort("127.0.0.1", peer.Port());
        channel->Connect();
        // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
        // a fatal failure.
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return std::any_of(events.begin() + long(before), events.end(),
                                   [](const Event& e) { return e.kind == "connect"; });
            }));
        // The connect event must also be the newest one, so a close recorded in the same pump
        // fails here.
        ASSERT_EQ(events.back(), (Event{"connect", 0, "Connect successfully"}));
        ASSERT_TRUE(channel->IsConnect());
    }

    std::unique_ptr<Networks::KtovTcpNetwork> channel;
    std::vector<Packet> packets;
    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;
};

}  // namespace OnlineTest
