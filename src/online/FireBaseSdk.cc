// FireBaseSdk: the dependency-check continuation, the token's preference and the message log.
#include "kestrel/online/FireBaseSdk.h"

#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/FirebaseAnalyticsSDK.h"
#include "kestrel/online/OnlineLog.h"

using Platform::PushSdk;
using VEX::Kestrel::Engine::Log;

// Connects the push SDK to the game: Start begins a dependency check, and its continuation stores
// the app, replaces the two event subscriptions and asks for permission. The subscriptions then
// feed OnTokenReceived, which fills the field and the preference that GetToken reads, and
// OnMessageReceived, which only logs. Callbacks that need the component hold a Ref to it and look
// it up on entry. The two handler ids are set by the continuation and cleared by Unsubscribe, with
// 0 standing for no subscription.
void FireBaseSdk::Start()
{
    Initialize();
}

void FireBaseSdk::OnDestroy()
{
    // Removes the handlers before the base class's own teardown runs.
    Unsubscribe();
    ComponentSingleton<FireBaseSdk>::OnDestroy();
}

// Can be called repeatedly: an id goes back to 0 once its handler is removed, so a second call
// removes nothing. The continuation in Initialize relies on this the first time, when both ids are
// still 0.
void FireBaseSdk::Unsubscribe()
{
    if (m_TokenHandler != 0)
    {
        PushSdk::RemoveTokenReceived(m_TokenHandler);
        m_TokenHandler = 0;
    }
    if (m_MessageHandler != 0)
    {
        PushSdk::RemoveMessageReceived(m_MessageHandler);
        m_MessageHandler = 0;
    }
}

// The steps that depend on the check sit in the callback, so callers learn the outcome from
// CheckAvailable, which stays false until a check has succeeded.
void FireBaseSdk::Initialize()
{
    Log::Info("FireBaseSdk Initialize start");
    ::Engine::Ref<FireBaseSdk> self(this);
    PushSdk::CheckAndFixDependencies(
        [self](PushSdk::DependencyStatus status)
        {
            Networks::OnlineLog::AtPlatformEntry(
                "[FireBaseSdk Initialize]",
                [&]
                {
                    // A null here ends the continuation at once, so the analytics fetch at its end
                    // is left out too.
                    FireBaseSdk* bridge = self.Get();
                    if (bridge == nullptr)
                    {
                        return;
                    }
                    if (status != PushSdk::DependencyStatus::Available)
                    {
                        // Only the flag changes: an app and subscriptions from an earlier
                        // successful check stay as they were.
                        bridge->Available = false;
                        Log::Info("FireBaseSdk Initialize failed");
                        Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                   Platform::ToString(status));
                    }
                    else
                    {
                        // Stored before the flag is raised, so code that sees Available set here
                        // also finds the app assigned.
                        bridge->AppInstance = PushSdk::DefaultApp();
                        bridge->Available = true;
                        // Subscribed once, however often Initialize runs.
                        bridge->Unsubscribe();
                        // The returned id is what RemoveTokenReceived needs later. The handler
                        // looks the component up again at each event, since it may be destroyed
                        // between two of them.
                        bridge->m_TokenHandler = PushSdk::AddTokenReceived(
                            [self](const std::string& sender, const std::string& token)
                            {
                                Networks::OnlineLog::AtPlatformEntry("[FireBaseSdk OnTokenReceived]",
                                                                     [&]
                                                                     {
                                                                         if (FireBaseSdk* b = self.Get())
                                                                         {
                                                                             b->OnTokenReceived(sender,
                                                                                                token);
                                                                         }
                                                                     });
                            });
                        // Has an id of its own, so Unsubscribe can treat the two subscriptions
                        // separately.
                        bridge->m_MessageHandler = PushSdk::AddMessageReceived(
                            [self](const std::string& sender, const PushSdk::Message& message)
                            {
                                Networks::OnlineLog::AtPlatformEntry("[FireBaseSdk OnMessageReceived]",
                                                                     [&]
                                                                     {
                                                                         if (FireBaseSdk* b = self.Get())
                                                                         {
                                                                             b->OnMessageReceived(sender,
                                                                                                  message);
                                                                         }
                                                                     });
                            });
                        // Asked for once both handlers are in place. The callback captures nothing
                        // and calls a static method, so it can log the outcome even if the
                        // component is gone.
                        PushSdk::RequestPermission([](const PushSdk::Task& task)
                                                   { LogTaskCompletion(task, "RequestPermissionAsync"); });
                        Log::Info("FireBaseSdk Initialize success");
                    }
                    // Runs after a failed check as well. The returned future is dropped, because
                    // the fetched id stays readable through GetFirebaseInstanceId.
                    FirebaseAnalyticsSDK::Instance()->GetAnalyticsInstanceId();
                });
        });
}

bool FireBaseSdk::LogTaskCompletion(const PushSdk::Task& task, const std::string& _OperStr)
{
    switch (task.status)
    {
        case PushSdk::Task::Status::Canceled:
            Log::Info(_OperStr + " canceled.");
            return false;
        case PushSdk::Task::Status::Faulted:
            Log::Info(_OperStr + " encounted an error.");
            for (const PushSdk::Task::Error& error : task.errors)
            {
                // The code is optional and is dereferenced only when present: code "X" with text
                // "bad" logs "Error.X: bad", and without a code just "bad".
                Log::Info(
                    (error.messagingErrorCode ? "Error." + *error.messagingErrorCode + ": " : std::string()) +
                    error.text);
            }
            return false;
        case PushSdk::Task::Status::RanToCompletion:
            Log::Info(_OperStr + " completed");
            return true;
        case PushSdk::Task::Status::Created:
            // A task that has not finished logs nothing and takes the false return below.
            break;
    }
    return false;
}

std::string FireBaseSdk::GetToken()
{
    // An empty field means no token is held. While the preference has none either, the field stays
    // empty and the next call asks again.
    if (AppToken.empty())
    {
        AppToken = ::Engine::PlayerPrefs::GetString(AppTokenKey, "");
    }
    return AppToken;
}

void FireBaseSdk::OnTokenReceived(const std::string&, const std::string& token)
{
    AppToken = token;
    ::Engine::PlayerPrefs::SetString(AppTokenKey, token);
    Log::Info("Received Registration Token: " + Networks::OnlineLog::IdentifierShape(token));
}

void FireBaseSdk::OnMessageReceived(const std::string& sender, const PushSdk::Message& message)
{
    Log::Info("Received a new message from: " + sender);
    if (message.notification)
    {
        Log::Info("title: " + message.notification->title);
        Log::Info("body: " + message.notification->body);
        // A second optional inside the first: the notification and its channel id must each be
        // tested before they are dereferenced.
        if (message.notification->androidChannelId)
        {
            Log::Info("android channel_id: " + *message.notification->androidChannelId);
        }
    }
    if (!sender.empty())
    {
        Log::Info("from: " + sender);
    }
    if (!message.link.empty())
    {
        Log::Info("link: " + message.link);
    }
    if (!message.data.empty())
    {
        Log::Info("data:");
        for (const auto& [key, value] : message.data)
        {
            Log::Info("  " + key + ": " + value);
        }
    }
}
