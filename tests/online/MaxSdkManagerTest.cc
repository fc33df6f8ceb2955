// The rewarded-ad bridge over the recording ad-mediation stand-in with a real Lua VM: every event
// reaching its Lua handler once after two Init calls, the record texts in both forms, revenue to
// attribution with or without a handler, a failing handler, the bar splits and the log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/online/MaxSdkManager.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/platform/AdMediationSdk.h"
#include "kestrel/platform/AttributionSdk.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/script/RapidjsonModule.h"

using Platform::AdMediationSdk;
using Platform::AttributionSdk;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

using Sdk = AdMediationSdk;

// Tests drive the manager both through CS.MaxSdkManager in Lua and through its C++ statics, and
// the two reach the same state: EnableLog set in Lua is read back in C++. SDK events are raised by
// hand with Sdk::Raise, so nothing waits for a real ad.
class MaxSdkManagerTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        // Both registrations have to be done before a test runs Lua text, since the chunks name
        // CS.MaxSdkManager, CS.LuaStrTypeE and CS.IronSourceManager.
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Networks::RegisterOnlineTypes(lua);
    }

    // Runs the expression as a chunk of its own and converts its first result. A Lua local ends
    // with its chunk, so values to be read here (hits, args, loaded, wf) must be globals.
    template <class T>
    T Eval(const std::string& expression)
    {
        return env.DoString("return " + expression).at(0).As<T>();
    }

    std::vector<std::string> Infos() { return Messages(Engine::LogType::Log); }

    // The record's text fields all differ, so a swapped field shows up in the expected texts.
    static Sdk::AdInfo Ad()
    {
        Sdk::AdInfo ad;
        ad.adUnitIdentifier = "unit-1";
        ad.adFormat = "REWARDED";
        // The quote forces escaping in the JSON form, while attribution must get the name
        // unescaped.
        ad.networkName = "Net\"A";
        ad.networkPlacement = "np";
        ad.placement = "shop";
        ad.creativeIdentifier = "cr";
        // 0.25 has an exact binary form, so the revenue can be compared with EXPECT_EQ.
        ad.revenue = 0.25;
        ad.revenuePrecision = "exact";
        ad.waterfallInfo = {"wf", "t", 12};
        // Larger than 32 bits can hold (4294967295 at most), so a narrowed latency would print a
        // different number.
        ad.latencyMillis = 5000000000;
        ad.dspName = "dsp";
        return ad;
    }

    // Raises each of the twelve events once, in the order of kHandlerSetters. The unit argument is
    // "u" while the record inside says "unit-1", which keeps the two apart in a handler's
    // arguments.
    static void RaiseAll()
    {
        const Sdk::AdInfo ad = Ad();
        // The empty test name in the waterfall checks that the JSON form writes "TestName" even
        // when it has no text.
        const Sdk::ErrorInfo error{204, "no fill", 3, "mediated", "info", {"wf", "", 1}, 9};
        Sdk::Raise(&Sdk::Listeners::onSdkInitialized, Sdk::SdkConfiguration{true, "DE", false, {}});
        Sdk::Raise(&Sdk::Listeners::onApplicationStateChanged, true);
        Sdk::Raise(&Sdk::Listeners::onSdkConsentDialogDismissed);
        Sdk::Raise(&Sdk::Listeners::onAdLoaded, std::string("u"), ad);
        Sdk::Raise(&Sdk::Listeners::onAdLoadFailed, std::string("u"), error);
        Sdk::Raise(&Sdk::Listeners::onAdDisplayed, std::string("u"), ad);
        Sdk::Raise(&Sdk::Listeners::onAdDisplayFailed, std::string("u"), error, ad);
        Sdk::Raise(&Sdk::Listeners::onAdClicked, std::string("u"), ad);
        Sdk::Raise(&Sdk::Listeners::onAdRevenuePaid, std::string("u"), ad);
        Sdk::Raise(&Sdk::Listeners::onAdReviewCreativeIdGenerated, std::string("u"), std::string("c"), ad);
        Sdk::Raise(&Sdk::Listeners::onAdReceivedReward, std::string("u"), Sdk::Reward{"coins", 50}, ad);
        Sdk::Raise(&Sdk::Listeners::onAdHidden, std::string("u"), ad);
    }

    // Constructed before SetUp and destroyed after TearDown, so Lua functions held by the
    // manager's static handlers still have their VM while TearDown runs.
    Script::LuaEnv env;
};

