// Object: ids and anchors; destruction requests go to the World.
#include "kestrel/engine/object/Object.h"

#include <map>
#include <mutex>

#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

// Never freed: objects may outlive static destruction at exit.
struct LiveSet
{
    // Keeps a process-wide table of live objects, which the Object constructor fills and the
    // destructor empties, each under this mutex. Weak handles take another path: they share the
    // object's anchor, whose pointer is cleared on destruction. Destroying, adopting and keeping
    // objects across loads are forwarded to detail::World.
    std::mutex mutex;
    std::map<int, Object*> objects;  // by instance id, so in creation order
};

LiveSet& Live()
{
    static LiveSet* s_Live = new LiveSet;
    return *s_Live;
}

}  // namespace

Object::Object(std::string name)
    : m_Name(std::move(name)),
      m_InstanceId(detail::World::Get().NewInstanceId()),
      m_Anchor(std::make_shared<detail::Anchor>(detail::Anchor{this}))
{
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.objects.emplace(m_InstanceId, this);
}

Object::~Object()
{
    // The anchor is shared and may outlast this object, so clearing it is what makes remaining
    // handles read null.
    m_Anchor->object = nullptr;
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.objects.erase(m_InstanceId);
}

// Copies the pointers under the lock, so the caller walks its own list; the list does not keep the
// objects alive.
std::vector<Object*> Object::LiveObjects()
{
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    std::vector<Object*> objects;
    objects.reserve(live.objects.size());
    for (const auto& [id, object] : live.objects)
    {
        objects.push_back(object);
    }
    return objects;
}

void Object::Destroy(Object* object)
{
    detail::World::Get().Destroy(object);
}

void Object::DestroyImmediate(Object* object)
{
    detail::World::Get().DestroyImmediate(object);
}

void Object::AdoptObject(std::unique_ptr<Object> asset)
{
    detail::World::Get().Adopt(std::move(asset));
}

void Object::DontDestroyOnLoad(Object* object)
{
    detail::World::Get().DontDestroyOnLoad(object);
}

}  // namespace Engine
