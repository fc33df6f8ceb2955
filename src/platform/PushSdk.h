// PushSdk: stands in for the push-messaging SDK (dependency check, default app, registration
// token and message events, notification permission); records what it is asked.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{

// Answers like a device without the push service: the dependency check completes at once with
// "UnavailableMissing" and no token or message ever arrives, unless a test or the host sets a
// status or raises the events. Completions run on the calling thread. Main thread only.
class PushSdk
{
public:
    PushSdk() = delete;

    enum class DependencyStatus
    {
        Available,
        UnavailableDisabled,
        UnavailableMissing,
        UnavailableOther,
    };

    // A finished SDK task: how it ended and, when faulted, its flattened inner errors.
    struct Task
    {
        enum class Status
        {
            Created,
            Canceled,
            Faulted,
            RanToCompletion,
        };
        struct Error
        {
            std::string text;
            // Set when the error is the SDK's own messaging error: its code's name.
            std::optional<std::string> messagingErrorCode;
        };
        Status status = Status::RanToCompletion;
        std::vector<Error> errors;
    };

    struct Notification
    {
        std::string title;
        std::string body;
        // Set when the notification carries Android parameters.
        std::optional<std::string> androidChannelId;
    };

    struct Message
    {
        std::optional<Notification> notification;
        std::string link;
        std::vector<std::pair<std::string, std::string>> data;
    };

    // The SDK's app object; the default app is named "[DEFAULT]".
    struct App
    {
        std::string name;
    };

    using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;
    using MessageHandler = std::function<void(const std::string& sender, const Message& message)>;

    static void CheckAndFixDependencies(const std::function<void(DependencyStatus)>& onComplete);
    static App DefaultApp();
    // Handlers by id, removed by id; an unknown id is ignored.
    static int AddTokenReceived(TokenHandler handler);
    static void RemoveTokenReceived(int id);
    static int AddMessageReceived(MessageHandler handler);
    static void RemoveMessageReceived(int id);
    static void RequestPermission(const std::function<void(const Task&)>& onComplete);
    static int PermissionRequests();

    // Test and host side.
    static void SetDependencyStatus(DependencyStatus status);
    static void SetPermissionOutcome(Task outcome);
    static void RaiseTokenReceived(const std::string& sender, const std::string& token);
    static void RaiseMessageReceived(const std::string& sender, const Message& message);
    static size_t HandlerCount();
    static void Reset();
};

// The status's name, as the SDK prints it.
const char* ToString(PushSdk::DependencyStatus status);

}  // namespace Platform
