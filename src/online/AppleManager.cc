// AppleManager: the plugin's pump, the credential checks and the stored identity.
#include "kestrel/online/AppleManager.h"

#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/platform/SecureCredentialStorage.h"

using Platform::AppleSignInPlugin;
using Platform::SecureCredentialStorage;
using VEX::Kestrel::Engine::Log;

namespace
{

// Drives the sign-in plugin and keeps the user id and identity token in step. Start creates the
// plugin's manager and Update pumps it. Initialize, the credential check and Login hand lambdas to
// the plugin: a successful login stores the identity, a revoked or missing credential goes through
// ForgetIdentity. Results leave through Run. The restart function is shared by the whole process
// and sits in a function-local static, so it exists from its first use.
std::function<void()>& RestartApp()
{
    static std::function<void()> restart;
    return restart;
}

// Exists only for its side effect at load: it hands GlobalState a reset that drops the restart
// function. RestartApp builds its static on first use, so this does not depend on the order in
// which statics are set up.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join([] { RestartApp() = nullptr; });

// Calling an empty std::function throws, so a null callback is skipped here and callers can pass
// theirs on unchecked.
void Run(const AppleManager::Callback& callback, const char* where)
{
    if (callback)
    {
        Networks::OnlineLog::AtPlatformEntry(where, [&] { callback(); });
    }
}

std::string Reason(const AppleSignInPlugin::Error& error)
{
    return std::string(Platform::ToString(error.code)) + " " + error.text;
}

}  // namespace

void AppleManager::SetRestartApp(std::function<void()> restart)
{
    RestartApp() = std::move(restart);
}

// On an unsupported platform _authManager stays false, and Update then leaves the plugin alone.
void AppleManager::Start()
{
    if (AppleSignInPlugin::IsCurrentPlatformSupported())
    {
        AppleSignInPlugin::CreateAuthManager();
        _authManager = true;
    }
}

void AppleManager::Update()
{
    if (_authManager)
    {
        AppleSignInPlugin::Update();
    }
}

bool AppleManager::CheckSupported() const
{
    return AppleSignInPlugin::IsCurrentPlatformSupported();
}

std::string AppleManager::GetAppleUserId() const
{
    return ::Engine::PlayerPrefs::GetString(AppleUserIdKey, "");
}

std::string AppleManager::GetAppleIdentityToken() const
{
    return SecureCredentialStorage::Get(AppleIdentityTokenKey).value_or("");
}

// Static, so the revocation handler can use it without holding an AppleManager.
void AppleManager::ForgetIdentity()
{
    // The token belongs to the user id: one is never kept without the other.
    ::Engine::PlayerPrefs::DeleteKey(AppleUserIdKey);
    SecureCredentialStorage::Delete(AppleIdentityTokenKey);
}

void AppleManager::Initialize(const Callback& onSuccess, const Callback& onFailed)
{
    if (!AppleSignInPlugin::IsCurrentPlatformSupported())
    {
        Run(onFailed, "[AppleManager Initialize]");
        return;
    }
    // The handler captures nothing and works through static members, so it does not depend on this
    // component still being alive.
    AppleSignInPlugin::SetCredentialsRevokedCallback(
        [](const std::string& text)
        {
            Networks::OnlineLog::AtPlatformEntry("[AppleManager revoked]",
                                                 [&]
                                                 {
                                                     Log::Info("Received revoked callback " + text);
                                                     ForgetIdentity();
                                                     // The function is copied before the call, so it
                                                     // stays alive even if restarting replaces or clears
                                                     // the installed one. The identity is forgotten
                                                     // first, so the restart begins without the revoked
                                                     // user.
                                                     if (const std::function<void()> restart = RestartApp())
                                                     {
                                                         restart();
                                                     }
                                                 });
        });
    // With no stored user id there is nothing to check, and neither callback is called.
    if (::Engine::PlayerPrefs::HasKey(AppleUserIdKey))
    {
        CheckCredentialStatusForUserId(GetAppleUserId(), onSuccess, onFailed);
    }
}

void AppleManager::CheckCredentialStatusForUserId(const std::string& appleUserId, const Callback& onSuccess,
                                                  const Callback& onFailed)
{
    // Both callbacks are captured by value, so the lambdas stay valid if the plugin answers after
    // this method has returned.
    AppleSignInPlugin::GetCredentialState(
        appleUserId,
        [onSuccess, onFailed](AppleSignInPlugin::CredentialState state)
        {
            switch (state)
            {
                case AppleSignInPlugin::CredentialState::Revoked:
                case AppleSignInPlugin::CredentialState::NotFound:
                    // Forgetting comes first, so onFailed already finds no stored identity.
                    ForgetIdentity();
                    Run(onFailed, "[AppleManager CheckCredentialStatusForUserId]");
                    break;
                case AppleSignInPlugin::CredentialState::Authorized:
                    Run(onSuccess, "[AppleManager CheckCredentialStatusForUserId]");
                    break;
                case AppleSignInPlugin::CredentialState::Transferred:
                    break;
            }
        },
        [onFailed](const AppleSignInPlugin::Error& error)
        {
            // A failed query says nothing about the credential itself, so the stored identity is
            // kept, unlike for Revoked and NotFound.
            Log::Warning("Error while trying to get credential state " + Reason(error));
            Run(onFailed, "[AppleManager CheckCredentialStatusForUserId]");
        });
}

void AppleManager::AttemptQuickLogin(const Callback& onSuccess, const Callback& onFailed)
{
    Login(true, onSuccess, onFailed);
}

void AppleManager::SignInWithApple(const Callback& onSuccess, const Callback& onFailed)
{
    if (!AppleSignInPlugin::IsCurrentPlatformSupported())
    {
        Run(onFailed, "[AppleManager SignInWithApple]");
        return;
    }
    Login(false, onSuccess, onFailed);
}

// Quick and full login share both handlers; quick only picks the plugin call and the wording of
// the warning.
void AppleManager::Login(bool quick, const Callback& onSuccess, const Callback& onFailed)
{
    auto succeeded = [onSuccess](const AppleSignInPlugin::Credential& credential)
    {
        // The token's bytes are copied unchanged into a text. A credential that is not an Apple ID
        // stores an empty one, which replaces the token of an earlier user.
        const std::string token = credential.isAppleId ? std::string(credential.identityToken.begin(),
                                                                     credential.identityToken.end())
                                                       : std::string();
        ::Engine::PlayerPrefs::SetString(AppleUserIdKey, credential.user);
        SecureCredentialStorage::Set(AppleIdentityTokenKey, token);
        // Runs after both values are stored, so the callback can read them through GetAppleUserId
        // and GetAppleIdentityToken.
        Run(onSuccess, "[AppleManager SignInWithApple]");
    };
    auto failed = [onFailed, quick](const AppleSignInPlugin::Error& error)
    {
        Log::Warning((quick ? "Quick Login Failed " : "Sign in with Apple failed ") + Reason(error));
        Run(onFailed, "[AppleManager SignInWithApple]");
    };
    if (quick)
    {
        AppleSignInPlugin::QuickLogin({}, succeeded, failed);
    }
    else
    {
        AppleSignInPlugin::LoginWithAppleId({true, true, std::nullopt, std::nullopt}, succeeded, failed);
    }
}
