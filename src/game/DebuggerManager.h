// DebuggerManager: the debugger overlay's window tree with its root group and active flag.
#pragma once

#include "kestrel/game/DebuggerWindowGroup.h"
#include "kestrel/game/IDebuggerManager.h"

namespace VEX::Kestrel::Engine
{

// Puts one root group behind the IDebuggerManager interface and leaves the splitting of paths to
// that group. The active flag gates Update alone, so registration, lookup, selection and shutdown
// work while it is off.
class DebuggerManager final : public IDebuggerManager
{
public:
    bool ActiveWindow() const override { return m_ActiveWindow; }
    void SetActiveWindow(bool value) override { m_ActiveWindow = value; }
    IDebuggerWindowGroup& DebuggerWindowRoot() override { return m_DebuggerWindowRoot; }
    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> window,
                                const std::vector<std::any>& args) override;
    IDebuggerWindow* GetDebuggerWindow(const std::string& path) const override;
    bool SelectDebuggerWindow(const std::string& path) override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    // Held by value, so the reference from DebuggerWindowRoot lives no longer than this manager.
    DebuggerWindowGroup m_DebuggerWindowRoot;
    bool m_ActiveWindow = false;
};

}  // namespace VEX::Kestrel::Engine
