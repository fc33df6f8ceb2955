// The social sign-in bridges over their scripted stand-ins: Facebook login results reaching the
// three Lua globals (success, cancel, failure texts, status before login), tracking flags, share
// and Graph answers; Apple credential states, sign-in storage and revocation, driven from Lua.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/online/AppleManager.h"
#include "kestrel/online/FacebookManager.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/platform/AppleSignInPlugin.h"
#include "kestrel/platform/SecureCredentialStorage.h"
#include "kestrel/platform/SocialLoginSdk.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaManager.h"

using Platform::AppleSignInPlugin;
using Platform::SecureCredentialStorage;
using Platform::SocialLoginSdk;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Checks the two sign-in managers from the SDK's answer to what Lua receives. The Facebook tests
// define the three global callbacks in the shell's Lua environment and collect their JSON in one
// list, so both content and order are compared. The Apple tests create their manager from Lua and
// pass the callbacks in; their answers arrive only when a frame is run. In both halves an answer
// is scripted before the call that consumes it, and the tests also watch that errors thrown by Lua
// end in the log and that tokens do not.
class FacebookManagerTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        // The manager's callbacks are global functions of this shared environment, so they must be
        // defined here before any login runs.
        host = LuaManager::Instance();
        host->luaEnv->DoString(
            "seen = {}\n"
            "function ZSDKFacebookLoginCallBack(j) seen[#seen + 1] = 'login:' .. j end\n"
            "function ZSDKFacebookStatusCallBack(j) seen[#seen + 1] = 'status:' .. j end\n"
            "function ZSDKFacebookLogoutCallBack(j) seen[#seen + 1] = 'logout:' .. j end\n");
    }

    // Joins the recorded callbacks with spaces in the order they ran; an empty string means that
    // none was called.
    std::string Seen()
    {
        return host->luaEnv->DoString("return table.concat(seen, ' ')").at(0).As<std::string>();
    }
    std::vector<std::string> Infos() { return Messages(Engine::LogType::Log); }
    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }

    LuaManager* host = nullptr;
};

TEST_F(FacebookManagerTest, CreationInitialisesTheSdkAndActivatesTheApp)
{
    // Creation alone does the start-up work: Init first, then the activation and its event, which
    // only follow when Init succeeded.
    FacebookManager::Instance();
    EXPECT_THAT(SocialLoginSdk::Calls(),
                ElementsAre("Init", "ActivateApp", "LogAppEvent:fb_mobile_activate_app"));
    EXPECT_THAT(Infos(), Contains("FacebookManager  Init..."));
    // The SDK hiding the game stops its clock.
    SocialLoginSdk::RaiseHideUnity(false);
    // The argument says whether the game is visible, so false sets the time scale to 0 and true
    // puts it back to 1.
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    SocialLoginSdk::RaiseHideUnity(true);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(FacebookManagerTest, LoginResultsReachTheLuaGlobals)
{
    using Result = SocialLoginSdk::LoginResult;
    // A null result means the SDK delivered no result object at all, which is different from a
    // cancelled one. The text in seen covers every callback of the case, in order.
    struct Case
    {
        const char* name;
        std::optional<Result> result;
        std::string seen;
    };
    // The login state is 1 for success, 0 for cancel and -1 for failure. On success the status
    // callback runs before the login one, and without a token it carries an empty fbtoken and no
    // user id. An error dictionary makes the login fail even when it is empty; its heading appears
    // only when it has entries. In these raw strings \n is the two-character JSON escape, not a
    // line break.
    const std::vector<Case> cases = {
        {"success without a token", Result{"", std::nullopt, false, std::nullopt},
         R"(status:{"fbtoken":""} login:{"state":1})"},
        {"success", Result{"", std::nullopt, false, SocialLoginSdk::AccessToken{"u1", "tok"}},
         R"(status:{"fbuserid":"u1","fbtoken":"tok"} login:{"state":1})"},
        {"cancel", Result{"", std::nullopt, true, std::nullopt}, R"(login:{"state":0})"},
        {"null", std::nullopt,
         R"(login:{"state":-1,"errorMsg":"FaceBookSdk LoginCallBack Error!\nResult is null"})"},
        {"error and dictionary",
         Result{"denied", SocialLoginSdk::ErrorDictionary{{"a", "1"}, {"b", "2"}}, false, {}},
         R"(login:{"state":-1,"errorMsg":"FaceBookSdk LoginCallBack Error!\nErrorMsg: denied\nErrorDict:)"
         R"(\nkey: a,value: 1\nkey: b,value: 2"})"},
        {"empty dictionary", Result{"", SocialLoginSdk::ErrorDictionary{}, false, {}},
         R"(login:{"state":-1,"errorMsg":"FaceBookSdk LoginCallBack Error!"})"},
    };
    FacebookManager* facebook = FacebookManager::Instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The callbacks append, so the list is emptied to keep one case's text out of the next.
        host->luaEnv->DoString("seen = {}");
        // The flag is static and guards against a second login. With it set, Login returns before
        // reaching the SDK, so no callback runs.
        FacebookManager::isLoginning = true;
        facebook->Login();
        EXPECT_EQ(Seen(), "") << "a login in progress does nothing";
        // Set back by hand, because the refused call above started nothing that could have cleared
        // it.
        FacebookManager::isLoginning = false;
        SocialLoginSdk::ScriptLogin(c.result);
        facebook->Login();
        EXPECT_EQ(Seen(), c.seen);
        // The flag must be cleared after success, cancel and failure alike; if one outcome left it
        // set, later logins would be ignored.
        EXPECT_FALSE(FacebookManager::isLoginning);
    }
    // The token's text never reaches the log.
    for (const std::string& line : Infos())
    {
        // The match is case-sensitive and finds parts of words, so a log line containing the word
        // "token" in lower case would fail here too.
        EXPECT_THAT(line, Not(HasSubstr("tok")));
    }
}