// Each name serves both as the Lua function to call and as the key in the hits and args tables. A
// new event needs an entry here and a Raise in RaiseAll: an entry without a Raise leaves its hit
// count nil, and a Raise without an entry goes unchecked.
const char* const kHandlerSetters[] = {
    "SetOnSdkInitializedHandler",
    "SetOnApplicationStateChangedHandler",
    "SetOnSdkConsentDialogDismissedHandler",
    "SetRewarded_OnAdLoadedHandler",
    "SetRewarded_OnAdLoadFailedHandler",
    "SetRewarded_OnAdDisplayedHandler",
    "SetRewarded_OnAdDisplayFailedHandler",
    "SetRewarded_OnAdClickedHandler",
    "SetRewarded_OnAdRevenuePaidHandler",
    "SetRewarded_OnAdReviewCreativeIdGeneratedHandler",
    "SetRewarded_OnAdReceivedRewardHandler",
    "SetRewarded_OnAdHiddenHandler",
};

TEST_F(MaxSdkManagerTest, EveryEventReachesItsLuaHandlerOnceAfterTwoInits)
{
    // Globals, because the handlers and the later Eval calls live in other chunks.
    env.DoString("hits = {} args = {}");
    for (const char* setter : kHandlerSetters)
    {
        // The first call finds nil, which "or 0" turns into 0, so one event gives 1 and a double
        // subscription would give 2. The args entry holds the arguments of the latest call.
        env.DoString(std::string("CS.MaxSdkManager.") + setter + "(function(...) hits['" + setter +
                     "'] = (hits['" + setter + "'] or 0) + 1 args['" + setter + "'] = {...} end)");
    }
    // No Dispose comes between the two calls, so the second Init has to notice the first one's
    // subscription.
    env.DoString("CS.MaxSdkManager.Init() CS.MaxSdkManager.Init()");
    EXPECT_EQ(Sdk::ListenerCount(), 1u);
    // A Lua state must not be entered by two threads at once, so the handlers depend on this
    // setting.
    EXPECT_TRUE(Sdk::InvokesEventsOnMainThread());
    RaiseAll();
    for (const char* setter : kHandlerSetters)
    {
        // The check below is the same line for all twelve names; the trace tells which one failed.
        SCOPED_TRACE(setter);
        EXPECT_EQ(Eval<int>(std::string("hits['") + setter + "']"), 1);
    }
    // The arguments Lua sees, in the SDK's own text form.
    EXPECT_TRUE(Eval<bool>("args.SetOnApplicationStateChangedHandler[1] == true"));
    // This handler gets no arguments at all; the configuration record is not handed to Lua.
    EXPECT_EQ(Eval<int>("#args.SetOnSdkInitializedHandler"), 0);
    // Lua counts from 1: the unit is argument 1, the reward 2 and the ad record 3.
    EXPECT_EQ(Eval<std::string>("args.SetRewarded_OnAdReceivedRewardHandler[2]"), "Reward: 50 coins");
    EXPECT_EQ(Eval<std::string>("args.SetRewarded_OnAdReviewCreativeIdGeneratedHandler[2]"), "c");
    // A failed display passes unit, error and ad, so the ad text is the third argument.
    EXPECT_EQ(Eval<std::string>("args.SetRewarded_OnAdDisplayFailedHandler[3]"), Ad().ToString());
    // One revenue record for one paid impression.
    EXPECT_EQ(AttributionSdk::TrackedAdRevenues().size(), 1u);

    // Dispose clears the handlers and ends the subscription; a new Init subscribes once again.
    env.DoString("CS.MaxSdkManager.Dispose()");
    // The count goes 1, 0, 1. If Dispose left Init believing it was still subscribed, the last
    // count would stay at 0.
    EXPECT_EQ(Sdk::ListenerCount(), 0u);
    EXPECT_FALSE(MaxSdkManager::Rewarded_OnAdLoadedHandler);
    env.DoString("CS.MaxSdkManager.Init()");
    EXPECT_EQ(Sdk::ListenerCount(), 1u);
}

