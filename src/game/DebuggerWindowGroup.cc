// DebuggerWindowGroup: path registration, lookup and selection.
#include "kestrel/game/DebuggerWindowGroup.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Engine
{

namespace
{

using Core::ArgumentException;
using Core::InvalidOperationException;

// Splits at the first "/": (first segment, rest); the rest is empty without one.
std::pair<std::string, std::string> SplitFirst(const std::string& path, bool& nested)
{
    // Only the first slash counts: "A/B/C" gives "A" and "B/C", and the next group splits the
    // remainder again. "A/" gives "A" and an empty rest just as "A" does, so nested is what tells
    // the two apart.
    const size_t slash = path.find('/');
    nested = slash != std::string::npos;
    if (!nested)
    {
        return {path, {}};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

void DebuggerWindowGroup::SetSelectedIndex(int value)
{
    // An empty group rejects every value, even the 0 that m_SelectedIndex starts with.
    if (value < 0 || value >= DebuggerWindowCount())
    {
        throw Core::ArgumentOutOfRangeException("value");
    }
    m_SelectedIndex = value;
}

IDebuggerWindow* DebuggerWindowGroup::SelectedWindow() const
{
    // The index starts at 0, so an empty group has no selection and the first window registered
    // becomes selected without a call to SelectDebuggerWindow.
    if (m_SelectedIndex < 0 || m_SelectedIndex >= DebuggerWindowCount())
    {
        return nullptr;
    }
    return m_DebuggerWindows[static_cast<size_t>(m_SelectedIndex)].second.get();
}

IDebuggerWindow* DebuggerWindowGroup::GetDebuggerWindow(const std::string& path) const
{
    if (path.empty())
    {
        return nullptr;
    }
    bool nested = false;
    const auto [name, rest] = SplitFirst(path, nested);
    const std::shared_ptr<IDebuggerWindow> window = Find(name);
    if (!nested)
    {
        // The caller gets a non-owning pointer; the entry in m_DebuggerWindows keeps the window
        // alive once this local copy is gone.
        return window.get();
    }
    // The cast gives null both for an unknown name and for a plain window in mid-path, so either
    // ends the lookup with null.
    const auto* group = dynamic_cast<const IDebuggerWindowGroup*>(window.get());
    return group ? group->GetDebuggerWindow(rest) : nullptr;
}

bool DebuggerWindowGroup::SelectDebuggerWindow(const std::string& path)
{
    if (path.empty())
    {
        return false;
    }
    bool nested = false;
    const auto [name, rest] = SplitFirst(path, nested);
    const int index = IndexOf(name);
    if (index < 0)
    {
        return false;
    }
    if (nested)
    {
        auto* group =
            dynamic_cast<IDebuggerWindowGroup*>(m_DebuggerWindows[static_cast<size_t>(index)].second.get());
        // The nested group selects first. If it fails, this level returns before touching its own
        // index, so a wrong tail such as "A/X" does not switch this group to "A".
        if (!group || !group->SelectDebuggerWindow(rest))
        {
            return false;
        }
    }
    // Only the index changes here; OnEnter and OnLeave are not called.
    m_SelectedIndex = index;
    return true;
}

void DebuggerWindowGroup::RegisterDebuggerWindow(const std::string& path,
                                                 std::shared_ptr<IDebuggerWindow> window)
{
    if (path.empty())
    {
        throw ArgumentException("Path is invalid.");
    }
    if (!window)
    {
        throw ArgumentException("Debugger window is invalid.");
    }
    bool nested = false;
    const auto [name, rest] = SplitFirst(path, nested);
    // Catches a leading slash: "/A" splits into an empty name and "A".
    if (name.empty())
    {
        throw ArgumentException("Path is invalid.");
    }
    if (!nested)
    {
        if (Find(name))
        {
            throw InvalidOperationException("Debugger window has been registered.");
        }
        m_DebuggerWindows.emplace_back(name, std::move(window));
        RefreshDebuggerWindowNames();
        return;
    }
    // Checked before a group is created, so "A/" does not leave an empty group "A" behind.
    if (rest.empty())
    {
        throw ArgumentException("Path is invalid.");
    }
    std::shared_ptr<IDebuggerWindow> existing = Find(name);
    if (existing && !dynamic_cast<IDebuggerWindowGroup*>(existing.get()))
    {
        throw InvalidOperationException(
            "Debugger window has been registered, can not create debugger window group.");
    }
    if (!existing)
    {
        // Groups missing from the path are created on the way: "A/B/C" in an empty root adds group
        // "A", which in turn adds group "B", which holds window "C".
        existing = std::make_shared<DebuggerWindowGroup>();
        m_DebuggerWindows.emplace_back(name, existing);
        RefreshDebuggerWindowNames();
    }
    // The static cast is valid because existing has either passed the dynamic cast above or was
    // just made as a group.
    static_cast<IDebuggerWindowGroup&>(*existing).RegisterDebuggerWindow(rest, std::move(window));
}

void DebuggerWindowGroup::Shutdown()
{
    for (const auto& [name, window] : m_DebuggerWindows)
    {
        window->Shutdown();
    }
}

void DebuggerWindowGroup::OnEnter()
{
    if (IDebuggerWindow* selected = SelectedWindow())
    {
        selected->OnEnter();
    }
}

void DebuggerWindowGroup::OnLeave()
{
    if (IDebuggerWindow* selected = SelectedWindow())
    {
        selected->OnLeave();
    }
}

void DebuggerWindowGroup::OnUpdate(float elapseSeconds, float realElapseSeconds)
{
    // A selected group forwards to its own selection in turn, so an update follows a single branch
    // down and the other windows get none.
    if (IDebuggerWindow* selected = SelectedWindow())
    {
        selected->OnUpdate(elapseSeconds, realElapseSeconds);
    }
}

std::shared_ptr<IDebuggerWindow> DebuggerWindowGroup::Find(const std::string& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_DebuggerWindows[static_cast<size_t>(index)].second;
}

int DebuggerWindowGroup::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < m_DebuggerWindows.size(); ++i)
    {
        // At most one entry can match, since registration refuses a name already taken at this
        // level.
        if (m_DebuggerWindows[i].first == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DebuggerWindowGroup::RefreshDebuggerWindowNames()
{
    // Rebuilt after each insertion in the order of m_DebuggerWindows, so a position in the name
    // list is also a valid value for SetSelectedIndex.
    m_DebuggerWindowNames.clear();
    for (const auto& [name, window] : m_DebuggerWindows)
    {
        m_DebuggerWindowNames.push_back(name);
    }
}

}  // namespace VEX::Kestrel::Engine
