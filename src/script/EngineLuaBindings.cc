// EngineLuaBindings: the class binder calls for the engine's base classes.
#include "script/EngineLuaBindings.h"

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"
#include "script/ClassBinder.h"
#include "script/LuaEnv.h"

namespace Script
{

void EngineLuaBindings::Register(LuaEnv& env)
{
    ClassBinder<::Engine::Object>(env).Property(
        "name", +[](const ::Engine::Object& o) { return o.name(); });
    ClassBinder<::Engine::GameObject>(env)
        .Base<::Engine::Object>()
        .Property("activeSelf", &::Engine::GameObject::activeSelf)
        .Method("SetActive", &::Engine::GameObject::SetActive);
    ClassBinder<::Engine::Component>(env)
        .Base<::Engine::Object>()
        .Property("gameObject", &::Engine::Component::gameObject)
        .Property("transform", &::Engine::Component::transform);
    ClassBinder<::Engine::Transform>(env).Base<::Engine::Component>();
}

}  // namespace Script
