// AppleManager: the bridge to the sign-in-with-Apple plugin: credential state of the stored user,
// quick login, full sign-in with name and e-mail, and a revoked credential; it keeps the user id
// and the identity token across runs.
#pragma once

#include <functional>
#include <string>

#include "kestrel/platform/AppleSignInPlugin.h"
#include "kestrel/shell/ComponentSingleton.h"

// The user id is kept in the player preferences, the identity token in the secure credential
// storage; both go together when the credential is revoked or no longer found. Neither reaches
// the log. Every result reaches Lua through the call's onSuccess or onFailed (either may be
// null); a Lua error is logged and goes no further. Main thread only.
class AppleManager : public ComponentSingleton<AppleManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using A = AppleManager;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Constant("AppleUserIdKey", std::string(AppleUserIdKey))
            .Constant("AppleIdentityTokenKey", std::string(AppleIdentityTokenKey))
            .Static(
                "Instance", +[] { return A::Instance(); })
            .Method("CheckSupported", &A::CheckSupported)
            .Method("GetAppleUserId", &A::GetAppleUserId)
            .Method("GetAppleIdentityToken", &A::GetAppleIdentityToken)
            .Method("Initialize", &A::Initialize)
            .Method("CheckCredentialStatusForUserId", &A::CheckCredentialStatusForUserId)
            .Method("AttemptQuickLogin", &A::AttemptQuickLogin)
            .Method("SignInWithApple", &A::SignInWithApple);
    }

    using Callback = std::function<void()>;

    static constexpr const char* AppleUserIdKey = "AppleUserId";
    static constexpr const char* AppleIdentityTokenKey = "AppleIdentityToken";

    // How the app restarts after a revocation; the composition root installs the game's restart.
    // Without one a revocation only forgets the identity.
    static void SetRestartApp(std::function<void()> restart);

    bool CheckSupported() const;
    // "" when none is stored.
    std::string GetAppleUserId() const;
    std::string GetAppleIdentityToken() const;
    // Registers the revocation handler and checks the stored user's credential, if any.
    void Initialize(const Callback& onSuccess, const Callback& onFailed);
    void CheckCredentialStatusForUserId(const std::string& appleUserId, const Callback& onSuccess,
                                        const Callback& onFailed);
    void AttemptQuickLogin(const Callback& onSuccess, const Callback& onFailed);
    void SignInWithApple(const Callback& onSuccess, const Callback& onFailed);

protected:
    void Start() override;
    void Update() override;

private:
    void Login(bool quick, const Callback& onSuccess, const Callback& onFailed);
    static void ForgetIdentity();

    bool _authManager = false;
};
