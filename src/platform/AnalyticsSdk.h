// AnalyticsSdk: stands in for the analytics SDK (events with JSON properties: plain, first-time,
// updatable and overwritable; super properties; a distinct id per device; account sign-in; preset
// properties); records what it is asked so tests and the demo can show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Platform
{

// Answers like a device whose SDK cannot reach its service: every event is kept in the record
// (nothing is uploaded), a first-time event is kept once per name for the life of the process,
// and the distinct id is made once per process. Only the default instance (empty app id)
// exists. Thread-safe.
class AnalyticsSdk
{
public:
    AnalyticsSdk() = delete;

    enum class EventKind
    {
        Track,
        First,
        Updatable,
        Overwritable,
    };

    struct Event
    {
        EventKind kind;
        std::string name;
        // The properties as compact JSON text, members in the order given.
        std::string propertiesJson;
        // The distinct id and account id at the time of the event.
        std::string distinctId;
        std::string accountId;
        // The super properties in force, as compact JSON text.
        std::string superPropertiesJson = "{}";
        // Updatable and overwritable events: the event id; updatable ones also their local time
        // (ms since 1970 UTC) and time zone ("+08:00").
        std::string eventId;
        int64_t eventTime = 0;
        std::string timeZone;
    };

    // Starts the SDK with its default configuration.
    static void Start();
    static bool IsStarted();
    // Turns on data sharing with the attribution SDK; counts the requests.
    static void EnableThirdPartySharing();
    static int ThirdPartySharingRequests();
    // Turns on automatic tracking of every automatic event kind.
    static void EnableAutoTrack();
    static bool IsAutoTrackEnabled();

    // Tracks an event; properties must be a JSON object (or null for none), else
    // std::invalid_argument.
    static void Track(const std::string& eventName, const rapidjson::Value& properties);
    // Tracks an event once per name; later calls with the same name are ignored.
    static void TrackFirst(const std::string& eventName, const rapidjson::Value& properties);

    // Tracks an updatable / overwritable event: a later one with the same event id replaces it
    // on the service; here each is kept in the record.
    static void TrackUpdatable(const std::string& eventName, const rapidjson::Value& properties,
                               const std::string& eventId, int64_t eventTime, const std::string& timeZone);
    static void TrackOverwritable(const std::string& eventName, const rapidjson::Value& properties,
                                  const std::string& eventId);
    // Merges the members of properties (a JSON object, else std::invalid_argument) into the super
    // properties that every later event carries / forgets them all.
    static void SetSuperProperties(const rapidjson::Value& properties);
    static void ClearSuperProperties();
    static std::string SuperPropertiesJson();
    // The preset properties as compact JSON text: the distinct id and the platform name.
    static std::string PresetPropertiesJson();

    // A random id of 32 lower-case hex digits in the 8-4-4-4-12 form, made on first use.
    static std::string GetDistinctId();
    // Signs in with accountId (may be empty) / signs out.
    static void Login(const std::string& accountId);
    static void Logout();
    static std::string AccountId();

    // Every event kept since the last Reset, in order.
    static std::vector<Event> Events();
    // Forgets the record, the first-time names, the ids and the flags (a fresh install).
    static void Reset();
};

}  // namespace Platform
