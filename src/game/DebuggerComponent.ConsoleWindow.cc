// DebuggerComponent::ConsoleWindow: entry intake into pooled nodes, counts, switches and drawing.
#include <cfloat>
#include <ctime>

#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/game/DebuggerComponent.h"

namespace VEX::Kestrel::Engine
{

namespace
{

using Core::Utility::Text;
using ::Engine::Color32;
using ::Engine::GUILayout;
using ::Engine::LogType;
using ::Engine::PlayerPrefs;

// Turns log entries into nodes held oldest first in m_LogNodes, and draws them with filters, a
// selection and a stack pane. OnReceiveLogEntry fills a node, appends it and evicts from the front
// past the line limit through Recycle, which returns nodes to the pool if there is one. Initialize
// restores the saved switches and joins the log collection manager; OnUpdate saves switches that
// OnDraw changed, and Shutdown leaves the manager. m_SelectedNode is a raw pointer into the list,
// so code that removes nodes must clear it.
void SaveSwitch(const char* key, bool value, bool& last)
{
    if (value != last)
    {
        last = value;
        PlayerPrefs::SetInt(key, value ? 1 : 0);
    }
}

// The console's kinds in order: Info, Warning, Error (with Assert), Fatal.
size_t KindOf(LogType logType)
{
    switch (logType)
    {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        case LogType::Error:
        case LogType::Assert:
            return 2;
        case LogType::Exception:
            return 3;
    }
    // A value outside the enum counts as Info, so the result is a valid index into the
    // four-element arrays used below.
    return 0;
}

bool ReadSwitch(const char* key)
{
    // A switch never saved reads as on, because the default is 1; a stored number other than 1
    // reads as off.
    return PlayerPrefs::GetInt(key, 1) == 1;
}

// Pads with zeros on the left but never cuts: 7 with two digits gives "07", 2024 with three stays
// "2024". The sign is dropped.
void AppendNumber(std::string& out, long value, size_t digits)
{
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < digits)
    {
        text.insert(0, digits - text.size(), '0');
    }
    out += text;
}

}  // namespace

void DebuggerComponent::LogNode::Fill(::Engine::LogType logType, std::string logMessage,
                                      std::string stackTrack)
{
    // The time is that of the fill, taken from the clock here and not from the log entry.
    m_LogTime = Clock::now();
    m_LogType = logType;
    m_LogMessage = std::move(logMessage);
    m_StackTrack = std::move(stackTrack);
}

void DebuggerComponent::LogNode::Clear()
{
    m_LogTime = {};
    m_LogType = LogType::Log;
    m_LogMessage.clear();
    m_StackTrack.clear();
}

DebuggerComponent::ConsoleWindow::ConsoleWindow() = default;
DebuggerComponent::ConsoleWindow::~ConsoleWindow() = default;

Engine::LogCollectionManager* DebuggerComponent::ConsoleWindow::LogCollectionManager() const
{
    return m_LogCollectionManager.Get();
}

// Once initialized, the window has to move its registration from the old manager to the new one;
// before that it only stores the pointer, and Initialize registers later. Null just detaches.
// shared_from_this requires that a shared_ptr already owns the window.
void DebuggerComponent::ConsoleWindow::SetLogCollectionManager(Engine::LogCollectionManager* value)
{
    if (m_Initialized)
    {
        if (Engine::LogCollectionManager* old = m_LogCollectionManager.Get())
        {
            old->RemoveLogCollector(shared_from_this());
        }
        if (value)
        {
            value->AddLogCollector(shared_from_this());
        }
    }
    m_LogCollectionManager = value;
}

void DebuggerComponent::ConsoleWindow::Initialize(const std::vector<std::any>&)
{
    // Each switch and its last-saved copy start equal, so the first OnUpdate writes nothing unless
    // a switch has changed by then.
    m_LastLockScroll = m_LockScroll = ReadSwitch(LockScrollKey);
    m_LastInfoFilter = m_InfoFilter = ReadSwitch(InfoFilterKey);
    m_LastWarningFilter = m_WarningFilter = ReadSwitch(WarningFilterKey);
    m_LastErrorFilter = m_ErrorFilter = ReadSwitch(ErrorFilterKey);
    m_LastFatalFilter = m_FatalFilter = ReadSwitch(FatalFilterKey);
    if (Engine::LogCollectionManager* manager = m_LogCollectionManager.Get())
    {
        manager->AddLogCollector(shared_from_this());
    }
    m_Initialized = true;
}