TEST_F(MaxSdkManagerTest, JsonTextsCarryTheWaterfallAsANestedString)
{
    // The string form is chosen before any event is raised, so all the texts captured below are
    // JSON.
    env.DoString(
        "CS.MaxSdkManager.SetLuaStrType(CS.LuaStrTypeE.UseJson)\n"
        "CS.MaxSdkManager.SetRewarded_OnAdLoadedHandler(function(id, info) loaded = info end)\n"
        "CS.MaxSdkManager.SetRewarded_OnAdReceivedRewardHandler(function(id, r, info) reward = r end)\n"
        "CS.MaxSdkManager.SetRewarded_OnAdLoadFailedHandler(function(id, e) failed = e end)\n"
        "CS.MaxSdkManager.Init()");
    RaiseAll();
    // The whole text is compared, so key order counts as well. The waterfall's quotes are escaped
    // because its object text is stored as a string value, not as a nested object.
    EXPECT_EQ(
        Eval<std::string>("loaded"),
        "{\"AdUnitIdentifier\":\"unit-1\",\"AdFormat\":\"REWARDED\",\"NetworkName\":\"Net\\\"A\","
        "\"NetworkPlacement\":\"np\",\"Placement\":\"shop\",\"CreativeIdentifier\":\"cr\","
        "\"Revenue\":0.25,\"RevenuePrecision\":\"exact\","
        "\"WaterfallInfo\":\"{\\\"Name\\\":\\\"wf\\\",\\\"TestName\\\":\\\"t\\\",\\\"LatencyMillis\\\":12}\","
        "\"LatencyMillis\":5000000000,\"DspName\":\"dsp\"}");
    // The nested string is itself a JSON object text.
    env.AddBuildin("rapidjson", &luaopen_rapidjson);
    // The outer decode yields WaterfallInfo as a Lua string and the inner one turns that into a
    // table. The module has to be added to the VM before this require.
    env.DoString("local json = require('rapidjson') wf = json.decode(json.decode(loaded).WaterfallInfo)");
    EXPECT_EQ(Eval<std::string>("wf.Name"), "wf");
    EXPECT_EQ(Eval<std::string>("reward"), "{\"Label\":\"coins\",\"Amount\":50}");
    EXPECT_EQ(
        Eval<std::string>("failed"),
        "{\"Code\":204,\"Message\":\"no fill\",\"MediatedNetworkErrorCode\":3,"
        "\"MediatedNetworkErrorMessage\":\"mediated\",\"AdLoadFailureInfo\":\"info\","
        "\"WaterfallInfo\":\"{\\\"Name\\\":\\\"wf\\\",\\\"TestName\\\":\\\"\\\",\\\"LatencyMillis\\\":1}\","
        "\"LatencyMillis\":9}");
    // The consent geography is written as its number, 1 for Gdpr, not as its name.
    Sdk::SetSdkConfiguration({true, "DE", true, Sdk::ConsentFlowUserGeography::Gdpr});
    EXPECT_EQ(MaxSdkManager::GetSdkConfiguration(),
              "{\"IsSuccessfullyInitialized\":true,\"CountryCode\":\"DE\",\"IsTestModeEnabled\":true,"
              "\"ConsentFlowUserGeography\":1}");
    Sdk::SetSafeAreaInsets({1, 2, 3, 4});
    EXPECT_EQ(MaxSdkManager::GetSafeAreaInsets(), "{\"Left\":1,\"Top\":2,\"Right\":3,\"Bottom\":4}");
    // The result is a list with one JSON text per network, not a single JSON array.
    Sdk::SetMediatedNetworks({{"n", "a.B", "1", "2"}});
    EXPECT_THAT(MaxSdkManager::GetAvailableMediatedNetworks(),
                ElementsAre("{\"Name\":\"n\",\"AdapterClassName\":\"a.B\",\"AdapterVersion\":\"1\","
                            "\"SdkVersion\":\"2\"}"));
}

TEST_F(MaxSdkManagerTest, RevenueReachesAttributionWithoutAHandler)
{
    // No handler is set, so the record below can come only from the manager's own subscription.
    MaxSdkManager::Init();
    Sdk::Raise(&Sdk::Listeners::onAdRevenuePaid, std::string("unit-1"), Ad());
    const auto revenues = AttributionSdk::TrackedAdRevenues();
    ASSERT_EQ(revenues.size(), 1u);
    EXPECT_EQ(revenues[0].source, AttributionSdk::kAdRevenueSourceMediation);
    EXPECT_EQ(revenues[0].revenue, 0.25);
    // The ad record carries no currency, so this value is supplied by the bridge.
    EXPECT_EQ(revenues[0].currency, "USD");
    EXPECT_EQ(revenues[0].adRevenueNetwork, "Net\"A");
    EXPECT_EQ(revenues[0].adRevenueUnit, "unit-1");
    // Taken from placement ("shop"), not from networkPlacement ("np").
    EXPECT_EQ(revenues[0].adRevenuePlacement, "shop");
}

