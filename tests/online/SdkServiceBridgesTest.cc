// The push, app-analytics and support-chat bridges over their recording stand-ins: the push
// dependency check both ways, the token kept across a restart, the message log, the analytics
// parameter orders and the instance id, the support-chat gate, user data and unread-count poll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/AIHelpManager.h"
#include "kestrel/online/FireBaseSdk.h"
#include "kestrel/online/FirebaseAnalyticsSDK.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/platform/AppAnalyticsSdk.h"
#include "kestrel/platform/PushSdk.h"
#include "kestrel/platform/SupportChatSdk.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"

using Platform::AppAnalyticsSdk;
using Platform::PushSdk;
using Platform::SupportChatSdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

using Parameters = std::vector<AppAnalyticsSdk::Parameter>;

// Drives the push, analytics and support-chat bridges through their singletons and checks what
// reached the SDK side, what was logged and what Lua saw. A test scripts the SDK's answer first,
// then calls the bridge, then compares the recorded calls. The order matters because the bridges
// act early: the push bridge checks its dependencies in Initialize, and the chat bridge already
// starts its SDK when Instance() creates it. Push and analytics meet in the instance id, which
// push start-up fetches and the analytics bridge keeps. The log matchers mostly compare the whole
// captured log, so an extra line fails a test.
class SdkServiceBridgesTest : public SdkTest::SdkFixture
{
protected:
    std::vector<std::string> Infos() { return Messages(Engine::LogType::Log); }
    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }

    // Scripts a finished fetch that carries the id and no error text. It has to run before the
    // call that starts the fetch, which in the push tests is Initialize.
    static void Completed(const std::string& id)
    {
        AppAnalyticsSdk::SetInstanceIdAnswer({AppAnalyticsSdk::Fetch::Status::Completed, id, ""});
    }
};

// ---- Push messaging.

TEST_F(SdkServiceBridgesTest, AnAvailablePushServiceSubscribesAsksPermissionAndFetchesTheInstanceId)
{
    // Without this line the dependency check ends as UnavailableMissing, which is what the next
    // test relies on.
    PushSdk::SetDependencyStatus(PushSdk::DependencyStatus::Available);
    Completed("instance-1");
    FireBaseSdk* push = FireBaseSdk::Instance();
    push->Initialize();
    EXPECT_TRUE(push->CheckAvailable());
    ASSERT_TRUE(push->GetAppInstance());
    EXPECT_EQ(push->GetAppInstance()->name, "[DEFAULT]");
    // Two is one handler each for the token and the message events that later tests raise.
    EXPECT_EQ(PushSdk::HandlerCount(), 2u);
    EXPECT_EQ(PushSdk::PermissionRequests(), 1);
    EXPECT_THAT(Infos(), ::testing::Contains("RequestPermissionAsync completed"));
    // The id is read from the analytics bridge although only push was started, so
    // push->Initialize() is what set off the fetch.
    EXPECT_EQ(FirebaseAnalyticsSDK::Instance()->GetFirebaseInstanceId(), "instance-1");
    // A second start subscribes once still.
    push->Initialize();
    EXPECT_EQ(PushSdk::HandlerCount(), 2u);
}

TEST_F(SdkServiceBridgesTest, AFailedDependencyCheckSubscribesNothingAndStillFetchesTheInstanceId)
{
    // No dependency status is set here on purpose of the case: the starting status is the failing
    // one. Only the fetch gets an answer.
    Completed("instance-2");
    FireBaseSdk* push = FireBaseSdk::Instance();
    push->Initialize();
    EXPECT_FALSE(push->CheckAvailable());
    EXPECT_FALSE(push->GetAppInstance());
    EXPECT_EQ(PushSdk::HandlerCount(), 0u);
    EXPECT_EQ(PushSdk::PermissionRequests(), 0);
    // ElementsAre with one matcher also demands that this is the only error, so the failed check
    // is reported once.
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("UnavailableMissing")));
    EXPECT_EQ(FirebaseAnalyticsSDK::Instance()->GetFirebaseInstanceId(), "instance-2");
}

