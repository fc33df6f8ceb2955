// AdMediationSdk: the subscribers, the recorded calls, the answers and the text forms of the
// stand-in's records.
#include "kestrel/platform/AdMediationSdk.h"

#include <charconv>
#include <utility>

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// All of the class's state in one value: what callers have set or asked for, and the answers
// prepared by setters such as SetInitialized and SetAdValue. Reset replaces the whole value, so a
// field added here is reset without further code.
struct AdState
{
    // In order of subscription; the int is the id returned by AddListeners.
    std::vector<std::pair<int, AdMediationSdk::Listeners>> subscribers;
    // Ids are not reused until Reset starts again at 1, so an id from before a Reset must be
    // forgotten.
    int nextId = 1;
    bool mainThread = false;
    std::vector<AdMediationSdk::Call> calls;
    bool initialized = false;
    AdMediationSdk::SdkConfiguration configuration;
    std::set<std::string> readyAds;
    std::map<std::pair<std::string, std::string>, std::string> adValues;
    std::vector<AdMediationSdk::MediatedNetworkInfo> networks;
    AdMediationSdk::SafeAreaInsets insets;
    // Nothing stands for no error; ShowCmpForExistingUser hands this to its callback.
    std::optional<std::string> cmpError;
    // Three states each for this and the next two: nothing until the setter is called, then true
    // or false. Once set, only Reset brings nothing back.
    std::optional<bool> consent;
    std::optional<bool> ageRestricted;
    std::optional<bool> doNotSell;
    bool muted = false;
    bool verbose = false;
};

// Built on first use, so a call made while other static objects are being initialised still finds
// it ready. There is no lock, so calls from several threads need ordering by the callers.
AdState& State()
{
    static AdState state;
    return state;
}

// Initialised for its effect: it hands Reset to GlobalState at start-up, and its value is not read
// here.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AdMediationSdk::Reset);

const char* Flag(bool value)
{
    return value ? "True" : "False";
}

// Call order is kept. Arguments are stored as text, so numbers and flags must be converted first.
void Record(std::string name, std::vector<std::string> args = {})
{
    State().calls.push_back({std::move(name), std::move(args)});
}

