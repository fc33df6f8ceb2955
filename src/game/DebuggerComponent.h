// DebuggerComponent: the in-game debugger overlay: a frame-rate icon that opens a window tree with
// the log console, engine and device information, memory samples and the overlay's settings.
#pragma once

#include <any>
#include <chrono>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/engine/gui/GUISkin.h"
#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/object/LogType.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/IRefPool.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/ILogCollector.h"
#include "kestrel/game/DebuggerActiveWindowType.h"
#include "kestrel/game/IDebuggerManager.h"
#include "kestrel/game/ScrollableDebuggerWindowBase.h"

namespace VEX::Kestrel::Engine
{

class LogCollectionManager;

// A component of the first scene, held by GameEntry, which gives it the console's node pool and
// the log-collection manager when its scene starts. The window tree exists from the component's
// creation hook; the scene start decides whether the overlay is shown and registers the built-in
// windows. A disabled (inactive) overlay draws and updates nothing, while its console still
// collects. Main thread only.
class DebuggerComponent final : public ComponentEx
{
public:
    // One console entry, pooled.
    class LogNode
    {
    public:
        using Clock = std::chrono::system_clock;

        Clock::time_point LogTime() const { return m_LogTime; }
        ::Engine::LogType LogType() const { return m_LogType; }
        const std::string& LogMessage() const { return m_LogMessage; }
        const std::string& StackTrack() const { return m_StackTrack; }

        // Stamped with the current time.
        void Fill(::Engine::LogType logType, std::string logMessage, std::string stackTrack);
        void Clear();

    private:
        Clock::time_point m_LogTime{};
        ::Engine::LogType m_LogType = ::Engine::LogType::Log;
        std::string m_LogMessage;
        std::string m_StackTrack;
    };

    class ConsoleWindow;
    class SettingsWindow;
    class FpsCounter;
    class SystemInformationWindow;
    class EnvironmentInformationWindow;
    class ScreenInformationWindow;
    class GraphicsInformationWindow;
    class InputSummaryInformationWindow;
    class InputTouchInformationWindow;
    class InputLocationInformationWindow;
    class InputAccelerationInformationWindow;
    class InputGyroscopeInformationWindow;
    class InputCompassInformationWindow;
    class SceneInformationWindow;
    class PathInformationWindow;
    class TimeInformationWindow;
    class QualityInformationWindow;
    class WebPlayerInformationWindow;
    class ProfilerInformationWindow;
    class RuntimeMemoryInformationWindow;

    static constexpr ::Engine::Rect DefaultIconRect{10, 100, 60, 60};
    static constexpr ::Engine::Rect DefaultWindowRect{10, 10, 640, 480};
    static constexpr float DefaultWindowScale = 1;

    DebuggerComponent();
    ~DebuggerComponent() override;

    // Scene settings.
    ::Engine::Ref<::Engine::GUISkin> m_Skin;
    DebuggerActiveWindowType m_ActiveWindow = DebuggerActiveWindowType::Auto;

    std::shared_ptr<Core::IRefPool<LogNode>> LogNodePool() const;
    void SetLogNodePool(std::shared_ptr<Core::IRefPool<LogNode>> value);
    Engine::LogCollectionManager* LogCollectionManager() const;
    void SetLogCollectionManager(Engine::LogCollectionManager* value);

    bool ActiveWindow() const;
    // Also enables or disables the component.
    void SetActiveWindow(bool value);
    bool ShowFullWindow() const { return m_ShowFullWindow; }
    void SetShowFullWindow(bool value) { m_ShowFullWindow = value; }
    ::Engine::Rect IconRect() const { return m_IconRect; }
    void SetIconRect(::Engine::Rect value) { m_IconRect = value; }
    ::Engine::Rect WindowRect() const { return m_WindowRect; }
    void SetWindowRect(::Engine::Rect value) { m_WindowRect = value; }
    float WindowScale() const { return m_WindowScale; }
    void SetWindowScale(float value) { m_WindowScale = value; }

