// ScrollableDebuggerWindowBase: the scroll view and the title-and-content row.
#include "kestrel/game/ScrollableDebuggerWindowBase.h"

#include "kestrel/engine/gui/GUI.h"

namespace VEX::Kestrel::Engine
{

using ::Engine::GUILayout;

void ScrollableDebuggerWindowBase::OnDraw()
{
    // The position that comes back is kept for the next draw; without storing it, the user's
    // scrolling would be lost.
    m_ScrollPosition = GUILayout::BeginScrollView(m_ScrollPosition);
    OnDrawScrollableWindow();
    GUILayout::EndScrollView();
}

void ScrollableDebuggerWindowBase::DrawItem(const std::string& title, const std::string& content)
{
    GUILayout::BeginHorizontal();
    // The fixed width makes the contents of successive rows start at the same x.
    GUILayout::Label(title, {GUILayout::Width(TitleWidth)});
    GUILayout::Label(content);
    GUILayout::EndHorizontal();
}

}  // namespace VEX::Kestrel::Engine
