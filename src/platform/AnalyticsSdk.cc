// AnalyticsSdk: the event record, the first-time names and the ids of the stand-in.
#include "kestrel/platform/AnalyticsSdk.h"

#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Keeps analytics events in memory instead of sending them. One process-wide state holds the
// events, ids, flags and super properties, and the public calls reach it through Locked, which
// holds its mutex for one step. The tracking calls build an event with Named; Keep then serialises
// its properties, stamps it with the ids and super properties of that moment and appends it. The
// mutex is not recursive, so code inside a step must use the helpers that take the state, not the
// public methods.
struct AnalyticsState
{
    std::mutex lock;
    bool started = false;
    int sharingRequests = 0;
    bool autoTrack = false;
    std::string distinctId;
    std::string accountId;
    std::set<std::string> firstNames;
    std::vector<AnalyticsSdk::Event> events;
    rapidjson::Document superProperties{rapidjson::kObjectType};
};

// Built on the first call, so static initialisers in other translation units can use it whatever
// their order.
AnalyticsState& State()
{
    static AnalyticsState state;
    return state;
}

std::string MakeDistinctId()
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::mt19937_64 engine(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i)
    {
        // i counts hex digits, not characters: the dash goes in before digits 8, 12, 16 and 20,
        // and the last group runs from 20 to 31, which makes 12.
        if (i == 8 || i == 12 || i == 16 || i == 20)
        {
            id += '-';
        }
        id += kHex[digit(engine)];
    }
    return id;
}

// Runs step under the state's lock.
template <class Step>
auto Locked(Step step)
{
    AnalyticsState& state = State();
    std::lock_guard guard(state.lock);
    // Plain auto returns by value, so the result is copied out before the guard unlocks. Returning
    // a reference here would let callers read the state without the lock.
    return step(state);
}

// The caller must hold the lock. An empty id means none has been made yet, so the first event or
// query after a Reset creates a new one.
const std::string& DistinctIdLocked(AnalyticsState& state)
{
    if (state.distinctId.empty())
    {
        state.distinctId = MakeDistinctId();
    }
    return state.distinctId;
}

