// AttributionSdk: the session parameters, the start record and the device ids of the stand-in.
#include "kestrel/platform/AttributionSdk.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Keeps everything the attribution calls are given in one shared record and reads the answers back
// from it. Start, the parameter call and the tracking calls write to the record, and the getters
// return copies, so a caller's list does not change with later calls. The device ids are whatever
// SetDeviceIds last stored, and no lock guards any of it.
struct AttributionState
{
    std::vector<std::pair<std::string, std::string>> sessionParameters;
    AttributionSdk::Config lastConfig;
    bool started = false;
    int startRequests = 0;
    std::string adid;
    std::string idfa;
    std::string idfv;
    std::string googleAdId;
    std::string amazonAdId;
    std::vector<AttributionSdk::Event> events;
    std::vector<AttributionSdk::AdRevenue> adRevenues;
};

AttributionState& State()
{
    static AttributionState state;
    return state;
}

// Joining at static initialization puts Reset in place before any caller has used this class.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AttributionSdk::Reset);

}  // namespace

void AttributionSdk::AddSessionCallbackParameter(const std::string& key, const std::string& value)
{
    // A repeated key is appended as a further pair; the earlier value stays.
    State().sessionParameters.emplace_back(key, value);
}

std::vector<std::pair<std::string, std::string>> AttributionSdk::SessionCallbackParameters()
{
    return State().sessionParameters;
}

void AttributionSdk::Start(const Config& config)
{
    AttributionState& state = State();
    // Recorded before the token is checked, so refused starts show up in LastConfig and
    // StartRequests too.
    state.lastConfig = config;
    ++state.startRequests;
    // The SDK refuses to start without an app token (and logs that inside itself).
    if (!config.appToken.empty())
    {
        // Only ever set here. A start with a token followed by one without leaves IsStarted true,
        // with two requests counted and the second configuration kept.
        state.started = true;
    }
}

bool AttributionSdk::IsStarted()
{
    return State().started;
}

AttributionSdk::Config AttributionSdk::LastConfig()
{
    return State().lastConfig;
}

int AttributionSdk::StartRequests()
{
    return State().startRequests;
}

std::string AttributionSdk::GetAdid()
{
    return State().adid;
}

std::string AttributionSdk::GetIdfa()
{
    return State().idfa;
}

std::string AttributionSdk::GetIdfv()
{
    return State().idfv;
}

std::string AttributionSdk::GetAmazonAdId()
{
    return State().amazonAdId;
}

void AttributionSdk::TrackEvent(const Event& event)
{
    State().events.push_back(event);
}

std::vector<AttributionSdk::Event> AttributionSdk::TrackedEvents()
{
    return State().events;
}

void AttributionSdk::TrackAdRevenue(const AdRevenue& adRevenue)
{
    State().adRevenues.push_back(adRevenue);
}

std::vector<AttributionSdk::AdRevenue> AttributionSdk::TrackedAdRevenues()
{
    return State().adRevenues;
}

void AttributionSdk::GetGoogleAdId(const std::function<void(const std::string&)>& onAnswer)
{
    // An empty callback is skipped; otherwise it runs before this method returns.
    if (onAnswer)
    {
        // Copied first: the answer may reset or change the ids.
        const std::string id = State().googleAdId;
        onAnswer(id);
    }
}

void AttributionSdk::SetDeviceIds(std::string adid, std::string idfa, std::string idfv,
                                  std::string googleAdId, std::string amazonAdId)
{
    // All five ids are replaced together, so leaving out amazonAdId clears the one set before.
    AttributionState& state = State();
    state.adid = std::move(adid);
    state.idfa = std::move(idfa);
    state.idfv = std::move(idfv);
    state.googleAdId = std::move(googleAdId);
    state.amazonAdId = std::move(amazonAdId);
}

void AttributionSdk::Reset()
{
    // Assigning a fresh state also clears the device ids and the start count, not just the tracked
    // records.
    State() = AttributionState{};
}

}  // namespace Platform
