// MaxSdkManager: the twelve event entries, their texts, the revenue forwarding and the logged
// pass-through calls.
#include "kestrel/online/MaxSdkManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/platform/AttributionSdk.h"

using Platform::AdMediationSdk;

namespace
{

using Sdk = AdMediationSdk;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The SDK subscription of the twelve entries; 0 while there is none.
int s_Subscription = 0;

// Only the initializer's effect matters: it hands Reset to GlobalState during static
// initialization, and the bool itself is not read, hence maybe_unused. Dropping this line would
// leave Reset unregistered.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&MaxSdkManager::Reset);

// Capitalised words for the log lines. IsInGdprRegion doesn't use this and writes its own
// lower-case "true" or "false".
const char* Flag(bool value)
{
    return value ? "True" : "False";
}

// EnableLog is tested here, after the caller has built the text. With logging off a call still
// pays for its string, for example the whole record text in OnSdkInitialized.
void Line(const std::string& text)
{
    if (MaxSdkManager::EnableLog)
    {
        ::Engine::Debug::Log("[MAX-CS] " + text);
    }
}

// Picks a record's text form at the moment of the call, so a change of LuaStrType shows from the
// next record on. Only the exact value 1 (UseJson) selects JSON; 0, 7 or -1 fall to the record's
// ToString. A new Record type needs both a ToString and a MaxSdkManager::ToJson overload to
// compile here.
template <class Record>
std::string Text(const Record& record)
{
    return MaxSdkManager::LuaStrType == static_cast<int>(LuaStrTypeE::UseJson) ? MaxSdkManager::ToJson(record)
                                                                               : record.ToString();
}

// Calls the handler when set (its texts are built only then); a Lua error stops at this entry.
template <class Handler, class Call>
void Deliver(const Handler& field, const std::string& fieldName, Call&& call)
{
    // A copy: the handler may replace its own field while it runs.
    const Handler handler = field;
    // Calling an empty std::function throws std::bad_function_call, so an unset field ends here
    // with a log line instead.
    if (!handler)
    {
        Line(fieldName + " is null");
        return;
    }
    // The guard below is given a raw pointer into this string, so it has to be a named local that
    // outlives the call, not a temporary of an earlier statement.
    const std::string where = "[MAX-CS] " + fieldName;
    Networks::OnlineLog::AtPlatformEntry(where.c_str(), [&] { call(handler); });
    // Reached whenever AtPlatformEntry returns, also after it has stopped a Lua error. The line
    // says that the handler was started, not that it succeeded.
    Line(fieldName + " called");
}

// Call it after EndObject; before that the buffer holds an unfinished JSON text. The length comes
// from the buffer, so nothing is scanned for a terminator.
std::string Finish(const rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Writes one string member of the object that is open in the writer. The length is passed along,
// so a zero byte inside the value doesn't cut it short. The writer escapes quotes and backslashes,
// which is what lets a finished JSON text be stored as the value of another record's member.
void Member(JsonWriter& w, const char* name, const std::string& value)
{
    w.Key(name);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// The handler takes no argument, so the configuration goes to the log only; Lua reads it with
// GetSdkConfiguration. The delivery lines in the log carry the name "OnInitHandler", not the
// field's name.
void OnSdkInitialized(const Sdk::SdkConfiguration& configuration)
{
    Line("OnSdkInitializedEvent => " + Text(configuration));
    Deliver(MaxSdkManager::OnSdkInitializedHandler, "OnInitHandler", [](const auto& h) { h(); });
}

// The handler receives the bool itself. Only the log line turns it into "True" or "False".
void OnApplicationStateChanged(bool state)
{
    Line(std::string("OnApplicationStateChangedEvent => ") + Flag(state));
    Deliver(MaxSdkManager::OnApplicationStateChangedHandler, "OnApplicationStateChangedHandler",
            [state](const auto& h) { h(state); });
}

void OnSdkConsentDialogDismissed()
{
    Line("OnSdkConsentDialogDismissedEvent");
    Deliver(MaxSdkManager::OnSdkConsentDialogDismissedHandler, "OnSdkConsentDialogDismissedHandler",
            [](const auto& h) { h(); });
}

// The entries that pass the ad unit id and one record.
template <class Record>
auto AdEntry(const char* event, MaxSdkManager::Action2& field, const char* fieldName)
{
    // The field is captured by reference, not by value: each event reads the handler that is set
    // at that time, so Lua can set or clear one after the subscription. This holds because the
    // fields are static and outlive the closure. The two names are kept as bare pointers, so
    // callers must pass string literals or other text of the same lifetime.
    return [event, &field, fieldName](const std::string& adUnitId, const Record& record)
    {
        Line(std::string(event) + " => " + adUnitId);
        Deliver(field, fieldName, [&](const auto& h) { h(adUnitId, Text(record)); });
    };
}

// Copies the paid impression into an attribution record and sends it. The network comes from
// networkName, and the placement from placement, not from networkPlacement.
void ForwardRevenue(const Sdk::AdInfo& adInfo)
{
    Platform::AttributionSdk::AdRevenue revenue;
    revenue.source = Platform::AttributionSdk::kAdRevenueSourceMediation;
    revenue.revenue = adInfo.revenue;
    // No conversion happens: adInfo.revenue is copied unchanged and labelled with this fixed
    // currency.
    revenue.currency = "USD";
    revenue.adRevenueNetwork = adInfo.networkName;
    revenue.adRevenueUnit = adInfo.adUnitIdentifier;
    revenue.adRevenuePlacement = adInfo.placement;
    // A platform entry of its own, apart from the one that Deliver opens for the Lua handler of
    // the same event.
    Networks::OnlineLog::AtPlatformEntry("[MAX-CS] OnAdRevenuePaidEvent",
                                         [&] { Platform::AttributionSdk::TrackAdRevenue(revenue); });
}

// Builds the table that is handed to the SDK. AdEntry covers the events with an id and one record;
// the lambdas below are for events with a further argument, and for revenue, which has extra work
// to do. Every entry goes through Deliver, so an event without a handler ends in a log line.
Sdk::Listeners Entries()
{
    using M = MaxSdkManager;
    Sdk::Listeners l;
    l.onSdkInitialized = &OnSdkInitialized;
    l.onApplicationStateChanged = &OnApplicationStateChanged;
    l.onSdkConsentDialogDismissed = &OnSdkConsentDialogDismissed;
    l.onAdLoaded =
        AdEntry<Sdk::AdInfo>("OnAdLoadedEvent", M::Rewarded_OnAdLoadedHandler, "Rewarded_OnAdLoadedHandler");
    // The record here is ErrorInfo, so the handler's second text describes the error and not an
    // ad.
    l.onAdLoadFailed = AdEntry<Sdk::ErrorInfo>("OnAdLoadFailedEvent", M::Rewarded_OnAdLoadFailedHandler,
                                               "Rewarded_OnAdLoadFailedHandler");
    l.onAdDisplayed = AdEntry<Sdk::AdInfo>("OnAdDisplayedEvent", M::Rewarded_OnAdDisplayedHandler,
                                           "Rewarded_OnAdDisplayedHandler");
    // Two records, so AdEntry doesn't fit. The handler gets the error text before the ad text, and
    // a Lua function must take them in that order.
    l.onAdDisplayFailed =
        [](const std::string& adUnitId, const Sdk::ErrorInfo& error, const Sdk::AdInfo& adInfo)
    {
        Line("OnAdDisplayFailedEvent => " + adUnitId);
        Deliver(M::Rewarded_OnAdDisplayFailedHandler, "Rewarded_OnAdDisplayFailedHandler",
                [&](const auto& h) { h(adUnitId, Text(error), Text(adInfo)); });
    };
    l.onAdClicked = AdEntry<Sdk::AdInfo>("OnAdClickedEvent", M::Rewarded_OnAdClickedHandler,
                                         "Rewarded_OnAdClickedHandler");
    l.onAdRevenuePaid = [](const std::string& adUnitId, const Sdk::AdInfo& adInfo)
    {
        Line("OnAdRevenuePaidEvent => " + adUnitId);
        // This stays outside Deliver and ahead of it. Deliver returns early when no handler is
        // set, so forwarding from inside its call would lose the revenue of each impression that
        // Lua doesn't listen to.
        ForwardRevenue(adInfo);
        Deliver(M::Rewarded_OnAdRevenuePaidHandler, "Rewarded_OnAdRevenuePaidHandler",
                [&](const auto& h) { h(adUnitId, Text(adInfo)); });
    };
    // The creative id reaches the handler as it came; only the ad record is turned into a text by
    // LuaStrType.
    l.onAdReviewCreativeIdGenerated =
        [](const std::string& adUnitId, const std::string& creativeId, const Sdk::AdInfo& adInfo)
    {
        Line("OnAdReviewCreativeIdGeneratedEvent => " + adUnitId);
        Deliver(M::Rewarded_OnAdReviewCreativeIdGeneratedHandler,
                "Rewarded_OnAdReviewCreativeIdGeneratedHandler",
                [&](const auto& h) { h(adUnitId, creativeId, Text(adInfo)); });
    };
    // The reward text comes before the ad text. With UseJson, a reward labelled coins with amount
    // 5 arrives as {"Label":"coins","Amount":5}; otherwise Lua gets the record's ToString.
    l.onAdReceivedReward =
        [](const std::string& adUnitId, const Sdk::Reward& reward, const Sdk::AdInfo& adInfo)
    {
        Line("OnAdReceivedRewardEvent => " + adUnitId);
        Deliver(M::Rewarded_OnAdReceivedRewardHandler, "Rewarded_OnAdReceivedRewardHandler",
                [&](const auto& h) { h(adUnitId, Text(reward), Text(adInfo)); });
    };
    l.onAdHidden =
        AdEntry<Sdk::AdInfo>("OnAdHiddenEvent", M::Rewarded_OnAdHiddenHandler, "Rewarded_OnAdHiddenHandler");
    return l;
}

// Unset handlers are passed over silently here; Deliver reports them as null when their event
// arrives.
template <class Handler>
void LogIfSet(const Handler& handler, const char* fieldName)
{
    if (handler)
    {
        Line(std::string("Init_Handlers => ") + fieldName);
    }
}

}  // namespace

// Calling it again logs the handlers anew and repeats the main-thread request, but adds no second
// subscription. Handlers set after Init are still called, since the entries look at the fields on
// each event; they are merely missing from the list logged here.
void MaxSdkManager::Init()
{
    Init_Handlers();
    Init_SdkCallbacks();
    // The entries read the static handler fields without a lock, so the events have to arrive on
    // the thread that sets those fields.
    Sdk::SetInvokeEventsOnMainThread(true);
}

// The handlers go first, so an event arriving before the subscription is removed finds null fields
// and reaches no Lua function. To start again, Lua must set its handlers anew before or after the
// next Init.
void MaxSdkManager::Dispose()
{
    Dispose_Handlers();
    Dispose_SdkCallbacks();
}

// Changes no state despite its name: it neither sets handlers nor connects them to the SDK. A new
// handler field needs its line here, in Dispose_Handlers and in Entries.
void MaxSdkManager::Init_Handlers()
{
    LogIfSet(OnSdkInitializedHandler, "OnSdkInitializedHandler");
    LogIfSet(OnApplicationStateChangedHandler, "OnApplicationStateChangedHandler");
    LogIfSet(OnSdkConsentDialogDismissedHandler, "OnSdkConsentDialogDismissedHandler");
    LogIfSet(Rewarded_OnAdLoadedHandler, "Rewarded_OnAdLoadedHandler");
    LogIfSet(Rewarded_OnAdLoadFailedHandler, "Rewarded_OnAdLoadFailedHandler");
    LogIfSet(Rewarded_OnAdDisplayedHandler, "Rewarded_OnAdDisplayedHandler");
    LogIfSet(Rewarded_OnAdDisplayFailedHandler, "Rewarded_OnAdDisplayFailedHandler");
    LogIfSet(Rewarded_OnAdClickedHandler, "Rewarded_OnAdClickedHandler");
    LogIfSet(Rewarded_OnAdRevenuePaidHandler, "Rewarded_OnAdRevenuePaidHandler");
    LogIfSet(Rewarded_OnAdReviewCreativeIdGeneratedHandler, "Rewarded_OnAdReviewCreativeIdGeneratedHandler");
    LogIfSet(Rewarded_OnAdReceivedRewardHandler, "Rewarded_OnAdReceivedRewardHandler");
    LogIfSet(Rewarded_OnAdHiddenHandler, "Rewarded_OnAdHiddenHandler");
}

void MaxSdkManager::Init_SdkCallbacks()
{
    Line("Init_SdkCallbacks");
    // A second subscription would deliver every reward and every revenue twice.
    if (s_Subscription == 0)
    {
        // The test above and Dispose_SdkCallbacks both read 0 as "not subscribed", so they count
        // on AddListeners returning a non-zero id.
        s_Subscription = Sdk::AddListeners(Entries());
    }
}

// Assigning nullptr destroys the stored callable and whatever it holds. A handler that calls this
// while it runs goes on to its end, because Deliver works on a copy. The subscription stays, so
// after this call alone events are still logged and revenue is still forwarded.
void MaxSdkManager::Dispose_Handlers()
{
    OnSdkInitializedHandler = nullptr;
    OnApplicationStateChangedHandler = nullptr;
    OnSdkConsentDialogDismissedHandler = nullptr;
    Rewarded_OnAdLoadedHandler = nullptr;
    Rewarded_OnAdLoadFailedHandler = nullptr;
    Rewarded_OnAdDisplayedHandler = nullptr;
    Rewarded_OnAdDisplayFailedHandler = nullptr;
    Rewarded_OnAdClickedHandler = nullptr;
    Rewarded_OnAdRevenuePaidHandler = nullptr;
    Rewarded_OnAdReviewCreativeIdGeneratedHandler = nullptr;
    Rewarded_OnAdReceivedRewardHandler = nullptr;
    Rewarded_OnAdHiddenHandler = nullptr;
}

void MaxSdkManager::Dispose_SdkCallbacks()
{
    Line("Dispose_SdkCallbacks");
    // A second call, or one before any Init, only writes the log line.
    if (s_Subscription != 0)
    {
        Sdk::RemoveListeners(s_Subscription);
        // Without this, a later Init_SdkCallbacks would take the removed subscription for a live
        // one and skip adding a new one.
        s_Subscription = 0;
    }
}

// The log shows "null" for an empty key and otherwise its length in bytes, so a key of 86
// characters gives "SetSdkKey => 86". The key goes to the SDK in both cases.
void MaxSdkManager::SetSdkKey(const std::string& key)
{
    Line("SetSdkKey => " + (key.empty() ? std::string("null") : std::to_string(key.size())));
    Sdk::SetSdkKey(key);
}

void MaxSdkManager::InitializeSdk(const std::optional<std::string>& adUnitIdsStr)
{
    // Null and an empty string differ: null passes no list, while "" passes a list holding one
    // empty id, as SplitBars never returns an empty list.
    if (!adUnitIdsStr)
    {
        Line("InitializeSdk");
        Sdk::InitializeSdk(std::nullopt);
        return;
    }
    Line("InitializeSdk => " + *adUnitIdsStr);
    Sdk::InitializeSdk(SplitBars(*adUnitIdsStr));
}

bool MaxSdkManager::IsInitialized()
{
    return Sdk::IsInitialized();
}

// Only the log line is reduced to the id's shape; the SDK receives the full id.
void MaxSdkManager::SetUserId(const std::string& userId)
{
    Line("SetUserId => " + Networks::OnlineLog::IdentifierShape(userId));
    Sdk::SetUserId(userId);
}

void MaxSdkManager::SetUserSegmentField(const std::string& name)
{
    Line("SetUserSegmentField => " + name);
    Sdk::SetUserSegmentField(name);
}

void MaxSdkManager::SetTargetingDataYearOfBirth(int year)
{
    Line("SetTargetingDataYearOfBirth => " + std::to_string(year));
    Sdk::SetTargetingDataYearOfBirth(year);
}

// A plain number from Lua, handed on as it is, with no mapping or range check at this level. The
// year of birth and the content rating are treated the same way.
void MaxSdkManager::SetTargetingDataGender(int gender)
{
    Line("SetTargetingDataGender => " + std::to_string(gender));
    Sdk::SetTargetingDataGender(gender);
}

void MaxSdkManager::SetTargetingDataMaximumAdContentRating(int rating)
{
    Line("SetTargetingDataMaximumAdContentRating => " + std::to_string(rating));
    Sdk::SetTargetingDataMaximumAdContentRating(rating);
}

void MaxSdkManager::SetTargetingDataEmail(const std::string& email)
{
    Line("SetTargetingDataEmail => " + Networks::OnlineLog::IdentifierShape(email));
    Sdk::SetTargetingDataEmail(email);
}

void MaxSdkManager::SetTargetingDataPhoneNumber(const std::string& phoneNumber)
{
    Line("SetTargetingDataPhoneNumber => " + Networks::OnlineLog::IdentifierShape(phoneNumber));
    Sdk::SetTargetingDataPhoneNumber(phoneNumber);
}

// The log shows the text as Lua gave it, while the SDK gets the pieces: "rpg|puzzle" becomes two
// keywords. An empty text becomes one empty keyword, not an empty list.
void MaxSdkManager::SetTargetingDataKeywords(const std::string& keywords)
{
    Line("SetTargetingDataKeywords => " + keywords);
    Sdk::SetTargetingDataKeywords(SplitBars(keywords));
}

void MaxSdkManager::SetTargetingDataInterests(const std::string& interests)
{
    Line("SetTargetingDataInterests => " + interests);
    Sdk::SetTargetingDataInterests(SplitBars(interests));
}

void MaxSdkManager::ClearAllTargetingData()
{
    Line("ClearAllTargetingData");
    Sdk::ClearAllTargetingData();
}

// One text per network, in the order the SDK lists them; with no networks the result is empty.
// LuaStrType decides the form of each text, as it does for the event records.
std::vector<std::string> MaxSdkManager::GetAvailableMediatedNetworks()
{
    Line("GetAvailableMediatedNetworks");
    std::vector<std::string> texts;
    for (const Sdk::MediatedNetworkInfo& network : Sdk::GetAvailableMediatedNetworks())
    {
        texts.push_back(Text(network));
    }
    return texts;
}

void MaxSdkManager::ShowMediationDebugger()
{
    Line("ShowMediationDebugger");
    Sdk::ShowMediationDebugger();
}

void MaxSdkManager::ShowCreativeDebugger()
{
    Line("ShowCreativeDebugger");
    Sdk::ShowCreativeDebugger();
}

// The log line holds the request only. The value found is returned without being logged.
std::string MaxSdkManager::GetAdValue(const std::string& adUnitId, const std::string& key)
{
    Line("GetAdValue => " + adUnitId + " | " + key);
    return Sdk::GetAdValue(adUnitId, key);
}

// Lua's way to the configuration, since the initialization handler is called without it. The SDK
// is asked on every call and nothing is cached here.
std::string MaxSdkManager::GetSdkConfiguration()
{
    Line("GetSdkConfiguration");
    return Text(Sdk::GetSdkConfiguration());
}

void MaxSdkManager::SetHasUserConsent(bool consent)
{
    Line(std::string("SetHasUserConsent => ") + Flag(consent));
    Sdk::SetHasUserConsent(consent);
}

bool MaxSdkManager::HasUserConsent()
{
    return Sdk::HasUserConsent();
}

// Read this along with HasUserConsent: a bare false there can't tell a refusal from a choice that
// was never made. The age and do-not-sell flags come in the same kind of pair.
bool MaxSdkManager::IsUserConsentSet()
{
    return Sdk::IsUserConsentSet();
}

void MaxSdkManager::SetIsAgeRestrictedUser(bool restricted)
{
    Line(std::string("SetIsAgeRestrictedUser => ") + Flag(restricted));
    Sdk::SetIsAgeRestrictedUser(restricted);
}

bool MaxSdkManager::IsAgeRestrictedUser()
{
    return Sdk::IsAgeRestrictedUser();
}

bool MaxSdkManager::IsAgeRestrictedUserSet()
{
    return Sdk::IsAgeRestrictedUserSet();
}

void MaxSdkManager::SetDoNotSell(bool doNotSell)
{
    Line(std::string("SetDoNotSell => ") + Flag(doNotSell));
    Sdk::SetDoNotSell(doNotSell);
}

bool MaxSdkManager::IsDoNotSell()
{
    return Sdk::IsDoNotSell();
}

bool MaxSdkManager::IsDoNotSellSet()
{
    return Sdk::IsDoNotSellSet();
}

// Derived from the SDK's current configuration at each call. Any geography other than Gdpr gives
// false, so false says no more than that the SDK doesn't report Gdpr.
bool MaxSdkManager::IsInGdprRegion()
{
    const bool gdpr =
        Sdk::GetSdkConfiguration().consentFlowUserGeography == Sdk::ConsentFlowUserGeography::Gdpr;
    Line(std::string("IsInGdprRegion => ") + (gdpr ? "true" : "false"));
    return gdpr;
}

// The outcome goes to the log and nowhere else: no Lua handler is called, and with EnableLog off
// neither result leaves a trace. The callback captures nothing, so it doesn't depend on how long
// this call's locals live.
void MaxSdkManager::OnGoogleUmpFlow()
{
    Line("OnGoogleUmpFlow");
    Sdk::ShowCmpForExistingUser(
        [](const std::optional<std::string>& error)
        {
            // The SDK reports success by passing no error.
            if (error)
            {
                Line("OnGoogleUmpFlow error: " + *error);
            }
            else
            {
                Line("OnGoogleUmpFlow finish");
            }
        });
}

// Returns no result. The outcome comes as an event, through Rewarded_OnAdLoadedHandler or
// Rewarded_OnAdLoadFailedHandler.
void MaxSdkManager::LoadRewardedAd(const std::string& adUnitId)
{
    Line("LoadRewardedAd => " + adUnitId);
    Sdk::LoadRewardedAd(adUnitId);
}

// Writes no log line, so frequent polling doesn't fill the log.
bool MaxSdkManager::IsRewardedAdReady(const std::string& adUnitId)
{
    return Sdk::IsRewardedAdReady(adUnitId);
}

void MaxSdkManager::ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                                   const std::optional<std::string>& customData)
{
    std::string line = "ShowRewardedAd => " + adUnitId;
    if (placement)
    {
        line += " | " + *placement;
        // Nested under the placement, so the log shows custom data only next to one. With
        // placement "shop" and data "x" the line ends in " | shop | x"; with a null placement it
        // ends at the ad unit id, though the SDK call below still receives the data.
        if (customData)
        {
            line += " | " + *customData;
        }
    }
    Line(line);
    Sdk::ShowRewardedAd(adUnitId, placement, customData);
}

// The log line begins with "SetRewardedExtraParameter", which is the text to search for, not the
// method's name.
void MaxSdkManager::SetRewardedAdExtraParameter(const std::string& adUnitId, const std::string& key,
                                                const std::string& value)
{
    Line("SetRewardedExtraParameter => " + adUnitId + " | " + key + " | " + value);
    Sdk::SetRewardedAdExtraParameter(adUnitId, key, value);
}

void MaxSdkManager::SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                     const std::string& value)
{
    Line("SetRewardedAdLocalExtraParameters => " + adUnitId + " | " + key + " | " + value);
    Sdk::SetRewardedAdLocalExtraParameter(adUnitId, key, value);
}

