// IDebuggerManager: the debugger overlay's window tree and its active flag.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/game/IDebuggerWindowGroup.h"

namespace VEX::Kestrel::Engine
{

class IDebuggerManager
{
public:
    virtual ~IDebuggerManager() = default;

    virtual bool ActiveWindow() const = 0;
    virtual void SetActiveWindow(bool value) = 0;
    virtual IDebuggerWindowGroup& DebuggerWindowRoot() = 0;
    // ArgumentException "Path is invalid." or "Debugger window is invalid.", InvalidOperationException
    // when the path is taken (see DebuggerWindowGroup); then the window's Initialize(args).
    virtual void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> window,
                                        const std::vector<std::any>& args) = 0;
    virtual IDebuggerWindow* GetDebuggerWindow(const std::string& path) const = 0;
    virtual bool SelectDebuggerWindow(const std::string& path) = 0;
    // While active, the selected window of every level gets OnUpdate.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    // Every window's Shutdown.
    virtual void Shutdown() = 0;
};

}  // namespace VEX::Kestrel::Engine
