// Object: ids and anchors; destruction requests go to the World.
#include "engine/object/Object.h"

#include "engine/object/World.h"

namespace Engine
{

Object::Object(std::string name)
    : m_Name(std::move(name)),
      m_InstanceId(detail::World::Get().NewInstanceId()),
      m_Anchor(std::make_shared<detail::Anchor>(detail::Anchor{this}))
{
}

Object::~Object()
{
    m_Anchor->object = nullptr;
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