void MaxSdkManager::SetMuted(bool muted)
{
    Line(std::string("SetMuted => ") + Flag(muted));
    Sdk::SetMuted(muted);
}

bool MaxSdkManager::IsMuted()
{
    return Sdk::IsMuted();
}

// Switches the SDK's own logging. The "[MAX-CS]" lines written here depend on EnableLog alone.
void MaxSdkManager::SetVerboseLogging(bool enabled)
{
    Line(std::string("SetVerboseLogging => ") + Flag(enabled));
    Sdk::SetVerboseLogging(enabled);
}

bool MaxSdkManager::IsVerboseLoggingEnabled()
{
    return Sdk::IsVerboseLoggingEnabled();
}

void MaxSdkManager::SetCreativeDebuggerEnabled(bool enabled)
{
    Line(std::string("SetCreativeDebuggerEnabled => ") + Flag(enabled));
    Sdk::SetCreativeDebuggerEnabled(enabled);
}

// Several ids travel in one text, split at "|"; a text without a bar is passed as a list of one
// id.
void MaxSdkManager::SetTestDeviceAdvertisingIdentifiers(const std::string& ids)
{
    Line("SetTestDeviceAdvertisingIdentifiers => " + ids);
    Sdk::SetTestDeviceAdvertisingIdentifiers(SplitBars(ids));
}

