// SkeletonData: building the setup data and reading the scene's clip list.
#include "kestrel/platform/SkeletonData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kestrel/engine/object/EngineException.h"

namespace Platform::Spine
{

void SkeletonData::AddAnimation(std::string name, float duration, std::vector<Event> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    auto animation = std::make_shared<Animation>(Animation{std::move(name), duration, std::move(events)});
    for (auto& existing : m_Animations)
    {
        if (existing->name == animation->name)
        {
            existing = std::move(animation);
            return;
        }
    }
    m_Animations.push_back(std::move(animation));
}

void SkeletonData::AddSlot(std::string name, std::string setupAttachment)
{
    m_Slots.push_back(Slot{std::move(name), std::move(setupAttachment)});
}

void SkeletonData::AddSkin(std::string name)
{
    if (!HasSkin(name))
    {
        m_Skins.push_back(std::move(name));
    }
}

std::shared_ptr<const SkeletonData::Animation> SkeletonData::FindAnimation(const std::string& name) const
{
    for (const auto& animation : m_Animations)
    {
        if (animation->name == name)
        {
            return animation;
        }
    }
    return nullptr;
}

bool SkeletonData::HasSkin(const std::string& name) const
{
    return std::find(m_Skins.begin(), m_Skins.end(), name) != m_Skins.end();
}

std::shared_ptr<SkeletonData> SkeletonData::FromClipList(const std::vector<std::string>& clips)
{
    auto data = std::make_shared<SkeletonData>();
    for (const std::string& clip : clips)
    {
        const size_t eq = clip.find('=');
        const std::string name = clip.substr(0, eq);
        float seconds = 0;
        bool ok = eq != std::string::npos && eq > 0;
        if (ok)
        {
            const char* first = clip.data() + eq + 1;
            const char* last = clip.data() + clip.size();
            const auto [end, error] = std::from_chars(first, last, seconds);
            ok = error == std::errc() && end == last && first != last && std::isfinite(seconds) &&
                 seconds >= 0;
        }
        if (!ok)
        {
            throw ::Engine::EngineException("Bad animation clip '" + clip +
                                            "': expected name=seconds with a non-negative duration.");
        }
        data->AddAnimation(name, seconds);
    }
    return data;
}

}  // namespace Platform::Spine
