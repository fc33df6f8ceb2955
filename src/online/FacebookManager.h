// FacebookManager: the bridge to the social-login SDK: initialisation and app activation, login
// with a fixed list of read permissions, logout, the login-status lookup, link sharing, Graph
// requests, purchase logging and the advertiser-tracking flag.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/platform/SocialLoginSdk.h"
#include "kestrel/shell/ComponentSingleton.h"

// Login, status and logout results reach Lua through the globals ZSDKFacebookLoginCallBack,
// ZSDKFacebookStatusCallBack and ZSDKFacebookLogoutCallBack, each fetched by name at each call
// and called with one JSON text; a missing global or a Lua error is logged and goes no further.
// User ids and tokens reach the log by their shape only. Main thread only.
class FacebookManager : public ComponentSingleton<FacebookManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using F = FacebookManager;
        using S = const std::string&;
        d.template Base<::Engine::ScriptBehaviour>();
        d.StaticProperty(
             "isLoginning", +[] { return F::isLoginning; }, +[](bool on) { F::isLoginning = on; })
            .Static(
                "Instance", +[] { return F::Instance(); })
            .Method("OnHideEngine", &F::OnHideEngine)
            .Method("IsInitialized", &F::IsInitialized)
            .Method("HasLoggedIn", &F::HasLoggedIn)
            .Method("LogPurchase", &F::LogPurchase)
            .Method("SetAdvertiserTrackingEnabled", &F::SetAdvertiserTrackingEnabled)
            .Method(
                "GetCurrentProfile",
                +[](const F& f) -> std::shared_ptr<Sdk::Profile>
                {
                    auto profile = f.GetCurrentProfile();
                    return profile ? std::make_shared<Sdk::Profile>(*profile) : nullptr;
                })
            .Method("Login", &F::Login)
            .Method("Logout", &F::Logout)
            .Method("RetrieveLoginStatus", &F::RetrieveLoginStatus)
            .Method("FacebookShare", &F::FacebookShare)
            .Method(
                "GetFBAPI",
                +[](F& f, S query, int method, const std::optional<FormDict>& form, TextAction ok,
                    TextAction failed) { f.GetFBAPI(query, method, form.value_or(FormDict{}), ok, failed); });
    }

    // The type under which the three Lua globals are fetched and called.
    using CsToLua = std::function<void(const std::string& jsonData)>;
    using TextAction = std::function<void(const std::string&)>;
    using FormDict = std::map<std::string, std::string>;
    using Sdk = Platform::SocialLoginSdk;

    static constexpr const char* kLoginGlobal = "ZSDKFacebookLoginCallBack";
    static constexpr const char* kStatusGlobal = "ZSDKFacebookStatusCallBack";
    static constexpr const char* kLogoutGlobal = "ZSDKFacebookLogoutCallBack";

    // While true, Login does nothing; every login result clears it. Only Lua sets it.
    static inline bool isLoginning = false;

    // Activates the app when the SDK is already initialised, else starts its initialisation.
    void Init() override;
    void InitCallback();
    // The game's clock stops while the SDK hides the game.
    void OnHideEngine(bool isGameShown);
    bool IsInitialized() const;
    bool HasLoggedIn() const;
    void LogPurchase(float price);
    // -1 leaves the flag; any other value sets it to (status == 3).
    void SetAdvertiserTrackingEnabled(int status);
    std::optional<Sdk::Profile> GetCurrentProfile() const;
    void Login();
    void LoginCallBack(const std::optional<Sdk::LoginResult>& result);
    void Logout();
    void RetrieveLoginStatus();
    void LoginStatusCallback(const Sdk::LoginStatusResult& result);
    void LoginStatusCallback(const std::optional<Sdk::AccessToken>& accessToken);
    void FacebookShare(const std::string& url, const TextAction& onSuccessed,
                       const std::function<void()>& onCancelled, const std::function<void()>& onFailed);
    // An answer carrying an error reaches failedCallBack with the error; one with a raw text and
    // no error reaches successCallBack with that text.
    void GetFBAPI(const std::string& query, int httpMethod, const FormDict& formDict,
                  const TextAction& successCallBack, const TextAction& failedCallBack);

    // The login message of a failed result (null, an error text or an error dictionary).
    static std::string LoginErrorMessage(const std::optional<Sdk::LoginResult>& result);

private:
    std::vector<std::string> _perms{"public_profile", "email", "user_friends"};
};
