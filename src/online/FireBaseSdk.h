// FireBaseSdk: the bridge to the push-messaging SDK: dependency check, registration token (kept
// in the preferences across restarts), notification permission, incoming messages; it starts the
// app-analytics bridge.
#pragma once

#include <optional>
#include <string>

#include "kestrel/platform/PushSdk.h"
#include "kestrel/shell/ComponentSingleton.h"

// Starts the SDK when the component starts; its event subscriptions end when it is destroyed.
// The token reaches the log as its shape only. Main thread only.
class FireBaseSdk : public ComponentSingleton<FireBaseSdk>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Static(
             "Instance", +[] { return FireBaseSdk::Instance(); })
            .Method("Initialize", &FireBaseSdk::Initialize)
            .Method("CheckAvailable", &FireBaseSdk::CheckAvailable)
            .Method("GetToken", &FireBaseSdk::GetToken);
    }

    static constexpr const char* AppTokenKey = "FireBaseToken";

    // Checks the SDK's dependencies; when they are available keeps the default app, subscribes to
    // the token and message events and asks for notification permission. Either way it then
    // fetches the app-analytics instance id.
    void Initialize();
    // Logs how an SDK task ended; true only when it completed.
    static bool LogTaskCompletion(const Platform::PushSdk::Task& task, const std::string& _OperStr);
    std::optional<Platform::PushSdk::App> GetAppInstance() const { return AppInstance; }
    bool CheckAvailable() const { return Available; }
    // The token, loaded from the preference "FireBaseToken" while none is held ("" when absent).
    std::string GetToken();
    // Keeps the token here and in the preference.
    void OnTokenReceived(const std::string& sender, const std::string& token);
    // Logs the message; nothing else.
    void OnMessageReceived(const std::string& sender, const Platform::PushSdk::Message& message);

    std::optional<Platform::PushSdk::App> AppInstance;
    std::string AppToken;
    bool Available = false;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    int m_TokenHandler = 0;
    int m_MessageHandler = 0;
};
