// AttributionSdk: stands in for the attribution SDK (session parameters, start with a
// configuration, device ids, the Google advertising id, event and ad-revenue tracking); records
// what it is asked.
#pragma once

#include <functional>
#include <optional>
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

    // An event as tracked: its token, revenue with its currency when given, and its callback and
    // partner parameters in the order added.
    struct Event
    {
        std::string token;
        std::optional<double> revenue;
        std::string currency;
        std::vector<std::pair<std::string, std::string>> callbackParameters;
        std::vector<std::pair<std::string, std::string>> partnerParameters;
    };

    // The SDK's revenue-source identifier for the ad-mediation SDK.
    static constexpr const char* kAdRevenueSourceMediation = "ad_mediation_sdk";

    // One paid ad impression as tracked: where it came from, its revenue and currency, and the
    // network, ad unit and placement that showed it.
    struct AdRevenue
    {
        std::string source;
        double revenue = 0;
        std::string currency;
        std::string adRevenueNetwork;
        std::string adRevenueUnit;
        std::string adRevenuePlacement;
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
    static std::string GetAmazonAdId();
    // Calls onAnswer with the Google advertising id (empty on this device).
    static void GetGoogleAdId(const std::function<void(const std::string&)>& onAnswer);

    // Tracks an event (kept in the record; nothing is sent).
    static void TrackEvent(const Event& event);
    static std::vector<Event> TrackedEvents();
    // Tracks an ad impression's revenue (kept in the record; nothing is sent).
    static void TrackAdRevenue(const AdRevenue& adRevenue);
    static std::vector<AdRevenue> TrackedAdRevenues();

    // Sets the ids the device reports (tests, host).
    static void SetDeviceIds(std::string adid, std::string idfa, std::string idfv, std::string googleAdId,
                             std::string amazonAdId = {});
    // Forgets everything above.
    static void Reset();
};

}  // namespace Platform
