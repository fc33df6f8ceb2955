// Object model: weak handles, destruction timing, components and lookups.
#include <gtest/gtest.h>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/SceneManager.h"
#include "support/EngineTest.h"
#include "support/Recorder.h"

namespace EngineTesting
{
namespace
{

using Engine::GameObject;
using Engine::Object;
using Engine::Ref;

// The tests build small hierarchies by hand and check what stays reachable after destruction,
// deactivation, lookup or a move to another scene. Marker is an empty component that gives lookups
// a type to find, while Recorder reports its lifecycle hooks. Object::Destroy takes effect when
// the player finishes a frame, so such tests call Tick before they check; DestroyImmediate acts
// within the call unless a teardown is already running. Ref handles are the means of asking about
// an object afterwards, as raw pointers to it must no longer be used.
class Marker : public Engine::Component
{
};

class ObjectModelTest : public EngineTest
{
};

TEST_F(ObjectModelTest, RefsReadNullOnceTheObjectIsDestroyedAtTheEndOfTheFrame)
{
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    // Only the parent is destroyed below; the child, its recorder and its transform must go with
    // it through this link.
    child->transform()->SetParent(parent->transform());
    Recorder* recorder = child->AddComponent<Recorder>();
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<Recorder> recorderRef(recorder);
    Ref<Engine::Transform> transformRef(child->transform());

    Object::Destroy(parent);
    // Deferred: still there for the rest of this frame.
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(recorderRef);
    player().Tick(0.02f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_FALSE(transformRef);
    EXPECT_TRUE(childRef == nullptr);
    // Two handles to different objects compare equal once both are dead, because each then reads
    // as null. Handles are therefore no lasting identity for destroyed objects.
    EXPECT_TRUE(childRef == parentRef);
    EXPECT_EQ(childRef.Get(), nullptr);
}

TEST_F(ObjectModelTest, DestroyImmediateActsAtOnceAndAComponentGoesAlone)
{
    GameObject* go = GameObject::Create("go");
    Marker* marker = go->AddComponent<Marker>();
    Ref<Marker> markerRef(marker);
    Ref<GameObject> goRef(go);

    Object::DestroyImmediate(marker);
    EXPECT_FALSE(markerRef);
    EXPECT_TRUE(goRef);
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(go->componentCount(), 1);  // the transform

    Object::DestroyImmediate(go);
    EXPECT_FALSE(goRef);
    // Zero also requires that nothing else is alive, so this holds only while the fixture itself
    // creates no game objects.
    EXPECT_EQ(GameObject::LiveCount(), 0);
}

TEST_F(ObjectModelTest, TransformCannotBeDestroyedOnItsOwn)
{
    GameObject* go = GameObject::Create("go");
    // Both ways of destroying a transform are refused with a logged error and not an exception,
    // which makes the two errors counted below. The tick gives the deferred request its chance to
    // act before the transform is checked.
    Object::DestroyImmediate(go->transform());
    Object::Destroy(go->transform());
    player().Tick(0.02f);
    EXPECT_NE(go->transform(), nullptr);
    EXPECT_EQ(Entries(Engine::LogType::Error).size(), 2u);
}

TEST_F(ObjectModelTest, RefConvertsToBaseAndCastsBack)
{
    GameObject* go = GameObject::Create("go");
    Recorder* recorder = go->AddComponent<Recorder>();
    // The braces matter: with parentheses around recorder, this line would declare a function
    // named base. The handle converts implicitly to the base type, and Cast goes back down, giving
    // a null handle when the component is of another type.
    Ref<Engine::Component> base(Ref<Recorder>{recorder});
    EXPECT_EQ(base.Get(), recorder);
    EXPECT_EQ(base.Cast<Recorder>().Get(), recorder);
    EXPECT_EQ(base.Cast<Marker>().Get(), nullptr);
}

TEST_F(ObjectModelTest, InstanceIdsAreUniqueAndComponentsShareTheObjectName)
{
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Marker* marker = a->AddComponent<Marker>();
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_NE(marker->GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(marker->name(), "a");
    // A component has no name of its own: reading and setting both go through to its game object.
    marker->SetName("renamed");
    EXPECT_EQ(a->name(), "renamed");
}

// The chain is root, mid, leaf, with markers on root and leaf only. Both search directions start
// at the object itself, so root and leaf find their own marker, while mid finds leaf's going down
// and root's going up.
TEST_F(ObjectModelTest, ComponentLookupsFollowTheHierarchyAndActivity)
{
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    Marker* leafMarker = leaf->AddComponent<Marker>();
    Marker* rootMarker = root->AddComponent<Marker>();

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), rootMarker);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), leafMarker);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leafMarker);
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), rootMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);

    // Deactivating mid leaves leaf's own flag set but makes it inactive in the hierarchy. Downward
    // searches then skip it unless true is passed, so root's count falls from 2 to 1.
    mid->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), leafMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
}