    // See IDebuggerManager::RegisterDebuggerWindow.
    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                const std::vector<std::any>& args = {});
    IDebuggerWindow* GetDebuggerWindow(const std::string& path) const;
    bool SelectDebuggerWindow(const std::string& path);
    void ResetLayout();
    // Empties results, then copies the held console entries into it, oldest first: all of them, or
    // the newest count. Null results fail for "results", a count below 1 for "count".
    void GetRecentLogs(std::vector<LogNode>* results) const;
    void GetRecentLogs(std::vector<LogNode>* results, int count) const;
    // Every window's Shutdown (the console leaves the log collection).
    void Shutdown();

    IDebuggerManager& DebuggerManager() { return *m_DebuggerManager; }
    ConsoleWindow& Console() { return *m_ConsoleWindow; }
    const FpsCounter& Fps() const { return *m_FpsCounter; }

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    // The figure with two decimals, locale-independent (frame rates, memory sizes).
    static std::string TwoDecimals(double value);
    void DrawWindow(int windowId);
    void DrawDebuggerWindowGroup(IDebuggerWindowGroup& group, bool isRoot);
    void DrawDebuggerWindowIcon(int windowId);

    std::unique_ptr<IDebuggerManager> m_DebuggerManager;
    ::Engine::Rect m_DragRect{0, 0, std::numeric_limits<float>::max(), 25};
    ::Engine::Rect m_IconRect = DefaultIconRect;
    ::Engine::Rect m_WindowRect = DefaultWindowRect;
    float m_WindowScale = DefaultWindowScale;
    bool m_ShowFullWindow = false;
    bool m_ShutDown = false;
    std::shared_ptr<ConsoleWindow> m_ConsoleWindow;
    std::shared_ptr<SettingsWindow> m_SettingsWindow;
    std::unique_ptr<FpsCounter> m_FpsCounter;
};

// The log console: a collector of the log-collection manager from its initialisation to its
// shutdown, holding at most m_MaxLine entries in pooled nodes.
class DebuggerComponent::ConsoleWindow final : public IDebuggerWindow,
                                               public ILogCollector,
                                               public std::enable_shared_from_this<ConsoleWindow>
{
public:
    static constexpr const char* LockScrollKey = "Debugger.Console.LockScroll";
    static constexpr const char* InfoFilterKey = "Debugger.Console.InfoFilter";
    static constexpr const char* WarningFilterKey = "Debugger.Console.WarningFilter";
    static constexpr const char* ErrorFilterKey = "Debugger.Console.ErrorFilter";
    static constexpr const char* FatalFilterKey = "Debugger.Console.FatalFilter";

    ConsoleWindow();
    ~ConsoleWindow() override;

    // Scene settings.
    bool m_LockScroll = true;
    int m_MaxLine = 100;
    std::string m_DateTimeFormat = "[HH:mm:ss.fff] ";
    bool m_InfoFilter = true;
    bool m_WarningFilter = true;
    bool m_ErrorFilter = true;
    bool m_FatalFilter = true;
    ::Engine::Color32 m_InfoColor{255, 255, 255, 255};
    ::Engine::Color32 m_WarningColor{255, 255, 0, 255};
    ::Engine::Color32 m_ErrorColor{255, 0, 0, 255};
    ::Engine::Color32 m_FatalColor{178, 51, 51, 255};

    std::shared_ptr<Core::IRefPool<LogNode>> LogNodePool() const { return m_LogNodePool; }
    void SetLogNodePool(std::shared_ptr<Core::IRefPool<LogNode>> value) { m_LogNodePool = std::move(value); }
    Engine::LogCollectionManager* LogCollectionManager() const;
    // Once initialised, the console moves from the old manager's collectors to the new one's.
    void SetLogCollectionManager(Engine::LogCollectionManager* value);

    // Reads the switches from their preference keys and joins the log collection.
    void Initialize(const std::vector<std::any>& args) override;
    void Shutdown() override;
    void OnEnter() override {}
    void OnLeave() override {}
    // Saves each switch that changed to its key.
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw() override;

    void OnReceiveLogEntry(const LogEntry& logEntry) override;
    // "Clear All": the entries are dropped, not returned to the pool.
    void Clear();

    int InfoCount() const { return m_InfoCount; }
    int WarningCount() const { return m_WarningCount; }
    int ErrorCount() const { return m_ErrorCount; }
    int FatalCount() const { return m_FatalCount; }
    const std::deque<std::unique_ptr<LogNode>>& LogNodes() const { return m_LogNodes; }
    const LogNode* SelectedNode() const { return m_SelectedNode; }

    void GetRecentLogs(std::vector<LogNode>& results, size_t count) const;
    // The colour of the most severe kind among the held entries.
    ::Engine::Color32 GetHighestLogColor() const;
    ::Engine::Color32 GetLogStringColor(::Engine::LogType logType) const;
    // A row of the list: "<color=#rrggbbaa>" + time + message + "</color>".
    std::string GetLogString(const LogNode& logNode) const;

    // time in the local zone, written with a date-and-time pattern of the yyyy, MM, dd, HH, hh,
    // mm, ss, fff (f to fffffff) and tt fields; quoted text and other characters stay as they are.
    static std::string FormatLogTime(std::string_view pattern, LogNode::Clock::time_point time);
    // Four two-digit lower-case hexadecimal channels: red, green, blue, alpha.
    static std::string HexChannels(::Engine::Color32 color);

private:
    bool Listed(::Engine::LogType logType) const;
    void RefreshCount();
    void Recycle(std::unique_ptr<LogNode> node);

    std::deque<std::unique_ptr<LogNode>> m_LogNodes;
    ::Engine::Vector2 m_LogScrollPosition;
    ::Engine::Vector2 m_StackScrollPosition;
    int m_InfoCount = 0;
    int m_WarningCount = 0;
    int m_ErrorCount = 0;
    int m_FatalCount = 0;
    const LogNode* m_SelectedNode = nullptr;
    bool m_LastLockScroll = true;
    bool m_LastInfoFilter = true;
    bool m_LastWarningFilter = true;
    bool m_LastErrorFilter = true;
    bool m_LastFatalFilter = true;
    std::shared_ptr<Core::IRefPool<LogNode>> m_LogNodePool;
    ::Engine::Ref<Engine::LogCollectionManager> m_LogCollectionManager;
    bool m_Initialized = false;
};

