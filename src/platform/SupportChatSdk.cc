// SupportChatSdk: the record, the initialised notification and the polling callback of the
// stand-in.
#include "kestrel/platform/SupportChatSdk.h"

#include <stdexcept>

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Keeps one shared state in which the SDK-side calls leave their arguments, names and callbacks
// for a test or the host to read back. Nothing is called back by itself: RaiseInitialized and
// RaiseUnreadCount run the stored callbacks, so these must be registered first.
struct ChatState
{
    std::vector<SupportChatSdk::InitCall> inits;
    std::vector<std::string> calls;
    std::vector<SupportChatSdk::UserConfig> userInfos;
    std::function<void()> onInitialized;
    std::function<void(int)> onCount;
    bool showing = false;
    std::string languageFailure;
};

ChatState& State()
{
    static ChatState state;
    return state;
}

// Initialised for its side effect, handing Reset to GlobalState.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&SupportChatSdk::Reset);

}  // namespace

void SupportChatSdk::AdditionalSupportFor(const std::string& publishCountryOrRegion)
{
    State().calls.push_back("AdditionalSupportFor:" + publishCountryOrRegion);
}

void SupportChatSdk::Init(const std::string& appKey, const std::string& domain, const std::string& appId,
                          const std::string& language)
{
    // The arguments go to their own list, while the bare name goes to the common record to keep
    // its place among the other calls.
    State().inits.push_back(InitCall{appKey, domain, appId, language});
    State().calls.push_back("Init");
}

void SupportChatSdk::SetOnInitializedCallback(std::function<void()> callback)
{
    // Replaces the earlier callback and leaves no entry in the record.
    State().onInitialized = std::move(callback);
}

void SupportChatSdk::UpdateUserInfo(const UserConfig& config)
{
    State().userInfos.push_back(config);
    State().calls.push_back("UpdateUserInfo");
}

void SupportChatSdk::ResetUserInfo()
{
    // Only recorded; the configurations already collected stay readable through UserInfos.
    State().calls.push_back("ResetUserInfo");
}

void SupportChatSdk::Show()
{
    // Does not change what IsAIHelpShowing returns; SetShowing does that.
    State().calls.push_back("Show");
}

bool SupportChatSdk::IsAIHelpShowing()
{
    return State().showing;
}

void SupportChatSdk::UpdateSDKLanguage(const std::string& language)
{
    // Recorded before the failure check, so a call that throws still appears in the record.
    State().calls.push_back("UpdateSDKLanguage:" + language);
    if (!State().languageFailure.empty())
    {
        throw std::runtime_error(State().languageFailure);
    }
}

void SupportChatSdk::SetNetworkCheckHostAddress(const std::string& hostAddress)
{
    State().calls.push_back("SetNetworkCheckHostAddress:" + hostAddress);
}

void SupportChatSdk::StartUnreadMessageCountPolling(std::function<void(int)> onCount)
{
    State().onCount = std::move(onCount);
    State().calls.push_back("StartUnreadMessageCountPolling");
}

void SupportChatSdk::StopUnreadMessageCountPolling()
{
    // An empty callback is what marks polling as stopped, and makes RaiseUnreadCount return false.
    State().onCount = nullptr;
    State().calls.push_back("StopUnreadMessageCountPolling");
}

std::vector<SupportChatSdk::InitCall> SupportChatSdk::InitCalls()
{
    return State().inits;
}

std::vector<std::string> SupportChatSdk::Calls()
{
    return State().calls;
}

std::vector<SupportChatSdk::UserConfig> SupportChatSdk::UserInfos()
{
    return State().userInfos;
}

void SupportChatSdk::RaiseInitialized()
{
    // Copied: the callback may register another.
    const std::function<void()> callback = State().onInitialized;
    if (callback)
    {
        callback();
    }
}

bool SupportChatSdk::RaiseUnreadCount(int count)
{
    // Copied, since the callback may stop polling and so clear the stored function while it is
    // still running.
    const std::function<void(int)> callback = State().onCount;
    if (!callback)
    {
        return false;
    }
    callback(count);
    return true;
}

void SupportChatSdk::SetShowing(bool showing)
{
    State().showing = showing;
}

void SupportChatSdk::SetLanguageFailure(std::string error)
{
    State().languageFailure = std::move(error);
}

void SupportChatSdk::Reset()
{
    State() = ChatState{};
}

}  // namespace Platform