TEST_F(SdkServiceBridgesTest, TheTokenIsKeptInThePreferencesAcrossARestartAndNeverLogged)
{
    PushSdk::SetDependencyStatus(PushSdk::DependencyStatus::Available);
    FireBaseSdk* push = FireBaseSdk::Instance();
    // The stored preferences must be empty at this point, otherwise the later checks could be met
    // by a leftover token.
    EXPECT_EQ(push->GetToken(), "");
    push->Initialize();
    PushSdk::RaiseTokenReceived("sender", "token-abc-123");
    EXPECT_EQ(push->GetToken(), "token-abc-123");
    // The log gives the length in place of the text: "token-abc-123" has 5 + 1 + 3 + 1 + 3 = 13
    // characters.
    EXPECT_THAT(Infos(), ::testing::Contains("Received Registration Token: present, 13 characters"));
    for (const std::string& line : Infos())
    {
        EXPECT_THAT(line, Not(HasSubstr("token-abc-123")));
    }

    // The next run: a fresh bridge reads the stored token before the SDK reports one.
    push->DestroySelf();
    // The component is destroyed at once, so its handlers are already gone at the next check. The
    // pointer push must not be used after this line.
    Engine::Object::DestroyImmediate(push->gameObject());
    EXPECT_EQ(PushSdk::HandlerCount(), 0u);
    // Initialize is not called on the new bridge and no token event is raised, so the value can
    // only come from what the first bridge stored.
    EXPECT_EQ(FireBaseSdk::Instance()->GetToken(), "token-abc-123");
}

TEST_F(SdkServiceBridgesTest, AMessageIsLoggedLineByLine)
{
    PushSdk::SetDependencyStatus(PushSdk::DependencyStatus::Available);
    FireBaseSdk::Instance()->Initialize();
    // Drops the lines written by Initialize, since the matcher below compares the whole log.
    ClearLog();
    PushSdk::Message message;
    message.notification = PushSdk::Notification{"Hi", "Spin now", "promo"};
    message.link = "https://example.com/l";
    message.data = {{"k1", "v1"}, {"k2", "v2"}};
    // One message gives nine log lines in a fixed order: the sender, the notification's three
    // fields, the sender again, the link, then a heading and one indented line per data pair.
    PushSdk::RaiseMessageReceived("server", message);
    EXPECT_THAT(Infos(), ElementsAre("Received a new message from: server", "title: Hi", "body: Spin now",
                                     "android channel_id: promo", "from: server",
                                     "link: https://example.com/l", "data:", "  k1: v1", "  k2: v2"));
}

TEST_F(SdkServiceBridgesTest, TaskCompletionsAreLoggedByHowTheyEnded)
{
    using Task = PushSdk::Task;
    // The return value is true only for RanToCompletion. Canceled and Faulted return false after
    // logging, and Created returns false without logging, which is why four calls leave no line
    // for the last one.
    EXPECT_FALSE(FireBaseSdk::LogTaskCompletion(Task{Task::Status::Canceled, {}}, "Op"));
    // A faulted task logs a heading and then one line per error. An error with a code is written
    // as "Error.Unavailable: no network", and one without a code is just its text, "other".
    EXPECT_FALSE(FireBaseSdk::LogTaskCompletion(
        Task{Task::Status::Faulted, {{"no network", std::string("Unavailable")}, {"other", std::nullopt}}},
        "Op"));
    EXPECT_TRUE(FireBaseSdk::LogTaskCompletion(Task{Task::Status::RanToCompletion, {}}, "Op"));
    EXPECT_FALSE(FireBaseSdk::LogTaskCompletion(Task{Task::Status::Created, {}}, "Op"));
    EXPECT_THAT(Infos(), ElementsAre("Op canceled.", "Op encounted an error.",
                                     "Error.Unavailable: no network", "other", "Op completed"));
}