void DebuggerComponent::ConsoleWindow::Shutdown()
{
    if (m_Initialized)
    {
        // With the flag down, a manager set after this is only stored, not joined.
        m_Initialized = false;
        if (Engine::LogCollectionManager* manager = m_LogCollectionManager.Get())
        {
            manager->RemoveLogCollector(shared_from_this());
        }
    }
    Clear();
}

// Runs each tick but reaches PlayerPrefs only for a switch that differs from its last-saved copy.
void DebuggerComponent::ConsoleWindow::OnUpdate(float, float)
{
    SaveSwitch(LockScrollKey, m_LockScroll, m_LastLockScroll);
    SaveSwitch(InfoFilterKey, m_InfoFilter, m_LastInfoFilter);
    SaveSwitch(WarningFilterKey, m_WarningFilter, m_LastWarningFilter);
    SaveSwitch(ErrorFilterKey, m_ErrorFilter, m_LastErrorFilter);
    SaveSwitch(FatalFilterKey, m_FatalFilter, m_LastFatalFilter);
}

void DebuggerComponent::ConsoleWindow::OnDraw()
{
    RefreshCount();
    GUILayout::BeginHorizontal();
    if (GUILayout::Button("Clear All", {GUILayout::Width(100)}))
    {
        // Empties the list before it is drawn below, so the counts and rows of this same pass
        // already show it empty.
        Clear();
    }
    m_LockScroll = GUILayout::Toggle(m_LockScroll, "Lock Scroll", {GUILayout::Width(90)});
    m_InfoFilter =
        GUILayout::Toggle(m_InfoFilter, Text::Format("Info ({0})", m_InfoCount), {GUILayout::Width(90)});
    m_WarningFilter = GUILayout::Toggle(m_WarningFilter, Text::Format("Warning ({0})", m_WarningCount),
                                        {GUILayout::Width(90)});
    m_ErrorFilter =
        GUILayout::Toggle(m_ErrorFilter, Text::Format("Error ({0})", m_ErrorCount), {GUILayout::Width(90)});
    m_FatalFilter =
        GUILayout::Toggle(m_FatalFilter, Text::Format("Fatal ({0})", m_FatalCount), {GUILayout::Width(90)});
    GUILayout::EndHorizontal();

    GUILayout::BeginVertical("box");
    if (m_LockScroll)
    {
        // Asks for an offset beyond any content, to keep the newest entries at the bottom in view;
        // it overrides manual scrolling while the lock is on.
        m_LogScrollPosition.y = FLT_MAX;
    }
    m_LogScrollPosition = GUILayout::BeginScrollView(m_LogScrollPosition);
    bool selected = false;
    for (const std::unique_ptr<LogNode>& node : m_LogNodes)
    {
        if (!Listed(node->LogType()))
        {
            continue;
        }
        // A row is on when it is the selected node. Clicking another row moves the selection
        // there, and clicking the selected one makes this return false.
        if (GUILayout::Toggle(m_SelectedNode == node.get(), GetLogString(*node)))
        {
            selected = true;
            if (m_SelectedNode != node.get())
            {
                m_SelectedNode = node.get();
                // A newly chosen entry shows its stack from the top instead of at the previous
                // entry's offset.
                m_StackScrollPosition = {};
            }
        }
    }
    // No listed row stayed on: the selected one was clicked off, or its kind is now filtered out
    // and the loop skipped it.
    if (!selected)
    {
        m_SelectedNode = nullptr;
    }
    GUILayout::EndScrollView();
    GUILayout::EndVertical();

    GUILayout::BeginVertical("box");
    m_StackScrollPosition = GUILayout::BeginScrollView(m_StackScrollPosition, {GUILayout::Height(100)});
    if (m_SelectedNode != nullptr)
    {
        const LogNode& node = *m_SelectedNode;
        GUILayout::BeginHorizontal();
        GUILayout::Label(Text::Format("<color=#{0}><b>{1}</b></color>",
                                      HexChannels(GetLogStringColor(node.LogType())), node.LogMessage()));
        if (GUILayout::Button("COPY", {GUILayout::Width(60), GUILayout::Height(30)}))
        {
            ::Engine::GUIUtility::SetSystemCopyBuffer(
                Text::Format("{0}\n\n{1}", node.LogMessage(), node.StackTrack()));
        }
        GUILayout::EndHorizontal();
        GUILayout::Label(node.StackTrack());
    }
    GUILayout::EndScrollView();
    GUILayout::EndVertical();
}

