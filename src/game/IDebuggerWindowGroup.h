// IDebuggerWindowGroup: a named level of the debugger overlay's window tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/game/IDebuggerWindow.h"

namespace VEX::Kestrel::Engine
{

// Paths are names joined by "/", each naming a window or a group of this level and below.
class IDebuggerWindowGroup : public IDebuggerWindow
{
public:
    virtual int DebuggerWindowCount() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int value) = 0;
    // Null when the group is empty.
    virtual IDebuggerWindow* SelectedWindow() const = 0;
    // In registration order.
    virtual const std::vector<std::string>& GetDebuggerWindowNames() const = 0;
    // Null when nothing is registered at the path.
    virtual IDebuggerWindow* GetDebuggerWindow(const std::string& path) const = 0;
    // Selects the window at the path in every group on the way; false (nothing changed) when
    // nothing is registered there.
    virtual bool SelectDebuggerWindow(const std::string& path) = 0;
    virtual void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> window) = 0;
};

}  // namespace VEX::Kestrel::Engine