TEST_F(ObjectModelTest, FindObjectOfTypeSkipsInactiveUnlessAsked)
{
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    Marker* firstMarker = first->AddComponent<Marker>();
    Marker* secondMarker = second->AddComponent<Marker>();
    EXPECT_EQ(Object::FindObjectOfType<Marker>(), firstMarker);
    first->SetActive(false);
    EXPECT_EQ(Object::FindObjectOfType<Marker>(), secondMarker);
    // With inactive objects included, the first one created is found again, although it is
    // switched off.
    EXPECT_EQ(Object::FindObjectOfType<Marker>(true), firstMarker);
    EXPECT_EQ(Object::FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(Object::FindObjectsOfType<GameObject>(true).size(), 2u);
}

TEST_F(ObjectModelTest, GameObjectFindByNameAndByPath)
{
    GameObject* boot = GameObject::Create("Boot");
    GameObject* manager = GameObject::Create("EventManager");
    manager->transform()->SetParent(boot->transform());

    EXPECT_EQ(GameObject::Find("Boot"), boot);
    EXPECT_EQ(GameObject::Find("EventManager"), manager);
    EXPECT_EQ(GameObject::Find("Boot/EventManager"), manager);
    EXPECT_EQ(GameObject::Find("/Boot"), boot);
    // A leading slash ties the path to a root object. EventManager sits under Boot, so
    // "/EventManager" finds nothing while the bare name matches at depth.
    EXPECT_EQ(GameObject::Find("/EventManager"), nullptr);
    EXPECT_EQ(GameObject::Find("Boot/Missing"), nullptr);
    EXPECT_EQ(GameObject::Find(""), nullptr);
    // Inactive objects are not found even when the full path is given.
    manager->SetActive(false);
    EXPECT_EQ(GameObject::Find("Boot/EventManager"), nullptr);
}

TEST_F(ObjectModelTest, DontDestroyOnLoadKeepsRootsOnlyAndMovesThemToThePersistentScene)
{
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());

    // A child is refused with a warning and stays in its scene, since it could not outlive its
    // parent's scene by itself.
    Object::DontDestroyOnLoad(child);
    EXPECT_EQ(Entries(Engine::LogType::Warning).size(), 1u);
    EXPECT_EQ(child->scene(), root->scene());

    // Passing a component acts on its game object. The whole subtree moves, so the active scene is
    // left without roots.
    Object::DontDestroyOnLoad(root->transform());
    EXPECT_EQ(root->scene(), Engine::SceneManager::GetPersistentScene());
    EXPECT_EQ(child->scene(), Engine::SceneManager::GetPersistentScene());
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().rootCount(), 0);
}

TEST_F(ObjectModelTest, DestroyFromOnDestroyIsCarriedOutToo)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Ref<GameObject> bRef(b);
    Recorder* ra = a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    // The pointer to b is captured by value and stays usable because b is still alive when a's
    // OnDestroy runs.
    ra->onHook = [b](const std::string& hook)
    {
        if (hook == "OnDestroy")
        {
            Object::DestroyImmediate(b);  // deferred: a teardown is in progress
        }
    };
    Object::DestroyImmediate(a);
    // The nested request is not carried out when the outer DestroyImmediate returns; it waits for
    // the next frame to finish.
    EXPECT_TRUE(bRef);
    player().Tick(0.02f);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(GameObject::LiveCount(), 0);
}

TEST_F(ObjectModelTest, AddingAComponentByRegisteredNameFailsClearlyForUnknownTypes)
{
    GameObject* go = GameObject::Create("go");
    try
    {
        go->AddComponent("NoSuchComponent");
        // FAIL records the failure and returns from the test, so a call that wrongly succeeds
        // cannot pass unnoticed.
        FAIL() << "expected an error";
    }
    catch (const Engine::EngineException& e)
    {
        EXPECT_STREQ(e.what(), "Unknown component type 'NoSuchComponent'.");
    }
}

}  // namespace
}  // namespace EngineTesting