void MaxSdkManager::SetExceptionHandlerEnabled(bool enabled)
{
    Line(std::string("SetExceptionHandlerEnabled => ") + Flag(enabled));
    Sdk::SetExceptionHandlerEnabled(enabled);
}

void MaxSdkManager::SetLocationCollectionEnabled(bool enabled)
{
    Line(std::string("SetLocationCollectionEnabled => ") + Flag(enabled));
    Sdk::SetLocationCollectionEnabled(enabled);
}

void MaxSdkManager::SetExtraParameter(const std::string& key, const std::string& value)
{
    Line("SetExtraParameter => " + key + " | " + value);
    Sdk::SetExtraParameter(key, value);
}

// With UseJson, insets of 44 at the top and 34 at the bottom give
// {"Left":0,"Top":44,"Right":0,"Bottom":34}.
std::string MaxSdkManager::GetSafeAreaInsets()
{
    Line("GetSafeAreaInsets");
    return Text(Sdk::GetSafeAreaInsets());
}

std::string MaxSdkManager::ToJson(const Sdk::SdkConfiguration& configuration)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("IsSuccessfullyInitialized");
    w.Bool(configuration.isSuccessfullyInitialized);
    Member(w, "CountryCode", configuration.countryCode);
    w.Key("IsTestModeEnabled");
    w.Bool(configuration.isTestModeEnabled);
    w.Key("ConsentFlowUserGeography");
    // Written as the enum's number, so Lua has to compare numbers, and renumbering the enum would
    // change what scripts see.
    w.Int(static_cast<int>(configuration.consentFlowUserGeography));
    w.EndObject();
    return Finish(buffer);
}

