// Skeleton: one posed instance of skeleton data: its skin and the attachment shown in each slot.
// Stands for the skeletal-animation runtime's skeleton (slots only; no bones headless).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/platform/SkeletonData.h"

namespace Platform::Spine
{

// Starts in the setup pose. Main thread only.
class Skeleton
{
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *m_Data; }

    // Every slot back to its setup attachment.
    void SetSlotsToSetupPose();
    // Bones and slots back to the setup pose (only slots here).
    void SetToSetupPose() { SetSlotsToSetupPose(); }

    // Throws ArgumentException "Skin not found: <name>".
    void SetSkin(const std::string& skinName);
    const std::string& Skin() const { return m_Skin; }

    // Throws ArgumentException "Slot not found: <name>"; an empty attachment name clears the slot.
    void SetAttachment(const std::string& slotName, const std::string& attachmentName);
    // The slot's attachment name, empty when none; throws like SetAttachment for an unknown slot.
    const std::string& GetAttachment(const std::string& slotName) const;

private:
    size_t SlotIndex(const std::string& slotName) const;

    std::shared_ptr<const SkeletonData> m_Data;
    std::vector<std::string> m_Attachments;  // by slot index
    std::string m_Skin;
};

}  // namespace Platform::Spine
