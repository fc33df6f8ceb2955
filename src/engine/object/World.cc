// World: the lifecycle rules. Every hook call re-checks, through Refs, that the objects it
// touches are still alive and in the state that led to the call, since hooks may change anything.
#include "kestrel/engine/object/World.h"

#include <algorithm>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/TypeRegistry.h"

namespace Engine::detail
{

namespace
{

// Rounds of end-of-frame destruction per frame; objects destroyed by OnDestroy in the last
// round wait for the next frame.
constexpr int kDestroyRounds = 16;

// Snapshots as weak handles: a hook may destroy or move any of them.
std::vector<Ref<ScriptBehaviour>> BehavioursOf(const std::vector<std::unique_ptr<Component>>& components)
{
    std::vector<Ref<ScriptBehaviour>> behaviours;
    for (const auto& component : components)
    {
        if (auto* b = dynamic_cast<ScriptBehaviour*>(component.get()))
        {
            behaviours.emplace_back(b);
        }
    }
    return behaviours;
}

// Pointers to children are copied into handles, so a hook that reparents or destroys a sibling
// can't invalidate the walk; callers still compare m_Parent before using an entry.
std::vector<Ref<Transform>> ChildrenOf(const std::vector<Transform*>& children)
{
    return std::vector<Ref<Transform>>(children.begin(), children.end());
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    // A missing item is not an error, so an object that was already unlinked can go through this
    // again.
    if (it != list.end())
    {
        list.erase(it);
    }
}

}  // namespace

World& World::Get()
{
    static World world;
    return world;
}

World::World()
{
    m_Scenes[kPersistentScene] = SceneData{"DontDestroyOnLoad", "", {}};
    // m_NextScene starts at 1, so this first scene gets handle 1 and never meets the persistent
    // scene's -1.
    m_ActiveScene = NewScene("Untitled", "");
}

GameObject* World::NewGameObject(std::string name, int scene, bool activeSelf)
{
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->m_ActiveSelf = activeSelf;
    raw->m_Scene = scene;
    auto transform = std::make_unique<Transform>();
    transform->m_GameObject = raw;
    raw->m_Transform = transform.get();
    raw->m_Components.push_back(std::move(transform));
    m_Objects.emplace(raw->GetInstanceID(), std::move(go));
    RootsOf(scene).push_back(raw);
    // Must come last: it reads the transform and its parent, both wired above. Without a parent,
    // the result rests on activeSelf alone.
    RefreshActive(*raw);
    return raw;
}

void World::Attach(GameObject& go, std::unique_ptr<Component> component)
{
    if (go.m_Destroying)
    {
        throw EngineException("Cannot add a component to '" + go.transform()->GetPath() +
                              "' while it is being destroyed.");
    }
    Component* raw = component.get();
    raw->m_GameObject = &go;
    go.m_Components.push_back(std::move(component));
    auto* behaviour = dynamic_cast<ScriptBehaviour*>(raw);
    if (!behaviour)
    {
        return;
    }
    // The slot is the behaviour's index in m_Behaviours; Unregister uses it to find the entry
    // without a search, and Compact renumbers it.
    behaviour->m_UpdateSlot = m_Behaviours.size();
    m_Behaviours.push_back(behaviour);
    // On an inactive object or during loading, Awake is put off until RefreshActive or
    // ActivateLoaded reaches the behaviour.
    if (go.m_ActiveInHierarchy && m_Loading == 0)
    {
        // Awake may destroy this very component, so the raw reference is used afterwards only if
        // the handle still resolves.
        Ref<ScriptBehaviour> alive(behaviour);
        Awake(*behaviour);
        if (alive)
        {
            RefreshBehaviour(*behaviour);
        }
    }
}

// Everything is moved off the old transform first, because the final assignment to the front of
// m_Components frees it. By then the parent's list, the children and go.m_Transform must all point
// at the new one.
void World::ReplaceTransform(GameObject& go, std::unique_ptr<Transform> replacement)
{
    if (go.m_Destroying)
    {
        throw EngineException("Cannot replace the transform of '" + go.transform()->GetPath() +
                              "' while it is being destroyed.");
    }
    Transform* old = go.m_Transform;
    Transform* made = replacement.get();
    made->m_GameObject = &go;
    made->m_Parent = old->m_Parent;
    if (made->m_Parent)
    {
        // Swapping the pointer in place keeps the sibling order; erasing and appending would move
        // the object to the end.
        std::replace(made->m_Parent->m_Children.begin(), made->m_Parent->m_Children.end(), old, made);
    }
    made->m_Children = std::move(old->m_Children);
    for (Transform* child : made->m_Children)
    {
        child->m_Parent = made;
    }
    made->m_LocalPosition = old->m_LocalPosition;
    made->m_LocalRotation = old->m_LocalRotation;
    made->m_LocalScale = old->m_LocalScale;
    go.m_Transform = made;
    // The transform is always the first component.
    go.m_Components.front() = std::move(replacement);
}

void World::Awake(ScriptBehaviour& behaviour)
{
    // Set before the hook runs: if Awake switches its own object off and on, the nested
    // RefreshActive must not send Awake a second time.
    behaviour.m_Awoken = true;
    Guard(&behaviour, "Awake", [&] { behaviour.Awake(); });
}

// Compares the wanted state with the one last announced, so OnEnable and OnDisable strictly
// alternate however often this is called. A behaviour that has not had Awake gets neither.
void World::RefreshBehaviour(ScriptBehaviour& b)
{
    const bool want = b.m_Awoken && b.m_Enabled && !b.m_Destroying && b.m_GameObject->m_ActiveInHierarchy;
    if (want == b.m_EnableNotified)
    {
        return;
    }
    // Recorded before the hook, so a nested call from inside it compares against the new state and
    // doesn't repeat the notification.
    b.m_EnableNotified = want;
    if (!want)
    {
        Guard(&b, "OnDisable", [&] { b.OnDisable(); });
        return;
    }
    Ref<ScriptBehaviour> alive(&b);
    Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    // Start is only queued here and runs in RunPendingStarts. m_StartQueued keeps a behaviour that
    // is disabled and enabled again before then from being queued twice.
    if (alive && !b.m_Started && !b.m_StartQueued)
    {
        b.m_StartQueued = true;
        m_PendingStarts.emplace_back(&b);
    }
}

void World::RefreshActive(GameObject& go)
{
    const Transform* parent = go.m_Transform->m_Parent;
    const bool parentActive = parent ? parent->m_GameObject->m_ActiveInHierarchy : true;
    const bool want = go.m_ActiveSelf && !go.m_Destroying && parentActive;
    // Descendants depend on this object only through this flag, so an unchanged value ends the
    // walk. Toggling activeSelf below an inactive parent, for example, gives want = false both
    // times and sends no hooks.
    if (want == go.m_ActiveInHierarchy)
    {
        return;
    }
    // Written before any hook or child is visited, since children compute their own state from
    // this flag.
    go.m_ActiveInHierarchy = want;
    if (m_Loading > 0)
    {
        for (Transform* child : go.m_Transform->m_Children)
        {
            RefreshActive(*child->m_GameObject);
        }
        return;
    }
    Ref<GameObject> self(&go);

    for (const auto& ref : BehavioursOf(go.m_Components))
    {
        // A hook that changed this object's activity again has already brought the rest in line.
        if (!self || go.m_ActiveInHierarchy != want)
        {
            return;
        }
        ScriptBehaviour* b = ref.Get();
        if (!b)
        {
            continue;
        }
        // Awake depends on the object's activity, not on m_Enabled: a disabled behaviour gets
        // Awake here, but RefreshBehaviour then withholds OnEnable.
        if (want && !b->m_Awoken)
        {
            Awake(*b);
            if (!ref)
            {
                continue;
            }
        }
        RefreshBehaviour(*b);
        // Coroutines and invokes end when the object goes inactive. SetEnabled(false) calls
        // RefreshBehaviour directly and doesn't pass here, so it leaves them alone.
        if (!want && ref)
        {
            m_Coroutines.StopAll(*b);
            b->m_Invokes.clear();
        }
    }
    if (!self || go.m_ActiveInHierarchy != want)
    {
        return;
    }
    for (const auto& child : ChildrenOf(go.m_Transform->m_Children))
    {
        // A child that a hook moved elsewhere is skipped, as SetParent has already refreshed it
        // under its new parent.
        if (child && child->m_Parent == go.m_Transform)
        {
            RefreshActive(*child->m_GameObject);
        }
    }
}

// The active flags were set while m_Loading was above zero, so RefreshActive would find nothing
// changed and send no hooks. This walk sends them instead, parents before children, testing each
// behaviour's own flags.
void World::ActivateLoaded(GameObject& root)
{
    Ref<GameObject> self(&root);
    for (const auto& ref : BehavioursOf(root.m_Components))
    {
        if (!self || !root.m_ActiveInHierarchy)
        {
            return;
        }
        if (ScriptBehaviour* b = ref.Get(); b && !b->m_Awoken)
        {
            Awake(*b);
        }
        // Resolved again because the Awake just above may have destroyed the behaviour.
        if (ScriptBehaviour* b = ref.Get())
        {
            RefreshBehaviour(*b);
        }
    }
    if (!self)
    {
        return;
    }
    for (const auto& child : ChildrenOf(root.m_Transform->m_Children))
    {
        if (child && child->m_Parent == root.m_Transform)
        {
            ActivateLoaded(*child->m_GameObject);
        }
    }
}

void World::SetEnabled(Behaviour& behaviour, bool enabled)
{
    if (behaviour.m_Enabled == enabled)
    {
        return;
    }
    behaviour.m_Enabled = enabled;
    if (auto* b = dynamic_cast<ScriptBehaviour*>(&behaviour))
    {
        RefreshBehaviour(*b);
    }
}

void World::SetActive(GameObject& go, bool active)
{
    if (go.m_ActiveSelf == active)
    {
        return;
    }
    go.m_ActiveSelf = active;
    RefreshActive(go);
}

int World::SceneOfRoot(const GameObject& go) const
{
    // Only a root's m_Scene counts: SetParent and DontDestroyOnLoad don't update it on
    // descendants, so a child's own value may be stale.
    return go.m_Transform->root()->m_GameObject->m_Scene;
}

void World::DetachFromParentOrRoots(GameObject& go)
{
    Transform* t = go.m_Transform;
    if (t->m_Parent)
    {
        EraseOne(t->m_Parent->m_Children, t);
        t->m_Parent = nullptr;
    }
    else
    {
        EraseOne(RootsOf(go.m_Scene), &go);
    }
}

void World::SetParent(Transform& child, Transform* parent)
{
    if (parent == child.m_Parent)
    {
        return;
    }
    // A cycle would leave the hierarchy without a root, and walks up to the root or down the
    // children would not end.
    if (parent && parent->IsChildOf(&child))
    {
        throw EngineException("Cannot make '" + child.GetPath() + "' a child of '" + parent->GetPath() +
                              "', which is below it.");
    }
    GameObject& go = *child.m_GameObject;
    // Read before detaching, while the old root can still be reached; an object that becomes a
    // root stays in the scene it was in.
    const int scene = SceneOfRoot(go);
    DetachFromParentOrRoots(go);
    if (parent)
    {
        child.m_Parent = parent;
        parent->m_Children.push_back(&child);
    }
    else
    {
        go.m_Scene = scene;
        RootsOf(scene).push_back(&go);
    }
    // The new parent may differ in activity from the old one, so the move itself can trigger
    // enable or disable hooks.
    RefreshActive(go);
}

void World::Destroy(Object* object)
{
    if (!object)
    {
        return;
    }
    if (dynamic_cast<Transform*>(object))
    {
        Debug::LogError("Destroying a transform is not allowed; destroy its game object instead.");
        return;
    }
    // Repeated requests before the queue is processed collapse into one entry.
    if (object->m_DestroyQueued)
    {
        return;
    }
    object->m_DestroyQueued = true;
    m_DestroyQueue.emplace_back(object);
}

void World::DestroyImmediate(Object* object)
{
    if (!object)
    {
        return;
    }
    if (dynamic_cast<Transform*>(object))
    {
        Debug::LogError("Destroying a transform is not allowed; destroy its game object instead.");
        return;
    }
    if (m_TearingDown > 0)
    {
        // Freeing objects while a teardown walks them would leave it with dangling pointers.
        Destroy(object);
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object))
    {
        TearDown(*go);
    }
    else if (auto* component = dynamic_cast<Component*>(object))
    {
        TearDownComponent(*component, true);
    }
    else
    {
        // What is neither a game object nor a component can only be held in m_Adopted; erasing the
        // entry frees it, and an id not found there is ignored.
        m_Adopted.erase(object->GetInstanceID());
    }
}