TEST_F(FacebookManagerTest, AnIPhoneLogsInWithLimitedTrackingAndTheFixedPermissions)
{
    FacebookManager* facebook = FacebookManager::Instance();
    // This first login runs on the fixture's Android player and takes the read-permissions route.
    facebook->Login();
    RunOn("IPhonePlayer");
    // The same manager now takes the other route, so the platform is looked up at each login and
    // not fixed at creation.
    facebook->Login();
    // A superset match is used because the list also holds the start-up calls; it does not check
    // the order.
    EXPECT_THAT(SocialLoginSdk::Calls(),
                ::testing::IsSupersetOf({"LogInWithReadPermissions:public_profile,email,user_friends",
                                         "LogInWithLimitedTracking:3,no nonce"}));
}

TEST_F(FacebookManagerTest, StatusBeforeLoginAndLogout)
{
    FacebookManager* facebook = FacebookManager::Instance();
    EXPECT_FALSE(facebook->HasLoggedIn());
    // With no scripted status the lookup fails. That is only logged, and the Lua status callback
    // is not called.
    facebook->RetrieveLoginStatus();
    EXPECT_EQ(Seen(), "");
    EXPECT_THAT(Infos(), Contains("Failure: Access Token could not be retrieved"));
    SocialLoginSdk::ScriptLoginStatus({"", false, SocialLoginSdk::AccessToken{"user-77", "t2"}});
    facebook->RetrieveLoginStatus();
    // This status text differs from the one sent at login: the token comes before the user id, and
    // name and email are present but empty. The comparison is on the text, so the key order
    // matters.
    EXPECT_EQ(Seen(), R"(status:{"fbtoken":"t2","fbuserid":"user-77","fbname":"","fbemail":""})");
    // The length belongs to the user id: "user-77" has 7 characters, while the token "t2" has 2.
    EXPECT_THAT(Infos(), Contains("Success: present, 7 characters"));
    facebook->Logout();
    EXPECT_THAT(Seen(), HasSubstr("logout:"));
    EXPECT_THAT(SocialLoginSdk::Calls(), Contains("LogOut"));
}

