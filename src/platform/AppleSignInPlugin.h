// AppleSignInPlugin: stands in for the sign-in-with-Apple plugin (support detection, a pumped auth
// manager, credential state by user id, quick login, Apple-ID login with e-mail and name scopes,
// revocation notices); answers with scripted results and records what it is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform
{

// Answers like a supported device whose user never signed in: a credential state is "not found"
// and a login fails as cancelled, unless a test or the host scripts another answer. Answers wait
// in the auth manager until its next Update, as the plugin's do. Main thread only.
class AppleSignInPlugin
{
public:
    AppleSignInPlugin() = delete;

    enum class CredentialState
    {
        Revoked,
        Authorized,
        NotFound,
        Transferred,
    };

    enum class AuthorizationErrorCode
    {
        Unknown,
        Canceled,
        InvalidResponse,
        NotHandled,
        Failed,
    };

    struct Error
    {
        AuthorizationErrorCode code = AuthorizationErrorCode::Unknown;
        std::string text;
    };

    // An Apple-ID credential carries the identity token; a password credential does not.
    struct Credential
    {
        std::string user;
        bool isAppleId = true;
        std::vector<uint8_t> identityToken;
    };

    struct LoginArgs
    {
        bool requestEmail = false;
        bool requestFullName = false;
        std::optional<std::string> nonce;
        std::optional<std::string> state;
    };

    using StateAnswer = std::variant<CredentialState, Error>;
    using LoginAnswer = std::variant<Credential, Error>;

    static bool IsCurrentPlatformSupported();
    // Creates the auth manager; without one the requests below are ignored.
    static void CreateAuthManager();
    static bool HasAuthManager();
    // Delivers the answers waiting since the last Update.
    static void Update();
    static void GetCredentialState(const std::string& userId, std::function<void(CredentialState)> onSuccess,
                                   std::function<void(const Error&)> onError);
    static void QuickLogin(const LoginArgs& args, std::function<void(const Credential&)> onSuccess,
                           std::function<void(const Error&)> onError);
    static void LoginWithAppleId(const LoginArgs& args, std::function<void(const Credential&)> onSuccess,
                                 std::function<void(const Error&)> onError);
    static void SetCredentialsRevokedCallback(std::function<void(const std::string&)> callback);

    // Test and host side.
    static void SetSupported(bool supported);
    static void ScriptCredentialState(StateAnswer answer);
    static void ScriptLogin(LoginAnswer answer);
    // Queues a revocation notice with the plugin's text for the next Update.
    static void RaiseRevoked(std::string text);
    // Every request, as "Name" or "Name:argument", in order.
    static std::vector<std::string> Calls();
    static void Reset();
};

// The code's name, as the plugin prints it.
const char* ToString(AppleSignInPlugin::AuthorizationErrorCode code);

}  // namespace Platform
