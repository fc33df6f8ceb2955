// ScreenSafeAreaAdaptionData: registration with the manager over the component's lifetime.
#include "ui/ScreenSafeAreaAdaptionData.h"

#include <algorithm>

#include "engine/object/TypeRegistry.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

[[maybe_unused]] const bool s_Registered = (ScreenSafeAreaAdaptionData::RegisterType(), true);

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

void ScreenSafeAreaAdaptionData::DeclareFields(
    ::Engine::ComponentTypeBuilder<ScreenSafeAreaAdaptionData>& type)
{
    type.Field("m_DataEntries", &ScreenSafeAreaAdaptionData::m_DataEntries,
               [](::Engine::RecordBuilder<ScreenSafeAreaAdaptionDataEntry>& entry)
               {
                   entry.Field("RectTransform", &ScreenSafeAreaAdaptionDataEntry::RectTransform)
                       .Field("LeftMode", &ScreenSafeAreaAdaptionDataEntry::LeftMode)
                       .Field("RightMode", &ScreenSafeAreaAdaptionDataEntry::RightMode)
                       .Field("BottomMode", &ScreenSafeAreaAdaptionDataEntry::BottomMode)
                       .Field("TopMode", &ScreenSafeAreaAdaptionDataEntry::TopMode);
               })
        .Field("m_ScreenOrientationMode", &ScreenSafeAreaAdaptionData::m_ScreenOrientationMode);
}

void ScreenSafeAreaAdaptionData::RegisterType()
{
    ::Engine::TypeRegistry::Register<ScreenSafeAreaAdaptionData>("ScreenSafeAreaAdaptionData",
                                                                 &DeclareFields);
}

}  // namespace KTOV_Lumen::Slot
