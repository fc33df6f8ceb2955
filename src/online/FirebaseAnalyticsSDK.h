// FirebaseAnalyticsSDK: the bridge to the app-analytics SDK: its instance id and events with
// string parameters and an optional money value.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/shell/ComponentSingleton.h"

// The instance-id fetch may complete on a worker thread; it only stores the id (under a lock)
// and logs. Everything else runs on the main thread.
class FirebaseAnalyticsSDK : public ComponentSingleton<FirebaseAnalyticsSDK>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Static(
             "Instance", +[] { return FirebaseAnalyticsSDK::Instance(); })
            .Method(
                "GetAnalyticsInstanceId", +[](FirebaseAnalyticsSDK& s) { s.GetAnalyticsInstanceId(); })
            .Method("GetFirebaseInstanceId", &FirebaseAnalyticsSDK::GetFirebaseInstanceId)
            .Method(
                "SendEvent",
                +[](FirebaseAnalyticsSDK& s, const std::string& name,
                    const std::optional<std::map<std::string, std::string>>& dict, double value)
                { s.SendEvent(name, dict ? EventDict(dict->begin(), dict->end()) : EventDict(), value); })
            .Method("Destroy", &FirebaseAnalyticsSDK::Destroy);
    }

    // Event parameters in the order given (a Lua table is taken in key order).
    using EventDict = std::vector<std::pair<std::string, std::string>>;

    // Starts the fetch; on success the id is kept. The future holds the id, or the error of a
    // failed or cancelled fetch (std::runtime_error), which is also logged.
    std::shared_future<std::string> GetAnalyticsInstanceId();
    // "" until a fetch has succeeded.
    std::string GetFirebaseInstanceId() const;
    // Logs "SendEvent = " + the name, then the event: the entries as string parameters, then,
    // when eventValue > 0, currency "USD" and the value; without entries, just value and currency
    // when eventValue > 0, else no parameters.
    void SendEvent(const std::string& _EventName, const EventDict& _EventDict, double eventValue);
    void Destroy() {}

private:
    // Shared with a fetch in flight, which may finish after this component is gone.
    struct IdSlot
    {
        std::mutex lock;
        std::string firebaseAnalyticsInstanceId;
    };
    std::shared_ptr<IdSlot> m_Id = std::make_shared<IdSlot>();
};
