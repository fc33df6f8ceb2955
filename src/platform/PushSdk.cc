// PushSdk: the dependency status, the event handlers and the permission outcome of the stand-in.
#include "kestrel/platform/PushSdk.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

struct PushState
{
    PushSdk::DependencyStatus status = PushSdk::DependencyStatus::UnavailableMissing;
    PushSdk::Task permissionOutcome;
    int permissionRequests = 0;
    int nextId = 1;
    std::map<int, PushSdk::TokenHandler> tokenHandlers;
    std::map<int, PushSdk::MessageHandler> messageHandlers;
};

PushState& State()
{
    static PushState state;
    return state;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&PushSdk::Reset);

}  // namespace

const char* ToString(PushSdk::DependencyStatus status)
{
    switch (status)
    {
        case PushSdk::DependencyStatus::Available:
            return "Available";
        case PushSdk::DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case PushSdk::DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case PushSdk::DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

void PushSdk::CheckAndFixDependencies(const std::function<void(DependencyStatus)>& onComplete)
{
    if (onComplete)
    {
        onComplete(State().status);
    }
}

PushSdk::App PushSdk::DefaultApp()
{
    return App{"[DEFAULT]"};
}

int PushSdk::AddTokenReceived(TokenHandler handler)
{
    const int id = State().nextId++;
    State().tokenHandlers[id] = std::move(handler);
    return id;
}

void PushSdk::RemoveTokenReceived(int id)
{
    State().tokenHandlers.erase(id);
}

int PushSdk::AddMessageReceived(MessageHandler handler)
{
    const int id = State().nextId++;
    State().messageHandlers[id] = std::move(handler);
    return id;
}

void PushSdk::RemoveMessageReceived(int id)
{
    State().messageHandlers.erase(id);
}

void PushSdk::RequestPermission(const std::function<void(const Task&)>& onComplete)
{
    ++State().permissionRequests;
    if (onComplete)
    {
        const Task outcome = State().permissionOutcome;
        onComplete(outcome);
    }
}

int PushSdk::PermissionRequests()
{
    return State().permissionRequests;
}

void PushSdk::SetDependencyStatus(DependencyStatus status)
{
    State().status = status;
}

void PushSdk::SetPermissionOutcome(Task outcome)
{
    State().permissionOutcome = std::move(outcome);
}

void PushSdk::RaiseTokenReceived(const std::string& sender, const std::string& token)
{
    // Copied: a handler may remove itself.
    const auto handlers = State().tokenHandlers;
    for (const auto& [id, handler] : handlers)
    {
        handler(sender, token);
    }
}

void PushSdk::RaiseMessageReceived(const std::string& sender, const Message& message)
{
    const auto handlers = State().messageHandlers;
    for (const auto& [id, handler] : handlers)
    {
        handler(sender, message);
    }
}

size_t PushSdk::HandlerCount()
{
    return State().tokenHandlers.size() + State().messageHandlers.size();
}

void PushSdk::Reset()
{
    State() = PushState{};
}

}  // namespace Platform