Object* World::Adopt(std::unique_ptr<Object> asset)
{
    Object* object = asset.get();
    if (object == nullptr || dynamic_cast<GameObject*>(object) || dynamic_cast<Component*>(object))
    {
        throw EngineException("Adopt takes an asset; game objects and components belong to their scene.");
    }
    m_Adopted.emplace(object->GetInstanceID(), std::move(asset));
    return object;
}

// Disables the whole subtree first, then tears down the object's components, then its children,
// and frees the object last. OnDisable therefore reaches the descendants before the first
// OnDestroy of this teardown.
void World::TearDown(GameObject& go)
{
    if (go.m_Destroying)
    {
        return;
    }
    // While this is above zero, DestroyImmediate called from a hook only queues its object.
    ++m_TearingDown;
    go.m_Destroying = true;
    RefreshActive(go);

    std::vector<Ref<Component>> components;
    for (const auto& component : go.m_Components)
    {
        if (component.get() != go.m_Transform)
        {
            components.emplace_back(component.get());
        }
    }
    for (const auto& ref : components)
    {
        if (Component* component = ref.Get())
        {
            // The component stays in the list, since it is freed together with the game object.
            TearDownComponent(*component, false);
        }
    }
    auto& children = go.m_Transform->m_Children;
    // Each pass takes the last child out of the list, so children A, B, C go as C, B, A, and
    // children added by hooks meanwhile are caught too.
    while (!children.empty())
    {
        GameObject& child = *children.back()->m_GameObject;
        // TearDown would return at once for such a child without unlinking it, and this loop would
        // never end.
        if (child.m_Destroying)
        {
            DetachFromParentOrRoots(child);
            continue;
        }
        TearDown(child);
    }
    DetachFromParentOrRoots(go);
    --m_TearingDown;
    // Frees the object, so go must not be touched after this line; the links to it were removed
    // just before.
    m_Objects.erase(go.GetInstanceID());
}

