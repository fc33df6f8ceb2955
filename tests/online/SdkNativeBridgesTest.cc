// NativeCallbackManager's ids, run-once and paired callbacks and its logged entry; NativeDialog's
// modes; NativeAppMarket's store link, rating and support-mail intents with their fallbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/NativeAppMarket.h"
#include "kestrel/online/NativeCallbackManager.h"
#include "kestrel/online/NativeDialog.h"
#include "kestrel/online/NativeDialogAndroid.h"
#include "kestrel/online/NativeDialogDummy.h"
#include "kestrel/platform/AndroidActivity.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VEX::Kestrel::Core::ArgumentOutOfRangeException;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::InvalidOperationException;

namespace
{

// Callbacks are registered under integer ids, a dialog reports the id of the button pressed as
// text, and the manager runs and forgets the matching function. Two entries differ in how they
// fail: InvokeCallback throws to its caller, while OnNativeDialogClose logs the error and returns.
// The dialog tests check what NativeDialog passes to Java and which modes it rejects. The derived
// AppMarketTest fixture adds a fake Android activity and checks the intents that are started,
// along with the fallbacks used when no app takes them.
class SdkNativeBridgesTest : public SdkTest::SdkFixture
{
protected:
    // Every call makes a new object with its own manager, so a test can hold two of them side by
    // side.
    NativeCallbackManager* MakeManager()
    {
        return Engine::GameObject::Create("Native")->AddComponent<NativeCallbackManager>();
    }
};

TEST_F(SdkNativeBridgesTest, IdsKeepGrowingAcrossDialogsAndInstances)
{
    NativeCallbackManager* first = MakeManager();
    NativeCallbackManager* second = MakeManager();
    // The counter is shared by all managers and NextCallbackId takes a number from it as well.
    // With a = 5, for example, b is 6, c is 7 and d is 8.
    const int a = first->AddCallback([] {});
    const int b = second->AddCallback([] {});
    const int c = NativeCallbackManager::NextCallbackId();
    const int d = first->AddCallback([] {});
    // Ids must not be negative, because a negative id means that no callback is attached.
    EXPECT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(d, a + 3);
}

TEST_F(SdkNativeBridgesTest, ACallbackRunsOnceThenItsIdIsUnknown)
{
    NativeCallbackManager* manager = MakeManager();
    std::vector<std::string> ran;
    const int confirm = manager->AddCallback([&ran] { ran.push_back("confirm"); });
    const int cancel = manager->AddCallback([&ran] { ran.push_back("cancel"); });
    manager->OnNativeDialogClose(std::to_string(confirm));
    EXPECT_THAT(ran, ElementsAre("confirm"));
    // A try block is used because the message text is checked as well as the type. FAIL returns
    // from the test, so a missing exception cannot slip through.
    try
    {
        manager->InvokeCallback(confirm);
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "Oops! Callback with ID '" + std::to_string(confirm) + "' not found.");
    }
    // The other button's callback stays registered.
    manager->InvokeCallback(cancel);
    EXPECT_THAT(ran, ElementsAre("confirm", "cancel"));
}

TEST_F(SdkNativeBridgesTest, NegativeIdsAndEmptyCallbacksRunNothing)
{
    NativeCallbackManager* manager = MakeManager();
    // A negative id is accepted and ignored at both entries, which lets a dialog have a button
    // without a callback.
    EXPECT_NO_THROW(manager->InvokeCallback(-1));
    EXPECT_NO_THROW(manager->OnNativeDialogClose("-1"));
    // An empty callback still receives an id and is still used up: the first invocation does
    // nothing, and the second finds the id unknown.
    const int empty = manager->AddCallback(nullptr);
    EXPECT_NO_THROW(manager->InvokeCallback(empty));
    EXPECT_THROW(manager->InvokeCallback(empty), InvalidOperationException);
}

TEST_F(SdkNativeBridgesTest, ACallbackMayRegisterAnotherWhileItRuns)
{
    NativeCallbackManager* manager = MakeManager();
    int inner = -1;
    bool innerRan = false;
    const int outer =
        manager->AddCallback([&] { inner = manager->AddCallback([&innerRan] { innerRan = true; }); });
    manager->InvokeCallback(outer);
    // inner starts at -1 and is set only inside the outer callback, so this also proves that the
    // outer one ran.
    ASSERT_GE(inner, 0);
    manager->InvokeCallback(inner);
    EXPECT_TRUE(innerRan);
}