std::string Number(double value)
{
    char text[32];
    // to_chars writes the shortest text that reads back as the same double and ignores the locale:
    // 0.0000012 gives "1.2e-06", where std::to_string gives "0.000001". That is at most 24
    // characters, and no terminator is written, so the string is built from the two pointers.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

std::string AdMediationSdk::SdkConfiguration::ToString() const
{
    return std::string("[SdkConfiguration isSuccessfullyInitialized: ") + Flag(isSuccessfullyInitialized) +
           ", countryCode: " + countryCode + ", isTestModeEnabled: " + Flag(isTestModeEnabled) +
           ", consentFlowUserGeography: " + std::to_string(static_cast<int>(consentFlowUserGeography)) + "]";
}

// The tag differs from the type's name. AdInfo and ErrorInfo nest this text at their end.
std::string AdMediationSdk::WaterfallInfo::ToString() const
{
    return "[MediatedNetworkWaterfall name: " + name + ", testName: " + testName +
           ", latency: " + std::to_string(latencyMillis) + "]";
}

// revenue goes through Number because std::to_string would cut it to six decimals.
std::string AdMediationSdk::AdInfo::ToString() const
{
    return "[AdInfo adUnitIdentifier: " + adUnitIdentifier + ", adFormat: " + adFormat +
           ", networkName: " + networkName + ", networkPlacement: " + networkPlacement +
           ", creativeIdentifier: " + creativeIdentifier + ", placement: " + placement +
           ", revenue: " + Number(revenue) + ", revenuePrecision: " + revenuePrecision +
           ", latency: " + std::to_string(latencyMillis) + ", dspName: " + dspName +
           ", waterfallInfo: " + waterfallInfo.ToString() + "]";
}

std::string AdMediationSdk::ErrorInfo::ToString() const
{
    return "[ErrorInfo code: " + std::to_string(code) + ", message: " + message +
           ", mediatedNetworkErrorCode: " + std::to_string(mediatedNetworkErrorCode) +
           ", mediatedNetworkErrorMessage: " + mediatedNetworkErrorMessage +
           ", adLoadFailureInfo: " + adLoadFailureInfo + ", latency: " + std::to_string(latencyMillis) +
           ", waterfallInfo: " + waterfallInfo.ToString() + "]";
}

std::string AdMediationSdk::Reward::ToString() const
{
    return "Reward: " + std::to_string(amount) + " " + label;
}

std::string AdMediationSdk::MediatedNetworkInfo::ToString() const
{
    return "[MediatedNetworkInfo name: " + name + ", adapterClassName: " + adapterClassName +
           ", adapterVersion: " + adapterVersion + ", sdkVersion: " + sdkVersion + "]";
}

std::string AdMediationSdk::SafeAreaInsets::ToString() const
{
    return "[SafeAreaInsets: left: " + std::to_string(left) + ", top: " + std::to_string(top) +
           ", right: " + std::to_string(right) + ", bottom: " + std::to_string(bottom) + "]";
}

// The caller has to keep the id, as RemoveListeners finds the entry by nothing else.
int AdMediationSdk::AddListeners(Listeners listeners)
{
    AdState& state = State();
    const int id = state.nextId++;
    state.subscribers.emplace_back(id, std::move(listeners));
    return id;
}

void AdMediationSdk::RemoveListeners(int id)
{
    // An unknown id, or one removed already, changes nothing.
    std::erase_if(State().subscribers, [id](const auto& entry) { return entry.first == id; });
}

size_t AdMediationSdk::ListenerCount()
{
    return State().subscribers.size();
}

// Returns copies, so a listener that adds or removes subscribers while a caller walks the list
// does not disturb the walk; one removed meanwhile is still in that copy.
std::vector<AdMediationSdk::Listeners> AdMediationSdk::Subscribers()
{
    std::vector<Listeners> copy;
    for (const auto& entry : State().subscribers)
    {
        copy.push_back(entry.second);
    }
    return copy;
}

void AdMediationSdk::SetInvokeEventsOnMainThread(bool enabled)
{
    State().mainThread = enabled;
    Record("SetInvokeEventsOnMainThread", {Flag(enabled)});
}

bool AdMediationSdk::InvokesEventsOnMainThread()
{
    return State().mainThread;
}

void AdMediationSdk::SetSdkKey(const std::string& key)
{
    // Kept out of the record: a key is not something to hand around.
    Record("SetSdkKey", {std::to_string(key.size())});
}

// Does not make IsInitialized true; SetInitialized does that. Nothing and an empty list leave the
// same record, a call with no arguments.
void AdMediationSdk::InitializeSdk(const std::optional<std::vector<std::string>>& adUnitIds)
{
    Record("InitializeSdk", adUnitIds.value_or(std::vector<std::string>{}));
}

bool AdMediationSdk::IsInitialized()
{
    return State().initialized;
}

void AdMediationSdk::SetUserId(const std::string& userId)
{
    Record("SetUserId", {userId});
}

void AdMediationSdk::SetUserSegmentField(const std::string& name)
{
    Record("SetUserSegmentField", {name});
}

void AdMediationSdk::SetTargetingDataYearOfBirth(int year)
{
    Record("SetTargetingDataYearOfBirth", {std::to_string(year)});
}

void AdMediationSdk::SetTargetingDataGender(int gender)
{
    Record("SetTargetingDataGender", {std::to_string(gender)});
}

void AdMediationSdk::SetTargetingDataMaximumAdContentRating(int rating)
{
    Record("SetTargetingDataMaximumAdContentRating", {std::to_string(rating)});
}

void AdMediationSdk::SetTargetingDataEmail(const std::string& email)
{
    Record("SetTargetingDataEmail", {email});
}

void AdMediationSdk::SetTargetingDataPhoneNumber(const std::string& phoneNumber)
{
    Record("SetTargetingDataPhoneNumber", {phoneNumber});
}

void AdMediationSdk::SetTargetingDataKeywords(const std::vector<std::string>& keywords)
{
    // Each keyword becomes an argument of its own, so an empty list records none.
    Record("SetTargetingDataKeywords", keywords);
}

void AdMediationSdk::SetTargetingDataInterests(const std::vector<std::string>& interests)
{
    Record("SetTargetingDataInterests", interests);
}

void AdMediationSdk::ClearAllTargetingData()
{
    // Adds one more entry; the targeting calls recorded earlier stay.
    Record("ClearAllTargetingData");
}

std::vector<AdMediationSdk::MediatedNetworkInfo> AdMediationSdk::GetAvailableMediatedNetworks()
{
    return State().networks;
}

void AdMediationSdk::ShowMediationDebugger()
{
    Record("ShowMediationDebugger");
}

void AdMediationSdk::ShowCreativeDebugger()
{
    Record("ShowCreativeDebugger");
}

std::string AdMediationSdk::GetAdValue(const std::string& adUnitId, const std::string& key)
{
    const auto& values = State().adValues;
    // find, unlike operator[], adds no entry for an unknown pair. The result is then "", the same
    // as for a stored empty value.
    const auto found = values.find({adUnitId, key});
    return found == values.end() ? std::string() : found->second;
}

AdMediationSdk::SdkConfiguration AdMediationSdk::GetSdkConfiguration()
{
    return State().configuration;
}

void AdMediationSdk::SetHasUserConsent(bool consent)
{
    State().consent = consent;
    Record("SetHasUserConsent", {Flag(consent)});
}

bool AdMediationSdk::HasUserConsent()
{
    // False both for a refusal and for no answer yet; IsUserConsentSet tells them apart.
    return State().consent.value_or(false);
}

bool AdMediationSdk::IsUserConsentSet()
{
    return State().consent.has_value();
}

void AdMediationSdk::SetIsAgeRestrictedUser(bool restricted)
{
    State().ageRestricted = restricted;
    Record("SetIsAgeRestrictedUser", {Flag(restricted)});
}

bool AdMediationSdk::IsAgeRestrictedUser()
{
    return State().ageRestricted.value_or(false);
}

bool AdMediationSdk::IsAgeRestrictedUserSet()
{
    return State().ageRestricted.has_value();
}

void AdMediationSdk::SetDoNotSell(bool doNotSell)
{
    State().doNotSell = doNotSell;
    Record("SetDoNotSell", {Flag(doNotSell)});
}

bool AdMediationSdk::IsDoNotSell()
{
    // Unset reads as false, so IsDoNotSellSet is needed to see whether a choice was made.
    return State().doNotSell.value_or(false);
}

bool AdMediationSdk::IsDoNotSellSet()
{
    return State().doNotSell.has_value();
}

void AdMediationSdk::ShowCmpForExistingUser(
    const std::function<void(const std::optional<std::string>& error)>& done)
{
    Record("ShowCmpForExistingUser");
    if (done)
    {
        // Copied first, because done may call SetCmpError or Reset and so change the stored value.
        // done runs before this method returns; an empty one is skipped and the call is still
        // recorded.
        const std::optional<std::string> error = State().cmpError;
        done(error);
    }
}

void AdMediationSdk::LoadRewardedAd(const std::string& adUnitId)
{
    // Loading does not make the ad ready; that changes only through SetRewardedAdReady and Reset.
    Record("LoadRewardedAd", {adUnitId});
}

bool AdMediationSdk::IsRewardedAdReady(const std::string& adUnitId)
{
    return State().readyAds.contains(adUnitId);
}

void AdMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                                    const std::optional<std::string>& customData)
{
    // Readiness is neither checked nor used up, and no listener is called. A missing placement is
    // written as "(null)", which keeps the count at three arguments and tells it from an empty
    // one: unit "u", nothing and "" record "u", "(null)" and "".
    Record("ShowRewardedAd", {adUnitId, placement.value_or("(null)"), customData.value_or("(null)")});
}