void World::TearDownComponent(Component& component, bool removeFromObject)
{
    if (component.m_Destroying)
    {
        return;
    }
    ++m_TearingDown;
    component.m_Destroying = true;
    if (auto* b = dynamic_cast<ScriptBehaviour*>(&component))
    {
        // With m_Destroying set the wanted state is false, so OnDisable is sent first if OnEnable
        // had been.
        RefreshBehaviour(*b);
        if (b->m_Awoken)
        {
            Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
        }
        // Comes after OnDestroy so that coroutines started in that hook are stopped as well.
        m_Coroutines.StopAll(*b);
        Unregister(*b);
    }
    --m_TearingDown;
    if (removeFromObject)
    {
        auto& list = component.m_GameObject->m_Components;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
        if (it != list.end())
        {
            list.erase(it);
        }
    }
}

void World::Unregister(ScriptBehaviour& behaviour)
{
    if (behaviour.m_UpdateSlot < m_Behaviours.size() && m_Behaviours[behaviour.m_UpdateSlot] == &behaviour)
    {
        // The entry is nulled, not erased, because RunPhase or ForEachAwake may be walking the
        // list by index; Compact closes the gaps later.
        m_Behaviours[behaviour.m_UpdateSlot] = nullptr;
        ++m_NullBehaviours;
    }
}

