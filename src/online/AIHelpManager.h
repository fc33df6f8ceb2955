// AIHelpManager: the bridge to the support-chat SDK: initialisation with the deployment's key,
// domain and id, the player's user data and language, the conversation screen, and the polled
// unread-message count handed to Lua.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kestrel/platform/SupportChatSdk.h"
#include "kestrel/shell/ComponentSingleton.h"

// Until the SDK reports itself initialised, the operations that need it do nothing. The key,
// domain and id are deployment settings, given before the first access (the composition root
// reads them from the deployment configuration); without them the SDK is not initialised and an
// error is logged. Polling stops when the component is destroyed. Main thread only.
class AIHelpManager : public ComponentSingleton<AIHelpManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using S = const std::string&;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("USER_FROM_MAINLAND_CHINA", &AIHelpManager::USER_FROM_MAINLAND_CHINA)
            // A C++ callable cannot go back to Lua, so reading it gives nil.
            .Property(
                "OnMessageCountArrived", +[](const AIHelpManager&) { return nullptr; },
                +[](AIHelpManager& m, std::function<void(int)> f) { m.OnMessageCountArrived = std::move(f); })
            .Field("MessageCount", &AIHelpManager::MessageCount)
            .Static(
                "Instance", +[] { return AIHelpManager::Instance(); })
            .Method("InitWithDeviceInfo", &AIHelpManager::InitWithDeviceInfo)
            .Method("InitWithUserInfo", &AIHelpManager::InitWithUserInfo)
            .Method(
                "UpdateUserInfo", +[](AIHelpManager& m, S id, S name, S tags, S data)
                                  { m.UpdateUserInfo(id, name, tags, data); })
            .Method(
                "ShowHelp", +[](AIHelpManager& m) { m.ShowHelp(); })
            .Method(
                "ShowHelp",
                +[](AIHelpManager& m, S entranceId, S welcome) { m.ShowHelp(entranceId, welcome); })
            .Method("UpdateSDKLanguage", &AIHelpManager::UpdateSDKLanguage)
            .Method("IsAIHelpShowing", &AIHelpManager::IsAIHelpShowing)
            .Method("NetWorkCheck", &AIHelpManager::NetWorkCheck)
            .Method("IsInitialized", &AIHelpManager::IsInitialized)
            .Method("ResetUserInfo", &AIHelpManager::ResetUserInfo);
    }

    using UserConfig = Platform::SupportChatSdk::UserConfig;

    static constexpr const char* LANGUAGE = "en";

    // The deployment's settings; each is checked for its form (ArgumentException naming the
    // setting, never its value): the key is 49 characters, a firm word in capitals, "_app_" and
    // 32 lower-case hex digits; the id 54, the firm word in lower case, "_platform_" and 32 hex
    // digits; the domain a host name.
    static void SetDeploymentSettings(std::string_view appKey, std::string_view domain,
                                      std::string_view appId);
    static bool IsAppKey(std::string_view key);
    static bool IsAppId(std::string_view id);
    static bool IsDomain(std::string_view domain);

    void Init() override;
    void InitWithDeviceInfo();
    void InitWithUserInfo(const std::string& userId, const std::string& userName, const std::string& userTags,
                          const std::string& jsonCustomData);
    // The SDK's initialised notification: applies the kept user data and starts the polling.
    void OnAIHelpInitializedCallback();
    // At once, initialised or not.
    void UpdateUserInfo(const UserConfig& config);
    // Kept; handed to the SDK only once initialised.
    void UpdateUserInfo(const std::string& userId, const std::string& userName, const std::string& userTags,
                        const std::string& jsonCustomData);
    void ShowHelp();
    void ShowHelp(const std::string& entranceId, const std::string& welcomeMessage);
    // An SDK error is logged as "UpdateSDKLanguage {0}".
    void UpdateSDKLanguage(const std::string& language);
    bool IsAIHelpShowing() const;
    void NetWorkCheck(const std::string& hostAddress);
    bool IsInitialized() const { return _initialized; }
    void ResetUserInfo();
    // The polled count: kept in MessageCount and handed to OnMessageCountArrived; an error of that
    // callback is logged.
    void OnMessageCountArrivedCallback(int msgCount);

    bool USER_FROM_MAINLAND_CHINA = false;
    std::function<void(int)> OnMessageCountArrived;
    int MessageCount = 0;

protected:
    void OnDestroy() override;

private:
    void InitSdk();

    bool _initialized = false;
    std::optional<UserConfig> m_UserConfig;
};
