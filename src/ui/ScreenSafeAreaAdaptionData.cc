// ScreenSafeAreaAdaptionData: registration with the manager over the component's lifetime.
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"

#include <algorithm>

#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Keeps a component in the manager's list for as long as it lives: Awake adds it, OnDestroy
// removes it, and a changed orientation mode takes it out and puts it back so that its borders are
// applied again. With no manager present, only the mode is stored.
bool IsRegistered(const ScreenSafeAreaAdaptionManager& manager, const IScreenSafeAreaAdaptionData* data)
{
    const auto& list = manager.DataList();
    return std::find(list.begin(), list.end(), data) != list.end();
}

}  // namespace

void ScreenSafeAreaAdaptionData::SetScreenOrientationMode(ScreenSafeAreaOrientationMode mode)
{
    if (mode == m_ScreenOrientationMode)
    {
        return;
    }
    m_ScreenOrientationMode = mode;
    ScreenSafeAreaAdaptionManager* manager = ScreenSafeAreaAdaptionManager::Instance();
    // A component not yet listed is left to Awake; adding it here too would list it twice.
    if (manager && IsRegistered(*manager, this))
    {
        manager->RemoveAdaptionData(this);
        manager->AddAdaptionData(this);
    }
}

void ScreenSafeAreaAdaptionData::Awake()
{
    if (ScreenSafeAreaAdaptionManager* manager = ScreenSafeAreaAdaptionManager::Instance())
    {
        manager->AddAdaptionData(this);
    }
}

void ScreenSafeAreaAdaptionData::OnDestroy()
{
    if (ScreenSafeAreaAdaptionManager* manager = ScreenSafeAreaAdaptionManager::Instance())
    {
        manager->RemoveAdaptionData(this);
    }
}

}  // namespace KTOV_Lumen::Slot