void AdMediationSdk::SetRewardedAdExtraParameter(const std::string& adUnitId, const std::string& key,
                                                 const std::string& value)
{
    Record("SetRewardedAdExtraParameter", {adUnitId, key, value});
}

void AdMediationSdk::SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                      const std::string& value)
{
    // Recorded under its own name, so it can be told from SetRewardedAdExtraParameter, which has
    // the same arguments.
    Record("SetRewardedAdLocalExtraParameter", {adUnitId, key, value});
}

void AdMediationSdk::SetMuted(bool muted)
{
    State().muted = muted;
    Record("SetMuted", {Flag(muted)});
}

bool AdMediationSdk::IsMuted()
{
    return State().muted;
}

void AdMediationSdk::SetVerboseLogging(bool enabled)
{
    State().verbose = enabled;
    Record("SetVerboseLogging", {Flag(enabled)});
}

bool AdMediationSdk::IsVerboseLoggingEnabled()
{
    return State().verbose;
}

void AdMediationSdk::SetCreativeDebuggerEnabled(bool enabled)
{
    Record("SetCreativeDebuggerEnabled", {Flag(enabled)});
}

void AdMediationSdk::SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids)
{
    Record("SetTestDeviceAdvertisingIdentifiers", ids);
}

void AdMediationSdk::SetExceptionHandlerEnabled(bool enabled)
{
    Record("SetExceptionHandlerEnabled", {Flag(enabled)});
}

