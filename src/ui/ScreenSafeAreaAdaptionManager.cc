// ScreenSafeAreaAdaptionManager: set choice at creation, orientation following, and the edge
// rules applied from each rect's own anchors.
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::ScreenOrientation;
using ::Engine::Vector2;
using ::Engine::Vector4;
using Mode = ScreenSafeAreaAdaptionMode;

namespace
{

// Equal within the rounding of single floats, as the engine's approximate test.
bool Approximately(float a, float b)
{
    // The tolerance grows with the values: 0.5 and 0.5000003 differ by 3e-7, under the 5e-7
    // allowed. The tiny floor lets two zeros compare equal, as 0 < 0 would fail.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8);
}

bool SameAnchor(Vector2 a, Vector2 b)
{
    // Against 0 the relative part of the tolerance is always smaller than the distance itself, so
    // in effect only identical anchors pass.
    return Approximately(std::hypot(a.x - b.x, a.y - b.y), 0);
}

// One edge moved inward by its border (sign +1 for a min edge, -1 for a max edge). The opposite
// edge follows by the same amount, or, when it lies on the moving edge's side of the centre too,
// in proportion to the two edges' distances from the centre.
void MoveEdge(Mode mode, Mode otherMode, float border, float sign, float edge0, float other0, float& edge,
              float& other)
{
    // A following edge is moved by the call for its opposite edge, never by its own; if both edges
    // follow, neither moves.
    if (mode != Mode::ToBorder)
    {
        return;
    }
    const float shift = sign * border;
    edge += shift;
    if (otherMode == Mode::FollowTheOtherSideKeepSize)
    {
        // With a left border of 0.1, anchors 0.2 and 0.4 become 0.3 and 0.5, so the width stays
        // 0.2.
        other += shift;
    }
    else if (otherMode == Mode::FollowTheOtherSideInProportion)
    {
        const float p = other0 - 0.5f;
        const float q = edge0 - 0.5f;
        // For a left border of 0.1 and anchors 0.1 and 0.3, q is -0.4 and p is -0.2, so the right
        // edge moves by half the shift, to 0.35. An opposite edge on or beyond the centre stays
        // put, and the test on q prevents a division by zero.
        if (sign * p < 0 && !Approximately(q, 0))
        {
            other += shift * p / q;
        }
    }
}

}  // namespace

// Claims the instance slot before looking for the asset, so a manager without a built-in asset can
// still be reached through Instance. It then has the all-zero set and an Unknown orientation until
// Update reads the real one.
void ScreenSafeAreaAdaptionManager::Awake()
{
    if (s_Instance && s_Instance != this)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("Already instantiated.");
    }
    s_Instance = this;
    ScreenSafeAreaAdaptionConfigAsset* builtIn = m_BuiltInConfigFile.Get();
    if (!builtIn)
    {
        return;
    }
    m_CachedOrientation = ::Engine::Screen::orientation();
    m_ConfigName = GetConfigNameByMatching(*builtIn);
    // m_ConfigName keeps the matched name even if this asset has no such set, so that
    // RefreshConfigAsset can look for it in another asset.
    TryAssignToCurrentConfig(builtIn, m_ConfigName);
}

void ScreenSafeAreaAdaptionManager::Update()
{
    const ScreenOrientation orientation =
        ::Engine::Application::isEditor() ? m_EditorScreenOrientation : ::Engine::Screen::orientation();
    if (orientation != m_CachedOrientation)
    {
        // Stored before Refresh, which reads the border through m_CachedOrientation; the other way
        // round the rects would get the old orientation's border.
        m_CachedOrientation = orientation;
        Refresh();
    }
}

void ScreenSafeAreaAdaptionManager::OnDestroy()
{
    m_DataList.clear();
    // A second manager refused in Awake never owned the slot, so its destruction must not clear
    // the first one's. Once the slot is null, components destroyed later skip their removal.
    if (s_Instance == this)
    {
        s_Instance = nullptr;
    }
}

void ScreenSafeAreaAdaptionManager::AddAdaptionData(IScreenSafeAreaAdaptionData* data)
{
    if (!data)
    {
        ::Engine::Debug::LogError("ScreenSafeAreaAdaptionManager.AddAdaptionData: the data is null.");
        return;
    }
    // The list holds plain pointers and does not own the data, so each must be removed before it
    // is destroyed. Duplicates are not checked: data added twice is adapted twice per refresh,
    // with the same result.
    m_DataList.push_back(data);
    ApplyConfigToAdaptionData(*data);
}

bool ScreenSafeAreaAdaptionManager::RemoveAdaptionData(IScreenSafeAreaAdaptionData* data)
{
    // Takes out the first occurrence only; data that is not listed gives false and changes
    // nothing.
    auto it = std::find(m_DataList.begin(), m_DataList.end(), data);
    if (it == m_DataList.end())
    {
        return false;
    }
    m_DataList.erase(it);
    return true;
}

