// FacebookManager: the login flow, its JSON texts to Lua, sharing and Graph requests.
#include "kestrel/online/FacebookManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/shell/LuaManager.h"

using VEX::Kestrel::Engine::Log;

namespace
{

using Sdk = Platform::SocialLoginSdk;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The variable exists for its initialiser, which runs at program start and hands Join a function
// that puts isLoginning back to false. The flag is static, so a new component instance would not
// reset it by itself.
[[maybe_unused]] const bool s_Joined =
    ::Engine::GlobalState::Join([] { FacebookManager::isLoginning = false; });

// Fetched at each call, so a global Lua defines or replaces later is the one called.
void CallLuaGlobal(const char* name, const std::string& json)
{
    // With no open Lua environment the function stays empty and takes the same path as a missing
    // global. The shared pointer is declared before the function, so the environment outlives it
    // and stays held during the call.
    const std::shared_ptr<Script::LuaEnv> env = LuaManager::FindOpenLuaEnv();
    const Script::LuaFunction function =
        env ? env->GetGlobal<Script::LuaFunction>(name) : Script::LuaFunction();
    if (!function)
    {
        Log::Error(std::string("FacebookManager: the Lua global ") + name + " is not defined.");
        return;
    }
    const std::string where = std::string("[FacebookManager ") + name + "]";
    // The guard keeps a Lua error from reaching the caller, so LoginCallBack can still make its
    // second call when the first one fails.
    Networks::OnlineLog::AtPlatformEntry(where.c_str(), [&] { function.Call(json); });
}

// The length is passed explicitly, so a value with a zero byte inside is not cut there; the writer
// does the JSON escaping.
void Member(JsonWriter& w, const char* name, const std::string& value)
{
    w.Key(name);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// LoginCallBack uses state -1 for a failure, 0 for a cancelled login and 1 for success. The
// message is written when a pointer is given, so StateJson(0) yields {"state":0} without an
// errorMsg member.
std::string StateJson(int state, const std::string* errorMsg = nullptr)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("state");
    w.Int(state);
    if (errorMsg != nullptr)
    {
        Member(w, "errorMsg", *errorMsg);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A missing or empty dictionary leaves the message as it was. Otherwise a heading line is added
// and then one line per entry, such as "key: code,value: 7".
void AppendDictionary(std::string& message, const std::optional<Sdk::ErrorDictionary>& dictionary)
{
    if (dictionary && !dictionary->empty())
    {
        message += "\nErrorDict:";
        for (const auto& [key, value] : *dictionary)
        {
            message += "\nkey: " + key + ",value: " + value;
        }
    }
}

// An empty callback is skipped, so callers of FacebookShare and GetFBAPI may leave out those they
// do not need. The others run inside the same guard as the Lua calls.
template <class F, class... A>
void Invoke(const F& callback, const char* where, const A&... args)
{
    if (callback)
    {
        Networks::OnlineLog::AtPlatformEntry(where, [&] { callback(args...); });
    }
}

}  // namespace

void FacebookManager::Init()
{
    ComponentSingleton<FacebookManager>::Init();
    if (Sdk::IsInitialized())
    {
        Sdk::ActivateApp();
        return;
    }
    ::Engine::Ref<FacebookManager> self(this);
    // Both callbacks hold a Ref instead of a plain this pointer, because the SDK can answer after
    // the component is gone. Get() is then null and the answer is dropped. The same pattern serves
    // Login and RetrieveLoginStatus.
    Sdk::Init(
        [self]
        {
            Networks::OnlineLog::AtPlatformEntry("[FacebookManager InitCallback]",
                                                 [&]
                                                 {
                                                     if (FacebookManager* m = self.Get())
                                                     {
                                                         m->InitCallback();
                                                     }
                                                 });
        },
        [self](bool isGameShown)
        {
            if (FacebookManager* m = self.Get())
            {
                m->OnHideEngine(isGameShown);
            }
        });
    Log::Info("FacebookManager  Init...");
}

void FacebookManager::InitCallback()
{
    Log::Info("FacebookManager  InitCallback...");
    if (Sdk::IsInitialized())
    {
        Sdk::ActivateApp();
        // This event belongs to the callback path; when Init finds the SDK already initialised it
        // activates the app without logging it.
        Sdk::LogAppEvent("fb_mobile_activate_app");
    }
    else
    {
        Log::Info("FacebookManager  InitCallback Already Init Over ...");
    }
}

// The scale is set outright and not restored: 0 while hidden, 1 when shown, whatever it was
// before.
void FacebookManager::OnHideEngine(bool isGameShown)
{
    ::Engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

bool FacebookManager::IsInitialized() const
{
    return Sdk::IsInitialized();
}

bool FacebookManager::HasLoggedIn() const
{
    return Sdk::IsLoggedIn();
}

void FacebookManager::LogPurchase(float price)
{
    Sdk::LogPurchase(price);
}

void FacebookManager::SetAdvertiserTrackingEnabled(int status)
{
    if (status != -1)
    {
        Sdk::SetAdvertiserTrackingEnabled(status == 3);
    }
}

std::optional<Sdk::Profile> FacebookManager::GetCurrentProfile() const
{
    return Sdk::CurrentProfile();
}

// Starts a login whose outcome arrives later in LoginCallBack. The two early returns are logged
// but send nothing to Lua, so a script waiting for kLoginGlobal gets no call from them. The
// isLoginning flag is tested here but not set.
void FacebookManager::Login()
{
    Log::Info("FacebookManager Login...");
    if (!Sdk::IsInitialized())
    {
        Log::Error("FacebookManager Login Error, Not Initialized ...");
        return;
    }
    if (isLoginning)
    {
        Log::Info("FacebookManager isLoginning ...");
        return;
    }
    ::Engine::Ref<FacebookManager> self(this);
    // Both login variants below share this one handler, so their results take the same path to
    // Lua.
    auto done = [self](const std::optional<Sdk::LoginResult>& result)
    {
        Networks::OnlineLog::AtPlatformEntry("[FacebookManager LoginCallBack]",
                                             [&]
                                             {
                                                 if (FacebookManager* m = self.Get())
                                                 {
                                                     m->LoginCallBack(result);
                                                 }
                                             });
    };
    // The iOS player logs in through the limited-tracking variant and the other platforms through
    // the plain one, with the same permission list.
    if (::Engine::Application::platformName() == "IPhonePlayer")
    {
        Sdk::LogInWithLimitedTracking(_perms, std::nullopt, done);
    }
    else
    {
        Sdk::LogInWithReadPermissions(_perms, done);
    }
}

// A null result ends the message early, since there is nothing more to read. Otherwise the error
// text and the dictionary are added independently, so a result with both shows both.
std::string FacebookManager::LoginErrorMessage(const std::optional<Sdk::LoginResult>& result)
{
    std::string message = "FaceBookSdk LoginCallBack Error!";
    if (!result)
    {
        return message + "\nResult is null";
    }
    if (!result->error.empty())
    {
        message += "\nErrorMsg: " + result->error;
    }
    AppendDictionary(message, result->errorDictionary);
    return message;
}

// Sorts the result in a fixed order: failure, then cancellation, then success. A result that
// carries an error and is also marked cancelled is therefore reported as state -1, not 0.
void FacebookManager::LoginCallBack(const std::optional<Sdk::LoginResult>& result)
{
    Log::Info("FacebookManager  LoginCallBack...");
    // Cleared before Lua is called, so a handler that starts another login at once is not turned
    // away by the flag of the finished one.
    isLoginning = false;
    // A dictionary that is present but empty also counts as a failure; the message then has no
    // ErrorDict part.
    if (!result || !result->error.empty() || result->errorDictionary)
    {
        const std::string message = LoginErrorMessage(result);
        CallLuaGlobal(kLoginGlobal, StateJson(-1, &message));
        return;
    }
    if (result->cancelled)
    {
        CallLuaGlobal(kLoginGlobal, StateJson(0));
        return;
    }
    // A successful result may come without a token of its own; the SDK's current one is used then,
    // and that may be absent as well.
    const std::optional<Sdk::AccessToken> token =
        result->accessToken ? result->accessToken : Sdk::CurrentAccessToken();
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    // Without a token the fbuserid member is left out while fbtoken is still sent, so Lua receives
    // {"fbtoken":""}.
    if (token)
    {
        Member(w, "fbuserid", token->userId);
    }
    Member(w, "fbtoken", token ? token->tokenString : std::string());
    w.EndObject();
    // The status call comes first so that Lua already has the user id and token when the login
    // global reports state 1.
    CallLuaGlobal(kStatusGlobal, std::string(buffer.GetString(), buffer.GetSize()));
    CallLuaGlobal(kLoginGlobal, StateJson(1));
}

void FacebookManager::Logout()
{
    Log::Info("FacebookManager  Logout...");
    if (!Sdk::IsInitialized())
    {
        Log::Error("FacebookManager Logout Error, Not Initialized ...");
        return;
    }
    // Lua is called with an empty text, not a JSON object, and before the SDK logs out, so the
    // handler runs ahead of LogOut.
    CallLuaGlobal(kLogoutGlobal, "");
    Sdk::LogOut();
}

void FacebookManager::RetrieveLoginStatus()
{
    ::Engine::Ref<FacebookManager> self(this);
    Sdk::RetrieveLoginStatus(
        [self](const Sdk::LoginStatusResult& result)
        {
            Networks::OnlineLog::AtPlatformEntry("[FacebookManager LoginStatusCallback]",
                                                 [&]
                                                 {
                                                     if (FacebookManager* m = self.Get())
                                                     {
                                                         m->LoginStatusCallback(result);
                                                     }
                                                 });
        });
}

// An error or a failed lookup ends in the log and Lua is not called; a result that passes both
// checks goes on to the overload that takes the token.
void FacebookManager::LoginStatusCallback(const Sdk::LoginStatusResult& result)
{
    if (!result.error.empty())
    {
        Log::Info("Error: " + result.error);
        return;
    }
    if (result.failed)
    {
        Log::Info("Failure: Access Token could not be retrieved");
        return;
    }
    // The user id is reduced to its shape before it is logged. A result without a token passes an
    // empty text here.
    Log::Info("Success: " + Networks::OnlineLog::IdentifierShape(
                                result.accessToken ? result.accessToken->userId : std::string()));
    LoginStatusCallback(result.accessToken);
}

// No token means no call to Lua at all, unlike LoginCallBack, which sends an empty fbtoken in that
// case.
void FacebookManager::LoginStatusCallback(const std::optional<Sdk::AccessToken>& accessToken)
{
    if (!accessToken)
    {
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Member(w, "fbtoken", accessToken->tokenString);
    Member(w, "fbuserid", accessToken->userId);
    // The name and e-mail members are sent empty, so the keys exist for the Lua handler although
    // no values are looked up here.
    Member(w, "fbname", "");
    Member(w, "fbemail", "");
    w.EndObject();
    CallLuaGlobal(kStatusGlobal, std::string(buffer.GetString(), buffer.GetSize()));
}

// Each answer leads to one of the three callbacks: onFailed for a null result or an error,
// onCancelled, or onSuccessed with the post id. When the SDK is not initialised, onFailed runs
// before this method returns.
void FacebookManager::FacebookShare(const std::string& url, const TextAction& onSuccessed,
                                    const std::function<void()>& onCancelled,
                                    const std::function<void()>& onFailed)
{
    Log::Info("FacebookManager  FacebookShare..." + url);
    if (!Sdk::IsInitialized())
    {
        Log::Error("FacebookManager FacebookShare Error, Not Initialized ...");
        Invoke(onFailed, "[FacebookManager FacebookShare]");
        return;
    }
    // The callbacks are captured by value because the answer can arrive after this method has
    // returned and its reference parameters have ended.
    Sdk::ShareLink(url, "", "",
                   [onSuccessed, onCancelled, onFailed](const std::optional<Sdk::ShareResult>& result)
                   {
                       if (!result)
                       {
                           Log::Error("FacebookManager  FacebookShare Error Result is null...");
                           Invoke(onFailed, "[FacebookManager FacebookShare]");
                           return;
                       }
                       // Errors are tested before cancellation, as in LoginCallBack, and a
                       // dictionary that is present but empty is again enough to fail.
                       if (!result->error.empty() || result->errorDictionary)
                       {
                           std::string message = "FaceBookSdk ShareLink Error";
                           if (!result->error.empty())
                           {
                               message += "\nError: " + result->error;
                           }
                           AppendDictionary(message, result->errorDictionary);
                           Log::Error("FacebookManager  FacebookShare Error " + message);
                           Invoke(onFailed, "[FacebookManager FacebookShare]");
                           return;
                       }
                       if (result->cancelled)
                       {
                           Invoke(onCancelled, "[FacebookManager FacebookShare]");
                           return;
                       }
                       Invoke(onSuccessed, "[FacebookManager FacebookShare]", result->postId);
                   });
}

// Failures reach failedCallBack by three routes: an uninitialised SDK, an error in the answer, and
// an exception thrown while the request is being started. The first and the last are reported
// before this method returns.
void FacebookManager::GetFBAPI(const std::string& query, int httpMethod, const FormDict& formDict,
                               const TextAction& successCallBack, const TextAction& failedCallBack)
{
    Log::Info("FacebookManager  GetFBAPI ... " + query);
    if (!Sdk::IsInitialized())
    {
        Log::Error("FacebookManager GetFBAPI Error, Not Initialized ..." + query);
        Invoke(failedCallBack, "[FacebookManager GetFBAPI]", std::string("FaceBook Not Initialized"));
        return;
    }
    try
    {
        Sdk::API(query, httpMethod, formDict,
                 [successCallBack, failedCallBack](const Sdk::GraphResult& answer)
                 {
                     if (!answer.error.empty())
                     {
                         Log::Error("FacebookManager  GetFBAPI Error " + answer.error);
                         Invoke(failedCallBack, "[FacebookManager GetFBAPI]", answer.error);
                         return;
                     }
                     // An answer with neither an error nor a raw text calls neither callback, so a
                     // caller must not count on hearing back from each request.
                     if (answer.rawResult)
                     {
                         Invoke(successCallBack, "[FacebookManager GetFBAPI]", *answer.rawResult);
                     }
                 });
    }
    catch (const std::exception& e)
    {
        Log::Error(std::string("FacebookManager  failedCallBack ...") + e.what());
        Invoke(failedCallBack, "[FacebookManager GetFBAPI]", std::string(e.what()));
    }
}
