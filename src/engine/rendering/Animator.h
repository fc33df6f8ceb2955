// Animator: plays named animation states on an object; headless it keeps each state's time and
// follows the controller's transitions, telling the states' behaviours.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/AnimatorStateInfo.h"

namespace Engine
{

// Stands for the engine's animator. Nothing is sampled headless: the state that plays, its time
// and the calls are kept so callers and tests see what would run. The controller's states are
// its clips, by name; every layer plays the state played last. Play switches at once: the
// behaviours of the state left are told first, then those of the state entered. While enabled,
// each Update advances the state's time by the scaled frame delta times speed and takes the
// first transition of the state that applies (its behaviours are told OnStateUpdate first) (see
// RuntimeAnimatorController). Disabling the animator drops its state without telling anyone, as the engine
// rebinds on enable. Triggers stay set until a transition consumes them or ResetTrigger. Main thread only.
class Animator : public ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_Speed", &Animator::m_Speed)
            .Property("speed", &Animator::speed, &Animator::SetSpeed)
            .Method(
                "Play", +[](Animator& a, const std::string& state, int layer, float time)
                        { a.Play(state, layer, time); })
            .Method("SetTrigger", &Animator::SetTrigger)
            .Method("ResetTrigger", &Animator::ResetTrigger)
            .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
            .Static("StringToHash", &Animator::StringToHash);
    }

    struct PlayCall
    {
        std::string stateName;
        int layer;
        float normalizedTime;
    };

    Animator() = default;

    // The engine's name hash: the CRC-32 of the UTF-8 name, as a signed int.
    static int StringToHash(const std::string& name);

    // layer -1: the first layer that has the state; normalizedTime -infinity in the engine
    // means "from where it is": recorded as given, the state then starts at 0.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);

    RuntimeAnimatorController* runtimeAnimatorController() const { return m_Controller.Get(); }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    // Length in seconds of the state playing on the layer: its clip's length, 0 when no state
    // plays or the controller has no clip of that name.
    float CurrentStateLength(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    void SetTrigger(const std::string& name) { m_Triggers.insert(name); }
    void ResetTrigger(const std::string& name) { m_Triggers.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return m_Triggers.count(name) != 0; }

    // The controller's behaviours of type T (on all its states); empty without a controller.
    template <class T>
    std::vector<T*> GetBehaviours() const
    {
        return m_Controller ? m_Controller->GetBehaviours<T>() : std::vector<T*>{};
    }

    float speed() const { return m_Speed; }
    void SetSpeed(float value) { m_Speed = value; }

    // The state playing, "" before the first Play and after a disable.
    const std::string& currentState() const { return m_CurrentState; }
    const std::vector<PlayCall>& playCalls() const { return m_PlayCalls; }

    // Evaluates the animator at once by deltaTime seconds (0: shows the current state's pose in
    // this frame), as the frame's update would, enabled or not.
    void Update(float deltaTime);
    // The deltas of the calls to Update(deltaTime), in order.
    const std::vector<float>& updateCalls() const { return m_UpdateCalls; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    // Leaves the current state (its behaviours told) and enters `next`, starting at `time`;
    // stops early when a behaviour played, disabled or destroyed the animator meanwhile.
    void ChangeState(const std::string& next, float time);
    // Advances the state's time, tells the state's behaviours, then takes a transition.
    void Advance(float deltaTime);

    Ref<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1;
    std::string m_CurrentState;
    float m_StateTime = 0;
    int m_StateSerial = 0;
    std::set<std::string> m_Triggers;
    std::vector<PlayCall> m_PlayCalls;
    std::vector<float> m_UpdateCalls;
};

}  // namespace Engine
