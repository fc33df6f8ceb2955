// DebuggerManager: registration, then initialisation, of the overlay's windows.
#include "kestrel/game/DebuggerManager.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Engine
{

// Puts the overlay's windows into a tree of groups and passes path lookup and selection on to its
// root. Registration adds the window to the tree first and initialises it second, and the
// per-frame update reaches the tree only while the active flag is set.
void DebuggerManager::RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> window,
                                             const std::vector<std::any>& args)
{
    if (path.empty())
    {
        throw Core::ArgumentException("Path is invalid.");
    }
    if (!window)
    {
        throw Core::ArgumentException("Debugger window is invalid.");
    }
    // Taken before the move below, which leaves the window parameter null.
    IDebuggerWindow& registered = *window;
    m_DebuggerWindowRoot.RegisterDebuggerWindow(path, std::move(window));
    // Runs last, so a path that the tree rejects throws before the window is initialised.
    registered.Initialize(args);
}

IDebuggerWindow* DebuggerManager::GetDebuggerWindow(const std::string& path) const
{
    return m_DebuggerWindowRoot.GetDebuggerWindow(path);
}

bool DebuggerManager::SelectDebuggerWindow(const std::string& path)
{
    return m_DebuggerWindowRoot.SelectDebuggerWindow(path);
}

void DebuggerManager::Update(float elapseSeconds, float realElapseSeconds)
{
    if (!m_ActiveWindow)
    {
        return;
    }
    m_DebuggerWindowRoot.OnUpdate(elapseSeconds, realElapseSeconds);
}

void DebuggerManager::Shutdown()
{
    // Unlike Update, this ignores the active flag.
    m_DebuggerWindowRoot.Shutdown();
}

}  // namespace VEX::Kestrel::Engine