void ScreenSafeAreaAdaptionManager::RefreshConfigAsset(ScreenSafeAreaAdaptionConfigAsset* configAsset)
{
    if (!configAsset)
    {
        ::Engine::Debug::LogError(
            "ScreenSafeAreaAdaptionManager.RefreshConfigAsset: the config asset is null.");
        return;
    }
    // If the name is not in the new asset, the set becomes all zero and the refresh puts the rects
    // back on their own anchors.
    TryAssignToCurrentConfig(configAsset, m_ConfigName);
    Refresh();
}

void ScreenSafeAreaAdaptionManager::RefreshConfig(const ScreenSafeAreaAdaptionConfig& config)
{
    // m_ConfigName stays as it was, so it may no longer name the current set, and a later
    // RefreshConfigAsset goes back to the named one.
    m_CurrentConfig = config;
    Refresh();
}

void ScreenSafeAreaAdaptionManager::Refresh()
{
    // A copy: an adaption must not be skipped or repeated if the list changes meanwhile.
    const std::vector<IScreenSafeAreaAdaptionData*> list = m_DataList;
    for (IScreenSafeAreaAdaptionData* data : list)
    {
        ApplyConfigToAdaptionData(*data);
    }
    // Listeners run after the whole list is done, so they see the final anchors. Adding a single
    // data does not raise the event.
    m_OnRefresh.Invoke();
}

std::string ScreenSafeAreaAdaptionManager::GetConfigNameByMatching(
    const ScreenSafeAreaAdaptionConfigAsset& configAsset) const
{
    const std::string model = ::Engine::SystemInfo::deviceModel();
    // List order decides: if a Contains rule for "AB" stands before an Equal rule for "ABC", the
    // model "ABC" gets the first rule's set.
    for (const ScreenSafeAreaAdaptionDeviceModelMatchRule& rule : GetMatchRulesFromConfigFile(configAsset))
    {
        if (rule.MatchDeviceModel(model))
        {
            return rule.ConfigName;
        }
    }
    return {};
}

bool ScreenSafeAreaAdaptionManager::TryAssignToCurrentConfig(ScreenSafeAreaAdaptionConfigAsset* configAsset,
                                                             const std::string& configName)
{
    // An asset whose name map has not been built yet counts as not having the set.
    if (!configName.empty() && configAsset && configAsset->Configs)
    {
        auto found = configAsset->Configs->find(configName);
        if (found != configAsset->Configs->end())
        {
            // Copied, so later changes to the asset's map do not alter the current set.
            m_CurrentConfig = found->second;
            return true;
        }
    }
    m_CurrentConfig = ScreenSafeAreaAdaptionConfig{};
    if (!configName.empty())
    {
        VEX::Kestrel::Engine::Log::Warning("Config with name '" + configName + "' not found.");
    }
    return false;
}

const std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule>&
ScreenSafeAreaAdaptionManager::GetMatchRulesFromConfigFile(
    const ScreenSafeAreaAdaptionConfigAsset& configAsset) const
{
    return ::Engine::Application::platformName() == "IPhonePlayer" ? configAsset.MatchRulesIos()
                                                                   : configAsset.MatchRulesAndroid();
}

Vector4 ScreenSafeAreaAdaptionManager::GetConfigBorder(ScreenOrientation orientation) const
{
    switch (orientation)
    {
        case ScreenOrientation::Portrait:
            return m_CurrentConfig.PortraitBorder;
        case ScreenOrientation::PortraitUpsideDown:
            return m_CurrentConfig.PortraitUpsideDownBorder;
        case ScreenOrientation::LandscapeRight:
            return m_CurrentConfig.LandscapeRightBorder;
        // Covers LandscapeLeft and also Unknown or any other value, so there is always a border to
        // use.
        default:
            return m_CurrentConfig.LandscapeLeftBorder;
    }
}

// Chooses whose border to use and turns nothing itself. The landscape modes replace the two
// portrait values and the portrait modes the two landscape ones; the signs give opposite results,
// as LandscapeLeft becomes Portrait at 90 and PortraitUpsideDown at minus 90. An orientation
// already of the wanted kind, or Unknown, passes through.
ScreenOrientation ScreenSafeAreaAdaptionManager::GetModifiedScreenOrientation(
    ScreenSafeAreaOrientationMode mode, ScreenOrientation orientation)
{
    using O = ScreenOrientation;
    switch (mode)
    {
        case ScreenSafeAreaOrientationMode::AlwaysLandscapeMinus90Degrees:
            if (orientation == O::Portrait)
                return O::LandscapeLeft;
            if (orientation == O::PortraitUpsideDown)
                return O::LandscapeRight;
            break;
        case ScreenSafeAreaOrientationMode::AlwaysLandscape90Degrees:
            if (orientation == O::Portrait)
                return O::LandscapeRight;
            if (orientation == O::PortraitUpsideDown)
                return O::LandscapeLeft;
            break;
        case ScreenSafeAreaOrientationMode::AlwaysPortraitMinus90Degrees:
            if (orientation == O::LandscapeLeft)
                return O::PortraitUpsideDown;
            if (orientation == O::LandscapeRight)
                return O::Portrait;
            break;
        case ScreenSafeAreaOrientationMode::AlwaysPortrait90Degrees:
            if (orientation == O::LandscapeLeft)
                return O::Portrait;
            if (orientation == O::LandscapeRight)
                return O::PortraitUpsideDown;
            break;
        case ScreenSafeAreaOrientationMode::Default:
            break;
    }
    return orientation;
}

