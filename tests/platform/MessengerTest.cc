// The message broadcaster stand-in: listeners per name in order, signature checks, removal (also
// from inside a broadcast) and names without listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/platform/Messenger.h"
#include "support/EngineTest.h"

using Platform::Messenger;

namespace
{

// Registers callbacks under message names, broadcasts to them and checks who was called and in
// what order. The first listener of a name fixes its argument types; later listeners and
// broadcasts must match them until the last listener is removed. The table of names is shared by
// all static Messenger calls, so a case relies on starting without leftovers.
class MessengerTest : public EngineTesting::EngineTest
{
protected:
    // Listeners append here when called, so the order of the entries is the order of the calls.
    std::vector<std::string> heard;
};

TEST_F(MessengerTest, BroadcastCallsEveryListenerOfTheNameInOrder)
{
    Messenger::AddListener<std::string>(
        "Click", Messenger::Callback<std::string>::FromCallable([this](std::string name)
                                                                { heard.push_back("a:" + name); }));
    Messenger::AddListener<std::string>(
        "Click", Messenger::Callback<std::string>::FromCallable([this](std::string name)
                                                                { heard.push_back("b:" + name); }));
    // This listener sits under another name and must stay silent, so other may not appear in the
    // result.
    Messenger::AddListener("Other",
                           Messenger::Callback<>::FromCallable([this] { heard.push_back("other"); }));

    Messenger::Broadcast<std::string>("Click", "wheel");

    EXPECT_EQ(heard, (std::vector<std::string>{"a:wheel", "b:wheel"}));
}

TEST_F(MessengerTest, NameWithoutListenersIsIgnored)
{
    EXPECT_NO_THROW(Messenger::Broadcast("Nobody"));
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro argument.
    EXPECT_NO_THROW((Messenger::Broadcast<int, bool, std::string>("Nobody", 1, true, "x")));
    EXPECT_FALSE(Messenger::HasListeners("Nobody"));
}

TEST_F(MessengerTest, OtherSignatureIsRefusedForListenersAndBroadcasts)
{
    Messenger::AddListener<bool>("ScrewComplete", Messenger::Callback<bool>::FromCallable([](bool) {}));

    try
    {
        Messenger::Broadcast("ScrewComplete");
        FAIL() << "broadcast without the bool was accepted";
    }
    catch (const Messenger::SignatureError& e)
    {
        // The text names the arguments of the broadcast first and those of the listeners second;
        // an empty list is written as ().
        EXPECT_STREQ(
            e.what(),
            "Cannot broadcast for message 'ScrewComplete' with arguments (): its listeners take (bool).");
    }
    EXPECT_THROW(
        Messenger::AddListener<int>("ScrewComplete", Messenger::Callback<int>::FromCallable([](int) {})),
        Messenger::SignatureError);
    EXPECT_THROW(Messenger::Broadcast<std::string>("ScrewComplete", "x"), Messenger::SignatureError);
}

TEST_F(MessengerTest, RemoveTakesTheLastOccurrenceAndDropsAnEmptyName)
{
    auto handler =
        Messenger::Callback<int>::FromCallable([this](int v) { heard.push_back(std::to_string(v)); });
    // Adding the same callback twice registers it twice. One removal takes away one registration,
    // so the broadcast of 7 is heard once; the second removal empties the name.
    Messenger::AddListener("Count", handler);
    Messenger::AddListener("Count", handler);

    Messenger::RemoveListener("Count", handler);
    Messenger::Broadcast<int>("Count", 7);
    EXPECT_EQ(heard, std::vector<std::string>{"7"});

    Messenger::RemoveListener("Count", handler);
    EXPECT_FALSE(Messenger::HasListeners("Count"));
    // A freed name takes listeners of any signature again.
    EXPECT_NO_THROW(Messenger::AddListener("Count", Messenger::Callback<>::FromCallable([] {})));
}

TEST_F(MessengerTest, ListenerMayRemoveItselfWhileTheBroadcastRuns)
{
    // Declared before it is assigned so that the lambda can capture it by reference and see the
    // finished callback when it runs. It must outlive the broadcasts.
    Messenger::Callback<> self;
    self = Messenger::Callback<>::FromCallable(
        [this, &self]
        {
            heard.push_back("self");
            Messenger::RemoveListener("Once", self);
        });
    Messenger::AddListener("Once", self);
    Messenger::AddListener("Once", Messenger::Callback<>::FromCallable([this] { heard.push_back("next"); }));

    // The first broadcast hears self and next, since removing a listener midway does not skip the
    // one after it. The second hears only next.
    Messenger::Broadcast("Once");
    Messenger::Broadcast("Once");

    EXPECT_EQ(heard, (std::vector<std::string>{"self", "next", "next"}));
}

}  // namespace
