// AppleSignInPlugin: the scripted answers, the queue the pump drains and the record.
#include "kestrel/platform/AppleSignInPlugin.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Plays the plugin's side of sign-in from one shared state: requests are recorded, their answers
// are chosen at once, and the callbacks wait in a queue. CreateAuthManager has to come first,
// since credential and login requests are dropped without it. Update then empties the queue and
// runs the callbacks in the order they were queued. Revocation notices travel through the same
// queue but need no manager.
struct AppleState
{
    bool supported = true;
    bool manager = false;
    std::vector<std::function<void()>> waiting;
    std::optional<AppleSignInPlugin::StateAnswer> stateAnswer;
    std::optional<AppleSignInPlugin::LoginAnswer> loginAnswer;
    std::function<void(const std::string&)> revoked;
    std::vector<std::string> calls;
};

AppleState& State()
{
    static AppleState state;
    return state;
}

// Hands Reset to the global state at static initialization; the constant exists only to make that
// call happen.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AppleSignInPlugin::Reset);

// Shared by both logins, which differ only in the name recorded.
void Login(const char* name, const AppleSignInPlugin::LoginArgs& args,
           std::function<void(const AppleSignInPlugin::Credential&)> onSuccess,
           std::function<void(const AppleSignInPlugin::Error&)> onError)
{
    AppleState& state = State();
    // Without a manager neither callback ever runs, no call is recorded, and a scripted answer
    // stays for a later login.
    if (!state.manager)
    {
        return;
    }
    // Both scopes give "QuickLogin:email+name", the name alone "QuickLogin:+name", and neither
    // "QuickLogin:". The nonce and state are not recorded.
    state.calls.push_back(std::string(name) + ":" + (args.requestEmail ? "email" : "") +
                          (args.requestFullName ? "+name" : ""));
    AppleSignInPlugin::LoginAnswer answer = state.loginAnswer.value_or(AppleSignInPlugin::Error{
        AppleSignInPlugin::AuthorizationErrorCode::Canceled, "The user canceled the authorization."});
    // A scripted answer serves one login; the next one is cancelled again unless another is
    // scripted.
    state.loginAnswer.reset();
    // The answer is captured by value, so scripting or resetting later does not change a login
    // already waiting.
    state.waiting.push_back(
        [answer, onSuccess, onError]
        {
            if (const auto* credential = std::get_if<AppleSignInPlugin::Credential>(&answer))
            {
                if (onSuccess)
                    onSuccess(*credential);
            }
            else if (onError)
            {
                onError(std::get<AppleSignInPlugin::Error>(answer));
            }
        });
}

}  // namespace

bool AppleSignInPlugin::IsCurrentPlatformSupported()
{
    return State().supported;
}

void AppleSignInPlugin::CreateAuthManager()
{
    // Calling this again only adds another record; waiting answers and scripts are kept.
    State().manager = true;
    State().calls.push_back("CreateAuthManager");
}

bool AppleSignInPlugin::HasAuthManager()
{
    return State().manager;
}

void AppleSignInPlugin::Update()
{
    // Answers queued by what runs here wait for the next Update.
    std::vector<std::function<void()>> due;
    // Swapping also keeps the loop valid when a callback makes a new request, which would
    // otherwise grow the vector being walked.
    due.swap(State().waiting);
    for (const auto& deliver : due)
    {
        deliver();
    }
}

void AppleSignInPlugin::GetCredentialState(const std::string& userId,
                                           std::function<void(CredentialState)> onSuccess,
                                           std::function<void(const Error&)> onError)
{
    AppleState& state = State();
    if (!state.manager)
    {
        return;
    }
    // Records the length of the user id instead of its text: "abc" gives "GetCredentialState:3".
    state.calls.push_back("GetCredentialState:" + std::to_string(userId.size()));
    const StateAnswer answer = state.stateAnswer.value_or(CredentialState::NotFound);
    // Used up by this request, as with logins; the next one answers NotFound unless scripted
    // again.
    state.stateAnswer.reset();
    state.waiting.push_back(
        [answer, onSuccess, onError]
        {
            if (const auto* credentialState = std::get_if<CredentialState>(&answer))
            {
                if (onSuccess)
                    onSuccess(*credentialState);
            }
            else if (onError)
            {
                onError(std::get<Error>(answer));
            }
        });
}

void AppleSignInPlugin::QuickLogin(const LoginArgs& args, std::function<void(const Credential&)> onSuccess,
                                   std::function<void(const Error&)> onError)
{
    Login("QuickLogin", args, std::move(onSuccess), std::move(onError));
}

void AppleSignInPlugin::LoginWithAppleId(const LoginArgs& args,
                                         std::function<void(const Credential&)> onSuccess,
                                         std::function<void(const Error&)> onError)
{
    Login("LoginWithAppleId", args, std::move(onSuccess), std::move(onError));
}

void AppleSignInPlugin::SetCredentialsRevokedCallback(std::function<void(const std::string&)> callback)
{
    State().revoked = std::move(callback);
}

void AppleSignInPlugin::SetSupported(bool supported)
{
    State().supported = supported;
}

void AppleSignInPlugin::ScriptCredentialState(StateAnswer answer)
{
    State().stateAnswer = std::move(answer);
}

void AppleSignInPlugin::ScriptLogin(LoginAnswer answer)
{
    State().loginAnswer = std::move(answer);
}

void AppleSignInPlugin::RaiseRevoked(std::string text)
{
    State().waiting.push_back(
        [text = std::move(text)]
        {
            // Looked up at delivery, so the callback set by then is the one that gets the notice.
            // The copy lets it replace or clear itself while running.
            const auto revoked = State().revoked;
            if (revoked)
            {
                revoked(text);
            }
        });
}

std::vector<std::string> AppleSignInPlugin::Calls()
{
    return State().calls;
}

void AppleSignInPlugin::Reset()
{
    // Also drops waiting answers, so their callbacks never run, and removes the manager, so it
    // must be created again.
    State() = AppleState{};
}

const char* ToString(AppleSignInPlugin::AuthorizationErrorCode code)
{
    switch (code)
    {
        case AppleSignInPlugin::AuthorizationErrorCode::Unknown:
            return "Unknown";
        case AppleSignInPlugin::AuthorizationErrorCode::Canceled:
            return "Canceled";
        case AppleSignInPlugin::AuthorizationErrorCode::InvalidResponse:
            return "InvalidResponse";
        case AppleSignInPlugin::AuthorizationErrorCode::NotHandled:
            return "NotHandled";
        case AppleSignInPlugin::AuthorizationErrorCode::Failed:
            return "Failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Unknown";
}

}  // namespace Platform
