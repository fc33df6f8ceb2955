// AttributionSdk: stands in for the attribution SDK (session parameters, start with a
// configuration, device ids, the Google advertising id); records what it is asked.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{

// Answers like a device without attribution or Google Play services: the ids are empty (a test
// or the host may set them) and the advertising-id request answers at once with the set value.
// A start without an app token is refused and recorded as not started. Main thread only.
class AttributionSdk
{
public:
    AttributionSdk() = delete;

    enum class Environment
    {
        Sandbox,
        Production,
    };

    enum class LogLevel
    {
        Verbose,
        Debug,
        Info,
        Warn,
        Error,
        Assert,
        Suppress,
    };

    struct Config
    {
        std::string appToken;
        Environment environment = Environment::Sandbox;
        bool allowSuppressLogLevel = false;
        LogLevel logLevel = LogLevel::Info;
        std::string fbAppId;
    };

    static void AddSessionCallbackParameter(const std::string& key, const std::string& value);
    // In the order added.
    static std::vector<std::pair<std::string, std::string>> SessionCallbackParameters();

    // Starts the SDK; refused (IsStarted stays false) when the app token is empty.
    static void Start(const Config& config);
    static bool IsStarted();
    // The configuration of the last start request, refused or not.
    static Config LastConfig();
    static int StartRequests();

    static std::string GetAdid();
    static std::string GetIdfa();
    static std::string GetIdfv();
    // Calls onAnswer with the Google advertising id (empty on this device).
    static void GetGoogleAdId(const std::function<void(const std::string&)>& onAnswer);

    // Sets the ids the device reports (tests, host).
    static void SetDeviceIds(std::string adid, std::string idfa, std::string idfv, std::string googleAdId);
    // Forgets everything above.
    static void Reset();
};

}  // namespace Platform
