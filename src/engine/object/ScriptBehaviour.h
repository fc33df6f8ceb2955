// ScriptBehaviour: the base of scripted components, with the engine's lifecycle hooks.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Coroutine.h"

namespace Engine
{

class Collider;
class Collider2D;
class Collision;
class Collision2D;
struct PhysicsEventsDelivery;

// The player calls the hooks on the main thread, in its order: Awake once when the game object
// is first active (even while the component is disabled), OnEnable/OnDisable as the component
// becomes active and enabled or stops being so, Start once before the first FixedUpdate or
// Update, then FixedUpdate per fixed step, Update, LateUpdate and OnGUI per frame, and OnDestroy when
// it is destroyed (only if it was awake). What a hook throws is logged as an exception entry.
class ScriptBehaviour : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
    }

    // Runs the coroutine at once until its first wait, then once per frame after Update while
    // it waits. Stops with the component, when its game object is deactivated, or by
    // StopCoroutine. Refused (error entry, invalid handle) while the game object is inactive.
    CoroutineHandle StartCoroutine(Coroutine coroutine);
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines();

    // The engine's delayed call: runs `call` once `delaySeconds` of scaled time have passed (at
    // the earliest next frame), in the coroutine step. Like a coroutine it ends with the game
    // object's deactivation; CancelInvoke drops every pending one (components that must not
    // fire while disabled call it from OnDisable). Refused like StartCoroutine.
    void InvokeAfter(std::function<void()> call, float delaySeconds);
    void CancelInvoke();

protected:
    ScriptBehaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // The immediate-mode GUI pass, once per frame after LateUpdate (see engine/gui/GUI.h).
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool pauseStatus) {}
    virtual void OnApplicationQuit() {}
    // Contacts and overlaps the physics events deliver, in a fixed step after FixedUpdate.
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}

private:
    friend class detail::World;
    friend struct PhysicsEventsDelivery;

    void ForgetInvoke(int token);

    // Pending delayed calls: the token each one's routine drops itself by, and its handle.
    std::vector<std::pair<int, CoroutineHandle>> m_Invokes;
    int m_InvokeTokens = 0;

    bool m_Awoken = false;
    bool m_EnableNotified = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    size_t m_UpdateSlot = 0;
};

}  // namespace Engine
