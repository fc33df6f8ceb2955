// SocialLoginSdk: stands in for the social-login SDK (initialisation and app activation, app
// events and purchases, read-permission and limited login, logout, the Android login-status
// lookup, link sharing, Graph requests, the advertiser-tracking flag, the current profile);
// answers with scripted results and records what it is asked.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{

// Answers like a device where the SDK starts and the user cancels every login: initialisation
// completes at once as set (initialised by default), a login, status lookup, share or Graph
// request completes at once with the result a test or the host scripted, else as cancelled (a
// Graph request: an empty answer). Main thread only.
class SocialLoginSdk
{
public:
    SocialLoginSdk() = delete;

    struct AccessToken
    {
        std::string userId;
        std::string tokenString;
    };

    // The user's public profile, handed to Lua as is.
    struct Profile
    {
        template <class D>
        static void Describe(D& d)
        {
            d.Field("UserID", &Profile::UserID).Field("Name", &Profile::Name).Field("Email", &Profile::Email);
        }

        std::string UserID;
        std::string Name;
        std::string Email;
    };

    // What every result carries: an error text (empty when none), an error dictionary when the
    // SDK sent one, and whether the user cancelled.
    using ErrorDictionary = std::vector<std::pair<std::string, std::string>>;
    struct LoginResult
    {
        std::string error;
        std::optional<ErrorDictionary> errorDictionary;
        bool cancelled = false;
        std::optional<AccessToken> accessToken;
    };
    struct LoginStatusResult
    {
        std::string error;
        bool failed = false;
        std::optional<AccessToken> accessToken;
    };
    struct ShareResult
    {
        std::string error;
        std::optional<ErrorDictionary> errorDictionary;
        bool cancelled = false;
        std::string postId;
    };
    struct GraphResult
    {
        std::string error;
        std::optional<std::string> rawResult;
    };

    // null results are possible from the SDK, so every completion takes an optional.
    using LoginCallback = std::function<void(const std::optional<LoginResult>&)>;

    static bool IsInitialized();
    static void Init(const std::function<void()>& onInitComplete, std::function<void(bool)> onHideUnity);
    static void ActivateApp();
    static void LogAppEvent(const std::string& name);
    static void LogPurchase(float amount);
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         const LoginCallback& done);
    static void LogInWithLimitedTracking(const std::vector<std::string>& permissions,
                                         const std::optional<std::string>& nonce, const LoginCallback& done);
    static void LogOut();
    static bool IsLoggedIn();
    static std::optional<AccessToken> CurrentAccessToken();
    static void RetrieveLoginStatus(const std::function<void(const LoginStatusResult&)>& done);
    static void ShareLink(const std::string& uri, const std::string& title, const std::string& description,
                          const std::function<void(const std::optional<ShareResult>&)>& done);
    // Throws std::runtime_error when a test has set a send failure.
    static void API(const std::string& query, int httpMethod, const std::map<std::string, std::string>& form,
                    const std::function<void(const GraphResult&)>& done);
    static void SetAdvertiserTrackingEnabled(bool enabled);
    static std::optional<bool> AdvertiserTrackingEnabled();
    static std::optional<Profile> CurrentProfile();

    // Test and host side.
    // Every call, as "Name" or "Name:argument", in order.
    static std::vector<std::string> Calls();
    static void SetInitializeOutcome(bool initialized);
    // The next login's result (nullopt: a null result); the token of a successful one becomes
    // current.
    static void ScriptLogin(std::optional<LoginResult> result);
    static void ScriptLoginStatus(LoginStatusResult result);
    static void ScriptShare(std::optional<ShareResult> result);
    static void ScriptGraph(GraphResult result);
    static void SetGraphSendFailure(std::string error);
    static void SetCurrentAccessToken(std::optional<AccessToken> token);
    static void SetCurrentProfile(std::optional<Profile> profile);
    // The hide-game callback given at Init.
    static void RaiseHideUnity(bool isGameShown);
    static void Reset();
};

}  // namespace Platform