TEST_F(SdkNativeBridgesTest, ABadOrUnknownDialogReportIsLoggedAndRunsNothing)
{
    NativeCallbackManager* manager = MakeManager();
    bool ran = false;
    const int id = manager->AddCallback([&ran] { ran = true; });
    // These are an empty text, a word, a fraction, a valid id with a space after it, a number too
    // large for an int, and a proper number that was not registered. The fourth would run the
    // callback if the parser ignored trailing characters.
    const std::vector<std::string> texts{
        "", "x", "1.5", std::to_string(id) + " ", "99999999999999999999", "12345678"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(manager->OnNativeDialogClose(text));
    }
    EXPECT_FALSE(ran);
    const auto errors = Messages(Engine::LogType::Error);
    // One error line per text, so the last line belongs to the unknown id 12345678 and shows that
    // it was parsed and then looked up.
    ASSERT_EQ(errors.size(), texts.size());
    EXPECT_THAT(errors.back(), HasSubstr("Oops! Callback with ID '12345678' not found."));
    // An error of the callback itself stays at the entry too.
    const int throwing = manager->AddCallback([] { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(manager->OnNativeDialogClose(std::to_string(throwing)));
    EXPECT_THAT(Messages(Engine::LogType::Error).back(), HasSubstr("boom"));
}

TEST_F(SdkNativeBridgesTest, APairedDialogRemovesBothCallbacksWhenEitherFires)
{
    NativeCallbackManager* manager = MakeManager();
    std::vector<std::string> ran;
    // The first round closes with the confirm id and the second with the cancel id, so removal is
    // checked from both sides.
    for (int closing : {0, 1})
    {
        SCOPED_TRACE(closing);
        const int confirm = manager->AddCallbackPair([&ran] { ran.push_back("confirm"); },
                                                     [&ran] { ran.push_back("cancel"); });
        const int cancel = confirm + 1;
        // The pair takes two consecutive ids. If confirm is 10, cancel is 11 and this call returns
        // 12, using it up; the next round's pair then starts at 13.
        EXPECT_EQ(NativeCallbackManager::NextCallbackId(), confirm + 2);
        manager->OnNativeDialogClose(std::to_string(closing == 0 ? confirm : cancel));
        // The button that fired is used up and its partner goes with it, so a dialog that closes
        // once leaves no callback behind.
        EXPECT_THROW(manager->InvokeCallback(confirm), InvalidOperationException);
        EXPECT_THROW(manager->InvokeCallback(cancel), InvalidOperationException);
    }
    EXPECT_THAT(ran, ElementsAre("confirm", "cancel"));
}

TEST_F(SdkNativeBridgesTest, DialogModesAndMissingTextsReachTheAndroidClass)
{
    // A null handler makes the call succeed with no action of its own, while the bridge still
    // records the arguments.
    Platform::JavaBridge::InstallStatic(NativeDialogAndroid::kDialogClass, "open", Platform::JavaType::Void,
                                        nullptr);
    struct Case
    {
        int mode;
        bool opens;
    };
    // Modes 1 and 2 are the accepted ones. 0 and 3 are the values just outside that range, and -1
    // covers negatives.
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{0, false}, Case{3, false}, Case{-1, false}})
    {
        SCOPED_TRACE(c.mode);
        Platform::JavaBridge::ClearCalls();
        if (c.opens)
        {
            // The missing texts are given as nullopt, which differs from an empty text on this
            // side but reaches Java as an empty string. The id -1 is passed through unchanged.
            NativeDialog::Open(c.mode, std::nullopt, "body", std::nullopt, std::nullopt, 4, -1);
            const auto calls = Platform::JavaBridge::Calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].classPath, "NativeDialog");
            EXPECT_EQ(calls[0].methodName, "open");
            EXPECT_EQ(calls[0].args, (std::vector<Platform::JavaValue>{
                                         int32_t{c.mode}, std::string(), std::string("body"), std::string(),
                                         std::string(), int32_t{4}, int32_t{-1}}));
        }
        else
        {
            try
            {
                NativeDialog::Open(c.mode, "t", "c", "ok", "no", 0, 1);
                FAIL() << "opened";
            }
            catch (const ArgumentOutOfRangeException& e)
            {
                // The exception names the argument at fault, so a caller can tell a bad mode from
                // other range errors.
                EXPECT_EQ(e.ParamName(), "mode");
            }
            // The mode is checked before Java is called, so a rejected dialog leaves no trace in
            // the bridge.
            EXPECT_TRUE(Platform::JavaBridge::Calls().empty());
        }
    }
    NativeDialogDummy dummy;
    EXPECT_NO_THROW(dummy.Open(1, "", "", "", "", 0, 0));
}