void ScreenSafeAreaAdaptionManager::ApplyConfigToAdaptionData(IScreenSafeAreaAdaptionData& data)
{
    Vector4 border = GetConfigBorder(m_CachedOrientation);
    if (data.ScreenOrientationMode() != ScreenSafeAreaOrientationMode::Default)
    {
        // The substituted orientation's border is used as stored; its sides are not swapped.
        border =
            GetConfigBorder(GetModifiedScreenOrientation(data.ScreenOrientationMode(), m_CachedOrientation));
    }
    for (ScreenSafeAreaAdaptionDataEntry& entry : data.GetEntries())
    {
        Apply(entry, border);
    }
}

void ScreenSafeAreaAdaptionManager::Apply(ScreenSafeAreaAdaptionDataEntry& entry, Vector4 configBorder)
{
    ::Engine::RectTransform* rect = entry.RectTransform.Get();
    if (!rect)
    {
        return;  // a rect destroyed with its view
    }
    // Without this step a left border of 0.1 would take an anchor from 0 to 0.1 and, on the next
    // refresh, to 0.2.
    if (entry.CachedAnchorMin)
    {
        rect->SetAnchorMin(*entry.CachedAnchorMin);
    }
    if (entry.CachedAnchorMax)
    {
        rect->SetAnchorMax(*entry.CachedAnchorMax);
    }
    // Read after the restoring, so these are the rect's own anchors on a first run and on later
    // ones alike.
    const Vector2 min0 = rect->anchorMin();
    const Vector2 max0 = rect->anchorMax();
    if (!entry.CachedAnchorMin)
    {
        entry.CachedAnchorMin = min0;
    }
    if (!entry.CachedAnchorMax)
    {
        entry.CachedAnchorMax = max0;
    }
    // The four steps add their shifts to these copies but measure from min0 and max0, so no step's
    // proportion depends on what an earlier one moved.
    Vector2 min = min0;
    Vector2 max = max0;
    ApplyLeft(entry, configBorder.x, min0, max0, min, max);
    ApplyRight(entry, configBorder.y, min0, max0, min, max);
    ApplyBottom(entry, configBorder.z, min0, max0, min, max);
    ApplyTop(entry, configBorder.w, min0, max0, min, max);
    // The rect still holds its own anchors here, so a side that did not move costs no further
    // write.
    if (!SameAnchor(min, rect->anchorMin()))
    {
        rect->SetAnchorMin(min);
    }
    if (!SameAnchor(max, rect->anchorMax()))
    {
        rect->SetAnchorMax(max);
    }
}

void ScreenSafeAreaAdaptionManager::ApplyLeft(const ScreenSafeAreaAdaptionDataEntry& entry, float border,
                                              Vector2 min0, Vector2 max0, Vector2& min, Vector2& max)
{
    MoveEdge(entry.LeftMode, entry.RightMode, border, 1.0f, min0.x, max0.x, min.x, max.x);
}

void ScreenSafeAreaAdaptionManager::ApplyRight(const ScreenSafeAreaAdaptionDataEntry& entry, float border,
                                               Vector2 min0, Vector2 max0, Vector2& min, Vector2& max)
{
    // The roles are swapped: max is the moving edge and the sign is negative, so a border of 0.05
    // takes a right anchor of 1 to 0.95.
    MoveEdge(entry.RightMode, entry.LeftMode, border, -1.0f, max0.x, min0.x, max.x, min.x);
}

void ScreenSafeAreaAdaptionManager::ApplyBottom(const ScreenSafeAreaAdaptionDataEntry& entry, float border,
                                                Vector2 min0, Vector2 max0, Vector2& min, Vector2& max)
{
    MoveEdge(entry.BottomMode, entry.TopMode, border, 1.0f, min0.y, max0.y, min.y, max.y);
}

void ScreenSafeAreaAdaptionManager::ApplyTop(const ScreenSafeAreaAdaptionDataEntry& entry, float border,
                                             Vector2 min0, Vector2 max0, Vector2& min, Vector2& max)
{
    // The top is the max edge in y: a border of 0.08 takes an anchor of 1 to 0.92.
    MoveEdge(entry.TopMode, entry.BottomMode, border, -1.0f, max0.y, min0.y, max.y, min.y);
}

// Changes the name and the current set without a refresh, so rects already adapted take the new
// borders at the next one. An empty name selects the all-zero set without a warning.
void ScreenSafeAreaAdaptionManager::UpdateEditorConfigName()
{
    if (m_EditorConfigName == m_ConfigName)
    {
        return;
    }
    m_ConfigName = m_EditorConfigName;
    if (ScreenSafeAreaAdaptionConfigAsset* builtIn = m_BuiltInConfigFile.Get())
    {
        TryAssignToCurrentConfig(builtIn, m_ConfigName);
    }
}

}  // namespace KTOV_Lumen::Slot
