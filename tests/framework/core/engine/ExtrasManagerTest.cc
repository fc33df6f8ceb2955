// The red-dot and network managers on a player: module creation, the frame tick, forwarding, and
// what each does at destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/CoreEngineTypes.h"
#include "kestrel/framework/core/engine/NetManager.h"
#include "kestrel/framework/core/engine/RedDotManager.h"
#include "support/EngineTest.h"

namespace
{

using ::Engine::GameObject;
using namespace VEX::Kestrel;
using Core::Net::INetChannel;
using Core::Net::NetChannelState;

// Puts each manager on a game object by its registry name, calls it directly and lets player ticks
// do the rest. Work done inside a frame is only visible after player().Tick, so the tests act,
// tick once and then read what a recording double wrote down. The red-dot test reads the
// observer's own list; the network test reads the list in the factory, which the channels it makes
// share. Errors raised during a tick end up in the engine log instead of reaching the test, so
// both tests also check that Exceptions() is empty.
class Recorder : public Core::RedDot::IRedDotObserver
{
public:
    void OnChange(const std::string& key, int32_t value) override
    {
        heard.push_back(key + "=" + std::to_string(value));
    }
    std::vector<std::string> heard;
};

// A channel that notes its ticks and its closing.
class NotingChannel : public INetChannel
{
public:
    // The log is held by reference and belongs to the factory, so the factory must outlive its
    // channels. In return, the entries can still be read after a channel is closed and released.
    NotingChannel(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    const std::shared_ptr<Core::Net::INetChannelHandler>& Handler() const override { return m_Handler; }
    const std::string& Name() const override { return m_Name; }
    int32_t ReceivePacketHeaderLength() const override { return 1; }
    NetChannelState State() const override { return NetChannelState::Disconnected; }
    std::optional<Core::Net::IPEndPoint> RemoteEndPoint() const override { return std::nullopt; }
    std::optional<Core::Net::IPEndPoint> LocalEndPoint() const override { return std::nullopt; }
    void Connect(std::optional<Core::Net::IPAddress>, int32_t) override {}
    void Close() override { m_Log.push_back("close " + m_Name); }
    void Send(std::shared_ptr<Core::Net::Packet>) override {}
    void Update(Core::TimeStruct time) override
    {
        // std::to_string writes a floating-point value with six decimals, so a tick of 0.25 is
        // noted as "update game 0.250000".
        m_Log.push_back("update " + m_Name + " " + std::to_string(time.UnscaledDeltaTime));
    }
    void Dispose() override {}

private:
    std::shared_ptr<Core::Net::INetChannelHandler> m_Handler;
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class NotingFactory : public Core::Net::INetChannelFactory
{
public:
    std::shared_ptr<INetChannel> Create(const std::string& name, const std::string&,
                                        std::shared_ptr<Core::Net::INetChannelHandler>, int32_t) override
    {
        // Only the name is used. The second string, the handler and the number that AddChannel
        // passes on have no effect on the channel made here.
        return std::make_shared<NotingChannel>(name, log);
    }
    std::vector<std::string> log;
};

// The engine fixture (player, log record); exceptions are what the player loop caught.
class ExtrasManagerTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ::Engine::SceneTypeRegistrar scene;
        // Both tests look their manager up by name in the TypeRegistry, so the types are
        // registered before a test body runs.
        VEX::Kestrel::Engine::RegisterCoreEngineTypes(scene);
    }

    std::vector<std::string> Exceptions() { return Messages(::Engine::LogType::Exception); }
};

}  // namespace

