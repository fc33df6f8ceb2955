// Animator: plays named animation states on an object; headless it records what was played.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/AnimationClip.h"

namespace Engine
{

// Stands for the engine's animator. Nothing animates headless: Play records the state, the
// layer and the start time so callers and tests can see what would run. The controller's
// states are its clips, by name; every layer plays the state played last.
class Animator : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_Speed", &Animator::m_Speed)
            .Property("speed", &Animator::speed, &Animator::SetSpeed)
            .Method(
                "Play", +[](Animator& a, const std::string& state, int layer, float time)
                        { a.Play(state, layer, time); });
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

    RuntimeAnimatorController* runtimeAnimatorController() const { return m_Controller.Get(); }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    // Length in seconds of the state playing on the layer: its clip's length, 0 when no state
    // plays or the controller has no clip of that name.
    float CurrentStateLength(int layer) const;

    float speed() const { return m_Speed; }
    void SetSpeed(float value) { m_Speed = value; }

    // The last state played, "" before the first Play.
    const std::string& currentState() const { return m_CurrentState; }
    const std::vector<PlayCall>& playCalls() const { return m_PlayCalls; }

private:
    Ref<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1;
    std::string m_CurrentState;
    std::vector<PlayCall> m_PlayCalls;
};

}  // namespace Engine
