// AppAnalyticsSdk: stands in for the app-analytics SDK (instance-id fetch, events with string and
// number parameters); records the events it is asked to log.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace Platform
{

// Answers like a device whose SDK has no instance id yet: the fetch completes at once, on the
// calling thread, as cancelled, unless a test or the host sets an answer. Thread-safe.
class AppAnalyticsSdk
{
public:
    AppAnalyticsSdk() = delete;

    static constexpr const char* kParameterCurrency = "currency";
    static constexpr const char* kParameterValue = "value";

    struct Parameter
    {
        std::string name;
        std::variant<std::string, double> value;

        bool operator==(const Parameter&) const = default;
    };

    struct Event
    {
        std::string name;
        std::vector<Parameter> parameters;
    };

    // How the fetch ended: cancelled, failed with an error text, or completed with the id.
    struct Fetch
    {
        enum class Status
        {
            Canceled,
            Faulted,
            Completed,
        };
        Status status = Status::Canceled;
        std::string id;
        std::string error;
    };

    static void FetchInstanceId(const std::function<void(const Fetch&)>& onComplete);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    static std::vector<Event> Events();

    static void SetInstanceIdAnswer(Fetch answer);
    static void Reset();
};

}  // namespace Platform