TEST_F(ExtrasManagerTest, RedDotManagerPropagatesOnTheFrameTick)
{
    GameObject* go = GameObject::Create("RedDot");
    ::Engine::Component* component =
        ::Engine::TypeRegistry::Get("VEX.Kestrel.Engine.RedDot.RedDotManager").AddTo(*go);
    auto* manager = dynamic_cast<VEX::Kestrel::Engine::RedDot::RedDotManager*>(component);
    // The registry hands back a plain Component. The cast gives null if the name led to some other
    // type, and the assertion stops the test before the pointer is used.
    ASSERT_NE(manager, nullptr);
    // The module is there as soon as the component is added, before Init or a tick.
    ASSERT_NE(manager->Module(), nullptr);
    EXPECT_EQ(manager->CacheTransform(), manager->transform());

    // Init and ShutDown stop at the manager: a second Init would fail in the module.
    manager->Init();
    manager->Init();
    manager->ShutDown();

    const std::vector<std::string> leaves{"mail", "quest"};
    const std::vector<std::string> deps{"mail", "quest"};
    manager->AddLeaves(&leaves);
    // The sum node names its inputs by key, so the leaves "mail" and "quest" are added first and
    // SetUp comes after the whole tree is declared.
    manager->AddNonLeaf("menu", Core::RedDot::NonLeafOperation::Sum, &deps);
    EXPECT_FALSE(manager->IsSetUp());
    manager->SetUp();
    EXPECT_TRUE(manager->IsSetUp());
    auto recorder = std::make_shared<Recorder>();
    manager->AddObserver("menu", recorder);
    manager->SetLeafValue("mail", 2);
    manager->SetLeafValue("quest", 1);
    // Setting a leaf does not change its parent at once: "menu" stays at 0 until the tick works
    // out 2 + 1 = 3.
    EXPECT_EQ(manager->GetValue("menu"), 0);
    player().Tick(0.02f);
    EXPECT_EQ(manager->GetValue("menu"), 3);
    // Two leaves changed but the observer hears a single new value, because both changes are
    // carried up in the same tick. The leading "menu=0" is the value before them.
    EXPECT_THAT(recorder->heard, ::testing::ElementsAre("menu=0", "menu=3"));
    EXPECT_TRUE(manager->RemoveObserver("menu", recorder));
    try
    {
        // "menu" exists but is computed from its inputs, so it is refused as a leaf. The try block
        // is used instead of EXPECT_THROW so that the message can be compared too.
        manager->SetLeafValue("menu", 1);
        ADD_FAILURE() << "no error";
    }
    catch (const Core::InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "There is no leaf with key [menu].");
    }
    EXPECT_TRUE(Exceptions().empty());

    ::Engine::Object::Destroy(go);
    // Destroy is carried out at the end of this frame, so the tick is needed before a failure
    // during destruction could show up in the log.
    player().Tick(0.02f);
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(ExtrasManagerTest, NetManagerTicksChannelsAndClosesThemAtDestruction)
{
    GameObject* go = GameObject::Create("Net");
    ::Engine::Component* component =
        ::Engine::TypeRegistry::Get("VEX.Kestrel.Engine.Net.NetManager").AddTo(*go);
    auto* manager = dynamic_cast<VEX::Kestrel::Engine::Net::NetManager*>(component);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Module(), nullptr);
    EXPECT_EQ(manager->CacheTransform(), manager->transform());

    // Asking for the factory before one is set is an error, not a null result.
    EXPECT_THROW(manager->ChannelFactory(), Core::InvalidOperationException);
    auto factory = std::make_shared<NotingFactory>();
    manager->SetChannelFactory(factory);
    EXPECT_EQ(manager->ChannelFactory(), factory);
    manager->Init();
    auto channel = manager->AddChannel("game", "tcp", nullptr, 4);
    EXPECT_EQ(manager->GetChannel("game"), channel);
    EXPECT_TRUE(manager->HasChannel("game"));
    std::shared_ptr<INetChannel> found;
    EXPECT_TRUE(manager->TryGetChannel("game", found));
    EXPECT_EQ(manager->GetChannels().size(), 1u);
    std::vector<std::shared_ptr<INetChannel>> list;
    manager->GetChannels(list);
    // The form that fills a caller's vector must agree with the one that returns a vector, in
    // content and in order.
    EXPECT_EQ(list, manager->GetChannels());

    player().Tick(0.25f);
    EXPECT_THAT(factory->log, ::testing::ElementsAre("update game 0.250000"));

    // Clearing leaves only what the destruction frame writes, so the order of the last update and
    // the close can be compared exactly.
    factory->log.clear();
    ::Engine::Object::Destroy(go);
    player().Tick(0.02f);
    // Destroy takes effect at the end of the frame, after that frame's tick.
    EXPECT_THAT(factory->log, ::testing::ElementsAre("update game 0.020000", "close game"));
    EXPECT_TRUE(Exceptions().empty());
}
