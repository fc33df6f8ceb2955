// DebuggerComponent: the window tree's set-up, the frame step and the icon and full windows.
#include "kestrel/game/DebuggerComponent.h"

#include <charconv>

#include <lua.hpp>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/game/DebuggerComponent.InformationWindows.h"
#include "kestrel/game/DebuggerManager.h"
#include "kestrel/script/LuaConvert.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace VEX::Kestrel::Engine
{

namespace
{

using Core::Utility::Text;
using ::Engine::GUI;
using ::Engine::GUILayout;

// Runs the debugger overlay as a component: it owns the window tree, drives it from the engine's
// callbacks and draws either a small FPS icon or the full window. Awake creates the manager that
// holds the tree and Start fills it, so registration works from Awake on. Update passes time to
// the FPS counter and the tree, and OnGUI draws while the manager is active. m_ShowFullWindow
// chooses between the two views: the icon's button sets it and the Close tab clears it. Log access
// is forwarded to the console window, and OnDestroy shuts the tree down.
constexpr float kFpsUpdateInterval = 0.5f;

// Lua form of GetRecentLogs: (count or nothing) -> array of {LogType, LogMessage, StackTrack}.
int LuaGetRecentLogs(lua_State* L)
{
    // The component is argument 1 and the optional count is argument 2, as in a Lua method call
    // with a colon.
    auto& self = Script::LuaConvert<DebuggerComponent>::Get(L, 1);
    std::vector<DebuggerComponent::LogNode> logs;
    // A missing count and an explicit nil both mean the whole log. A count of zero or less is
    // rejected by the overload called below.
    if (lua_isnoneornil(L, 2))
    {
        self.GetRecentLogs(&logs);
    }
    else
    {
        self.GetRecentLogs(&logs, Script::LuaConvert<int>::Get(L, 2));
    }
    lua_createtable(L, static_cast<int>(logs.size()), 0);
    for (size_t i = 0; i < logs.size(); ++i)
    {
        // A new table is built on top of the result array; the setfield calls address it as -2
        // because the value to store lies above it.
        lua_createtable(L, 0, 3);
        lua_pushstring(L, ::Engine::LogTypeName(logs[i].LogType()));
        lua_setfield(L, -2, "LogType");
        // Pushed with its length, so a text containing a zero byte is not cut short.
        lua_pushlstring(L, logs[i].LogMessage().data(), logs[i].LogMessage().size());
        lua_setfield(L, -2, "LogMessage");
        lua_pushlstring(L, logs[i].StackTrack().data(), logs[i].StackTrack().size());
        lua_setfield(L, -2, "StackTrack");
        // Stores the entry and pops it, leaving the result array on top for the next round. Lua
        // arrays start at 1, so log 0 goes to index 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

}  // namespace

// One description serves two readers: the component type builder, which sets up scene fields, and
// the Lua describer, which exposes members to scripts. A member added here must therefore be
// acceptable to both.
template <class D>
void DebuggerComponent::Describe(D& d)
{
    d.template Base<ComponentEx>();
    using ::Engine::FieldKind;
    using ::Engine::FieldValue;
    using ::Engine::FieldValueAs;
    d.Field("m_Skin", &DebuggerComponent::m_Skin).Field("m_ActiveWindow", &DebuggerComponent::m_ActiveWindow);
    // The console window is a separate object, so its settings cannot be given as member pointers
    // of the component. These properties reach through to it and keep the dotted names used in
    // scene data.
    d.SceneProperty(
        "m_ConsoleWindow.m_LockScroll", FieldKind::Bool,
        [](DebuggerComponent& c, const FieldValue& v)
        { c.Console().m_LockScroll = FieldValueAs<bool>(v, "m_ConsoleWindow.m_LockScroll"); },
        [](const DebuggerComponent& c) -> FieldValue { return c.m_ConsoleWindow->m_LockScroll; });
    d.SceneProperty(
        "m_ConsoleWindow.m_MaxLine", FieldKind::Int,
        [](DebuggerComponent& c, const FieldValue& v)
        {
            const int maxLine = FieldValueAs<int>(v, "m_ConsoleWindow.m_MaxLine");
            // Checked before it is stored, so a bad scene value raises an error and leaves the
            // previous limit in place.
            if (maxLine < 1)
            {
                throw Core::ArgumentOutOfRangeException("m_ConsoleWindow.m_MaxLine", "Must be at least 1.");
            }
            c.Console().m_MaxLine = maxLine;
        },
        [](const DebuggerComponent& c) -> FieldValue { return c.m_ConsoleWindow->m_MaxLine; });
    d.SceneProperty(
        "m_ConsoleWindow.m_DateTimeFormat", FieldKind::String,
        [](DebuggerComponent& c, const FieldValue& v)
        { c.Console().m_DateTimeFormat = FieldValueAs<std::string>(v, "m_ConsoleWindow.m_DateTimeFormat"); },
        [](const DebuggerComponent& c) -> FieldValue { return c.m_ConsoleWindow->m_DateTimeFormat; });
    // GetRecentLogs has two overloads that fill a C++ vector, a shape scripts cannot call
    // directly, so it is bound through the hand-written Lua function instead of a member pointer.
    d.Property("ActiveWindow", &DebuggerComponent::ActiveWindow, &DebuggerComponent::SetActiveWindow)
        .Property("ShowFullWindow", &DebuggerComponent::ShowFullWindow, &DebuggerComponent::SetShowFullWindow)
        .Property("WindowScale", &DebuggerComponent::WindowScale, &DebuggerComponent::SetWindowScale)
        .Method("SelectDebuggerWindow", &DebuggerComponent::SelectDebuggerWindow)
        .Method("ResetLayout", &DebuggerComponent::ResetLayout)
        .MethodVarargs("GetRecentLogs", &LuaGetRecentLogs);
}

// The template's body lives in this source file, so both versions have to be instantiated here for
// other files to link against them. A further kind of describer needs its own line.
template void DebuggerComponent::Describe(::Engine::ComponentTypeBuilder<DebuggerComponent>&);
template void DebuggerComponent::Describe(Script::LuaDescriber<DebuggerComponent>&);

// Uses to_chars, which ignores the locale, so the decimal sign is a point everywhere: 59.987 reads
// "59.99". If the digits do not fit the 64 characters, the result is "0.00".
std::string DebuggerComponent::TwoDecimals(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.00");
}

// Both windows exist from construction on, before there is a tree. That lets the scene properties
// and the log setters reach the console before Awake or Start has run.
DebuggerComponent::DebuggerComponent()
    : m_ConsoleWindow(std::make_shared<ConsoleWindow>()), m_SettingsWindow(std::make_shared<SettingsWindow>())
{
}

DebuggerComponent::~DebuggerComponent() = default;

// The pool and the log collection manager are kept by the console window; the component passes
// calls on and holds no copy that could differ.
std::shared_ptr<Core::IRefPool<DebuggerComponent::LogNode>> DebuggerComponent::LogNodePool() const
{
    return m_ConsoleWindow->LogNodePool();
}

void DebuggerComponent::SetLogNodePool(std::shared_ptr<Core::IRefPool<LogNode>> value)
{
    m_ConsoleWindow->SetLogNodePool(std::move(value));
}

Engine::LogCollectionManager* DebuggerComponent::LogCollectionManager() const
{
    return m_ConsoleWindow->LogCollectionManager();
}

void DebuggerComponent::SetLogCollectionManager(Engine::LogCollectionManager* value)
{
    m_ConsoleWindow->SetLogCollectionManager(value);
}

// Before Awake there is no manager, and the overlay counts as inactive.
bool DebuggerComponent::ActiveWindow() const
{
    return m_DebuggerManager && m_DebuggerManager->ActiveWindow();
}

// Switches the manager and the component's enabled state together. Before Awake just the enabled
// state changes, so ActiveWindow still returns false afterwards.
void DebuggerComponent::SetActiveWindow(bool value)
{
    if (m_DebuggerManager)
    {
        m_DebuggerManager->SetActiveWindow(value);
    }
    SetEnabled(value);
}

void DebuggerComponent::RegisterDebuggerWindow(const std::string& path,
                                               std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                               const std::vector<std::any>& args)
{
    // Registering too early throws, while the two lookups below answer null or false in the same
    // situation: a lost registration would go unnoticed, but a failed lookup is an ordinary
    // result.
    if (!m_DebuggerManager)
    {
        throw Core::InvalidOperationException("The debugger's window tree does not exist yet.");
    }
    m_DebuggerManager->RegisterDebuggerWindow(path, std::move(debuggerWindow), args);
}

IDebuggerWindow* DebuggerComponent::GetDebuggerWindow(const std::string& path) const
{
    return m_DebuggerManager ? m_DebuggerManager->GetDebuggerWindow(path) : nullptr;
}

bool DebuggerComponent::SelectDebuggerWindow(const std::string& path)
{
    return m_DebuggerManager && m_DebuggerManager->SelectDebuggerWindow(path);
}

// Changes the values in memory; the settings window notices the difference in its next OnUpdate
// and saves it.
void DebuggerComponent::ResetLayout()
{
    m_IconRect = DefaultIconRect;
    m_WindowRect = DefaultWindowRect;
    m_WindowScale = DefaultWindowScale;
}

void DebuggerComponent::GetRecentLogs(std::vector<LogNode>* results) const
{
    if (results == nullptr)
    {
        throw Core::ArgumentNullException("results");
    }
    // Asks for as many entries as the console holds, which amounts to the whole log.
    m_ConsoleWindow->GetRecentLogs(*results, m_ConsoleWindow->LogNodes().size());
}

void DebuggerComponent::GetRecentLogs(std::vector<LogNode>* results, int count) const
{
    if (results == nullptr)
    {
        throw Core::ArgumentNullException("results");
    }
    // Must come before the cast below, where a negative count would turn into a huge unsigned
    // number.
    if (count <= 0)
    {
        throw Core::ArgumentOutOfRangeException("count");
    }
    m_ConsoleWindow->GetRecentLogs(*results, static_cast<size_t>(count));
}

// Can be called more than once, for example by the owner and again from OnDestroy; the tree is
// shut down the first time. The flag is set before the call, so a nested or repeated call does
// nothing.
void DebuggerComponent::Shutdown()
{
    if (m_DebuggerManager && !m_ShutDown)
    {
        m_ShutDown = true;
        m_DebuggerManager->Shutdown();
    }
}

void DebuggerComponent::Awake()
{
    ComponentEx::Awake();
    // Made here rather than at the scene start, so windows registered before it have a tree.
    m_DebuggerManager = std::make_unique<Engine::DebuggerManager>();
}

// Decides whether the overlay is active, then builds the standard set of windows. This method runs
// to its end even when the overlay starts inactive, so the tree is complete if it is switched on
// later.
void DebuggerComponent::Start()
{
    // Auto ties the overlay to the build type: active in a debug build, inactive otherwise. The
    // other settings are decided by comparison with Open, so whatever is neither Auto nor Open
    // starts inactive.
    if (m_ActiveWindow == DebuggerActiveWindowType::Auto)
    {
        SetActiveWindow(::Engine::Debug::isDebugBuild());
    }
    else
    {
        SetActiveWindow(m_ActiveWindow == DebuggerActiveWindowType::Open);
    }
    m_FpsCounter = std::make_unique<FpsCounter>(kFpsUpdateInterval);
    RegisterDebuggerWindow("Console", m_ConsoleWindow);
    RegisterDebuggerWindow("Information/System", std::make_shared<SystemInformationWindow>());
    RegisterDebuggerWindow("Information/Environment", std::make_shared<EnvironmentInformationWindow>());
    RegisterDebuggerWindow("Information/Screen", std::make_shared<ScreenInformationWindow>());
    RegisterDebuggerWindow("Information/Graphics", std::make_shared<GraphicsInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Summary", std::make_shared<InputSummaryInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Touch", std::make_shared<InputTouchInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Location", std::make_shared<InputLocationInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Acceleration",
                           std::make_shared<InputAccelerationInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Gyroscope",
                           std::make_shared<InputGyroscopeInformationWindow>());
    RegisterDebuggerWindow("Information/Input/Compass", std::make_shared<InputCompassInformationWindow>());
    RegisterDebuggerWindow("Information/Other/Scene", std::make_shared<SceneInformationWindow>());
    RegisterDebuggerWindow("Information/Other/Path", std::make_shared<PathInformationWindow>());
    RegisterDebuggerWindow("Information/Other/Time", std::make_shared<TimeInformationWindow>());
    RegisterDebuggerWindow("Information/Other/Quality", std::make_shared<QualityInformationWindow>());
    RegisterDebuggerWindow("Information/Other/Web Player", std::make_shared<WebPlayerInformationWindow>());
    RegisterDebuggerWindow("Profiler/Summary", std::make_shared<ProfilerInformationWindow>());
    using Kind = RuntimeMemoryInformationWindow::Kind;
    // Each entry gets a window of its own, so a sample taken for textures stays as it is when the
    // meshes are sampled.
    const std::pair<const char*, Kind> memoryWindows[] = {
        {"Profiler/Memory/All", Kind::All},
        {"Profiler/Memory/Texture", Kind::Texture},
        {"Profiler/Memory/Mesh", Kind::Mesh},
        {"Profiler/Memory/Material", Kind::Material},
        {"Profiler/Memory/AnimationClip", Kind::AnimationClip},
        {"Profiler/Memory/AudioClip", Kind::AudioClip},
        {"Profiler/Memory/Font", Kind::Font},
        {"Profiler/Memory/GameObject", Kind::GameObject},
        {"Profiler/Memory/Component", Kind::Component},
    };
    for (const auto& [path, kind] : memoryWindows)
    {
        RegisterDebuggerWindow(path, std::make_shared<RuntimeMemoryInformationWindow>(kind));
    }
    // The window needs its owner, which travels as the first argument. Inside the any it has the
    // type DebuggerComponent*, exactly what SettingsWindow::Initialize asks for.
    RegisterDebuggerWindow("Settings", m_SettingsWindow, {std::any(this)});
}

// Passes on both times, scaled and real, so windows can choose. The counter is missing until Start
// has run and the manager until Awake, hence the two checks.
void DebuggerComponent::Update()
{
    const float delta = ::Engine::Time::deltaTime();
    const float unscaled = ::Engine::Time::unscaledDeltaTime();
    if (m_FpsCounter)
    {
        m_FpsCounter->Update(delta, unscaled);
    }
    if (m_DebuggerManager)
    {
        m_DebuggerManager->Update(delta, unscaled);
    }
}

// Draws one of the two views under the overlay's own skin and scale. The manager check also covers
// DrawWindow, which uses the manager without testing it again.
void DebuggerComponent::OnGUI()
{
    if (!m_DebuggerManager || !m_DebuggerManager->ActiveWindow())
    {
        return;
    }
    // Restored however the pass ends: a window may raise out of it.
    struct Restore
    {
        ::Engine::GUISkin* skin = GUI::skin();
        ::Engine::Matrix4x4 matrix = GUI::matrix();
        // Runs on a normal return and while an exception unwinds. The members were filled when the
        // object was created, before SetSkin and SetMatrix below, so they hold the caller's
        // values.
        ~Restore()
        {
            GUI::SetSkin(skin);
            GUI::SetMatrix(matrix);
        }
    } restore;
    GUI::SetSkin(m_Skin.Get());
    GUI::SetMatrix(::Engine::Matrix4x4::Scale({m_WindowScale, m_WindowScale, 1}));
    // Windows may change the layout while they draw; only a caption drag moves the window here.
    const auto moveBy = [](::Engine::Rect& rect, const ::Engine::Rect& before, const ::Engine::Rect& after)
    {
        rect.x += after.x - before.x;
        rect.y += after.y - before.y;
    };
    if (m_ShowFullWindow)
    {
        // A copy, since m_WindowRect itself may be changed by the windows drawn inside the call.
        const ::Engine::Rect before = m_WindowRect;
        const ::Engine::Rect after = GUI::Window(
            0, before, [this](int id) { DrawWindow(id); }, "<b>" + name() + "</b>");
        moveBy(m_WindowRect, before, after);
    }
    else
    {
        const ::Engine::Rect before = m_IconRect;
        const ::Engine::Rect after = GUI::Window(
            0, before, [this](int id) { DrawDebuggerWindowIcon(id); }, "<b>DEBUGGER</b>");
        moveBy(m_IconRect, before, after);
    }
}

// Shuts the tree down while the component's base part is still intact, and lets the base class
// clean up last.
void DebuggerComponent::OnDestroy()
{
    // The console must not outlive the component as a collector.
    Shutdown();
    ComponentEx::OnDestroy();
}

// Dragging is confined to m_DragRect, the caption area, so the controls below it do not move the
// window.
void DebuggerComponent::DrawWindow(int windowId)
{
    GUI::DragWindow(m_DragRect);
    DrawDebuggerWindowGroup(m_DebuggerManager->DebuggerWindowRoot(), true);
}

// Draws one toolbar for the group, applies a change of tab and then draws the selected window,
// calling itself for nested groups. The result is one toolbar row per level above the page.
void DebuggerComponent::DrawDebuggerWindowGroup(IDebuggerWindowGroup& group, bool isRoot)
{
    std::vector<std::string> names;
    for (const std::string& windowName : group.GetDebuggerWindowNames())
    {
        names.push_back(Text::Format("<b>{0}</b>", windowName));
    }
    // Just the root gets the extra tab, and it must be last: its index then equals the window
    // count. With 4 windows the tabs 0 to 3 select windows and index 4 closes.
    if (isRoot)
    {
        names.push_back("<b>Close</b>");
    }
    const int toolbarIndex = GUILayout::Toolbar(
        group.SelectedIndex(), names,
        {GUILayout::Height(30), GUILayout::Width(static_cast<float>(::Engine::Screen::width()))});
    // Returns to the icon view from the next pass on. The group's selected index is left as it
    // was, so reopening shows the same page.
    if (toolbarIndex >= group.DebuggerWindowCount())
    {
        m_ShowFullWindow = false;
        return;
    }
    IDebuggerWindow* selected = group.SelectedWindow();
    // A group without a selection has nothing to enter, leave or draw.
    if (selected == nullptr)
    {
        return;
    }
    // The order matters: the old window is told it is left while it is still the selected one,
    // then the index changes, and SelectedWindow has to be asked again because it follows the
    // index.
    if (toolbarIndex != group.SelectedIndex())
    {
        selected->OnLeave();
        group.SetSelectedIndex(toolbarIndex);
        selected = group.SelectedWindow();
        selected->OnEnter();
    }
    // A selected window may itself be a group. Its toolbar and page are drawn first, and OnDraw is
    // then called on the group as on a plain window.
    if (auto* subGroup = dynamic_cast<IDebuggerWindowGroup*>(selected))
    {
        DrawDebuggerWindowGroup(*subGroup, false);
    }
    selected->OnDraw();
}

// Shows the current frame rate, coloured by the highest log colour the console reports, so a
// problem in the log is noticed without opening the window.
void DebuggerComponent::DrawDebuggerWindowIcon(int windowId)
{
    GUI::DragWindow(m_DragRect);
    GUILayout::Space(5);
    // The counter is created in Start, so a draw before that shows 0.00.
    const std::string fps = TwoDecimals(m_FpsCounter ? m_FpsCounter->CurrentFps() : 0.0f);
    const std::string title =
        Text::Format("<color=#{0}><b>FPS: {1}</b></color>",
                     ConsoleWindow::HexChannels(m_ConsoleWindow->GetHighestLogColor()), fps);
    if (GUILayout::Button(title, {GUILayout::Width(100), GUILayout::Height(40)}))
    {
        m_ShowFullWindow = true;
    }
}

DebuggerComponent::FpsCounter::FpsCounter(float updateInterval)
    : m_UpdateInterval(updateInterval), m_TimeLeft(updateInterval)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // intervals.
    if (!(updateInterval > 0))
    {
        throw Core::ArgumentOutOfRangeException("updateInterval", "Update interval is invalid.");
    }
}

// Averages over an interval by dividing frames by real seconds: 30 frames in 0.5 seconds give 60.
// Real time is used so that a changed time scale does not distort the rate.
void DebuggerComponent::FpsCounter::Update(float elapseSeconds, float realElapseSeconds)
{
    ++m_Frames;
    m_Accumulator += realElapseSeconds;
    m_TimeLeft -= realElapseSeconds;
    if (m_TimeLeft <= 0)
    {
        // The test avoids a division by zero when no real time has been added up.
        m_CurrentFps = m_Accumulator > 0 ? static_cast<float>(m_Frames) / m_Accumulator : 0;
        m_Frames = 0;
        m_Accumulator = 0;
        // Adds the interval instead of resetting to it, so the overshoot is carried over. With
        // 0.01 left, a frame of 0.03 gives -0.02, and the next period starts at 0.48, which keeps
        // the average period at 0.5.
        m_TimeLeft += m_UpdateInterval;
    }
}

}  // namespace VEX::Kestrel::Engine
