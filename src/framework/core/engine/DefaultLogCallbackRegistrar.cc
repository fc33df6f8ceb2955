// Each callback is wrapped for the engine's event; the registrar remembers which engine id
// belongs to which delegate. Subscriptions still held at destruction are removed, so the engine
// never calls into a registrar that is gone.
#include "kestrel/framework/core/engine/DefaultLogCallbackRegistrar.h"

#include "kestrel/engine/device/Application.h"

namespace VEX::Kestrel::Engine
{

DefaultLogCallbackRegistrar::~DefaultLogCallbackRegistrar()
{
    for (const auto& [callback, id] : m_Subscriptions)
    {
        ::Engine::Application::RemoveLogMessageReceived(id);
    }
}

void DefaultLogCallbackRegistrar::AddLogCallback(const LogCallback& callback)
{
    const int id = ::Engine::Application::AddLogMessageReceived(
        [callback](const std::string& condition, const std::string& stackTrace, ::Engine::LogType type)
        { callback(condition, stackTrace, type); });
    m_Subscriptions.emplace_back(callback, id);
}

void DefaultLogCallbackRegistrar::RemoveLogCallback(const LogCallback& callback)
{
    for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end(); ++it)
    {
        if (it->first == callback)
        {
            ::Engine::Application::RemoveLogMessageReceived(it->second);
            m_Subscriptions.erase(it);
            return;
        }
    }
}

}  // namespace VEX::Kestrel::Engine
