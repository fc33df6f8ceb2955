// AdjustSdk: the attribution start with the analytics identities, and the advertising id.
#include "online/AdjustSdk.h"

#include <mutex>

#include "engine/device/Application.h"
#include "engine/device/SystemInfo.h"
#include "framework/core/Exceptions.h"
#include "framework/core/engine/Log.h"
#include "online/SdkManager.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::FormatArg;
using VEX::Kestrel::Engine::Log;

namespace
{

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
    return settings.appToken;
}

void AdjustSdk::SetFacebookAppId(std::string_view appId)
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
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
    const std::string distinctId = Platform::AnalyticsSdk::GetDistinctId();
    const std::string accountId = SdkManager::DeviceAccountId();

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

    // Held in locals: a format argument only views its text.
    const std::string adid = Platform::AttributionSdk::GetAdid();
    const std::string idfa = Platform::AttributionSdk::GetIdfa();
    const std::string idfv = Platform::AttributionSdk::GetIdfv();
    const std::vector<FormatArg> args{adid, idfa, idfv, distinctId, accountId};
    Log::InfoFormat("AdjustSdk adid: {0},idfa: {1},idfv: {2},distinctID: {3},accountID: {4}", &args);

    CheckGetGoogleAdid();
}

void AdjustSdk::CheckGetGoogleAdid()
{
    ::Engine::Ref<AdjustSdk> self(this);
    Platform::AttributionSdk::GetGoogleAdId(
        [self](const std::string& googleAdId)
        {
            // The answer may come after the bridge is gone.
            if (AdjustSdk* bridge = self.Get())
            {
                bridge->GoogleAdid = googleAdId;
                Log::InfoFormat("AdjustSdk GoogleAdid: {0}", googleAdId);
            }
        });
}
