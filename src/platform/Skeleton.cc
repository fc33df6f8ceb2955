// Skeleton: setup pose, skin and slot attachments.
#include "kestrel/platform/Skeleton.h"

#include "kestrel/framework/core/Exceptions.h"

namespace Platform::Spine
{

using VEX::Kestrel::Core::ArgumentException;

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_Data(std::move(data))
{
    SetSlotsToSetupPose();
}

void Skeleton::SetSlotsToSetupPose()
{
    m_Attachments.clear();
    for (const auto& slot : m_Data->slots())
    {
        m_Attachments.push_back(slot.setupAttachment);
    }
}

void Skeleton::SetSkin(const std::string& skinName)
{
    if (!m_Data->HasSkin(skinName))
    {
        throw ArgumentException("Skin not found: " + skinName, "skinName");
    }
    m_Skin = skinName;
}

void Skeleton::SetAttachment(const std::string& slotName, const std::string& attachmentName)
{
    m_Attachments[SlotIndex(slotName)] = attachmentName;
}

const std::string& Skeleton::GetAttachment(const std::string& slotName) const
{
    return m_Attachments[SlotIndex(slotName)];
}

size_t Skeleton::SlotIndex(const std::string& slotName) const
{
    const auto& slots = m_Data->slots();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i].name == slotName)
        {
            return i;
        }
    }
    throw ArgumentException("Slot not found: " + slotName, "slotName");
}

}  // namespace Platform::Spine
