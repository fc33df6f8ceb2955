// Network module: the set-once factory, channels by name, ticking a snapshot, and shutting down.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/DefaultNetChannelFactory.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/NetModule.h"
#include "kestrel/framework/core/TcpChannel.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using KestrelTest::ErrorParamOf;
using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Net;

namespace
{

// One fixed frame is enough, as FakeChannel ignores the time it is given.
const TimeStruct kFrame(0.016f, 0.016f, 1.0f, 1.0f);

// A channel that only notes what is done to it.
class FakeChannel : public INetChannel
{
public:
    // The log is held by reference and belongs to the factory, so the factory must live as long as
    // its channels write to it.
    FakeChannel(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}

    const std::shared_ptr<INetChannelHandler>& Handler() const override { return m_Handler; }
    const std::string& Name() const override { return m_Name; }
    int32_t ReceivePacketHeaderLength() const override { return 1; }
    NetChannelState State() const override { return NetChannelState::Disconnected; }
    std::optional<IPEndPoint> RemoteEndPoint() const override { return std::nullopt; }
    std::optional<IPEndPoint> LocalEndPoint() const override { return std::nullopt; }
    void Connect(std::optional<IPAddress>, int32_t) override {}
    // Close and Dispose leave different entries, so a test can tell which of the two the module
    // called.
    void Close() override { m_Log.push_back("close " + m_Name); }
    void Send(std::shared_ptr<Packet>) override {}
    void Update(TimeStruct) override
    {
        // The entry is written before the callback runs, so whatever the callback causes comes
        // later in the log.
        m_Log.push_back("update " + m_Name);
        if (onUpdate)
        {
            onUpdate();
        }
    }
    void Dispose() override { m_Log.push_back("dispose " + m_Name); }

    std::function<void()> onUpdate;

private:
    std::shared_ptr<INetChannelHandler> m_Handler;
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class FakeFactory : public INetChannelFactory
{
public:
    // The handler and the header length are dropped; just the type key is noted, to show what the
    // module passed on. The channels made here share one log, which makes the order of calls
    // across channels visible.
    std::shared_ptr<INetChannel> Create(const std::string& name, const std::string& typeKey,
                                        std::shared_ptr<INetChannelHandler>, int32_t) override
    {
        typeKeys.push_back(typeKey);
        return std::make_shared<FakeChannel>(name, log);
    }
    std::vector<std::string> log;
    std::vector<std::string> typeKeys;
};

// Stands in where a real channel needs a handler that is not null. No test here connects, so the
// null results are not used.
class NullHandler : public INetChannelHandler
{
public:
    void OnConnected() override {}
    void OnError(const std::string&, const std::any&) override {}
    void OnReceive(std::shared_ptr<Packet>) override {}
    void Serialize(const Packet&, Stream&) override {}
    std::shared_ptr<IPacketHeader> DeserializePacketHeader(Stream&) override { return nullptr; }
    std::shared_ptr<Packet> Deserialize(std::shared_ptr<IPacketHeader>, Stream&) override { return nullptr; }
    void OnRecycle(std::shared_ptr<Packet>) override {}
};

}  // namespace

TEST(NetModule, ChannelFactoryIsSetOnce)
{
    NetModule module;
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { module.ChannelFactory(); }), "Not set.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { module.AddChannel("a", "", nullptr, 1); }),
              "Not set.");
    // The refused null does not use up the one allowed setting: the next SetChannelFactory
    // succeeds.
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { module.SetChannelFactory(nullptr); }), "value");
    auto factory = std::make_shared<FakeFactory>();
    module.SetChannelFactory(factory);
    EXPECT_EQ(module.ChannelFactory(), factory);
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { module.SetChannelFactory(factory); }), "Already set.");
    // A null after the factory is set reports "Already set.", so that check comes before the one
    // for null.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { module.SetChannelFactory(nullptr); }), "Already set.");
}