TEST_F(FacebookManagerTest, AnUninitialisedSdkRefusesEveryOperation)
{
    // Must come before Instance(), since creation runs the initialisation whose outcome is set
    // here.
    SocialLoginSdk::SetInitializeOutcome(false);
    FacebookManager* facebook = FacebookManager::Instance();
    EXPECT_THAT(Infos(), Contains("FacebookManager  InitCallback Already Init Over ..."));
    facebook->Login();
    facebook->Logout();
    std::vector<std::string> failures;
    // The success callback is null, which is fine because a refused request only calls the failure
    // callback.
    facebook->GetFBAPI("/me", 0, {}, nullptr, [&](const std::string& e) { failures.push_back(e); });
    int shareFailed = 0;
    // Null success and cancel callbacks again; the refusal must go to the failure callback and
    // touch neither of them.
    facebook->FacebookShare("https://x", nullptr, nullptr, [&] { ++shareFailed; });
    EXPECT_THAT(failures, ElementsAre("FaceBook Not Initialized"));
    EXPECT_EQ(shareFailed, 1);
    // Login and Logout are refused with a log line only, so Lua hears nothing about it.
    EXPECT_EQ(Seen(), "");
    EXPECT_THAT(Errors(), ElementsAre("FacebookManager Login Error, Not Initialized ...",
                                      "FacebookManager Logout Error, Not Initialized ...",
                                      "FacebookManager GetFBAPI Error, Not Initialized .../me",
                                      "FacebookManager FacebookShare Error, Not Initialized ..."));
    // The attempted Init is the only call: activation is skipped after a failed start, and none of
    // the refused operations gets through.
    EXPECT_THAT(SocialLoginSdk::Calls(), ElementsAre("Init"));
}

TEST_F(FacebookManagerTest, TrackingFlagsFollowTheStatus)
{
    FacebookManager* facebook = FacebookManager::Instance();
    // Here -1 changes nothing, both from the starting state and later when the flag is true. The
    // value 3 turns the flag on and 2 turns it off.
    facebook->SetAdvertiserTrackingEnabled(-1);
    EXPECT_FALSE(SocialLoginSdk::AdvertiserTrackingEnabled());
    facebook->SetAdvertiserTrackingEnabled(3);
    EXPECT_EQ(SocialLoginSdk::AdvertiserTrackingEnabled(), true);
    facebook->SetAdvertiserTrackingEnabled(-1);
    EXPECT_EQ(SocialLoginSdk::AdvertiserTrackingEnabled(), true);
    facebook->SetAdvertiserTrackingEnabled(2);
    EXPECT_EQ(SocialLoginSdk::AdvertiserTrackingEnabled(), false);
}

TEST_F(FacebookManagerTest, GraphAnswersWithAnErrorReachTheFailureCallback)
{
    FacebookManager* facebook = FacebookManager::Instance();
    std::vector<std::string> ok, failed;
    auto onOk = [&](const std::string& t) { ok.push_back(t); };
    auto onFailed = [&](const std::string& t) { failed.push_back(t); };
    // An empty error text means success, and the body is passed on as received.
    SocialLoginSdk::ScriptGraph({"", R"({"id":"1"})"});
    facebook->GetFBAPI("/me", 0, {{"fields", "id"}}, onOk, onFailed);
    // With an error text the failure callback gets that text, not the body that came with it.
    SocialLoginSdk::ScriptGraph({"(#803) unknown", R"({"error":{}})"});
    facebook->GetFBAPI("/x", 0, {}, onOk, onFailed);
    // No error and no body: neither callback runs, which is why four requests give one success and
    // two failures.
    SocialLoginSdk::ScriptGraph({"", std::nullopt});
    facebook->GetFBAPI("/y", 0, {}, onOk, onFailed);
    // A request that cannot be sent is reported through the failure callback with the send error's
    // text, not thrown to the caller.
    SocialLoginSdk::SetGraphSendFailure("offline");
    facebook->GetFBAPI("/z", 0, {}, onOk, onFailed);
    EXPECT_THAT(ok, ElementsAre(R"({"id":"1"})"));
    EXPECT_THAT(failed, ElementsAre("(#803) unknown", "offline"));
}

TEST_F(FacebookManagerTest, ShareOutcomesReachTheirCallbacks)
{
    FacebookManager* facebook = FacebookManager::Instance();
    std::vector<std::string> trace;
    // Each outcome leaves its own mark in trace, so a wrong or doubled callback shows up in the
    // order below.
    auto share = [&]
    {
        facebook->FacebookShare(
            "https://x", [&](const std::string& id) { trace.push_back("ok:" + id); },
            [&] { trace.push_back("cancel"); }, [&] { trace.push_back("failed"); });
    };
    // With nothing scripted the share ends as cancelled.
    share();
    SocialLoginSdk::ScriptShare(SocialLoginSdk::ShareResult{"", std::nullopt, false, "post-1"});
    share();
    // A missing result counts as a failure, not as a cancel.
    SocialLoginSdk::ScriptShare(std::nullopt);
    share();
    SocialLoginSdk::ScriptShare(SocialLoginSdk::ShareResult{"bad", std::nullopt, false, ""});
    share();
    EXPECT_THAT(trace, ElementsAre("cancel", "ok:post-1", "failed", "failed"));
    // The failure callback takes no argument, so the SDK's error text can be found only in the
    // log.
    EXPECT_THAT(Errors(),
                Contains("FacebookManager  FacebookShare Error FaceBookSdk ShareLink Error\nError: bad"));
}