void AdMediationSdk::SetLocationCollectionEnabled(bool enabled)
{
    Record("SetLocationCollectionEnabled", {Flag(enabled)});
}

void AdMediationSdk::SetExtraParameter(const std::string& key, const std::string& value)
{
    Record("SetExtraParameter", {key, value});
}

AdMediationSdk::SafeAreaInsets AdMediationSdk::GetSafeAreaInsets()
{
    return State().insets;
}

std::vector<AdMediationSdk::Call> AdMediationSdk::Calls()
{
    // A snapshot: later calls do not appear in it.
    return State().calls;
}

void AdMediationSdk::ClearCalls()
{
    // Only the record goes; settings, prepared answers and subscribers stay.
    State().calls.clear();
}

void AdMediationSdk::SetInitialized(bool initialized)
{
    // This and the setters below, up to Reset, prepare answers. They are not recorded and call no
    // listener.
    State().initialized = initialized;
}

void AdMediationSdk::SetSdkConfiguration(SdkConfiguration configuration)
{
    State().configuration = std::move(configuration);
}

void AdMediationSdk::SetRewardedAdReady(const std::string& adUnitId, bool ready)
{
    // The ids form a set, so repeating either call with the same id changes nothing more.
    if (ready)
    {
        State().readyAds.insert(adUnitId);
    }
    else
    {
        State().readyAds.erase(adUnitId);
    }
}

void AdMediationSdk::SetAdValue(const std::string& adUnitId, const std::string& key, std::string value)
{
    // A second value for the same pair replaces the first.
    State().adValues[{adUnitId, key}] = std::move(value);
}

void AdMediationSdk::SetMediatedNetworks(std::vector<MediatedNetworkInfo> networks)
{
    State().networks = std::move(networks);
}

void AdMediationSdk::SetSafeAreaInsets(SafeAreaInsets insets)
{
    State().insets = insets;
}

void AdMediationSdk::SetCmpError(std::optional<std::string> error)
{
    State().cmpError = std::move(error);
}

void AdMediationSdk::Reset()
{
    // Subscribers, recorded calls, settings and answers all go, without a call to any listener.
    State() = AdState{};
}

}  // namespace Platform
