// AIHelpManager: the initialisation gate, the kept user data and the unread-count poll.
#include "kestrel/online/AIHelpManager.h"

#include <mutex>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/OnlineLog.h"

using Platform::SupportChatSdk;
using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Engine::Log;

namespace
{

// Deployment settings are checked for their form and kept under a lock, then copied out to start
// the support-chat SDK. The SDK's initialised callback opens a gate: it sets _initialized, hands
// over the kept user data and starts the unread-count poll, whose counts reach MessageCount and
// the script callback. Settings have to be given before Init runs, since an empty key ends the
// start with an error log. User data given early waits in m_UserConfig, while calls such as
// ShowHelp and ResetUserInfo do nothing until the gate is open.
struct Settings
{
    std::mutex lock;
    std::string appKey;
    std::string domain;
    std::string appId;
};

// A function-local static is built on first use, so callers in other static initialisers need not
// care about start-up order.
Settings& CurrentSettings()
{
    static Settings settings;
    return settings;
}

// The strings are cleared in place because the mutex beside them cannot be assigned. Afterwards
// the empty appKey stops InitSdk until SetDeploymentSettings is called again.
void ForgetSettings()
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    settings.appKey.clear();
    settings.domain.clear();
    settings.appId.clear();
}

// The bool exists so that Join is called during static initialisation; nothing reads it.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&ForgetSettings);

// Capitals A to F are refused. Empty text would pass, but IsFirmText hands over exactly 32
// characters.
bool IsLowerHex(std::string_view text)
{
    for (char c : text)
    {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
        {
            return false;
        }
    }
    return true;
}

