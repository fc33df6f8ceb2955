// SkeletonData: the setup data of a skeleton: animations with their durations and events, slots, skins.
// Stands for the skeletal-animation runtime's skeleton data asset (no bones or meshes headless).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Platform::Spine
{

// What a skeleton is made from, shared by every skeleton built from it. Built by code (tests,
// the graphic's scene field); never changed once skeletons use it.
class SkeletonData
{
public:
    // A user event keyed on an animation's timeline.
    struct Event
    {
        float time = 0;
        std::string name;
        float floatValue = 0;
    };

    struct Animation
    {
        std::string name;
        float duration = 0;
        std::vector<Event> events;  // in time order
    };

    struct Slot
    {
        std::string name;
        std::string setupAttachment;  // empty: no attachment
    };

    // Adds or replaces the animation of that name; events are sorted by time.
    void AddAnimation(std::string name, float duration, std::vector<Event> events = {});
    void AddSlot(std::string name, std::string setupAttachment);
    void AddSkin(std::string name);

    // Null when there is none of that name.
    std::shared_ptr<const Animation> FindAnimation(const std::string& name) const;
    bool HasSkin(const std::string& name) const;
    const std::vector<Slot>& slots() const { return m_Slots; }
    const std::vector<std::shared_ptr<const Animation>>& animations() const { return m_Animations; }

    // Clips as the graphic's scene field gives them: "name=seconds" each, e.g. "idle=1.5". Throws
    // EngineException naming the entry for a missing name or a duration that is not a
    // non-negative finite number.
    static std::shared_ptr<SkeletonData> FromClipList(const std::vector<std::string>& clips);

private:
    std::vector<std::shared_ptr<const Animation>> m_Animations;
    std::vector<Slot> m_Slots;
    std::vector<std::string> m_Skins;
};

}  // namespace Platform::Spine