// Null becomes an empty object, while an array, string or number throws.
std::string PropertiesText(const rapidjson::Value& properties)
{
    if (properties.IsNull())
    {
        return "{}";
    }
    if (!properties.IsObject())
    {
        throw std::invalid_argument("Event properties must be a JSON object.");
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    properties.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void Keep(AnalyticsSdk::Event event, const rapidjson::Value& properties)
{
    // Done before the lock and before any change to the state: if the properties are rejected,
    // nothing is recorded and a first-time name is not used up.
    event.propertiesJson = PropertiesText(properties);
    Locked(
        [&](AnalyticsState& state)
        {
            // Only first-time events touch the name set. Two TrackFirst calls with "open" keep one
            // event, yet Track with "open" still adds another. Testing and appending under one
            // lock stops two threads from both being first.
            if (event.kind == AnalyticsSdk::EventKind::First && !state.firstNames.insert(event.name).second)
            {
                return;
            }
            event.distinctId = DistinctIdLocked(state);
            event.accountId = state.accountId;
            // Stored as text, so later changes to the super properties leave events already kept
            // as they were.
            event.superPropertiesJson = PropertiesText(state.superProperties);
            state.events.push_back(std::move(event));
        });
}

AnalyticsSdk::Event Named(AnalyticsSdk::EventKind kind, const std::string& eventName)
{
    AnalyticsSdk::Event event{};
    event.kind = kind;
    event.name = eventName;
    return event;
}

// Nothing reads this constant; it exists so that the Join call runs during static initialisation.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AnalyticsSdk::Reset);

}  // namespace

void AnalyticsSdk::Start()
{
    Locked([](AnalyticsState& state) { state.started = true; });
}

bool AnalyticsSdk::IsStarted()
{
    return Locked([](AnalyticsState& state) { return state.started; });
}

void AnalyticsSdk::EnableThirdPartySharing()
{
    Locked([](AnalyticsState& state) { ++state.sharingRequests; });
}

int AnalyticsSdk::ThirdPartySharingRequests()
{
    return Locked([](AnalyticsState& state) { return state.sharingRequests; });
}

void AnalyticsSdk::EnableAutoTrack()
{
    Locked([](AnalyticsState& state) { state.autoTrack = true; });
}

bool AnalyticsSdk::IsAutoTrackEnabled()
{
    return Locked([](AnalyticsState& state) { return state.autoTrack; });
}

void AnalyticsSdk::Track(const std::string& eventName, const rapidjson::Value& properties)
{
    Keep(Named(EventKind::Track, eventName), properties);
}

void AnalyticsSdk::TrackFirst(const std::string& eventName, const rapidjson::Value& properties)
{
    Keep(Named(EventKind::First, eventName), properties);
}

void AnalyticsSdk::TrackUpdatable(const std::string& eventName, const rapidjson::Value& properties,
                                  const std::string& eventId, int64_t eventTime, const std::string& timeZone)
{
    Event event = Named(EventKind::Updatable, eventName);
    event.eventId = eventId;
    event.eventTime = eventTime;
    event.timeZone = timeZone;
    Keep(std::move(event), properties);
}

void AnalyticsSdk::TrackOverwritable(const std::string& eventName, const rapidjson::Value& properties,
                                     const std::string& eventId)
{
    Event event = Named(EventKind::Overwritable, eventName);
    event.eventId = eventId;
    Keep(std::move(event), properties);
}

void AnalyticsSdk::SetSuperProperties(const rapidjson::Value& properties)
{
    // Unlike the tracking calls, this one rejects null too. The check comes first, so a bad
    // argument leaves the merged set untouched.
    if (!properties.IsObject())
    {
        throw std::invalid_argument("Super properties must be a JSON object.");
    }
    Locked(
        [&properties](AnalyticsState& state)
        {
            auto& alloc = state.superProperties.GetAllocator();
            for (const auto& member : properties.GetObject())
            {
                // Copied with the state's own allocator, because the caller's document may be gone
                // when the next event is serialised.
                rapidjson::Value value(member.value, alloc);
                if (auto found = state.superProperties.FindMember(member.name);
                    found != state.superProperties.MemberEnd())
                {
                    // RapidJSON assignment moves the value. The merge is shallow: {"a":1,"b":2}
                    // with {"b":3,"c":4} gives {"a":1,"b":3,"c":4}, and a nested object is
                    // replaced whole.
                    found->value = value;
                }
                else
                {
                    state.superProperties.AddMember(rapidjson::Value(member.name, alloc), value, alloc);
                }
            }
        });
}

void AnalyticsSdk::ClearSuperProperties()
{
    Locked([](AnalyticsState& state) { state.superProperties.SetObject(); });
}

std::string AnalyticsSdk::SuperPropertiesJson()
{
    return Locked([](AnalyticsState& state) { return PropertiesText(state.superProperties); });
}

std::string AnalyticsSdk::PresetPropertiesJson()
{
    const std::string platform = ::Engine::Application::platformName();
    return Locked(
        [&platform](AnalyticsState& state)
        {
            rapidjson::Document preset(rapidjson::kObjectType);
            auto& alloc = preset.GetAllocator();
            // Asking for the preset properties also creates the distinct id if there is none yet.
            preset.AddMember("#distinct_id", rapidjson::Value(DistinctIdLocked(state).c_str(), alloc), alloc);
            preset.AddMember("#os", rapidjson::Value(platform.c_str(), alloc), alloc);
            return PropertiesText(preset);
        });
}

std::string AnalyticsSdk::GetDistinctId()
{
    return Locked([](AnalyticsState& state) { return DistinctIdLocked(state); });
}

void AnalyticsSdk::Login(const std::string& accountId)
{
    Locked([&accountId](AnalyticsState& state) { state.accountId = accountId; });
}

void AnalyticsSdk::Logout()
{
    // Only the account is cleared; the distinct id stays, so events before and after signing out
    // still share it.
    Locked([](AnalyticsState& state) { state.accountId.clear(); });
}

std::string AnalyticsSdk::AccountId()
{
    return Locked([](AnalyticsState& state) { return state.accountId; });
}

std::vector<AnalyticsSdk::Event> AnalyticsSdk::Events()
{
    return Locked([](AnalyticsState& state) { return state.events; });
}

void AnalyticsSdk::Reset()
{
    Locked(
        [](AnalyticsState& state)
        {
            // Fields are reset one by one because the mutex makes the state unassignable. A field
            // added to the state must be reset here as well.
            state.started = false;
            state.sharingRequests = 0;
            state.autoTrack = false;
            state.distinctId.clear();
            state.accountId.clear();
            state.firstNames.clear();
            state.events.clear();
            state.superProperties.SetObject();
        });
}

}  // namespace Platform