TEST_F(MaxSdkManagerTest, AFailingLuaHandlerIsLoggedAndTheOtherSubscribersStillRun)
{
    // Counts the second subscriber's calls: one for each of the two events, so 2 at the end.
    int others = 0;
    env.DoString(
        "CS.MaxSdkManager.SetRewarded_OnAdLoadedHandler(function() error('handler broke') end)\n"
        "CS.MaxSdkManager.SetRewarded_OnAdRevenuePaidHandler(function() error('revenue broke') end)\n"
        "CS.MaxSdkManager.Init()");
    // The lambdas hold a reference to the local counter, so these events must not be raised on
    // this subscriber after the test body ends.
    Sdk::Listeners other;
    other.onAdLoaded = [&others](const std::string&, const Sdk::AdInfo&) { ++others; };
    other.onAdRevenuePaid = [&others](const std::string&, const Sdk::AdInfo&) { ++others; };
    Sdk::AddListeners(other);
    // The Lua error has to be caught inside the manager's listener. If it escaped through Raise,
    // the call would throw and subscribers still waiting their turn would be skipped.
    EXPECT_NO_THROW(Sdk::Raise(&Sdk::Listeners::onAdLoaded, std::string("u"), Ad()));
    EXPECT_NO_THROW(Sdk::Raise(&Sdk::Listeners::onAdRevenuePaid, std::string("u"), Ad()));
    EXPECT_EQ(others, 2);
    // Matched as a substring because Lua puts the chunk position in front of the message given to
    // error().
    EXPECT_THAT(Messages(Engine::LogType::Error), Contains(HasSubstr("handler broke")));
    // The revenue went out before the handler failed.
    EXPECT_EQ(AttributionSdk::TrackedAdRevenues().size(), 1u);
}

TEST_F(MaxSdkManagerTest, BarListsKeepEmptyPiecesAndNullPassesNoList)
{
    // "a||b" splits into "a", "" and "b", and the closing bar of "k|" yields a last empty piece.
    // An absent value gives a call without arguments, which differs from a list holding one empty
    // piece.
    MaxSdkManager::InitializeSdk("a||b");
    MaxSdkManager::InitializeSdk(std::nullopt);
    MaxSdkManager::SetTargetingDataKeywords("k|");
    EXPECT_THAT(Sdk::Calls(),
                ElementsAre(Sdk::Call{"InitializeSdk", {"a", "", "b"}}, Sdk::Call{"InitializeSdk", {}},
                            Sdk::Call{"SetTargetingDataKeywords", {"k", ""}}));
    // From Lua too.
    Sdk::ClearCalls();
    // Lua nil arrives as the absent value, so the first call records no arguments.
    env.DoString("CS.MaxSdkManager.InitializeSdk(nil) CS.MaxSdkManager.InitializeSdk('x')");
    EXPECT_THAT(Sdk::Calls(), ElementsAre(Sdk::Call{"InitializeSdk", {}}, Sdk::Call{"InitializeSdk", {"x"}}));
}

TEST_F(MaxSdkManagerTest, LogLinesShowKeysAndPersonalDataByLengthOnly)
{
    const std::string key(86, 'k');
    // Writing the field from Lua and asserting it in C++ shows that both sides use one flag. The
    // assignment itself logs nothing.
    env.DoString("CS.MaxSdkManager.EnableLog = true");
    ASSERT_TRUE(MaxSdkManager::EnableLog);
    MaxSdkManager::SetSdkKey(key);
    // An empty key is logged as "null" rather than as length 0.
    MaxSdkManager::SetSdkKey("");
    MaxSdkManager::SetUserId("player-4711");
    MaxSdkManager::SetTargetingDataEmail("someone@example.com");
    MaxSdkManager::SetTargetingDataPhoneNumber("+49301234567");
    MaxSdkManager::SetHasUserConsent(true);
    // Without a placement the log line stops after the unit and leaves out the custom data,
    // although the SDK call still carries it.
    MaxSdkManager::ShowRewardedAd("u", std::nullopt, "custom");
    MaxSdkManager::ShowRewardedAd("u", "p", "custom");
    EXPECT_THAT(Infos(), ElementsAre("[MAX-CS] SetSdkKey => 86", "[MAX-CS] SetSdkKey => null",
                                     "[MAX-CS] SetUserId => present, 11 characters",
                                     "[MAX-CS] SetTargetingDataEmail => present, 19 characters",
                                     "[MAX-CS] SetTargetingDataPhoneNumber => present, 12 characters",
                                     "[MAX-CS] SetHasUserConsent => True", "[MAX-CS] ShowRewardedAd => u",
                                     "[MAX-CS] ShowRewardedAd => u | p | custom"));
    // The empty key still reaches the SDK, and all three show values do.
    EXPECT_EQ(Sdk::Calls().at(1), (Sdk::Call{"SetSdkKey", {"0"}}));
    // The six setter calls above fill entries 0 to 5, one each, so this is the first
    // ShowRewardedAd. The absent placement is recorded as "(null)".
    EXPECT_EQ(Sdk::Calls().at(6), (Sdk::Call{"ShowRewardedAd", {"u", "(null)", "custom"}}));
    // Looks for pieces of the raw values, so this still guards the log if the exact lines expected
    // above are changed.
    for (const std::string& line : Infos())
    {
        EXPECT_THAT(line, Not(HasSubstr("@")));
        EXPECT_THAT(line, Not(HasSubstr("4711")));
        EXPECT_THAT(line, Not(HasSubstr(key)));
    }
}