// word + infix + 32 lower-case hex digits, the word in letters of [first, last].
bool IsFirmText(std::string_view text, size_t length, std::string_view infix, char first, char last)
{
    // The size is settled first because the offsets below are worked out from length, not from the
    // text.
    if (text.size() != length)
    {
        return false;
    }
    // An app key leaves 49 - 5 - 32 = 12 letters for the word, and an app id 54 - 10 - 32 = 12.
    // The arithmetic is unsigned, so length must be at least the infix plus 32.
    const size_t wordLength = length - infix.size() - 32;
    const std::string_view word = text.substr(0, wordLength);
    if (word.empty() || text.substr(wordLength, infix.size()) != infix ||
        !IsLowerHex(text.substr(length - 32)))
    {
        return false;
    }
    for (char c : word)
    {
        if (c < first || c > last)
        {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AIHelpManager::IsAppKey(std::string_view key)
{
    return IsFirmText(key, 49, "_app_", 'A', 'Z');
}

bool AIHelpManager::IsAppId(std::string_view id)
{
    return IsFirmText(id, 54, "_platform_", 'a', 'z');
}

bool AIHelpManager::IsDomain(std::string_view domain)
{
    // The loop finds an empty label only on meeting a dot, so the last dot of "a.b." would pass
    // without the test here. The empty test must precede front() and back().
    if (domain.empty() || domain.size() > 253 || domain.front() == '.' || domain.back() == '.')
    {
        return false;
    }
    // Length of the current label. In "a..b" the first dot resets it to 0 and the second dot then
    // fails.
    size_t label = 0;
    for (char c : domain)
    {
        if (c == '.')
        {
            if (label == 0)
            {
                return false;
            }
            label = 0;
            continue;
        }
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        // The count rises only for an allowed character; the 64th in one label fails, as DNS
        // allows 63.
        if (!ok || ++label > 63)
        {
            return false;
        }
    }
    return true;
}

void AIHelpManager::SetDeploymentSettings(std::string_view appKey, std::string_view domain,
                                          std::string_view appId)
{
    // All three checks come before the first assignment, so a refused value leaves the earlier
    // settings whole.
    if (!IsAppKey(appKey))
    {
        throw ArgumentException("The support-chat app key does not have its form.", "appKey");
    }
    if (!IsDomain(domain))
    {
        throw ArgumentException("The support-chat domain is not a host name.", "domain");
    }
    if (!IsAppId(appId))
    {
        throw ArgumentException("The support-chat app id does not have its form.", "appId");
    }
    Settings& settings = CurrentSettings();
    // One lock spans the three assignments, so InitSdk cannot copy a key from one call and a
    // domain from another.
    std::lock_guard guard(settings.lock);
    settings.appKey = std::string(appKey);
    settings.domain = std::string(domain);
    settings.appId = std::string(appId);
}

void AIHelpManager::Init()
{
    ComponentSingleton<AIHelpManager>::Init();
    InitWithDeviceInfo();
}

void AIHelpManager::OnDestroy()
{
    // A count after this would reach a component that is gone.
    SupportChatSdk::StopUnreadMessageCountPolling();
    // If the notification still fired, it could start the poll that was just stopped.
    SupportChatSdk::SetOnInitializedCallback(nullptr);
    ComponentSingleton<AIHelpManager>::OnDestroy();
}

void AIHelpManager::InitWithDeviceInfo()
{
    InitSdk();
}

void AIHelpManager::InitWithUserInfo(const std::string& userId, const std::string& userName,
                                     const std::string& userTags, const std::string& jsonCustomData)
{
    // Stored before the start, so the data is in place when the initialised callback looks for it.
    m_UserConfig = UserConfig{userId, userName, userTags, jsonCustomData};
    InitSdk();
}

void AIHelpManager::InitSdk()
{
    std::string appKey, domain, appId;
    {
        // Copies are taken in a short scope so that the lock is released before the log and SDK
        // calls.
        Settings& settings = CurrentSettings();
        std::lock_guard guard(settings.lock);
        appKey = settings.appKey;
        domain = settings.domain;
        appId = settings.appId;
    }
    // Testing the key is enough: the three values are stored together after their checks and
    // cleared together.
    if (appKey.empty())
    {
        Log::Error("[AIHelpManager] The support-chat settings are not in the deployment configuration.");
        return;
    }
    // The flag is read at this moment only, so changing it later has no effect until the next
    // InitSdk.
    if (USER_FROM_MAINLAND_CHINA)
    {
        SupportChatSdk::AdditionalSupportFor("CN");
    }
    SupportChatSdk::Init(appKey, domain, appId, LANGUAGE);
    ::Engine::Ref<AIHelpManager> self(this);
    // The lambda captures a Ref instead of this and looks the manager up on each call; null means
    // it is gone and the notification is dropped.
    SupportChatSdk::SetOnInitializedCallback(
        [self]
        {
            Networks::OnlineLog::AtPlatformEntry("[AIHelpManager OnAIHelpInitializedCallback]",
                                                 [&]
                                                 {
                                                     if (AIHelpManager* manager = self.Get())
                                                     {
                                                         manager->OnAIHelpInitializedCallback();
                                                     }
                                                 });
        });
}

void AIHelpManager::OnAIHelpInitializedCallback()
{
    _initialized = true;
    if (m_UserConfig)
    {
        SupportChatSdk::UpdateUserInfo(*m_UserConfig);
    }
    ::Engine::Ref<AIHelpManager> self(this);
    SupportChatSdk::StartUnreadMessageCountPolling(
        [self](int count)
        {
            Networks::OnlineLog::AtPlatformEntry("[AIHelpManager OnMessageCountArrived]",
                                                 [&]
                                                 {
                                                     if (AIHelpManager* manager = self.Get())
                                                     {
                                                         manager->OnMessageCountArrivedCallback(count);
                                                     }
                                                 });
        });
}

void AIHelpManager::UpdateUserInfo(const UserConfig& config)
{
    // This overload leaves m_UserConfig alone, so its data is not sent again when the SDK reports
    // itself initialised.
    SupportChatSdk::UpdateUserInfo(config);
}

void AIHelpManager::UpdateUserInfo(const std::string& userId, const std::string& userName,
                                   const std::string& userTags, const std::string& jsonCustomData)
{
    // The whole record is replaced, so of several calls made before initialisation the last one
    // wins.
    m_UserConfig = UserConfig{userId, userName, userTags, jsonCustomData};
    if (_initialized)
    {
        SupportChatSdk::UpdateUserInfo(*m_UserConfig);
    }
}

void AIHelpManager::ShowHelp()
{
    if (_initialized)
    {
        SupportChatSdk::Show();
    }
}

void AIHelpManager::ShowHelp(const std::string&, const std::string&) {}

void AIHelpManager::UpdateSDKLanguage(const std::string& language)
{
    if (!_initialized)
    {
        return;
    }
    try
    {
        SupportChatSdk::UpdateSDKLanguage(language);
    }
    catch (const std::exception& e)
    {
        Log::ErrorFormat("UpdateSDKLanguage {0}", e.what());
    }
}

bool AIHelpManager::IsAIHelpShowing() const
{
    return _initialized && SupportChatSdk::IsAIHelpShowing();
}

void AIHelpManager::NetWorkCheck(const std::string& hostAddress)
{
    if (_initialized)
    {
        SupportChatSdk::SetNetworkCheckHostAddress(hostAddress);
    }
}

void AIHelpManager::ResetUserInfo()
{
    if (_initialized)
    {
        SupportChatSdk::ResetUserInfo();
    }
}

void AIHelpManager::OnMessageCountArrivedCallback(int msgCount)
{
    Log::InfoFormat("收到消息{0} {1}", msgCount, OnMessageCountArrived ? "callback set" : "no callback");
    // Stored before the callback runs, so a handler that reads MessageCount sees the new count.
    MessageCount = msgCount;
    if (OnMessageCountArrived)
    {
        // Lua's error must not skip the closing line.
        Networks::OnlineLog::AtPlatformEntry("[AIHelpManager OnMessageCountArrived]",
                                             [&] { OnMessageCountArrived(msgCount); });
    }
    Log::InfoFormat("收到消息结束{0}", msgCount);
}