// The overlay's own settings: position, size and scale, kept in player preferences.
class DebuggerComponent::SettingsWindow final : public ScrollableDebuggerWindowBase
{
public:
    static constexpr const char* IconXKey = "Debugger.Icon.X";
    static constexpr const char* IconYKey = "Debugger.Icon.Y";
    static constexpr const char* WindowXKey = "Debugger.Window.X";
    static constexpr const char* WindowYKey = "Debugger.Window.Y";
    static constexpr const char* WindowWidthKey = "Debugger.Window.Width";
    static constexpr const char* WindowHeightKey = "Debugger.Window.Height";
    static constexpr const char* WindowScaleKey = "Debugger.Window.Scale";

    // The owning component is the first argument; without it a fatal log "Debugger component is
    // invalid." (which raises).
    void Initialize(const std::vector<std::any>& args) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

protected:
    void OnDrawScrollableWindow() override;

private:
    ::Engine::Ref<DebuggerComponent> m_DebuggerComponent;
    float m_LastIconX = 0;
    float m_LastIconY = 0;
    float m_LastWindowX = 0;
    float m_LastWindowY = 0;
    float m_LastWindowWidth = 0;
    float m_LastWindowHeight = 0;
    float m_LastWindowScale = 0;
};

// Frames per second over a sliding interval of real time.
class DebuggerComponent::FpsCounter final
{
public:
    // An interval of 0 or less fails for "updateInterval".
    explicit FpsCounter(float updateInterval);

    float UpdateInterval() const { return m_UpdateInterval; }
    float CurrentFps() const { return m_CurrentFps; }
    void Update(float elapseSeconds, float realElapseSeconds);

private:
    float m_UpdateInterval;
    float m_CurrentFps = 0;
    int m_Frames = 0;
    float m_Accumulator = 0;
    float m_TimeLeft;
};

}  // namespace VEX::Kestrel::Engine
