// SupportChatSdk: stands in for the support-chat SDK (initialisation with key, domain, id and
// language, region support, the initialised notification, user data, the conversation screen,
// language, network-check host, user reset, unread-message polling); records what it is asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform
{

// Answers like a device that cannot reach the service: it never reports itself initialised and
// never polls, unless a test or the host raises the notification or a count. Main thread only.
class SupportChatSdk
{
public:
    SupportChatSdk() = delete;

    struct UserConfig
    {
        std::string userId;
        std::string userName;
        std::string userTags;
        std::string customData;

        bool operator==(const UserConfig&) const = default;
    };

    static void AdditionalSupportFor(const std::string& publishCountryOrRegion);
    // Key, domain and id are kept as given; the record shows only that they were.
    static void Init(const std::string& appKey, const std::string& domain, const std::string& appId,
                     const std::string& language);
    static void SetOnInitializedCallback(std::function<void()> callback);
    static void UpdateUserInfo(const UserConfig& config);
    static void ResetUserInfo();
    static void Show();
    static bool IsAIHelpShowing();
    // Throws std::runtime_error when a test has set a language failure.
    static void UpdateSDKLanguage(const std::string& language);
    static void SetNetworkCheckHostAddress(const std::string& hostAddress);
    static void StartUnreadMessageCountPolling(std::function<void(int)> onCount);
    static void StopUnreadMessageCountPolling();

    // Test and host side.
    struct InitCall
    {
        std::string appKey;
        std::string domain;
        std::string appId;
        std::string language;
    };
    static std::vector<InitCall> InitCalls();
    // Every other call, as "Name" or "Name:argument", in order.
    static std::vector<std::string> Calls();
    static std::vector<UserConfig> UserInfos();
    static void RaiseInitialized();
    // Delivers a count to the polling callback; false when nothing polls.
    static bool RaiseUnreadCount(int count);
    static void SetShowing(bool showing);
    static void SetLanguageFailure(std::string error);
    static void Reset();
};

}  // namespace Platform