TEST_F(FacebookManagerTest, AMissingOrFailingLuaGlobalIsLogged)
{
    FacebookManager* facebook = FacebookManager::Instance();
    // Breaks both callbacks in different ways: one global is missing and the other throws.
    host->luaEnv->DoString(
        "ZSDKFacebookLoginCallBack = nil\n"
        "function ZSDKFacebookStatusCallBack() error('status broke') end");
    // A successful login with a token object present is scripted because success is the outcome
    // that calls both globals.
    SocialLoginSdk::ScriptLogin(
        SocialLoginSdk::LoginResult{"", std::nullopt, false, SocialLoginSdk::AccessToken{}});
    EXPECT_NO_THROW(facebook->Login());
    EXPECT_THAT(Errors(), Contains(HasSubstr("status broke")));
    // The login global comes after the status one, so this line shows that the error in the first
    // did not stop the second from being tried.
    EXPECT_THAT(Errors(), Contains(HasSubstr("ZSDKFacebookLoginCallBack is not defined")));
}

// Gives each Apple test its own Lua environment with the manager created from it, two callbacks
// that write to trace, and one frame already run. Tests script the plugin, call the manager
// through Lua and then run a frame to receive the answer.
class AppleManagerTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Networks::RegisterOnlineTypes(lua);
        env.DoString(
            "apple = CS.AppleManager.Instance()\n"
            "trace = {}\n"
            "ok = function() trace[#trace + 1] = 'ok' end\n"
            "failed = function() trace[#trace + 1] = 'failed' end\n");
        // Start creates the auth manager.
        Frames(1);
    }

    std::string Trace() { return env.DoString("return table.concat(trace, ',')").at(0).As<std::string>(); }
    // The identity lives in two places: the user id in the preferences and the token in the secure
    // storage. Both must be cleared to forget a user.
    void StoreIdentity()
    {
        Engine::PlayerPrefs::SetString(AppleManager::AppleUserIdKey, "apple-user");
        SecureCredentialStorage::Set(AppleManager::AppleIdentityTokenKey, "jwt");
    }
    // True while either part is left, so a false result proves that both are gone.
    bool IdentityStored()
    {
        return Engine::PlayerPrefs::HasKey(AppleManager::AppleUserIdKey) ||
               SecureCredentialStorage::Get(AppleManager::AppleIdentityTokenKey).has_value();
    }

    Script::LuaEnv env;
};

