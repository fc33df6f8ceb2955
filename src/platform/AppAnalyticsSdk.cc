// AppAnalyticsSdk: the fetch answer and the event record of the stand-in.
#include "kestrel/platform/AppAnalyticsSdk.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Holds the scripted fetch answer and the logged events in one process-wide state, with its mutex
// taken around each access to them. LogEvent appends and Events hands out a copy, while
// FetchInstanceId reports the current answer on the calling thread before it returns.
struct AppAnalyticsState
{
    std::mutex lock;
    AppAnalyticsSdk::Fetch answer;
    std::vector<AppAnalyticsSdk::Event> events;
};

AppAnalyticsState& State()
{
    static AppAnalyticsState state;
    return state;
}

// Registers Reset during static initialization; State builds its object on first use, so it does
// not depend on initialization order.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AppAnalyticsSdk::Reset);

}  // namespace

void AppAnalyticsSdk::FetchInstanceId(const std::function<void(const Fetch&)>& onComplete)
{
    Fetch answer;
    {
        std::lock_guard guard(State().lock);
        answer = State().answer;
    }
    // Called after the lock is released, so the callback may itself log, set an answer or reset
    // without deadlocking on the mutex.
    if (onComplete)
    {
        onComplete(answer);
    }
}

void AppAnalyticsSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters)
{
    std::lock_guard guard(State().lock);
    State().events.push_back(Event{name, parameters});
}

std::vector<AppAnalyticsSdk::Event> AppAnalyticsSdk::Events()
{
    std::lock_guard guard(State().lock);
    return State().events;
}

void AppAnalyticsSdk::SetInstanceIdAnswer(Fetch answer)
{
    std::lock_guard guard(State().lock);
    State().answer = std::move(answer);
}

void AppAnalyticsSdk::Reset()
{
    std::lock_guard guard(State().lock);
    // A default Fetch is Canceled with empty texts. The fields are cleared singly because the
    // mutex cannot be assigned.
    State().answer = Fetch{};
    State().events.clear();
}

}  // namespace Platform