// ---- App analytics.

TEST_F(SdkServiceBridgesTest, AnalyticsEventsOrderTheirParametersByTheValue)
{
    // One call of SendEvent and the exact parameter list it has to produce; the order in expected
    // counts.
    struct Case
    {
        FirebaseAnalyticsSDK::EventDict dict;
        double value;
        Parameters expected;
    };
    // Only a value above zero adds currency and value. With entries in the dictionary they follow
    // it as currency, then value; with an empty dictionary the order is value, then currency. So
    // {a, b} with 1.5 gives a, b, currency, value, while {} with 2 gives value, currency. Zero and
    // -1 add nothing, yet the event is still sent.
    const std::vector<Case> cases{
        {{{"a", "1"}, {"b", "2"}}, 0, {{"a", std::string("1")}, {"b", std::string("2")}}},
        {{{"a", "1"}, {"b", "2"}},
         1.5,
         {{"a", std::string("1")},
          {"b", std::string("2")},
          {"currency", std::string("USD")},
          {"value", 1.5}}},
        {{}, 2, {{"value", 2.0}, {"currency", std::string("USD")}}},
        {{}, 0, {}},
        {{}, -1, {}},
    };
    FirebaseAnalyticsSDK* analytics = FirebaseAnalyticsSDK::Instance();
    for (const Case& c : cases)
    {
        analytics->SendEvent("purchase", c.dict, c.value);
    }
    const auto events = AppAnalyticsSdk::Events();
    // Stops the test on a wrong count, because the loop below indexes events by the position of
    // the case.
    ASSERT_EQ(events.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].name, "purchase");
        EXPECT_EQ(events[i].parameters, cases[i].expected);
    }
    // The log holds the event name alone; parameters and values do not appear in it.
    EXPECT_THAT(Infos(), ::testing::Each("SendEvent = purchase"));
}

TEST_F(SdkServiceBridgesTest, AFailedOrCancelledFetchLeavesTheIdEmpty)
{
    FirebaseAnalyticsSDK* analytics = FirebaseAnalyticsSDK::Instance();
    // No answer has been scripted yet, and an unscripted fetch ends as cancelled. The failure
    // surfaces when get() is called on the result.
    auto cancelled = analytics->GetAnalyticsInstanceId();
    EXPECT_THROW(cancelled.get(), std::runtime_error);
    AppAnalyticsSdk::SetInstanceIdAnswer({AppAnalyticsSdk::Fetch::Status::Faulted, "", "offline"});
    auto failed = analytics->GetAnalyticsInstanceId();
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_EQ(analytics->GetFirebaseInstanceId(), "");
    // Two fetches failed but only the faulted one left an error line; the cancelled one is silent
    // in the error log.
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("offline")));
    Completed("id-9");
    // A later success is not blocked by the earlier failures, and the id is both returned and kept
    // for GetFirebaseInstanceId.
    EXPECT_EQ(analytics->GetAnalyticsInstanceId().get(), "id-9");
    EXPECT_EQ(analytics->GetFirebaseInstanceId(), "id-9");
}

// ---- Support chat.

TEST_F(SdkServiceBridgesTest, WithoutTheDeploymentsSettingsTheSupportChatIsNotInitialised)
{
    // Creating the manager is enough to look for the settings: the error is logged here, before
    // any other method is called.
    AIHelpManager* chat = AIHelpManager::Instance();
    EXPECT_TRUE(SupportChatSdk::InitCalls().empty());
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("not in the deployment configuration")));
    chat->ShowHelp();
    EXPECT_TRUE(SupportChatSdk::Calls().empty());
}