TEST(NetModule, ChannelsByNameInTheOrderAdded)
{
    NetModule module;
    auto factory = std::make_shared<FakeFactory>();
    module.SetChannelFactory(factory);
    EXPECT_EQ(ErrorOf<ArgumentException>([&] { module.AddChannel("", "tcp", nullptr, 1); }), "Invalid name.");
    EXPECT_EQ(ErrorParamOf<ArgumentException>([&] { module.AddChannel("", "tcp", nullptr, 1); }), "name");

    auto first = module.AddChannel("game", "tcp", nullptr, 4);
    auto second = module.AddChannel("chat", "other", nullptr, 4);
    // Exactly two keys also means that the two calls with an empty name above never reached the
    // factory.
    EXPECT_EQ(factory->typeKeys, (std::vector<std::string>{"tcp", "other"}));
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { module.AddChannel("game", "tcp", nullptr, 4); }),
              "Already exists a channel with name 'game'.");

    EXPECT_EQ(module.GetChannel("chat"), second);
    // Names are compared with case: "Game" does not find "game".
    EXPECT_EQ(ErrorOf<KeyNotFoundException>([&] { module.GetChannel("Game"); }),
              "Channel with name 'Game' doesn't exist.");
    std::shared_ptr<INetChannel> found;
    EXPECT_TRUE(module.TryGetChannel("game", found));
    EXPECT_EQ(found, first);
    // found still holds the first channel here, so the null check below shows that a failed lookup
    // clears it.
    EXPECT_FALSE(module.TryGetChannel("none", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(module.HasChannel("chat"));
    EXPECT_FALSE(module.HasChannel("CHAT"));

    // "game" comes before "chat", which is the order of adding and not of the alphabet.
    EXPECT_EQ(module.GetChannels(), (std::vector<std::shared_ptr<INetChannel>>{first, second}));
    // Three stale entries go in and two come out, so the overload replaces the list's content and
    // does not append to it.
    std::vector<std::shared_ptr<INetChannel>> list{second, second, second};
    module.GetChannels(list);
    EXPECT_EQ(list, (std::vector<std::shared_ptr<INetChannel>>{first, second}));
}

TEST(NetModule, TicksASnapshotAndShutsDownByClosing)
{
    NetModule module;
    auto factory = std::make_shared<FakeFactory>();
    module.SetChannelFactory(factory);
    module.Init();
    // The static cast holds because FakeFactory makes nothing but FakeChannel.
    auto a = std::static_pointer_cast<FakeChannel>(module.AddChannel("a", "", nullptr, 1));
    module.AddChannel("b", "", nullptr, 1);
    a->onUpdate = [&]
    {
        a->onUpdate = nullptr;
        module.AddChannel("c", "", nullptr, 1);
    };
    module.Update(kFrame);
    // c was added while a was being updated, after the module had fixed the set for this tick, so
    // it is first updated in the next one.
    EXPECT_EQ(factory->log, (std::vector<std::string>{"update a", "update b"}));
    factory->log.clear();
    module.Update(kFrame);
    EXPECT_EQ(factory->log, (std::vector<std::string>{"update a", "update b", "update c"}));

    factory->log.clear();
    module.ShutDown();
    // No "dispose" entry appears: shutting down calls Close on the channels in the order they were
    // added, then forgets them.
    EXPECT_EQ(factory->log, (std::vector<std::string>{"close a", "close b", "close c"}));
    EXPECT_TRUE(module.GetChannels().empty());
}

TEST(NetModule, DefaultFactoryMakesTcpChannels)
{
    NetModule module;
    module.SetChannelFactory(std::make_shared<DefaultNetChannelFactory>(512));
    auto handler = std::make_shared<NullHandler>();
    // The type key "anything" still gives a TCP channel, as does the empty key further down: this
    // factory does not choose by it.
    auto channel = module.AddChannel("tcp", "anything", handler, 6);
    auto* tcp = dynamic_cast<TcpChannel*>(channel.get());
    // ASSERT and not EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->Name(), "tcp");
    EXPECT_EQ(tcp->Handler(), handler);
    EXPECT_EQ(tcp->ReceivePacketHeaderLength(), 6);
    EXPECT_EQ(tcp->MaxPacketLength(), 512);
    EXPECT_EQ(DefaultNetChannelFactory().Create("x", "", handler, 1)->Name(), "x");
    EXPECT_EQ(ErrorParamOf<ArgumentOutOfRangeException>([&] { DefaultNetChannelFactory(-1); }),
              "maxPacketLength");
    // Channel argument errors come from the channel itself.
    EXPECT_EQ(ErrorParamOf<ArgumentOutOfRangeException>([&] { module.AddChannel("bad", "", handler, 0); }),
              "receivePacketHeaderLength");
    // The channel's constructor threw for header length 0 before the name was registered, so the
    // name stays free.
    EXPECT_FALSE(module.HasChannel("bad"));
}
