// ScreenSafeAreaAdaptionData: the scene component that lists a view's rects for safe-area
// adaption and registers them with the manager.
#pragma once

#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/ui/IScreenSafeAreaAdaptionData.h"

namespace KTOV_Lumen::Slot
{

// Registers itself with ScreenSafeAreaAdaptionManager when created (and is adapted at once),
// unregisters when destroyed; a new orientation mode re-registers it. Registered as
// "ScreenSafeAreaAdaptionData"; its entries' scene fields are "RectTransform" (a path) and the
// four edge modes. Main thread only.
class ScreenSafeAreaAdaptionData : public ::Engine::ScriptBehaviour, public IScreenSafeAreaAdaptionData
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using Entry = ScreenSafeAreaAdaptionDataEntry;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_DataEntries", &ScreenSafeAreaAdaptionData::m_DataEntries,
                [](auto& entry)
                {
                    entry.Field("RectTransform", &Entry::RectTransform)
                        .Field("LeftMode", &Entry::LeftMode)
                        .Field("RightMode", &Entry::RightMode)
                        .Field("BottomMode", &Entry::BottomMode)
                        .Field("TopMode", &Entry::TopMode);
                })
            .Field("m_ScreenOrientationMode", &ScreenSafeAreaAdaptionData::m_ScreenOrientationMode)
            .Property("ScreenOrientationMode", &ScreenSafeAreaAdaptionData::ScreenOrientationMode,
                      &ScreenSafeAreaAdaptionData::SetScreenOrientationMode)
            // Lua reaches the entries one by one: 0-based, nil outside the list.
            .Method(
                "GetEntryCount",
                +[](ScreenSafeAreaAdaptionData& data) { return static_cast<int>(data.m_DataEntries.size()); })
            .Method(
                "GetEntry",
                +[](ScreenSafeAreaAdaptionData& data, int index) -> Entry*
                {
                    auto& entries = data.m_DataEntries;
                    return index >= 0 && static_cast<size_t>(index) < entries.size()
                               ? &entries[static_cast<size_t>(index)]
                               : nullptr;
                });
    }

    std::vector<ScreenSafeAreaAdaptionDataEntry> m_DataEntries;
    ScreenSafeAreaOrientationMode m_ScreenOrientationMode = ScreenSafeAreaOrientationMode::Default;

    ScreenSafeAreaOrientationMode ScreenOrientationMode() const override { return m_ScreenOrientationMode; }
    void SetScreenOrientationMode(ScreenSafeAreaOrientationMode mode);
    std::vector<ScreenSafeAreaAdaptionDataEntry>& GetEntries() override { return m_DataEntries; }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace KTOV_Lumen::Slot
