// MaxSdkManager: puts the ad-mediation SDK's rewarded ads in Lua's hands: one Lua handler per SDK
// event, the SDK's records as texts, the pass-through settings, and ad revenue to attribution.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/platform/AdMediationSdk.h"

// How the SDK's records reach Lua: the SDK's own text form, or a JSON text.
enum class LuaStrTypeE
{
    // Matches the starting value of LuaStrType, so records reach Lua in their ToString form until
    // a script asks for JSON.
    Default = 0,
    // The one value that the text selection tests for; any other number behaves like Default.
    UseJson = 1,
};

// Static, for the life of the process. Lua sets handlers, calls Init, then SetSdkKey and
// InitializeSdk. Init subscribes once however often it runs; every paid impression's revenue
// reaches the attribution SDK, listened to or not. A handler's Lua error is logged and goes no
// further, so the SDK's other subscribers still run. The SDK key, e-mail, phone number and user
// id are logged by length only. Main thread only.
class MaxSdkManager
{
public:
    // All state and methods are static, so there is nothing to construct.
    MaxSdkManager() = delete;

    using Action = std::function<void()>;
    using BoolAction = std::function<void(bool)>;
    using Action2 = std::function<void(const std::string&, const std::string&)>;
    using Action3 = std::function<void(const std::string&, const std::string&, const std::string&)>;

    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using M = MaxSdkManager;
        // The quoted names are what scripts use, so renaming a C++ member must leave its string
        // alone. LuaStrType has a getter only, and scripts change it through SetLuaStrType. The
        // handler fields aren't listed, only their setters, so Lua can replace a handler but not
        // read it back. ToJson, SplitBars and Reset stay on the C++ side. The unary plus turns
        // each captureless lambda into a plain function pointer.
        d.StaticProperty(
             "EnableLog", +[] { return M::EnableLog; }, +[](bool on) { M::EnableLog = on; })
            .StaticProperty(
                "LuaStrType", +[] { return M::LuaStrType; })
            .Static("SetLuaStrType", &M::SetLuaStrType)
            .Static("SetOnSdkInitializedHandler", &M::SetOnSdkInitializedHandler)
            .Static("SetOnApplicationStateChangedHandler", &M::SetOnApplicationStateChangedHandler)
            .Static("SetOnSdkConsentDialogDismissedHandler", &M::SetOnSdkConsentDialogDismissedHandler)
            .Static("SetRewarded_OnAdLoadedHandler", &M::SetRewarded_OnAdLoadedHandler)
            .Static("SetRewarded_OnAdLoadFailedHandler", &M::SetRewarded_OnAdLoadFailedHandler)
            .Static("SetRewarded_OnAdDisplayedHandler", &M::SetRewarded_OnAdDisplayedHandler)
            .Static("SetRewarded_OnAdDisplayFailedHandler", &M::SetRewarded_OnAdDisplayFailedHandler)
            .Static("SetRewarded_OnAdClickedHandler", &M::SetRewarded_OnAdClickedHandler)
            .Static("SetRewarded_OnAdRevenuePaidHandler", &M::SetRewarded_OnAdRevenuePaidHandler)
            .Static("SetRewarded_OnAdReviewCreativeIdGeneratedHandler",
                    &M::SetRewarded_OnAdReviewCreativeIdGeneratedHandler)
            .Static("SetRewarded_OnAdReceivedRewardHandler", &M::SetRewarded_OnAdReceivedRewardHandler)
            .Static("SetRewarded_OnAdHiddenHandler", &M::SetRewarded_OnAdHiddenHandler)
            .Static("Init", &M::Init)
            .Static("Dispose", &M::Dispose)
            .Static("Init_Handlers", &M::Init_Handlers)
            .Static("Init_SdkCallbacks", &M::Init_SdkCallbacks)
            .Static("Dispose_Handlers", &M::Dispose_Handlers)
            .Static("Dispose_SdkCallbacks", &M::Dispose_SdkCallbacks)
            .Static("SetSdkKey", &M::SetSdkKey)
            .Static("InitializeSdk", &M::InitializeSdk)
            .Static("IsInitialized", &M::IsInitialized)
            .Static("SetUserId", &M::SetUserId)
            .Static("SetUserSegmentField", &M::SetUserSegmentField)
            .Static("SetTargetingDataYearOfBirth", &M::SetTargetingDataYearOfBirth)
            .Static("SetTargetingDataGender", &M::SetTargetingDataGender)
            .Static("SetTargetingDataMaximumAdContentRating", &M::SetTargetingDataMaximumAdContentRating)
            .Static("SetTargetingDataEmail", &M::SetTargetingDataEmail)
            .Static("SetTargetingDataPhoneNumber", &M::SetTargetingDataPhoneNumber)
            .Static("SetTargetingDataKeywords", &M::SetTargetingDataKeywords)
            .Static("SetTargetingDataInterests", &M::SetTargetingDataInterests)
            .Static("ClearAllTargetingData", &M::ClearAllTargetingData)
            .Static("GetAvailableMediatedNetworks", &M::GetAvailableMediatedNetworks)
            .Static("ShowMediationDebugger", &M::ShowMediationDebugger)
            .Static("ShowCreativeDebugger", &M::ShowCreativeDebugger)
            .Static("GetAdValue", &M::GetAdValue)
            .Static("GetSdkConfiguration", &M::GetSdkConfiguration)
            .Static("SetHasUserConsent", &M::SetHasUserConsent)
            .Static("HasUserConsent", &M::HasUserConsent)
            .Static("IsUserConsentSet", &M::IsUserConsentSet)
            .Static("SetIsAgeRestrictedUser", &M::SetIsAgeRestrictedUser)
            .Static("IsAgeRestrictedUser", &M::IsAgeRestrictedUser)
            .Static("IsAgeRestrictedUserSet", &M::IsAgeRestrictedUserSet)
            .Static("SetDoNotSell", &M::SetDoNotSell)
            .Static("IsDoNotSell", &M::IsDoNotSell)
            .Static("IsDoNotSellSet", &M::IsDoNotSellSet)
            .Static("IsInGdprRegion", &M::IsInGdprRegion)
            .Static("OnGoogleUmpFlow", &M::OnGoogleUmpFlow)
            .Static("LoadRewardedAd", &M::LoadRewardedAd)
            .Static("IsRewardedAdReady", &M::IsRewardedAdReady)
            .Static("ShowRewardedAd", &M::ShowRewardedAd)
            .Static("SetRewardedAdExtraParameter", &M::SetRewardedAdExtraParameter)
            .Static("SetRewardedAdLocalExtraParameter", &M::SetRewardedAdLocalExtraParameter)
            .Static("SetMuted", &M::SetMuted)
            .Static("IsMuted", &M::IsMuted)
            .Static("SetVerboseLogging", &M::SetVerboseLogging)
            .Static("IsVerboseLoggingEnabled", &M::IsVerboseLoggingEnabled)
            .Static("SetCreativeDebuggerEnabled", &M::SetCreativeDebuggerEnabled)
            .Static("SetTestDeviceAdvertisingIdentifiers", &M::SetTestDeviceAdvertisingIdentifiers)
            .Static("SetExceptionHandlerEnabled", &M::SetExceptionHandlerEnabled)
            .Static("SetLocationCollectionEnabled", &M::SetLocationCollectionEnabled)
            .Static("SetExtraParameter", &M::SetExtraParameter)
            .Static("GetSafeAreaInsets", &M::GetSafeAreaInsets);
    }

    // An int and not the enum, so the number from Lua is stored as it comes. It is read each time
    // a record is turned into text.
    static inline int LuaStrType = 0;
    // An empty function means "not set", here and in the handlers below; the event is then logged
    // as null and dropped. Called without the configuration.
    static inline Action OnSdkInitializedHandler;
    // Receives the application state as the SDK reports it, as a bool.
    static inline BoolAction OnApplicationStateChangedHandler;
    static inline Action OnSdkConsentDialogDismissedHandler;
    // Arguments: the ad unit id, then the ad's text.
    static inline Action2 Rewarded_OnAdLoadedHandler;
    // Arguments: the ad unit id, then the error's text; no ad record comes with this event.
    static inline Action2 Rewarded_OnAdLoadFailedHandler;
    static inline Action2 Rewarded_OnAdDisplayedHandler;
    // Arguments: the ad unit id, the error's text, then the ad's text.
    static inline Action3 Rewarded_OnAdDisplayFailedHandler;
    static inline Action2 Rewarded_OnAdClickedHandler;
    // For Lua's information only. The revenue has already been handed to attribution when this is
    // called, so a script shouldn't report it there again.
    static inline Action2 Rewarded_OnAdRevenuePaidHandler;
    // Arguments: the ad unit id, the creative id unchanged, then the ad's text.
    static inline Action3 Rewarded_OnAdReviewCreativeIdGeneratedHandler;
    // Arguments: the ad unit id, the reward's text, then the ad's text. Label and amount are
    // inside the reward's text, so Lua has to parse them out.
    static inline Action3 Rewarded_OnAdReceivedRewardHandler;
    static inline Action2 Rewarded_OnAdHiddenHandler;
    // Gates the "[MAX-CS]" log lines of this class and nothing else: events, revenue and SDK calls
    // run the same with it off.
    static inline bool EnableLog = false;

    // Accepts any number and applies from the next record on; texts already given to Lua keep
    // their form.
    static void SetLuaStrType(int type) { LuaStrType = type; }
    // Each event has a single handler, so a setter replaces the one before it, and an empty
    // function clears it. The setters work before and after Init, because the SDK entries look the
    // field up on every event. The argument is taken by value and moved into the field, which
    // saves a second copy of the callable.
    static void SetOnSdkInitializedHandler(Action h) { OnSdkInitializedHandler = std::move(h); }
    static void SetOnApplicationStateChangedHandler(BoolAction h)
    {
        OnApplicationStateChangedHandler = std::move(h);
    }
    static void SetOnSdkConsentDialogDismissedHandler(Action h)
    {
        OnSdkConsentDialogDismissedHandler = std::move(h);
    }
    static void SetRewarded_OnAdLoadedHandler(Action2 h) { Rewarded_OnAdLoadedHandler = std::move(h); }
    static void SetRewarded_OnAdLoadFailedHandler(Action2 h)
    {
        Rewarded_OnAdLoadFailedHandler = std::move(h);
    }
    static void SetRewarded_OnAdDisplayedHandler(Action2 h) { Rewarded_OnAdDisplayedHandler = std::move(h); }
    // Takes three texts, unlike the load-failure setter, whose event carries no ad record.
    static void SetRewarded_OnAdDisplayFailedHandler(Action3 h)
    {
        Rewarded_OnAdDisplayFailedHandler = std::move(h);
    }
    static void SetRewarded_OnAdClickedHandler(Action2 h) { Rewarded_OnAdClickedHandler = std::move(h); }
    static void SetRewarded_OnAdRevenuePaidHandler(Action2 h)
    {
        Rewarded_OnAdRevenuePaidHandler = std::move(h);
    }
    static void SetRewarded_OnAdReviewCreativeIdGeneratedHandler(Action3 h)
    {
        Rewarded_OnAdReviewCreativeIdGeneratedHandler = std::move(h);
    }
    // Replacing this between showing an ad and its reward sends the reward to the new handler,
    // since the field is read when the event arrives.
    static void SetRewarded_OnAdReceivedRewardHandler(Action3 h)
    {
        Rewarded_OnAdReceivedRewardHandler = std::move(h);
    }
    static void SetRewarded_OnAdHiddenHandler(Action2 h) { Rewarded_OnAdHiddenHandler = std::move(h); }

    // Init_Handlers, Init_SdkCallbacks, then main-thread delivery of the SDK's events.
    static void Init();
    // Dispose_Handlers then Dispose_SdkCallbacks.
    static void Dispose();
    // Logs each handler already set.
    static void Init_Handlers();
    // Subscribes the twelve entries to the SDK's events unless they already are.
    static void Init_SdkCallbacks();
    // Empties the fields but keeps the subscription, so revenue goes on to attribution.
    static void Dispose_Handlers();
    // Ends event delivery, and with it the revenue forwarding. Handlers stay set and work again
    // after the next Init_SdkCallbacks.
    static void Dispose_SdkCallbacks();

    // Belongs before InitializeSdk. The key isn't stored in this class.
    static void SetSdkKey(const std::string& key);
    // The ad unit ids split at "|", empty pieces kept; null passes no list.
    static void InitializeSdk(const std::optional<std::string>& adUnitIdsStr);
    // The SDK's own state, asked on each call. Having run Init doesn't make it true, as Init only
    // subscribes and InitializeSdk starts the SDK.
    static bool IsInitialized();
    static void SetUserId(const std::string& userId);
    static void SetUserSegmentField(const std::string& name);
    static void SetTargetingDataYearOfBirth(int year);
    static void SetTargetingDataGender(int gender);
    static void SetTargetingDataMaximumAdContentRating(int rating);
    static void SetTargetingDataEmail(const std::string& email);
    static void SetTargetingDataPhoneNumber(const std::string& phoneNumber);
    // Several keywords in one text, separated by "|"; a keyword can't contain a bar itself, since
    // there is no escape for it. Interests and test device ids follow the same rule.
    static void SetTargetingDataKeywords(const std::string& keywords);
    static void SetTargetingDataInterests(const std::string& interests);
    static void ClearAllTargetingData();
    // Each network as its text by LuaStrType.
    static std::vector<std::string> GetAvailableMediatedNetworks();
    static void ShowMediationDebugger();
    static void ShowCreativeDebugger();
    static std::string GetAdValue(const std::string& adUnitId, const std::string& key);
    // The configuration as a text by LuaStrType, not as separate values.
    static std::string GetSdkConfiguration();
    static void SetHasUserConsent(bool consent);
    static bool HasUserConsent();
    // Tells whether a choice has been recorded, whatever it was; HasUserConsent gives the choice.
    static bool IsUserConsentSet();
    static void SetIsAgeRestrictedUser(bool restricted);
    static bool IsAgeRestrictedUser();
    static bool IsAgeRestrictedUserSet();
    static void SetDoNotSell(bool doNotSell);
    static bool IsDoNotSell();
    static bool IsDoNotSellSet();
    // True only when the SDK's configuration names the Gdpr geography, so ask once the SDK has its
    // configuration.
    static bool IsInGdprRegion();
    // Returns no result and calls no handler; the outcome is only logged.
    static void OnGoogleUmpFlow();
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    // Placement and custom data are each optional and are passed on separately, null included.
    // What follows comes through the Rewarded_ handlers, not as a return value.
    static void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                               const std::optional<std::string>& customData);
    // The value is text here. The local variant below takes the same three arguments but calls a
    // different SDK setting.
    static void SetRewardedAdExtraParameter(const std::string& adUnitId, const std::string& key,
                                            const std::string& value);
    static void SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                 const std::string& value);
    static void SetMuted(bool muted);
    static bool IsMuted();
    static void SetVerboseLogging(bool enabled);
    static bool IsVerboseLoggingEnabled();
    static void SetCreativeDebuggerEnabled(bool enabled);
    static void SetTestDeviceAdvertisingIdentifiers(const std::string& ids);
    static void SetExceptionHandlerEnabled(bool enabled);
    static void SetLocationCollectionEnabled(bool enabled);
    static void SetExtraParameter(const std::string& key, const std::string& value);
    // The four insets as one text by LuaStrType, so Lua has to parse the numbers out.
    static std::string GetSafeAreaInsets();

    // The records' JSON texts: members in order, no whitespace, a nested record as a string
    // member holding its own JSON text.
    static std::string ToJson(const Platform::AdMediationSdk::SdkConfiguration& configuration);
    // The member names are what Lua scripts decode by, so renaming one here breaks them without a
    // compile error.
    static std::string ToJson(const Platform::AdMediationSdk::AdInfo& adInfo);
    static std::string ToJson(const Platform::AdMediationSdk::ErrorInfo& errorInfo);
    static std::string ToJson(const Platform::AdMediationSdk::Reward& reward);
    // Also called by the AdInfo and ErrorInfo overloads, which embed its result as a string.
    static std::string ToJson(const Platform::AdMediationSdk::WaterfallInfo& waterfallInfo);
    static std::string ToJson(const Platform::AdMediationSdk::MediatedNetworkInfo& networkInfo);
    static std::string ToJson(const Platform::AdMediationSdk::SafeAreaInsets& insets);

    // Pieces of text between "|", empty ones kept ("a||b" gives three).
    static std::vector<std::string> SplitBars(const std::string& text);

    // Forgets the subscription and every setting, as at process start.
    static void Reset();
};
