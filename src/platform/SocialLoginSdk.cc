// SocialLoginSdk: the scripted results and the record of the stand-in.
#include "kestrel/platform/SocialLoginSdk.h"

#include <charconv>
#include <stdexcept>

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Keeps one shared state that the scripting calls fill and the SDK-side calls answer from. Most
// SDK-side calls first append a line to the record; those with a completion callback then run it
// before they return. A scripted login, status, share or Graph result is used up by the next
// matching request, after which the default answer is back, so a test scripts a result before
// making the request. The token links the calls: a successful login or a direct set stores it, and
// logout clears it.
struct LoginState
{
    bool initialized = false;
    bool initializeOutcome = true;
    std::function<void(bool)> onHide;
    std::vector<std::string> calls;
    // Kept apart from the result because an empty login is itself a scripted answer, the null
    // result; the optional alone could not tell that from nothing scripted.
    bool scripted = false;
    std::optional<SocialLoginSdk::LoginResult> login;
    std::optional<SocialLoginSdk::LoginStatusResult> status;
    bool shareScripted = false;
    std::optional<SocialLoginSdk::ShareResult> share;
    std::optional<SocialLoginSdk::GraphResult> graph;
    // Unlike the scripted results this is not used up: each Graph request throws until it is set
    // to an empty text or the state is reset.
    std::string graphFailure;
    std::optional<SocialLoginSdk::AccessToken> token;
    std::optional<SocialLoginSdk::Profile> profile;
    // Empty until the flag is first set, which keeps "not set" apart from false.
    std::optional<bool> tracking;
};

// A function-local static is built on first use, so static initialisers in other files can call in
// here whatever order they run in.
LoginState& State()
{
    static LoginState state;
    return state;
}

// The value is not read; the initialiser is there to hand Reset to GlobalState.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&SocialLoginSdk::Reset);

// The common end of both login calls: picks the result, stores the token of a success, then calls
// back.
void Complete(const SocialLoginSdk::LoginCallback& done)
{
    LoginState& state = State();
    std::optional<SocialLoginSdk::LoginResult> result = SocialLoginSdk::LoginResult{};
    result->cancelled = true;
    if (state.scripted)
    {
        result = state.login;
        // Cleared before the callback runs, so a login started inside it does not get the same
        // result again.
        state.scripted = false;
    }
    // An error dictionary counts as failure even when it has no entries. A failed or cancelled
    // login leaves an earlier token in place.
    if (result && result->error.empty() && !result->errorDictionary && !result->cancelled &&
        result->accessToken)
    {
        // Stored before the callback, which can therefore already see IsLoggedIn as true.
        state.token = result->accessToken;
    }
    if (done)
    {
        done(result);
    }
}

}  // namespace

bool SocialLoginSdk::IsInitialized()
{
    return State().initialized;
}

void SocialLoginSdk::Init(const std::function<void()>& onInitComplete, std::function<void(bool)> onHideUnity)
{
    LoginState& state = State();
    state.calls.push_back("Init");
    state.onHide = std::move(onHideUnity);
    // With the outcome set to false the completion callback still runs; it has to ask
    // IsInitialized to learn the result.
    state.initialized = state.initializeOutcome;
    if (onInitComplete)
    {
        onInitComplete();
    }
}

void SocialLoginSdk::ActivateApp()
{
    State().calls.push_back("ActivateApp");
}

void SocialLoginSdk::LogAppEvent(const std::string& name)
{
    State().calls.push_back("LogAppEvent:" + name);
}

void SocialLoginSdk::LogPurchase(float amount)
{
    char text[32];
    // to_chars writes no terminating null, so the text is built from the two pointers. It gives
    // the shortest form that reads back as the same float: 4.99f is recorded as
    // "LogPurchase:4.99".
    const auto end = std::to_chars(text, text + sizeof text, amount).ptr;
    State().calls.push_back("LogPurchase:" + std::string(text, end));
}

void SocialLoginSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              const LoginCallback& done)
{
    std::string call = "LogInWithReadPermissions:";
    for (size_t i = 0; i < permissions.size(); ++i)
    {
        // Commas go only between entries: "a" and "b" give "a,b", and an empty list leaves nothing
        // after the colon.
        call += (i == 0 ? "" : ",") + permissions[i];
    }
    State().calls.push_back(call);
    Complete(done);
}

void SocialLoginSdk::LogInWithLimitedTracking(const std::vector<std::string>& permissions,
                                              const std::optional<std::string>& nonce,
                                              const LoginCallback& done)
{
    // Records how many permissions there were and whether a nonce came, not their text: two
    // without a nonce give "LogInWithLimitedTracking:2,no nonce". An empty nonce still counts as
    // one.
    State().calls.push_back("LogInWithLimitedTracking:" + std::to_string(permissions.size()) +
                            (nonce ? ",nonce" : ",no nonce"));
    Complete(done);
}

