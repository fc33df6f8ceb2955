// DebuggerComponent::SettingsWindow: the saved layout, its sliders and presets.
#include <algorithm>

#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/game/DebuggerComponent.h"

namespace VEX::Kestrel::Engine
{

namespace
{

using ::Engine::GUILayout;
using ::Engine::PlayerPrefs;

// Keeps the overlay's icon position, window rectangle and scale in PlayerPrefs and lets the user
// change size and scale. Initialize has to run first: it remembers the component and applies the
// saved values to it. Drawing changes just the component; OnUpdate later compares the component's
// layout with the m_Last fields, and SaveFloat writes a value and updates its m_Last field when
// the two differ. Caption drags, sliders, presets and the layout reset are thus saved by one path,
// and an unchanged layout causes no writes.
void SaveFloat(const char* key, float value, float& last)
{
    if (value != last)
    {
        last = value;
        PlayerPrefs::SetFloat(key, value);
    }
}

// A slider with "-" and "+" repeat buttons of one step each, named for queued input.
float SteppedSlider(const char* label, const char* controlName, float value, float step, float low,
                    float high)
{
    // The "-" step is applied before the slider and the "+" step after it, so the slider already
    // draws a value lowered in this pass.
    GUILayout::BeginHorizontal();
    GUILayout::Label(label, {GUILayout::Width(60)});
    if (GUILayout::RepeatButton("-", {GUILayout::Width(30)}))
    {
        value -= step;
    }
    ::Engine::GUI::SetNextControlName(controlName);
    value = GUILayout::HorizontalSlider(value, low, high);
    if (GUILayout::RepeatButton("+", {GUILayout::Width(30)}))
    {
        value += step;
    }
    GUILayout::EndHorizontal();
    // The steps can leave the range, so the result is clamped: 100 minus 1 returns to 100.
    // std::clamp requires that the upper bound is not below the lower one, which a small screen
    // would break. A width of 110 gives high = 90 with low = 100, and std::max raises the bound to
    // 100.
    return std::clamp(value, low, std::max(low, high));
}

}  // namespace

// Expects the owning component as the first argument, in the form DebuggerComponent::Start passes
// it. Without a valid one it logs and returns before anything is loaded, and the other two methods
// then have no component to work on.
void DebuggerComponent::SettingsWindow::Initialize(const std::vector<std::any>& args)
{
    // The pointer form of any_cast returns null on a type mismatch instead of throwing. The stored
    // type must be exactly DebuggerComponent*, so a pointer to another class would be refused too.
    DebuggerComponent* const* owner = args.empty() ? nullptr : std::any_cast<DebuggerComponent*>(&args[0]);
    if (owner == nullptr || *owner == nullptr)
    {
        Log::Fatal("Debugger component is invalid.");
        return;
    }
    DebuggerComponent& component = **owner;
    m_DebuggerComponent = &component;
    // Each value falls back to the default layout when its key is missing. Keeping what was read
    // in the m_Last fields lets the first OnUpdate see no difference and write nothing, as long as
    // the component holds the same values.
    m_LastIconX = PlayerPrefs::GetFloat(IconXKey, DefaultIconRect.x);
    m_LastIconY = PlayerPrefs::GetFloat(IconYKey, DefaultIconRect.y);
    m_LastWindowX = PlayerPrefs::GetFloat(WindowXKey, DefaultWindowRect.x);
    m_LastWindowY = PlayerPrefs::GetFloat(WindowYKey, DefaultWindowRect.y);
    m_LastWindowWidth = PlayerPrefs::GetFloat(WindowWidthKey, DefaultWindowRect.width);
    m_LastWindowHeight = PlayerPrefs::GetFloat(WindowHeightKey, DefaultWindowRect.height);
    m_LastWindowScale = PlayerPrefs::GetFloat(WindowScaleKey, DefaultWindowScale);
    component.SetWindowScale(m_LastWindowScale);
    // Position alone is stored for the icon; its width and height come from the default rectangle.
    component.SetIconRect({m_LastIconX, m_LastIconY, DefaultIconRect.width, DefaultIconRect.height});
    component.SetWindowRect({m_LastWindowX, m_LastWindowY, m_LastWindowWidth, m_LastWindowHeight});
}

// Polls the layout rather than being told of changes, so it also catches changes made from outside
// this window, such as a caption drag or a script setting the scale.
void DebuggerComponent::SettingsWindow::OnUpdate(float, float)
{
    DebuggerComponent* component = m_DebuggerComponent.Get();
    if (component == nullptr)
    {
        return;
    }
    const ::Engine::Rect icon = component->IconRect();
    const ::Engine::Rect window = component->WindowRect();
    SaveFloat(IconXKey, icon.x, m_LastIconX);
    SaveFloat(IconYKey, icon.y, m_LastIconY);
    SaveFloat(WindowXKey, window.x, m_LastWindowX);
    SaveFloat(WindowYKey, window.y, m_LastWindowY);
    SaveFloat(WindowWidthKey, window.width, m_LastWindowWidth);
    SaveFloat(WindowHeightKey, window.height, m_LastWindowHeight);
    SaveFloat(WindowScaleKey, component->WindowScale(), m_LastWindowScale);
}

// Works on copies of the rectangle and the scale and hands them back through the setters. The
// order matters, as a later write wins over an earlier one.
void DebuggerComponent::SettingsWindow::OnDrawScrollableWindow()
{
    DebuggerComponent* component = m_DebuggerComponent.Get();
    if (component == nullptr)
    {
        return;
    }
    GUILayout::Label("<b>Window Settings</b>");
    GUILayout::BeginVertical("box");
    GUILayout::BeginHorizontal();
    GUILayout::Label("Position:", {GUILayout::Width(60)});
    GUILayout::Label("Drag window caption to move position.");
    GUILayout::EndHorizontal();

    ::Engine::Rect window = component->WindowRect();
    // The upper limit follows the current screen, leaving 20 units free: a screen 800 wide allows
    // up to 780. As the result is written back below, drawing this page also shrinks a window that
    // was saved on a larger screen.
    window.width = SteppedSlider("Width:", "Width", window.width, 1, 100,
                                 static_cast<float>(::Engine::Screen::width()) - 20);
    window.height = SteppedSlider("Height:", "Height", window.height, 1, 100,
                                  static_cast<float>(::Engine::Screen::height()) - 20);
    component->SetWindowRect(window);

    // The scale moves by 0.01 a step between 0.5 and 4.0, the same ends the preset buttons cover.
    float scale = SteppedSlider("Scale:", "Scale", component->WindowScale(), 0.01f, 0.5f, 4.0f);
    GUILayout::BeginHorizontal();
    static constexpr std::pair<const char*, float> kPresets[] = {
        {"0.5x", 0.5f}, {"1.0x", 1.0f}, {"1.5x", 1.5f}, {"2.0x", 2.0f},
        {"2.5x", 2.5f}, {"3.0x", 3.0f}, {"3.5x", 3.5f}, {"4.0x", 4.0f},
    };
    for (const auto& [label, preset] : kPresets)
    {
        if (GUILayout::Button(label))
        {
            // A preset replaces whatever the slider returned in this pass.
            scale = preset;
        }
    }
    GUILayout::EndHorizontal();
    component->SetWindowScale(scale);

    if (GUILayout::Button("Reset Layout", {GUILayout::Height(30)}))
    {
        // Has to come after SetWindowRect and SetWindowScale, since those would put the local
        // copies back over the defaults.
        component->ResetLayout();
    }
    GUILayout::EndVertical();
}

}  // namespace VEX::Kestrel::Engine
