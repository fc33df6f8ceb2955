// A collector that logs while receiving an entry makes the engine call the receiver again at
// once; that nested entry goes to every collector before the outer one continues. The list is
// never changed while any entry is being handed out, so iterating it by index stays valid, and
// the engine bounds how deep such nesting goes.
#include "kestrel/framework/core/engine/LogCollectionManager.h"

#include <algorithm>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Engine
{

std::shared_ptr<ILogCallbackRegistrar> LogCollectionManager::LogCallbackRegistrar() const
{
    return m_LogCallbackRegistrar.Get();
}

void LogCollectionManager::SetLogCallbackRegistrar(std::shared_ptr<ILogCallbackRegistrar> value)
{
    m_LogCallbackRegistrar.ThrowIfSet();
    if (!value)
    {
        throw Core::ArgumentNullException("value");
    }
    m_LogCallbackRegistrar.Set(std::move(value));
}

void LogCollectionManager::Init()
{
    LogCallbackRegistrar()->AddLogCallback(Receiver());
    ++m_Subscriptions;
}

void LogCollectionManager::ShutDown()
{
    LogCallbackRegistrar()->RemoveLogCallback(Receiver());
    m_Subscriptions = std::max(0, m_Subscriptions - 1);
}

void LogCollectionManager::OnDestroy()
{
    for (; m_Subscriptions > 0; --m_Subscriptions)
    {
        m_LogCallbackRegistrar.Get()->RemoveLogCallback(Receiver());
    }
    ComponentEx::OnDestroy();
}

void LogCollectionManager::AddLogCollector(std::shared_ptr<ILogCollector> collector)
{
    if (!collector)
    {
        throw Core::ArgumentNullException("collector");
    }
    Cmd cmd{CmdType::Add, std::move(collector)};
    if (m_ReceivingLog > 0)
    {
        m_Commands.push_back(std::move(cmd));
        return;
    }
    Apply(cmd);
}

void LogCollectionManager::RemoveLogCollector(const std::shared_ptr<ILogCollector>& collector)
{
    if (!collector)
    {
        throw Core::ArgumentNullException("collector");
    }
    Cmd cmd{CmdType::Remove, collector};
    if (m_ReceivingLog > 0)
    {
        m_Commands.push_back(std::move(cmd));
        return;
    }
    Apply(cmd);
}

void LogCollectionManager::Apply(const Cmd& cmd)
{
    if (cmd.CmdType == CmdType::Add)
    {
        m_LogCollectors.push_back(cmd.Collector);
        return;
    }
    auto it = std::find(m_LogCollectors.begin(), m_LogCollectors.end(), cmd.Collector);
    if (it != m_LogCollectors.end())
    {
        m_LogCollectors.erase(it);
    }
}

void LogCollectionManager::OnLogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                                ::Engine::LogType type)
{
    ++m_ReceivingLog;
    const LogEntry entry{condition, stackTrace, type};
    try
    {
        for (size_t i = 0; i < m_LogCollectors.size(); ++i)
        {
            m_LogCollectors[i]->OnReceiveLogEntry(entry);
        }
    }
    catch (...)
    {
        // The commands wait for the next message that every collector takes.
        --m_ReceivingLog;
        throw;
    }
    if (--m_ReceivingLog > 0)
    {
        return;
    }
    while (!m_Commands.empty())
    {
        Cmd cmd = std::move(m_Commands.front());
        m_Commands.pop_front();
        Apply(cmd);
    }
}

}  // namespace VEX::Kestrel::Engine