void SocialLoginSdk::LogOut()
{
    State().calls.push_back("LogOut");
    // Only the token goes; the current profile stays until it is set again or the state is reset.
    State().token.reset();
}

bool SocialLoginSdk::IsLoggedIn()
{
    return State().token.has_value();
}

std::optional<SocialLoginSdk::AccessToken> SocialLoginSdk::CurrentAccessToken()
{
    return State().token;
}

void SocialLoginSdk::RetrieveLoginStatus(const std::function<void(const LoginStatusResult&)>& done)
{
    LoginState& state = State();
    state.calls.push_back("RetrieveLoginStatus");
    LoginStatusResult result;
    // Unscripted, the lookup reports failure, as its result has no cancelled flag.
    result.failed = true;
    if (state.status)
    {
        result = *state.status;
        state.status.reset();
    }
    if (done)
    {
        done(result);
    }
}

void SocialLoginSdk::ShareLink(const std::string& uri, const std::string&, const std::string&,
                               const std::function<void(const std::optional<ShareResult>&)>& done)
{
    LoginState& state = State();
    state.calls.push_back("ShareLink:" + uri);
    std::optional<ShareResult> result = ShareResult{};
    result->cancelled = true;
    if (state.shareScripted)
    {
        result = state.share;
        // The flag, not the stored result, decides whether a share is scripted, so clearing it is
        // enough.
        state.shareScripted = false;
    }
    if (done)
    {
        done(result);
    }
}

void SocialLoginSdk::API(const std::string& query, int httpMethod,
                         const std::map<std::string, std::string>& form,
                         const std::function<void(const GraphResult&)>& done)
{
    LoginState& state = State();
    // Checked first: a failed send is not recorded, does not call back and leaves a scripted
    // result for a later request.
    if (!state.graphFailure.empty())
    {
        throw std::runtime_error(state.graphFailure);
    }
    state.calls.push_back("API:" + query + "," + std::to_string(httpMethod) + "," +
                          std::to_string(form.size()));
    // Copied out before the reset, so the callback can script the next answer without touching
    // this one.
    const GraphResult result = state.graph.value_or(GraphResult{});
    state.graph.reset();
    if (done)
    {
        done(result);
    }
}

void SocialLoginSdk::SetAdvertiserTrackingEnabled(bool enabled)
{
    State().tracking = enabled;
}

std::optional<bool> SocialLoginSdk::AdvertiserTrackingEnabled()
{
    return State().tracking;
}

std::optional<SocialLoginSdk::Profile> SocialLoginSdk::CurrentProfile()
{
    return State().profile;
}

std::vector<std::string> SocialLoginSdk::Calls()
{
    return State().calls;
}

void SocialLoginSdk::SetInitializeOutcome(bool initialized)
{
    // Takes effect at the next Init; IsInitialized does not change until then.
    State().initializeOutcome = initialized;
}

void SocialLoginSdk::ScriptLogin(std::optional<LoginResult> result)
{
    State().scripted = true;
    State().login = std::move(result);
}

void SocialLoginSdk::ScriptLoginStatus(LoginStatusResult result)
{
    State().status = std::move(result);
}

void SocialLoginSdk::ScriptShare(std::optional<ShareResult> result)
{
    State().shareScripted = true;
    State().share = std::move(result);
}

void SocialLoginSdk::ScriptGraph(GraphResult result)
{
    State().graph = std::move(result);
}

void SocialLoginSdk::SetGraphSendFailure(std::string error)
{
    State().graphFailure = std::move(error);
}

void SocialLoginSdk::SetCurrentAccessToken(std::optional<AccessToken> token)
{
    // Sets the login state directly, with no callback and no entry in the record; nullopt means
    // logged out.
    State().token = std::move(token);
}

void SocialLoginSdk::SetCurrentProfile(std::optional<Profile> profile)
{
    State().profile = std::move(profile);
}

void SocialLoginSdk::RaiseHideUnity(bool isGameShown)
{
    // A copy: the callback may start a new Init.
    const std::function<void(bool)> onHide = State().onHide;
    if (onHide)
    {
        onHide(isGameShown);
    }
}

void SocialLoginSdk::Reset()
{
    // Assigns over the same object, so references from State() stay valid. The initialise outcome
    // returns to true and the hide callback is dropped.
    State() = LoginState{};
}

}  // namespace Platform