// Supplies valid deployment settings for the chat tests. They are set through a static method in
// SetUp because the manager starts its SDK on creation, so settings given after the first
// Instance() would come too late for that start.
class SupportChatTest : public SdkServiceBridgesTest
{
protected:
    void SetUp() override
    {
        SdkServiceBridgesTest::SetUp();
        AIHelpManager::SetDeploymentSettings(Key(), "help.example.com", Id());
    }
    // 49 and 54 characters: the firm word fills what the infix and the 32 digits leave.
    static std::string Key() { return "KESTRELFIRMX_app_0123456789abcdef0123456789abcdef"; }
    static std::string Id() { return "kestrelfirmx_platform_0123456789abcdef0123456789abcdef"; }
};

TEST_F(SupportChatTest, BeforeTheSdkReportsInitialisedNothingReachesIt)
{
    // This call alone causes the single Init, with the settings from SetUp and the language "en".
    AIHelpManager* chat = AIHelpManager::Instance();
    const auto inits = SupportChatSdk::InitCalls();
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].appKey, Key());
    EXPECT_EQ(inits[0].domain, "help.example.com");
    EXPECT_EQ(inits[0].appId, Id());
    EXPECT_EQ(inits[0].language, "en");

    // Of these early calls only UpdateUserInfo has a later effect. The help request, reset, host
    // check and language change are dropped and do not reappear in the call list after
    // initialisation.
    chat->ShowHelp();
    chat->ResetUserInfo();
    chat->NetWorkCheck("host");
    chat->UpdateSDKLanguage("fr");
    chat->UpdateUserInfo("u1", "name", "tags", "{}");
    EXPECT_FALSE(chat->IsAIHelpShowing());
    EXPECT_FALSE(chat->IsInitialized());
    EXPECT_THAT(SupportChatSdk::Calls(), ElementsAre("Init"));

    // At the notification the kept user data goes in and the poll starts.
    SupportChatSdk::SetShowing(true);
    // The kept user data is sent before polling starts, as the call list further down shows.
    SupportChatSdk::RaiseInitialized();
    EXPECT_TRUE(chat->IsInitialized());
    EXPECT_TRUE(chat->IsAIHelpShowing());
    EXPECT_THAT(SupportChatSdk::UserInfos(),
                ElementsAre(AIHelpManager::UserConfig{"u1", "name", "tags", "{}"}));
    // The two ShowHelp forms together leave one Show entry in the exact list below, so a change in
    // what either form records will fail the match.
    chat->ShowHelp();
    chat->ShowHelp("entrance", "welcome");
    chat->NetWorkCheck("host");
    chat->ResetUserInfo();
    EXPECT_THAT(SupportChatSdk::Calls(),
                ElementsAre("Init", "UpdateUserInfo", "StartUnreadMessageCountPolling", "Show",
                            "SetNetworkCheckHostAddress:host", "ResetUserInfo"));
}

TEST_F(SupportChatTest, TheUnreadCountReachesLuaAndThePollStopsWithTheComponent)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    Engine::RegisterEngineTypes(lua);
    Networks::RegisterOnlineTypes(lua);
    // The Lua chunk creates the manager itself, so the types must be registered before it runs,
    // and Init happens inside it.
    env.DoString(
        "chat = CS.AIHelpManager.Instance()\n"
        "seen = {}\n"
        "chat.OnMessageCountArrived = function(n) seen[#seen + 1] = n end");
    SupportChatSdk::RaiseInitialized();
    // The result tells whether a poll is listening: true here because RaiseInitialized started it,
    // false after the component is destroyed below.
    ASSERT_TRUE(SupportChatSdk::RaiseUnreadCount(3));
    // The count is stored in MessageCount as well as handed to the callback, so Lua can also read
    // it later.
    EXPECT_EQ(env.DoString("return chat.MessageCount").at(0).As<int>(), 3);
    EXPECT_EQ(env.DoString("return seen[1]").at(0).As<int>(), 3);
    EXPECT_THAT(Infos(), ::testing::Contains("收到消息结束3"));

    // A failing Lua callback is logged at the SDK's entry.
    env.DoString("chat.OnMessageCountArrived = function(n) error('bad count') end");
    // The Lua error must not travel back through the SDK's own call, so it is caught and only its
    // text is logged.
    EXPECT_NO_THROW(SupportChatSdk::RaiseUnreadCount(4));
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("bad count")));

    AIHelpManager::Instance()->DestroySelf();
    // The game object is found under the class's name. Destroying it here also ends the component
    // that holds a Lua function before env goes out of scope.
    Engine::Object::DestroyImmediate(Engine::GameObject::Find("AIHelpManager"));
    EXPECT_FALSE(SupportChatSdk::RaiseUnreadCount(5));
}