void DebuggerComponent::ConsoleWindow::OnReceiveLogEntry(const LogEntry& logEntry)
{
    // Asserts are stored as errors, so nodes made here never carry the Assert type.
    const LogType logType = logEntry.LogType == LogType::Assert ? LogType::Error : logEntry.LogType;
    std::unique_ptr<LogNode> node = m_LogNodePool ? m_LogNodePool->Acquire() : std::make_unique<LogNode>();
    node->Fill(logType, logEntry.LogMessage, logEntry.StackTrace);
    m_LogNodes.push_back(std::move(node));
    // With a limit of 100, entry 101 pushes out the oldest. A negative limit is raised to 0 before
    // the cast, which would otherwise make it huge; at 0 even the entry just added goes.
    while (m_LogNodes.size() > static_cast<size_t>(std::max(m_MaxLine, 0)))
    {
        std::unique_ptr<LogNode> oldest = std::move(m_LogNodes.front());
        m_LogNodes.pop_front();
        Recycle(std::move(oldest));
    }
    RefreshCount();
}

void DebuggerComponent::ConsoleWindow::Clear()
{
    // The selected node is about to be destroyed with the list, so the pointer must go too.
    m_SelectedNode = nullptr;
    m_LogNodes.clear();
    RefreshCount();
}

void DebuggerComponent::ConsoleWindow::GetRecentLogs(std::vector<LogNode>& results, size_t count) const
{
    results.clear();
    // The test avoids unsigned wrap-around when fewer than count exist. With 5 nodes and a count
    // of 2, first is 3 and copies of the last two are returned, older first.
    const size_t first = m_LogNodes.size() > count ? m_LogNodes.size() - count : 0;
    for (size_t i = first; i < m_LogNodes.size(); ++i)
    {
        results.push_back(*m_LogNodes[i]);
    }
}

Color32 DebuggerComponent::ConsoleWindow::GetHighestLogColor() const
{
    // Checks from most to least severe on the cached counts, so kinds hidden by a filter still
    // decide the colour.
    if (m_FatalCount > 0)
    {
        return m_FatalColor;
    }
    if (m_ErrorCount > 0)
    {
        return m_ErrorColor;
    }
    if (m_WarningCount > 0)
    {
        return m_WarningColor;
    }
    return m_InfoColor;
}

Color32 DebuggerComponent::ConsoleWindow::GetLogStringColor(LogType logType) const
{
    // The order must match the indexes KindOf returns; the filter array in Listed relies on the
    // same order.
    const Color32 colors[] = {m_InfoColor, m_WarningColor, m_ErrorColor, m_FatalColor};
    return colors[KindOf(logType)];
}

std::string DebuggerComponent::ConsoleWindow::GetLogString(const LogNode& logNode) const
{
    return Text::Format("<color=#{0}>{1}{2}</color>", HexChannels(GetLogStringColor(logNode.LogType())),
                        FormatLogTime(m_DateTimeFormat, logNode.LogTime()), logNode.LogMessage());
}

// Gives two lower-case digits per channel, high half first, alpha last: 255, 128, 0, 255 becomes
// "ff8000ff".
std::string DebuggerComponent::ConsoleWindow::HexChannels(Color32 color)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t channel : {color.r, color.g, color.b, color.a})
    {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0xF];
    }
    return text;
}