// Used for the member nested in the AdInfo and ErrorInfo texts, so a change here alters both of
// them.
std::string MaxSdkManager::ToJson(const Sdk::WaterfallInfo& waterfallInfo)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Member(w, "Name", waterfallInfo.name);
    Member(w, "TestName", waterfallInfo.testName);
    w.Key("LatencyMillis");
    w.Int64(waterfallInfo.latencyMillis);
    w.EndObject();
    return Finish(buffer);
}

std::string MaxSdkManager::ToJson(const Sdk::AdInfo& adInfo)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Member(w, "AdUnitIdentifier", adInfo.adUnitIdentifier);
    Member(w, "AdFormat", adInfo.adFormat);
    Member(w, "NetworkName", adInfo.networkName);
    Member(w, "NetworkPlacement", adInfo.networkPlacement);
    Member(w, "Placement", adInfo.placement);
    Member(w, "CreativeIdentifier", adInfo.creativeIdentifier);
    w.Key("Revenue");
    // A JSON number, while RevenuePrecision right after it is a string.
    w.Double(adInfo.revenue);
    Member(w, "RevenuePrecision", adInfo.revenuePrecision);
    // Goes in as an escaped string, not as an object:
    // "WaterfallInfo":"{\"Name\":\"w\",\"TestName\":\"t\",\"LatencyMillis\":120}". Lua must decode
    // this member a second time to reach the fields.
    Member(w, "WaterfallInfo", ToJson(adInfo.waterfallInfo));
    w.Key("LatencyMillis");
    w.Int64(adInfo.latencyMillis);
    Member(w, "DspName", adInfo.dspName);
    w.EndObject();
    return Finish(buffer);
}

