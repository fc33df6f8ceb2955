// Object: the base of every engine object: a name, an instance id and a lifetime the engine owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine
{

class Object;
class GameObject;

namespace detail
{
// Shared by an object and its weak handles; the object clears it when it dies.
struct Anchor
{
    Object* object;
};
class World;
}  // namespace detail

// Engine objects are made and destroyed by the engine; code elsewhere holds them through
// Ref<T>, which reads as null once the object is gone. Main thread only.
//
// Destroy is deferred: the object stays usable until the end of the current frame, when the
// player tears it down (OnDisable, OnDestroy, then its memory). DestroyImmediate tears it down
// at once; called from an OnDisable or OnDestroy of a teardown in progress it is deferred too.
class Object
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.Property(
            "name", +[](const Object& o) { return o.name(); });
    }

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const std::string& name() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }
    // Unique while the process runs; counted from 1.
    int GetInstanceID() const { return m_InstanceId; }

    // A game object goes with its children; a component alone. Null does nothing.
    static void Destroy(Object* object);
    static void DestroyImmediate(Object* object);
    // Keeps a root game object (or the object of a component on a root) across scene loads.
    static void DontDestroyOnLoad(Object* object);

    // Hands an asset made from code (a texture, a sprite) to the engine, which keeps it until it
    // is destroyed or the world ends, as the engine owns the objects scripts create.
    template <class T>
    static T* Adopt(std::unique_ptr<T> asset)
    {
        T* object = asset.get();
        AdoptObject(std::unique_ptr<Object>(std::move(asset)));
        return object;
    }

    // The first component (or game object, for T = GameObject) of type T on an active game object
    // of a loaded scene, in creation order; inactive ones too when asked. Defined in GameObject.h.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Every live object in creation order; the profiler's find-all query reads it.
    static std::vector<Object*> LiveObjects();

protected:
    explicit Object(std::string name = {});

private:
    static void AdoptObject(std::unique_ptr<Object> asset);

private:
    friend class detail::World;
    friend class AssetBundleStore;  // tells loaded assets that nothing refers to apart
    template <class T>
    friend class Ref;

    std::string m_Name;
    int m_InstanceId;
    std::shared_ptr<detail::Anchor> m_Anchor;
    bool m_DestroyQueued = false;
};

}  // namespace Engine
