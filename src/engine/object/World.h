// World: the engine's one set of live objects, scenes and player-loop lists; engine-internal.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/CoroutineScheduler.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine::detail
{

struct SceneData
{
    std::string name;
    std::string path;
    std::vector<GameObject*> roots;
};

// Owns every game object (by instance id, so in creation order) and runs the lifecycle:
// awake, enable, disable, destroy. The player drives it once per frame.
class World
{
public:
    static constexpr int kPersistentScene = -1;

    static World& Get();

    int NewInstanceId() { return m_NextInstanceId++; }

    // --- objects
    GameObject* NewGameObject(std::string name, int scene, bool activeSelf);
    void Attach(GameObject& go, std::unique_ptr<Component> component);
    // The replacement takes the old transform's parent, sibling place, children and local pose;
    // the old one is destroyed at once.
    void ReplaceTransform(GameObject& go, std::unique_ptr<Transform> replacement);
    const std::map<int, std::unique_ptr<GameObject>>& objects() const { return m_Objects; }
    // An asset made from code at run time (a texture, a sprite), kept until destroyed or the
    // world ends.
    Object* Adopt(std::unique_ptr<Object> asset);

    // --- lifecycle
    // After a change of activeSelf, of the parent, or a teardown start.
    void RefreshActive(GameObject& go);
    // After a change of enabled or of the game object's activity.
    void RefreshBehaviour(ScriptBehaviour& behaviour);
    void SetEnabled(Behaviour& behaviour, bool enabled);
    void SetActive(GameObject& go, bool active);
    void SetParent(Transform& child, Transform* parent);
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(Object* object);
    // Tears down every object of every scene; the player does so when it ends.
    void DestroyAll();
    void ProcessDestroyQueue();

    // While loading, objects get their active flags but no hooks; ActivateLoaded then sends
    // Awake and OnEnable through a loaded hierarchy, so every object of the scene exists and
    // reads as active before the first Awake.
    void BeginLoading() { ++m_Loading; }
    void EndLoading() { --m_Loading; }
    void ActivateLoaded(GameObject& root);

    // True while the player runs a frame: scene loads then wait for the frame's end.
    bool inFrame = false;
    // Hooks running now (of any kind); a scene load from inside one waits too, since replacing
    // the scene could destroy the object whose hook is running.
    static inline int s_HookDepth = 0;

    // --- scenes
    int NewScene(std::string name, std::string path);
    SceneData* FindScene(int handle);
    int activeScene() const { return m_ActiveScene; }
    void SetActiveScene(int handle) { m_ActiveScene = handle; }
    void RemoveScene(int handle) { m_Scenes.erase(handle); }
    std::vector<GameObject*>& RootsOf(int scene);
    const std::map<int, SceneData>& scenes() const { return m_Scenes; }

    // --- player loop
    void RunPendingStarts();
    // Each calls its hook on every started, active and enabled behaviour in creation order.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunOnGUI();
    // Calls fn(behaviour) on every awake behaviour of an active game object (application events).
    template <class Fn>
    void ForEachAwake(const char* hookName, Fn&& fn);
    void Compact();
    CoroutineScheduler& coroutines() { return m_Coroutines; }

    // Runs fn, turning what it throws into an exception entry naming the behaviour and hook.
    template <class Fn>
    static void Guard(const Component* component, const char* hook, Fn&& fn);
    static void ReportException(const Component* component, const char* hook, std::exception_ptr error);

    // Hook entry points (the hooks are protected in ScriptBehaviour).
    static void CallFocus(ScriptBehaviour& b, bool value) { b.OnApplicationFocus(value); }
    static void CallPause(ScriptBehaviour& b, bool value) { b.OnApplicationPause(value); }
    static void CallQuit(ScriptBehaviour& b) { b.OnApplicationQuit(); }

private:
    World();

    void RunPhase(void (ScriptBehaviour::*hook)(), const char* hookName);
    void TearDown(GameObject& go);
    void TearDownComponent(Component& component, bool removeFromObject);
    void Awake(ScriptBehaviour& behaviour);
    void Unregister(ScriptBehaviour& behaviour);
    void DetachFromParentOrRoots(GameObject& go);
    int SceneOfRoot(const GameObject& go) const;

    std::map<int, std::unique_ptr<GameObject>> m_Objects;
    std::map<int, SceneData> m_Scenes;
    int m_ActiveScene = 0;
    int m_NextScene = 1;
    int m_NextInstanceId = 1;

    std::vector<ScriptBehaviour*> m_Behaviours;
    size_t m_NullBehaviours = 0;
    int m_Iterating = 0;
    std::vector<Ref<ScriptBehaviour>> m_PendingStarts;
    std::vector<Ref<Object>> m_DestroyQueue;
    std::map<int, std::unique_ptr<Object>> m_Adopted;
    int m_TearingDown = 0;
    int m_Loading = 0;
    CoroutineScheduler m_Coroutines;
};

template <class Fn>
void World::Guard(const Component* component, const char* hook, Fn&& fn)
{
    // The hook may destroy its own component before it throws.
    Ref<Component> alive(const_cast<Component*>(component));
    ++s_HookDepth;
    try
    {
        fn();
    }
    catch (...)
    {
        --s_HookDepth;
        ReportException(alive.Get(), hook, std::current_exception());
        return;
    }
    --s_HookDepth;
}

template <class Fn>
void World::ForEachAwake(const char* hookName, Fn&& fn)
{
    ++m_Iterating;
    const size_t count = m_Behaviours.size();
    for (size_t i = 0; i < count; ++i)
    {
        ScriptBehaviour* b = m_Behaviours[i];
        if (b && b->m_Awoken && b->gameObject()->activeInHierarchy())
        {
            Guard(b, hookName, [&] { fn(*b); });
        }
    }
    --m_Iterating;
}

}  // namespace Engine::detail