std::string DebuggerComponent::ConsoleWindow::FormatLogTime(std::string_view pattern,
                                                            LogNode::Clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    // Rounding down, not toward zero, keeps the remainder non-negative even for times before the
    // epoch. The remainder is then counted in units of 100 nanoseconds, 0 to 9999999.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const long ticks = static_cast<long>(duration_cast<nanoseconds>(sinceEpoch - wholeSeconds).count() / 100);
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&seconds, &local);

    std::string out;
    size_t i = 0;
    while (i < pattern.size())
    {
        const char c = pattern[i];
        // The length of a run of equal letters sets the width: in May, "M" gives 5 and "MM" gives
        // 05.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
        {
            ++run;
        }
        switch (c)
        {
            case 'y':
                // One or two letters keep the last two digits of the year, so 2024 gives 24;
                // longer runs print the full year. tm_year counts from 1900.
                AppendNumber(out, run <= 2 ? (local.tm_year + 1900) % 100 : local.tm_year + 1900, run);
                break;
            case 'M':
                AppendNumber(out, local.tm_mon + 1, run);
                break;
            case 'd':
                AppendNumber(out, local.tm_mday, run);
                break;
            case 'H':
                AppendNumber(out, local.tm_hour, run);
                break;
            case 'h':
                // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
                AppendNumber(out, local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, run);
                break;
            case 'm':
                AppendNumber(out, local.tm_min, run);
                break;
            case 's':
                AppendNumber(out, local.tm_sec, run);
                break;
            case 'f':
            {
                // Seven digits are all that the 100-nanosecond count holds, so longer runs still
                // print seven.
                const size_t digits = std::min<size_t>(run, 7);
                long value = ticks;
                for (size_t k = digits; k < 7; ++k)
                {
                    // Drops low digits without rounding: 1234567 with "fff" is divided four times
                    // and gives 123.
                    value /= 10;
                }
                AppendNumber(out, value, digits);
                break;
            }
            case 't':
                out += local.tm_hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
                break;
            case '\'':
            case '"':
            {
                // Quoted text up to the matching quote.
                const size_t close = pattern.find(c, i + 1);
                // Without a closing quote, the rest of the pattern is taken as literal text.
                const size_t end = close == std::string_view::npos ? pattern.size() : close;
                out.append(pattern.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? pattern.size() : close + 1;
                // The position is already past the quoted text, so the run step after the switch
                // must be skipped.
                continue;
            }
            case '\\':
                if (i + 1 < pattern.size())
                {
                    // The character after a backslash is copied as it stands; a backslash at the
                    // very end adds nothing.
                    out += pattern[i + 1];
                }
                i += 2;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

bool DebuggerComponent::ConsoleWindow::Listed(LogType logType) const
{
    const bool filters[] = {m_InfoFilter, m_WarningFilter, m_ErrorFilter, m_FatalFilter};
    return filters[KindOf(logType)];
}

void DebuggerComponent::ConsoleWindow::RefreshCount()
{
    // Recounts the whole list instead of adjusting totals, so evictions and clearing need no
    // bookkeeping of their own.
    int counts[4] = {};
    for (const std::unique_ptr<LogNode>& node : m_LogNodes)
    {
        ++counts[KindOf(node->LogType())];
    }
    m_InfoCount = counts[0];
    m_WarningCount = counts[1];
    m_ErrorCount = counts[2];
    m_FatalCount = counts[3];
}

void DebuggerComponent::ConsoleWindow::Recycle(std::unique_ptr<LogNode> node)
{
    // An evicted node may be the selected one; left alone, the pointer would refer to a node that
    // is destroyed or refilled with another entry.
    if (m_SelectedNode == node.get())
    {
        m_SelectedNode = nullptr;
    }
    // Emptied first, so the pool receives a node without old text. With no pool, the node is
    // destroyed when this function ends.
    node->Clear();
    if (m_LogNodePool)
    {
        m_LogNodePool->Release(std::move(node));
    }
}

}  // namespace VEX::Kestrel::Engine