TEST_F(MaxSdkManagerTest, EventLogLinesNameTheHandlerOrSayItIsNull)
{
    // Switched on before Init, because Init's own two lines are part of the expected list.
    MaxSdkManager::EnableLog = true;
    MaxSdkManager::SetOnSdkInitializedHandler([] {});
    MaxSdkManager::Init();
    Sdk::Raise(&Sdk::Listeners::onSdkInitialized, Sdk::SdkConfiguration{});
    Sdk::Raise(&Sdk::Listeners::onAdHidden, std::string("u"), Ad());
    // Init_Handlers lists only the handler that is set. Each event then logs two lines: the event
    // with its text, and whether its handler was called or is null.
    EXPECT_THAT(Infos(),
                ElementsAre("[MAX-CS] Init_Handlers => OnSdkInitializedHandler", "[MAX-CS] Init_SdkCallbacks",
                            "[MAX-CS] OnSdkInitializedEvent => " + Sdk::SdkConfiguration{}.ToString(),
                            "[MAX-CS] OnInitHandler called", "[MAX-CS] OnAdHiddenEvent => u",
                            "[MAX-CS] Rewarded_OnAdHiddenHandler is null"));
}

TEST_F(MaxSdkManagerTest, PassThroughQueriesAnswerFromTheSdk)
{
    // Whether consent was set and what it was set to are separate answers: after
    // SetHasUserConsent(false) the first is true and the second false.
    EXPECT_FALSE(MaxSdkManager::IsUserConsentSet());
    MaxSdkManager::SetHasUserConsent(false);
    EXPECT_TRUE(MaxSdkManager::IsUserConsentSet());
    EXPECT_FALSE(MaxSdkManager::HasUserConsent());
    MaxSdkManager::SetDoNotSell(true);
    EXPECT_TRUE(MaxSdkManager::IsDoNotSell() && MaxSdkManager::IsDoNotSellSet());
    Sdk::SetRewardedAdReady("u", true);
    EXPECT_TRUE(Eval<bool>("CS.MaxSdkManager.IsRewardedAdReady('u')"));
    // The answer turns from false to true once the configuration changes, so it is read at the
    // time of the call.
    EXPECT_FALSE(MaxSdkManager::IsInGdprRegion());
    Sdk::SetSdkConfiguration({true, "FR", false, Sdk::ConsentFlowUserGeography::Gdpr});
    EXPECT_TRUE(MaxSdkManager::IsInGdprRegion());
    MaxSdkManager::EnableLog = true;
    // The error has to be in place before the flow starts, since the flow reports it.
    Sdk::SetCmpError("dismissed");
    MaxSdkManager::OnGoogleUmpFlow();
    EXPECT_THAT(Infos(), Contains("[MAX-CS] OnGoogleUmpFlow error: dismissed"));
}

TEST_F(MaxSdkManagerTest, TheIronSourceStubOnlySaysItIsObsolete)
{
    IronSourceManager::Instance();
    // Read before Lua calls Instance again, so the exact one-line list covers the C++ call alone.
    // EnableLog is not switched on in this test.
    EXPECT_THAT(Infos(), ElementsAre(IronSourceManager::kObsoleteMessage));
    EXPECT_TRUE(Eval<bool>("CS.IronSourceManager.Instance().IsObsolete"));
}

}  // namespace
