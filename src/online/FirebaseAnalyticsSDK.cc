// FirebaseAnalyticsSDK: the instance-id continuation and the parameter order of events.
#include "kestrel/online/FirebaseAnalyticsSDK.h"

#include <memory>
#include <stdexcept>

#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/platform/AppAnalyticsSdk.h"

using Platform::AppAnalyticsSdk;
using VEX::Kestrel::Engine::Log;

// Fetches the analytics instance id and sends events whose parameters keep a fixed order.
// GetAnalyticsInstanceId hands out a shared future that the SDK's callback settles; on success the
// callback first writes the id into the locked slot that GetFirebaseInstanceId reads. SendEvent
// uses none of that state.
std::shared_future<std::string> FirebaseAnalyticsSDK::GetAnalyticsInstanceId()
{
    // A std::promise cannot be copied, so the callback shares it through this pointer, which also
    // keeps it alive after the method returns.
    auto promise = std::make_shared<std::promise<std::string>>();
    std::shared_future<std::string> result = promise->get_future().share();
    AppAnalyticsSdk::FetchInstanceId(
        [slot = m_Id, promise](const AppAnalyticsSdk::Fetch& fetch)
        {
            switch (fetch.status)
            {
                case AppAnalyticsSdk::Fetch::Status::Canceled:
                    Log::Info("FirebaseAnalytics GetAnalyticsInstanceId canceled.");
                    // Each of the three outcomes settles the promise, so a waiter gets the id or
                    // the real cause.
                    promise->set_exception(
                        std::make_exception_ptr(std::runtime_error("The fetch was cancelled.")));
                    return;
                case AppAnalyticsSdk::Fetch::Status::Faulted:
                    Log::Error("FirebaseAnalytics GetAnalyticsInstanceId failed: " + fetch.error);
                    promise->set_exception(std::make_exception_ptr(std::runtime_error(fetch.error)));
                    return;
                case AppAnalyticsSdk::Fetch::Status::Completed:
                {
                    // The braces release the lock before the promise is settled, so a waiter woken
                    // by set_value finds the id stored and the lock free.
                    std::lock_guard guard(slot->lock);
                    slot->firebaseAnalyticsInstanceId = fetch.id;
                }
                    Log::Info("FirebaseAnalytics instance id: " +
                              Networks::OnlineLog::IdentifierShape(fetch.id));
                    promise->set_value(fetch.id);
                    return;
            }
        });
    return result;
}

std::string FirebaseAnalyticsSDK::GetFirebaseInstanceId() const
{
    // The return value is copied while the lock is held, as a fetch may be writing on another
    // thread.
    std::lock_guard guard(m_Id->lock);
    return m_Id->firebaseAnalyticsInstanceId;
}

void FirebaseAnalyticsSDK::SendEvent(const std::string& _EventName, const EventDict& _EventDict,
                                     double eventValue)
{
    Log::Info("SendEvent = " + _EventName);
    std::vector<AppAnalyticsSdk::Parameter> parameters;
    if (!_EventDict.empty())
    {
        for (const auto& [key, value] : _EventDict)
        {
            // Repeated keys are not merged: two entries with one key give two parameters.
            parameters.push_back({key, value});
        }
        // Zero and negative values add no money parameters. One entry "level" with value 4.99
        // sends level, currency, value.
        if (eventValue > 0)
        {
            parameters.push_back({AppAnalyticsSdk::kParameterCurrency, std::string("USD")});
            parameters.push_back({AppAnalyticsSdk::kParameterValue, eventValue});
        }
    }
    else if (eventValue > 0)
    {
        // Without entries the value comes first.
        parameters.push_back({AppAnalyticsSdk::kParameterValue, eventValue});
        parameters.push_back({AppAnalyticsSdk::kParameterCurrency, std::string("USD")});
    }
    AppAnalyticsSdk::LogEvent(_EventName, parameters);
}
