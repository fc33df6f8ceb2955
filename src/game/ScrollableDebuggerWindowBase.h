// ScrollableDebuggerWindowBase: a debugger window whose content sits in a scroll view.
#pragma once

#include <string>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/game/IDebuggerWindow.h"

namespace VEX::Kestrel::Engine
{

// Every operation but OnDraw does nothing; OnDraw wraps OnDrawScrollableWindow in a scroll view.
class ScrollableDebuggerWindowBase : public IDebuggerWindow
{
public:
    static constexpr float TitleWidth = 240;

    void Initialize(const std::vector<std::any>& args) override {}
    void Shutdown() override {}
    void OnEnter() override {}
    void OnLeave() override {}
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override {}
    void OnDraw() override;

protected:
    virtual void OnDrawScrollableWindow() = 0;
    // One row: the title in a column TitleWidth wide, then the content.
    static void DrawItem(const std::string& title, const std::string& content);

    ::Engine::Vector2 m_ScrollPosition;
};

}  // namespace VEX::Kestrel::Engine