TEST_F(SupportChatTest, InitialisingWithUserDataAndTheMainlandRegion)
{
    AIHelpManager* chat = AIHelpManager::Instance();
    // The flag has to be set before InitWithUserInfo reads it. The first Init comes from
    // Instance() and lacks the region; the second follows the AdditionalSupportFor entry. The user
    // data waits for RaiseInitialized and is sent once.
    chat->USER_FROM_MAINLAND_CHINA = true;
    chat->InitWithUserInfo("u2", "n2", "t2", "{\"vip\":1}");
    SupportChatSdk::RaiseInitialized();
    EXPECT_THAT(SupportChatSdk::Calls(), ElementsAre("Init", "AdditionalSupportFor:CN", "Init",
                                                     "UpdateUserInfo", "StartUnreadMessageCountPolling"));
    // The scripted failure makes the language change fail inside the SDK; the bridge logs the
    // method name and this text instead of throwing.
    SupportChatSdk::SetLanguageFailure("unsupported");
    EXPECT_NO_THROW(chat->UpdateSDKLanguage("xx"));
    EXPECT_THAT(Errors(), ElementsAre("UpdateSDKLanguage unsupported"));
    // The four-string form goes to the SDK at once now.
    chat->UpdateUserInfo("u3", "n3", "t3", "{}");
    // The data for u2 went in at initialisation, so the new entry is the last one.
    EXPECT_EQ(SupportChatSdk::UserInfos().back().userId, "u3");
}

TEST_F(SupportChatTest, TheSettingsMustHaveTheirFormsAndAreNeverBuiltIn)
{
    // Three settings with one of them wrong, and the argument name the exception has to carry.
    struct Case
    {
        std::string key, domain, id;
        const char* param;
    };
    // The cases are a key one character short (48 instead of 49), a key in lower case, an empty
    // domain, a space in the domain, an empty label between two dots, an id one character too long
    // (55 instead of 54) and an id in upper case. Key and id thus need opposite letter cases.
    const std::vector<Case> cases{
        {Key().substr(1), "help.example.com", Id(), "appKey"},
        {"kestrelfirmx_app_0123456789abcdef0123456789abcdef", "help.example.com", Id(), "appKey"},
        {Key(), "", Id(), "domain"},
        {Key(), "bad host", Id(), "domain"},
        {Key(), "a..b", Id(), "domain"},
        {Key(), "help.example.com", Id() + "0", "appId"},
        {Key(), "help.example.com", "KESTRELFIRMX_platform_0123456789abcdef0123456789abcdef", "appId"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        // A try block is used so that the exception's parameter name can be read. By default
        // FAIL() returns from the test and does not throw, so the catch below does not hide it.
        try
        {
            AIHelpManager::SetDeploymentSettings(c.key, c.domain, c.id);
            FAIL() << "accepted";
        }
        catch (const VEX::Kestrel::Core::ArgumentException& e)
        {
            EXPECT_EQ(e.ParamName(), c.param);
            // The message may name the argument but must not quote the value, which would put a
            // setting into logs.
            EXPECT_THAT(e.what(), Not(HasSubstr("0123456789abcdef")));
        }
    }
}

}  // namespace
