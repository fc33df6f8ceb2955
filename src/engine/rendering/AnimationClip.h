// AnimationClip and RuntimeAnimatorController: an animator's clips and states as data.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

// Stands for the engine's animation clip: a name and a length; nothing is sampled headless.
class AnimationClip final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("length", &AnimationClip::length);
    }

    AnimationClip(std::string name, float length) : m_Length(length) { SetName(std::move(name)); }
    float length() const { return m_Length; }

private:
    float m_Length;
};

// Stands for the engine's animator controller: its clips, one state per clip, named after it.
class RuntimeAnimatorController final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    RuntimeAnimatorController() = default;

    // The clips that are still alive, in the order added.
    std::vector<AnimationClip*> animationClips() const;
    void AddClip(AnimationClip* clip) { m_Clips.emplace_back(clip); }
    // The clip of the state named `state`, null when there is none.
    AnimationClip* FindClip(const std::string& state) const;

private:
    std::vector<Ref<AnimationClip>> m_Clips;
};

}  // namespace Engine
