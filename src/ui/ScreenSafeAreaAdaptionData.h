// ScreenSafeAreaAdaptionData: the scene component that lists a view's rects for safe-area
// adaption and registers them with the manager.
#pragma once

#include <vector>

#include "engine/object/ScriptBehaviour.h"
#include "ui/IScreenSafeAreaAdaptionData.h"

namespace Engine
{
template <class T>
class ComponentTypeBuilder;
}

namespace KTOV_Lumen::Slot
{

// Registers itself with ScreenSafeAreaAdaptionManager when created (and is adapted at once),
// unregisters when destroyed; a new orientation mode re-registers it. Registered as
// "ScreenSafeAreaAdaptionData"; its entries' scene fields are "RectTransform" (a path) and the
// four edge modes. Main thread only.
class ScreenSafeAreaAdaptionData : public ::Engine::ScriptBehaviour, public IScreenSafeAreaAdaptionData
{
public:
    std::vector<ScreenSafeAreaAdaptionDataEntry> m_DataEntries;
    ScreenSafeAreaOrientationMode m_ScreenOrientationMode = ScreenSafeAreaOrientationMode::Default;

    ScreenSafeAreaOrientationMode ScreenOrientationMode() const override { return m_ScreenOrientationMode; }
    void SetScreenOrientationMode(ScreenSafeAreaOrientationMode mode);
    std::vector<ScreenSafeAreaAdaptionDataEntry>& GetEntries() override { return m_DataEntries; }

    static void RegisterType();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void DeclareFields(::Engine::ComponentTypeBuilder<ScreenSafeAreaAdaptionData>& type);
};

}  // namespace KTOV_Lumen::Slot
