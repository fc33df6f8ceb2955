// DebuggerWindowGroup: one level of the debugger overlay's window tree.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/game/IDebuggerWindowGroup.h"

namespace VEX::Kestrel::Engine
{

// Holds (name, window) pairs in registration order and the selected index. As a window it
// forwards OnEnter, OnLeave and OnUpdate to its selection and Shutdown to every window; it draws
// nothing itself (the overlay draws its tool bar). Main thread only.
class DebuggerWindowGroup final : public IDebuggerWindowGroup
{
public:
    int DebuggerWindowCount() const override { return static_cast<int>(m_DebuggerWindows.size()); }
    int SelectedIndex() const override { return m_SelectedIndex; }
    // Out of range fails for "value".
    void SetSelectedIndex(int value) override;
    IDebuggerWindow* SelectedWindow() const override;
    const std::vector<std::string>& GetDebuggerWindowNames() const override { return m_DebuggerWindowNames; }
    IDebuggerWindow* GetDebuggerWindow(const std::string& path) const override;
    bool SelectDebuggerWindow(const std::string& path) override;
    // "Path is invalid." for an empty path or segment, "Debugger window is invalid." for none;
    // "Debugger window has been registered." for a taken name, and "Debugger window has been
    // registered, can not create debugger window group." when a segment names a window.
    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> window) override;

    void Initialize(const std::vector<std::any>& args) override {}
    void Shutdown() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw() override {}

private:
    std::shared_ptr<IDebuggerWindow> Find(const std::string& name) const;
    int IndexOf(const std::string& name) const;
    void RefreshDebuggerWindowNames();

    std::vector<std::pair<std::string, std::shared_ptr<IDebuggerWindow>>> m_DebuggerWindows;
    int m_SelectedIndex = 0;
    std::vector<std::string> m_DebuggerWindowNames;
};

}  // namespace VEX::Kestrel::Engine