// Carries two code and message pairs: the SDK's own, and those named for the mediated network.
// Both codes are numbers, and the waterfall is nested as an escaped string.
std::string MaxSdkManager::ToJson(const Sdk::ErrorInfo& errorInfo)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("Code");
    w.Int(errorInfo.code);
    Member(w, "Message", errorInfo.message);
    w.Key("MediatedNetworkErrorCode");
    w.Int(errorInfo.mediatedNetworkErrorCode);
    Member(w, "MediatedNetworkErrorMessage", errorInfo.mediatedNetworkErrorMessage);
    Member(w, "AdLoadFailureInfo", errorInfo.adLoadFailureInfo);
    Member(w, "WaterfallInfo", ToJson(errorInfo.waterfallInfo));
    w.Key("LatencyMillis");
    w.Int64(errorInfo.latencyMillis);
    w.EndObject();
    return Finish(buffer);
}

std::string MaxSdkManager::ToJson(const Sdk::Reward& reward)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Member(w, "Label", reward.label);
    w.Key("Amount");
    w.Int(reward.amount);
    w.EndObject();
    return Finish(buffer);
}

std::string MaxSdkManager::ToJson(const Sdk::MediatedNetworkInfo& networkInfo)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    Member(w, "Name", networkInfo.name);
    Member(w, "AdapterClassName", networkInfo.adapterClassName);
    Member(w, "AdapterVersion", networkInfo.adapterVersion);
    Member(w, "SdkVersion", networkInfo.sdkVersion);
    w.EndObject();
    return Finish(buffer);
}

std::string MaxSdkManager::ToJson(const Sdk::SafeAreaInsets& insets)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("Left");
    w.Int(insets.left);
    w.Key("Top");
    w.Int(insets.top);
    w.Key("Right");
    w.Int(insets.right);
    w.Key("Bottom");
    w.Int(insets.bottom);
    w.EndObject();
    return Finish(buffer);
}

// For "a||b" the first bar is at 1, giving "a" and start 2; the next is at 2, giving "" and start
// 3; no bar follows, so the tail "b" ends the list.
std::vector<std::string> MaxSdkManager::SplitBars(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true)
    {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos)
        {
            // The tail is always added, so the result has at least one piece. After a closing bar,
            // as in "a|", start equals the length, which substr accepts and answers with an empty
            // string.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// Makes no SDK call: the subscription id is dropped, not given to RemoveListeners. To unsubscribe
// from an SDK that goes on running, use Dispose. Handler fields are cleared through
// Dispose_Handlers, so a field missing there would also survive a Reset.
void MaxSdkManager::Reset()
{
    Dispose_Handlers();
    s_Subscription = 0;
    LuaStrType = 0;
    EnableLog = false;
}
