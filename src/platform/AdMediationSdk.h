// AdMediationSdk: stands in for the ad-mediation SDK's rewarded ads (its twelve events, its
// records and their text forms, the pass-through settings and queries); records what it is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform
{

// Answers like a device that has no ad fill: nothing loads and no event fires unless a test or
// the host raises it. Events reach every listener set added, in the order added; main-thread
// delivery is only recorded (everything here runs on the main thread). Main thread only.
class AdMediationSdk
{
public:
    AdMediationSdk() = delete;

    // The SDK's enumeration of the user's consent-flow geography.
    enum class ConsentFlowUserGeography
    {
        Unknown = 0,
        Gdpr = 1,
        Other = 2,
    };

    // Each record's ToString is the SDK's own text form of it.
    struct SdkConfiguration
    {
        bool isSuccessfullyInitialized = false;
        std::string countryCode;
        bool isTestModeEnabled = false;
        ConsentFlowUserGeography consentFlowUserGeography = ConsentFlowUserGeography::Unknown;
        std::string ToString() const;
    };
    struct WaterfallInfo
    {
        std::string name;
        std::string testName;
        int64_t latencyMillis = 0;
        std::string ToString() const;
    };
    struct AdInfo
    {
        std::string adUnitIdentifier;
        std::string adFormat;
        std::string networkName;
        std::string networkPlacement;
        std::string placement;
        std::string creativeIdentifier;
        double revenue = 0;
        std::string revenuePrecision;
        WaterfallInfo waterfallInfo;
        int64_t latencyMillis = 0;
        std::string dspName;
        std::string ToString() const;
    };
    struct ErrorInfo
    {
        int code = 0;
        std::string message;
        int mediatedNetworkErrorCode = 0;
        std::string mediatedNetworkErrorMessage;
        std::string adLoadFailureInfo;
        WaterfallInfo waterfallInfo;
        int64_t latencyMillis = 0;
        std::string ToString() const;
    };
    struct Reward
    {
        std::string label;
        int amount = 0;
        std::string ToString() const;
    };
    struct MediatedNetworkInfo
    {
        std::string name;
        std::string adapterClassName;
        std::string adapterVersion;
        std::string sdkVersion;
        std::string ToString() const;
    };
    struct SafeAreaInsets
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        std::string ToString() const;
    };

    // One subscriber's handlers of the SDK's events; empty members are not called.
    struct Listeners
    {
        std::function<void(const SdkConfiguration&)> onSdkInitialized;
        std::function<void(bool)> onApplicationStateChanged;
        std::function<void()> onSdkConsentDialogDismissed;
        std::function<void(const std::string&, const AdInfo&)> onAdLoaded;
        std::function<void(const std::string&, const ErrorInfo&)> onAdLoadFailed;
        std::function<void(const std::string&, const AdInfo&)> onAdDisplayed;
        std::function<void(const std::string&, const ErrorInfo&, const AdInfo&)> onAdDisplayFailed;
        std::function<void(const std::string&, const AdInfo&)> onAdClicked;
        std::function<void(const std::string&, const AdInfo&)> onAdRevenuePaid;
        std::function<void(const std::string&, const std::string&, const AdInfo&)>
            onAdReviewCreativeIdGenerated;
        std::function<void(const std::string&, const Reward&, const AdInfo&)> onAdReceivedReward;
        std::function<void(const std::string&, const AdInfo&)> onAdHidden;
    };

    // Adds a subscriber and returns its id; removing an unknown id does nothing.
    static int AddListeners(Listeners listeners);
    static void RemoveListeners(int id);
    static size_t ListenerCount();
    static void SetInvokeEventsOnMainThread(bool enabled);
    static bool InvokesEventsOnMainThread();

    // A call as the SDK received it: its name and its arguments as texts ("True"/"False" for a
    // bool); a list argument arrives as its pieces.
    struct Call
    {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    // The SDK's entries that take or give something. Each records a Call.
    static void SetSdkKey(const std::string& key);
    // No list (null) records no arguments.
    static void InitializeSdk(const std::optional<std::vector<std::string>>& adUnitIds);
    static bool IsInitialized();
    static void SetUserId(const std::string& userId);
    static void SetUserSegmentField(const std::string& name);
    static void SetTargetingDataYearOfBirth(int year);
    static void SetTargetingDataGender(int gender);
    static void SetTargetingDataMaximumAdContentRating(int rating);
    static void SetTargetingDataEmail(const std::string& email);
    static void SetTargetingDataPhoneNumber(const std::string& phoneNumber);
    static void SetTargetingDataKeywords(const std::vector<std::string>& keywords);
    static void SetTargetingDataInterests(const std::vector<std::string>& interests);
    static void ClearAllTargetingData();
    static std::vector<MediatedNetworkInfo> GetAvailableMediatedNetworks();
    static void ShowMediationDebugger();
    static void ShowCreativeDebugger();
    static std::string GetAdValue(const std::string& adUnitId, const std::string& key);
    static SdkConfiguration GetSdkConfiguration();
    static void SetHasUserConsent(bool consent);
    static bool HasUserConsent();
    static bool IsUserConsentSet();
    static void SetIsAgeRestrictedUser(bool restricted);
    static bool IsAgeRestrictedUser();
    static bool IsAgeRestrictedUserSet();
    static void SetDoNotSell(bool doNotSell);
    static bool IsDoNotSell();
    static bool IsDoNotSellSet();
    // Completes at once with the set error, or with none.
    static void ShowCmpForExistingUser(
        const std::function<void(const std::optional<std::string>& error)>& done);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                               const std::optional<std::string>& customData);
    static void SetRewardedAdExtraParameter(const std::string& adUnitId, const std::string& key,
                                            const std::string& value);
    static void SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                 const std::string& value);
    static void SetMuted(bool muted);
    static bool IsMuted();
    static void SetVerboseLogging(bool enabled);
    static bool IsVerboseLoggingEnabled();
    static void SetCreativeDebuggerEnabled(bool enabled);
    static void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids);
    static void SetExceptionHandlerEnabled(bool enabled);
    static void SetLocationCollectionEnabled(bool enabled);
    static void SetExtraParameter(const std::string& key, const std::string& value);
    static SafeAreaInsets GetSafeAreaInsets();

    // Test and host side.
    static std::vector<Call> Calls();
    static void ClearCalls();
    static void SetInitialized(bool initialized);
    static void SetSdkConfiguration(SdkConfiguration configuration);
    static void SetRewardedAdReady(const std::string& adUnitId, bool ready);
    static void SetAdValue(const std::string& adUnitId, const std::string& key, std::string value);
    static void SetMediatedNetworks(std::vector<MediatedNetworkInfo> networks);
    static void SetSafeAreaInsets(SafeAreaInsets insets);
    static void SetCmpError(std::optional<std::string> error);
    // Calls member `event` of every subscriber present when it starts, in the order added; what a
    // handler throws ends the dispatch and reaches the caller, as the SDK's own dispatch does.
    template <class Member, class... Args>
    static void Raise(Member Listeners::*event, const Args&... args)
    {
        for (const Listeners& listeners : Subscribers())
        {
            if (const auto& handler = listeners.*event)
            {
                handler(args...);
            }
        }
    }
    static void Reset();

private:
    static std::vector<Listeners> Subscribers();
};

}  // namespace Platform