void World::DontDestroyOnLoad(Object* object)
{
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
    {
        if (auto* component = dynamic_cast<Component*>(object))
        {
            go = component->m_GameObject;
        }
    }
    if (!go)
    {
        return;
    }
    if (go->m_Transform->m_Parent)
    {
        Debug::LogWarning("DontDestroyOnLoad only works for root game objects; '" +
                          go->m_Transform->GetPath() + "' is not one.");
        return;
    }
    if (go->m_Scene == kPersistentScene)
    {
        return;
    }
    EraseOne(RootsOf(go->m_Scene), go);
    go->m_Scene = kPersistentScene;
    RootsOf(kPersistentScene).push_back(go);
}

void World::ProcessDestroyQueue()
{
    for (int round = 0; round < kDestroyRounds && !m_DestroyQueue.empty(); ++round)
    {
        std::vector<Ref<Object>> batch;
        // Swapping leaves an empty queue for whatever the hooks destroy, which then forms the next
        // round.
        batch.swap(m_DestroyQueue);
        for (const auto& ref : batch)
        {
            // A handle may be empty by now, for example when a parent and its child were both
            // queued and the parent went first.
            if (Object* object = ref.Get())
            {
                // Cleared first, because DestroyImmediate may hand the object back to Destroy,
                // which ignores objects still marked as queued.
                object->m_DestroyQueued = false;
                DestroyImmediate(object);
            }
        }
    }
}

