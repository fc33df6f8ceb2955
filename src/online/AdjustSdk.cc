// AdjustSdk: the attribution start with the analytics identities, and the advertising id.
#include "kestrel/online/AdjustSdk.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/platform/AttributionSdk.h"

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::FormatArg;
using VEX::Kestrel::Engine::Log;

namespace
{

// Attribution starts from stored deployment settings and two player identities: InitAdjustSDK adds
// the identities as session parameters, fills the config, starts the SDK, logs identifier shapes
// and asks for the Google advertising id. That id comes back through a callback and is kept in
// GoogleAdid. The app token has to be set before InitAdjustSDK, which reads the settings once, at
// that moment. The event methods turn their parameter lists into SDK events and keep no state.
struct Settings
{
    std::mutex lock;
    std::string appToken;
    std::string facebookAppId;
};

Settings& CurrentSettings()
{
    static Settings settings;
    return settings;
}

}  // namespace

bool AdjustSdk::IsAppToken(std::string_view token)
{
    if (token.size() != 12)
    {
        return false;
    }
    for (char c : token)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
        {
            return false;
        }
    }
    return true;
}

void AdjustSdk::SetAppToken(std::string_view appToken)
{
    // Checked before the lock is taken, so a refused token leaves the stored one as it was.
    if (!IsAppToken(appToken))
    {
        throw ArgumentException("The attribution app token must be 12 lower-case letters and digits.",
                                "appToken");
    }
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    settings.appToken = std::string(appToken);
}

std::string AdjustSdk::AppToken()
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    // The copy is made while the lock is held; a reference would let the caller read the string
    // while SetAppToken changes it.
    return settings.appToken;
}

void AdjustSdk::SetFacebookAppId(std::string_view appId)
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    // No form is checked here, and an empty text clears the id.
    settings.facebookAppId = std::string(appId);
}

std::string AdjustSdk::FacebookAppId()
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    return settings.facebookAppId;
}

void AdjustSdk::InitAdjustSDK()
{
    // Both identities are fetched before the first attribution call, so an exception from either
    // one leaves that SDK untouched.
    const std::string distinctId = Platform::AnalyticsSdk::GetDistinctId();
    const std::string accountId = SdkManager::DeviceAccountId();

    // Added ahead of Start so that the parameters are already in place when the SDK begins.
    Platform::AttributionSdk::AddSessionCallbackParameter("ta_distinct_id", distinctId);
    Platform::AttributionSdk::AddSessionCallbackParameter("ta_account_id",
                                                          accountId + SdkManager::kAccountSuffix);

    Platform::AttributionSdk::Config config;
    config.appToken = AppToken();
    config.environment = Platform::AttributionSdk::Environment::Production;
    config.allowSuppressLogLevel = true;
    config.logLevel = Platform::AttributionSdk::LogLevel::Verbose;
    config.fbAppId = FacebookAppId();
    Platform::AttributionSdk::Start(config);

    // Identifiers never reach the log in the clear. Held in locals: a format argument only views
    // its text.
    const auto Shape = Networks::OnlineLog::IdentifierShape;
    const std::string shapes[] = {
        Shape(Platform::AttributionSdk::GetAdid()), Shape(Platform::AttributionSdk::GetIdfa()),
        Shape(Platform::AttributionSdk::GetIdfv()), Shape(distinctId), Shape(accountId)};
    // The order must match the placeholders: {0} to {2} are the SDK's own ids, {3} the distinct id
    // and {4} the account id without its suffix.
    const std::vector<FormatArg> args{shapes[0], shapes[1], shapes[2], shapes[3], shapes[4]};
    Log::InfoFormat("AdjustSdk adid: {0},idfa: {1},idfv: {2},distinctID: {3},accountID: {4}", &args);

    CheckGetGoogleAdid();
}

void AdjustSdk::CheckGetGoogleAdid()
{
    ::Engine::Ref<AdjustSdk> self(this);
    Platform::AttributionSdk::GetGoogleAdId(
        [self](const std::string& googleAdId)
        {
            Networks::OnlineLog::AtPlatformEntry(
                "[AdjustSdk CheckGetGoogleAdid]",
                [&]
                {
                    // The answer may come after the bridge is gone.
                    if (AdjustSdk* bridge = self.Get())
                    {
                        // Until this assignment GetGoogleAdid gives an empty optional. A repeated
                        // request overwrites the earlier answer.
                        bridge->GoogleAdid = googleAdId;
                        Log::InfoFormat("AdjustSdk GoogleAdid: {0}",
                                        Networks::OnlineLog::IdentifierShape(googleAdId));
                    }
                });
        });
}

std::string AdjustSdk::GetAdjustID() const
{
    // Asked of the SDK on each call; nothing is cached here.
    return Platform::AttributionSdk::GetAdid();
}

std::string AdjustSdk::GetIDFA() const
{
    return Platform::AttributionSdk::GetIdfa();
}

std::string AdjustSdk::GetIDFV() const
{
    return Platform::AttributionSdk::GetIdfv();
}

std::string AdjustSdk::GetAmazonId() const
{
    return Platform::AttributionSdk::GetAmazonAdId();
}

void AdjustSdk::SendEvent(const std::string& _EventToken, const EventDict& _EventDict)
{
    Platform::AttributionSdk::Event event;
    event.token = _EventToken;
    // Entries keep their order and repeated keys are not merged: {a,1} and {a,2} give two
    // parameters. An empty list still tracks the event, with no log line.
    for (const auto& [key, value] : _EventDict)
    {
        Log::InfoFormat("AdjustSdk SendEvent Tokent: {0}, Key: {1}, Value: {2}", _EventToken, key, value);
        event.callbackParameters.emplace_back(key, value);
    }
    Platform::AttributionSdk::TrackEvent(event);
}

void AdjustSdk::SendRevenueEvent(const std::string& _EventToken, double revenue, const std::string& currency,
                                 const EventDict& callbackDict, const EventDict& partnerDict)
{
    // The isfinite test is needed for NaN, since NaN < 0 is false. An amount of 0 passes, while
    // -0.01 throws.
    if (!std::isfinite(revenue) || revenue < 0)
    {
        throw VEX::Kestrel::Core::ArgumentOutOfRangeException(
            "revenue", "The revenue must be a finite amount of 0 or more.");
    }
    // The size test also covers empty text, for which all_of is true. "USD" passes; "usd" and "US"
    // throw. Only the form is tested, not whether such a currency exists.
    if (currency.size() != 3 ||
        !std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    {
        throw ArgumentException("The currency must be a three-letter code such as \"USD\".", "currency");
    }
    Platform::AttributionSdk::Event event;
    event.token = _EventToken;
    event.revenue = revenue;
    event.currency = currency;
    // Both lists are copied whole, and unlike SendEvent no entry is logged.
    event.callbackParameters = callbackDict;
    event.partnerParameters = partnerDict;
    Platform::AttributionSdk::TrackEvent(event);
}
