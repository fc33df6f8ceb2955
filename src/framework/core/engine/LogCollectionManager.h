// LogCollectionManager: the scene component that hands engine log messages to the log collectors.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/LogType.h"
#include "kestrel/framework/core/SetOnce.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/ILogCollectionManager.h"

namespace VEX::Kestrel::Engine
{

// Turns each main-thread engine log message into a LogEntry for every collector, in the order
// added; collector changes made while a message is being handed out apply once it is done.
class LogCollectionManager final : public ComponentEx, public ILogCollectionManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
    }

    // Fails "Not set." before the registrar is set.
    std::shared_ptr<ILogCallbackRegistrar> LogCallbackRegistrar() const override;
    // Fails "Already set." on a second call; null fails for "value".
    void SetLogCallbackRegistrar(std::shared_ptr<ILogCallbackRegistrar> value) override;
    void AddLogCollector(std::shared_ptr<ILogCollector> collector) override;
    void RemoveLogCollector(const std::shared_ptr<ILogCollector>& collector) override;
    // Subscribes the receiver through the registrar; ShutDown unsubscribes it.
    void Init() override;
    void ShutDown() override;

protected:
    void OnDestroy() override;

private:
    enum class CmdType
    {
        Add = 0,
        Remove = 1,
    };
    struct Cmd
    {
        LogCollectionManager::CmdType CmdType;
        std::shared_ptr<ILogCollector> Collector;
    };

    void OnLogMessageReceived(const std::string& condition, const std::string& stackTrace,
                              ::Engine::LogType type);
    void Apply(const Cmd& cmd);
    LogCallback Receiver() { return LogCallback(this, &LogCollectionManager::OnLogMessageReceived); }

    Core::SetOnce<std::shared_ptr<ILogCallbackRegistrar>> m_LogCallbackRegistrar;
    std::deque<Cmd> m_Commands;
    std::vector<std::shared_ptr<ILogCollector>> m_LogCollectors;
    // Messages being handed out; above 1 while a collector's own log message is handed out.
    int m_ReceivingLog = 0;
    // Subscriptions made by Init and not yet undone, so a destroyed manager leaves none behind.
    int m_Subscriptions = 0;
};

}  // namespace VEX::Kestrel::Engine
