// Animator: plays named animation states on an object; headless it records what was played.
#pragma once

#include <string>
#include <vector>

#include "engine/object/Behaviour.h"

namespace Engine
{

// Stands for the engine's animator. Nothing animates headless: Play records the state, the
// layer and the start time so callers and tests can see what would run.
class Animator : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_Speed", &Animator::m_Speed);
    }

    struct PlayCall
    {
        std::string stateName;
        int layer;
        float normalizedTime;
    };

    Animator() = default;

    // layer -1: the first layer that has the state; normalizedTime -infinity in the engine
    // means "from where it is": recorded as given.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);

    float speed() const { return m_Speed; }
    void SetSpeed(float value) { m_Speed = value; }

    // The last state played, "" before the first Play.
    const std::string& currentState() const { return m_CurrentState; }
    const std::vector<PlayCall>& playCalls() const { return m_PlayCalls; }

private:
    float m_Speed = 1;
    std::string m_CurrentState;
    std::vector<PlayCall> m_PlayCalls;
};

}  // namespace Engine