TEST_F(SdkNativeBridgesTest, OpenAppStoreOpensTheStoreLinkOfTheBundleIdentifier)
{
    Engine::Application::ClearOpenedURLs();
    Engine::Application::SetIdentifier("com.tarnwick.velbrook");
    NativeAppMarket::OpenAppStore();
    EXPECT_THAT(Engine::Application::openedURLs(), ElementsAre("market://details?id=com.tarnwick.velbrook"));
    // The opened addresses and the identifier are static state. This fixture has no TearDown of
    // its own to reset them, so the test does it.
    Engine::Application::ClearOpenedURLs();
    Engine::Application::SetIdentifier("");
}

class AppMarketTest : public SdkNativeBridgesTest
{
protected:
    // The identifier and the web page are set here because the store link and its web fallback are
    // both built from them.
    void SetUp() override
    {
        SdkNativeBridgesTest::SetUp();
        Platform::AndroidActivity::Install();
        Engine::Application::ClearOpenedURLs();
        Engine::Application::SetIdentifier("com.tarnwick.velbrook");
        NativeAppMarket::SetStoreWebPage("https://store.example/details");
    }
    // These settings are static and would leak into later tests, so they are undone here before
    // the base fixture is torn down.
    void TearDown() override
    {
        NativeAppMarket::SetStoreWebPage("");
        Engine::Application::SetIdentifier("");
        Engine::Application::ClearOpenedURLs();
        SdkNativeBridgesTest::TearDown();
    }
    // From this call on the fake activity refuses every intent, like a device with no app to
    // handle it, and the fallbacks come into play.
    static void NoAppStarts()
    {
        Platform::AndroidActivity::SetCanStart([](const Platform::AndroidIntent&) { return false; });
    }
};

TEST_F(AppMarketTest, RatingStartsAViewIntentOnTheStoreLinkElseOpensTheWebPage)
{
    // The same call is made twice, first with an app that accepts the intent and then without one.
    NativeAppMarket::OpenAppRate();
    NoAppStarts();
    NativeAppMarket::OpenAppRate();
    const auto requests = Platform::AndroidActivity::StartRequests();
    // The refused attempt is recorded too. Both requests carry the same link, so the web page is
    // tried only after the intent has failed.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests)
    {
        EXPECT_EQ(request.action, "android.intent.action.VIEW");
        EXPECT_EQ(request.data, "market://details?id=com.tarnwick.velbrook");
    }
    EXPECT_TRUE(requests[0].started);
    // The fallback address is the page set in SetUp followed by "?id=" and the identifier. There
    // is just one entry, because the first rating call opened nothing here.
    EXPECT_THAT(Engine::Application::openedURLs(),
                ElementsAre("https://store.example/details?id=com.tarnwick.velbrook"));

    // Without a page set the fallback is an error line, not a made-up address.
    NativeAppMarket::SetStoreWebPage("");
    NativeAppMarket::OpenAppRate();
    // The count stays at 1 from the earlier fallback, so this third call opened no address.
    EXPECT_EQ(Engine::Application::openedURLs().size(), 1u);
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), 1u);
}

TEST_F(AppMarketTest, SupportMailStartsASendIntentElseOpensTheSupportPage)
{
    // The last argument is the page to open if no mail app takes the intent; this first call does
    // not need it.
    NativeAppMarket::OpenSupportToEmail("help@example.com", "Subject", "Body", "https://support.example");
    NoAppStarts();
    NativeAppMarket::OpenSupportToEmail("help@example.com", "Subject", "Body", "https://support.example");
    const auto requests = Platform::AndroidActivity::StartRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].action, "android.intent.action.SENDTO");
    EXPECT_EQ(requests[0].data, "mailto:help@example.com");
    // The subject and body travel as extras of the intent, in this order, and not as part of the
    // mailto address.
    EXPECT_EQ(requests[0].extras,
              (std::vector<std::pair<std::string, std::string>>{{"android.intent.extra.SUBJECT", "Subject"},
                                                                {"android.intent.extra.TEXT", "Body"}}));
    // Only the second call, with every intent refused, writes this line. It then opens the support
    // page exactly as passed, without adding an identifier.
    EXPECT_THAT(Messages(Engine::LogType::Log), ElementsAre("open email catch"));
    EXPECT_THAT(Engine::Application::openedURLs(), ElementsAre("https://support.example"));
}

TEST_F(AppMarketTest, OffAndroidTheIntentsRaiseTheBridgeErrorAndOpenNothing)
{
    RunOn("Unknown");
    // The bridge error is not treated like a missing app: it goes to the caller, and neither the
    // web page nor the support page is opened in its place.
    EXPECT_THROW(NativeAppMarket::OpenAppRate(), Platform::JavaException);
    EXPECT_THROW(NativeAppMarket::OpenSupportToEmail("a@b.c", "s", "b", "https://x"),
                 Platform::JavaException);
    EXPECT_TRUE(Engine::Application::openedURLs().empty());
}

}  // namespace