TEST_F(AppleManagerTest, CredentialStatesOfTheStoredUser)
{
    using State = AppleSignInPlugin::CredentialState;
    // The field kept says whether the stored identity must survive the answer.
    struct Case
    {
        const char* name;
        AppleSignInPlugin::StateAnswer answer;
        const char* trace;
        bool kept;
    };
    // Revoked and not found call the failure callback and erase the identity. A query that failed
    // also calls it but keeps the identity, and a transferred credential calls neither callback
    // and keeps it.
    const std::vector<Case> cases = {
        {"authorized", State::Authorized, "ok", true},
        {"revoked", State::Revoked, "failed", false},
        {"not found", State::NotFound, "failed", false},
        {"transferred", State::Transferred, "", true},
        {"error", AppleSignInPlugin::Error{AppleSignInPlugin::AuthorizationErrorCode::Failed, "no network"},
         "failed", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        env.DoString("trace = {}");
        // Stored again for each case, because the revoked and not-found cases erase it.
        StoreIdentity();
        AppleSignInPlugin::ScriptCredentialState(c.answer);
        env.DoString("apple:Initialize(ok, failed)");
        EXPECT_EQ(Trace(), "") << "answers wait for the pump";
        Frames(1);
        EXPECT_EQ(Trace(), c.trace);
        EXPECT_EQ(IdentityStored(), c.kept);
    }
    // Only the failed query warns, with the error code's name followed by its message; a revoked
    // state is not logged as a warning.
    EXPECT_THAT(Messages(Engine::LogType::Warning),
                ElementsAre("Error while trying to get credential state Failed no network"));
}

TEST_F(AppleManagerTest, InitializeWithoutAStoredUserCallsNeither)
{
    EXPECT_EQ(env.DoString("return apple:GetAppleUserId()").at(0).As<std::string>(), "");
    env.DoString("apple:Initialize(ok, failed)");
    // Running two frames gives a wrongly queued answer time to arrive before trace is checked as
    // empty.
    Frames(2);
    EXPECT_EQ(Trace(), "");
    AppleSignInPlugin::SetSupported(false);
    // On an unsupported device both calls report failure at once, without a frame. The nil success
    // callback does no harm because it is never reached.
    env.DoString("apple:Initialize(ok, failed) apple:SignInWithApple(nil, failed)");
    EXPECT_EQ(Trace(), "failed,failed");
}

TEST_F(AppleManagerTest, SignInStoresTheUserAndTokenAndQuickLoginFailureIsWarned)
{
    // The plugin delivers the token as bytes; the manager has to store it as the same text.
    const std::string jwt = "eyJhbGciOi.payload.sig";
    AppleSignInPlugin::ScriptLogin(
        AppleSignInPlugin::Credential{"000123.abc", true, std::vector<uint8_t>(jwt.begin(), jwt.end())});
    env.DoString("apple:SignInWithApple(ok, failed)");
    Frames(1);
    EXPECT_EQ(Trace(), "ok");
    EXPECT_EQ(env.DoString("return apple:GetAppleUserId()").at(0).As<std::string>(), "000123.abc");
    EXPECT_EQ(env.DoString("return apple:GetAppleIdentityToken()").at(0).As<std::string>(), jwt);
    EXPECT_THAT(AppleSignInPlugin::Calls(), Contains("LoginWithAppleId:email+name"));
    // A password credential carries no token.
    AppleSignInPlugin::ScriptLogin(AppleSignInPlugin::Credential{"other", false, {1, 2}});
    // The credential scripted above is used up by this call.
    env.DoString("apple:AttemptQuickLogin(ok, failed)");
    Frames(1);
    // The earlier sign-in had stored a token, so the empty result shows that a login without one
    // replaces the old token and does not leave it with the new user.
    EXPECT_EQ(AppleManager::Instance()->GetAppleIdentityToken(), "");
    // Nothing is scripted for this second attempt, and it ends as cancelled, with a failure
    // callback and a warning.
    env.DoString("apple:AttemptQuickLogin(ok, failed)");
    Frames(1);
    EXPECT_EQ(Trace(), "ok,ok,failed");
    EXPECT_THAT(Messages(Engine::LogType::Warning),
                ElementsAre("Quick Login Failed Canceled The user canceled the authorization."));
    // Fragments are searched for, so a shortened user id or token in the log would be found as
    // well.
    for (const std::string& line : Messages(Engine::LogType::Log))
    {
        EXPECT_THAT(line, Not(HasSubstr("000123")));
        EXPECT_THAT(line, Not(HasSubstr("eyJ")));
    }
}

TEST_F(AppleManagerTest, ARevokedCredentialForgetsTheIdentityAndRestarts)
{
    int restarts = 0;
    // Replaces the real restart with a counter. The callable refers to a local variable, so it
    // must not run after this test ends.
    AppleManager::SetRestartApp([&restarts] { ++restarts; });
    StoreIdentity();
    AppleSignInPlugin::ScriptCredentialState(AppleSignInPlugin::CredentialState::Authorized);
    env.DoString("apple:Initialize(ok, failed)");
    Frames(1);
    // Makes sure the identity is still there after the normal start, so that its absence below is
    // due to the revocation.
    ASSERT_TRUE(IdentityStored());
    // The revocation is delivered by the next frame like other answers; then the identity is
    // cleared and the restart runs once.
    AppleSignInPlugin::RaiseRevoked("credentials revoked");
    Frames(1);
    EXPECT_FALSE(IdentityStored());
    EXPECT_EQ(restarts, 1);
    EXPECT_THAT(Messages(Engine::LogType::Log), Contains("Received revoked callback credentials revoked"));
}

TEST_F(AppleManagerTest, ALuaErrorInACallbackIsLogged)
{
    AppleSignInPlugin::ScriptLogin(AppleSignInPlugin::Credential{"u", true, {}});
    env.DoString("apple:SignInWithApple(function() error('lua broke') end, failed)");
    // The callback runs inside the frame, so an uncaught Lua error would break the frame loop; it
    // must be caught and logged there.
    EXPECT_NO_THROW(Frames(1));
    EXPECT_THAT(Messages(Engine::LogType::Error), Contains(HasSubstr("lua broke")));
}

}  // namespace
