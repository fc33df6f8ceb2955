// AnimationClip and RuntimeAnimatorController: an animator's clips and states as data.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/StateMachineBehaviour.h"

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

// Stands for the engine's animator controller: its clips, one state per clip, named after it,
// the behaviours placed on states and the transitions out of them. A transition without a
// trigger leaves its state when the state's time reaches its length; one with a trigger leaves
// as soon as the trigger is set, consuming it. The first transition of a state that applies wins.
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

    struct Transition
    {
        std::string from;
        std::string to;
        std::string trigger;  // empty: at the end of the state
    };

    // The behaviour is told of `state` being entered and left; the caller keeps it alive.
    void AddBehaviour(const std::string& state, StateMachineBehaviour* behaviour);
    // The live behaviours of the state, in the order added.
    std::vector<StateMachineBehaviour*> BehavioursOf(const std::string& state) const;
    // The live behaviours of type T on any state, in the order added.
    template <class T>
    std::vector<T*> GetBehaviours() const
    {
        static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
        std::vector<T*> found;
        for (const auto& placed : m_Behaviours)
        {
            if (auto* behaviour = dynamic_cast<T*>(placed.behaviour.Get()))
            {
                found.push_back(behaviour);
            }
        }
        return found;
    }

    void AddTransition(Transition transition) { m_Transitions.push_back(std::move(transition)); }
    const std::vector<Transition>& transitions() const { return m_Transitions; }

private:
    struct PlacedBehaviour
    {
        std::string state;
        Ref<StateMachineBehaviour> behaviour;
    };

    std::vector<Ref<AnimationClip>> m_Clips;
    std::vector<PlacedBehaviour> m_Behaviours;
    std::vector<Transition> m_Transitions;
};

}  // namespace Engine