void World::DestroyAll()
{
    // Any object is reachable from its root; hooks may make new ones while others go.
    while (!m_Objects.empty())
    {
        GameObject* root = m_Objects.begin()->second->m_Transform->root()->m_GameObject;
        if (root->m_Destroying)
        {
            m_Objects.erase(m_Objects.begin());
            continue;
        }
        TearDown(*root);
    }
    // Cleared only after the loop, since hooks run during teardown can still add to these lists.
    m_DestroyQueue.clear();
    m_Adopted.clear();
    m_PendingStarts.clear();
    m_Coroutines.Clear();
    m_Behaviours.clear();
    m_NullBehaviours = 0;
    m_Scenes.clear();
    m_Scenes[kPersistentScene] = SceneData{"DontDestroyOnLoad", "", {}};
    m_ActiveScene = NewScene("Untitled", "");
}

int World::NewScene(std::string name, std::string path)
{
    const int handle = m_NextScene++;
    m_Scenes[handle] = SceneData{std::move(name), std::move(path), {}};
    return handle;
}

SceneData* World::FindScene(int handle)
{
    auto it = m_Scenes.find(handle);
    return it == m_Scenes.end() ? nullptr : &it->second;
}

std::vector<GameObject*>& World::RootsOf(int scene)
{
    // Indexing creates an empty, nameless scene for an unknown handle, whereas FindScene returns
    // null for it.
    return m_Scenes[scene].roots;
}

void World::RunPendingStarts()
{
    if (m_PendingStarts.empty())
    {
        return;
    }
    std::vector<Ref<ScriptBehaviour>> batch;
    // Behaviours enabled by a Start hook land in the fresh list and wait for the next call.
    batch.swap(m_PendingStarts);
    for (const auto& ref : batch)
    {
        ScriptBehaviour* b = ref.Get();
        if (!b)
        {
            continue;
        }
        // Cleared even if the behaviour is skipped below, so that one disabled in the meantime is
        // queued again at its next OnEnable.
        b->m_StartQueued = false;
        if (b->m_Started || !b->m_EnableNotified)
        {
            continue;
        }
        b->m_Started = true;
        Guard(b, "Start", [&] { b->Start(); });
    }
}

void World::RunPhase(void (ScriptBehaviour::*hook)(), const char* hookName)
{
    ++m_Iterating;
    // Behaviours added during the pass wait for the next one (they have not started yet).
    const size_t count = m_Behaviours.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Indexed afresh each time, as a hook may add behaviours and make the vector reallocate.
        ScriptBehaviour* b = m_Behaviours[i];
        if (b && b->m_Started && b->m_EnableNotified)
        {
            Guard(b, hookName, [&] { (b->*hook)(); });
        }
    }
    --m_Iterating;
}

void World::RunFixedUpdate()
{
    RunPhase(&ScriptBehaviour::FixedUpdate, "FixedUpdate");
}
void World::RunUpdate()
{
    RunPhase(&ScriptBehaviour::Update, "Update");
}
void World::RunLateUpdate()
{
    RunPhase(&ScriptBehaviour::LateUpdate, "LateUpdate");
}
void World::RunOnGUI()
{
    RunPhase(&ScriptBehaviour::OnGUI, "OnGUI");
}

void World::Compact()
{
    // Moving entries during a pass would make its index skip some behaviours.
    if (m_Iterating > 0 || m_NullBehaviours == 0)
    {
        return;
    }
    std::erase(m_Behaviours, nullptr);
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
    {
        // With [A, null, B], B moves from slot 2 to 1; with a stale slot, Unregister would not
        // find it and would leave a dangling pointer.
        m_Behaviours[i]->m_UpdateSlot = i;
    }
    m_NullBehaviours = 0;
}

void World::ReportException(const Component* component, const char* hook, std::exception_ptr error)
{
    std::string where = hook;
    // Guard passes null when the hook destroyed its own component; the entry then carries only the
    // hook's name.
    if (component && component->m_GameObject)
    {
        where = TypeRegistry::NameOf(*component) + "." + hook + "() on '" +
                component->m_GameObject->m_Transform->GetPath() + "'";
    }
    try
    {
        // Rethrowing is how the stored exception's type is recovered, so that the handlers below
        // can tell standard exceptions from others.
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        Debug::WriteEntry(LogType::Exception, Debug::ExceptionText(e), where);
    }
    catch (...)
    {
        Debug::WriteEntry(LogType::Exception, "unknown exception", where);
    }
}

}  // namespace Engine::detail
