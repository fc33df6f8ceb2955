// SceneTypeRegistrar: the type registry's side of the libraries' registration entries.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/object/TypeRegistry.h"

namespace Engine
{

// Each library has one registration entry, a template over the registrar that lists its types
// once, beside nothing else:
//   template <class R>
//   void RegisterUiTypes(R& r)
//   {
//       r.template Component<AvoidClick>("AvoidClick");  // scene name; T::Describe declares it
//       r.template Asset<ConfigAsset>("ConfigAsset");    // a data asset type, declared the same way
//       r.template Class<Entry>();                       // script only, with Entry::Describe
//       r.template Class<Color>(describe);               // script only, declared by `describe`
//       r.template Enum<BlockerType>({{"FullScreen", BlockerType::FullScreen}});
//       r.Lua(&BindUiHelpers);                           // a class-binder block (void(Script::LuaEnv&))
//   }
// This registrar puts components and data asset types into the registry and skips the rest; the
// script layer's LuaTypeRegistrar binds all of them. Registering again changes nothing.
class SceneTypeRegistrar
{
public:
    template <class T>
    SceneTypeRegistrar& Component(std::string sceneName)
    {
        TypeRegistry::Register<T>(std::move(sceneName));
        return *this;
    }
    template <class T>
    SceneTypeRegistrar& Asset(std::string name)
    {
        ScriptableObject::Register<T>(std::move(name));
        return *this;
    }
    template <class T, class... Describe>
    SceneTypeRegistrar& Class(Describe&&...)
    {
        return *this;
    }
    template <class E>
    SceneTypeRegistrar& Enum(std::initializer_list<std::pair<const char*, E>>)
    {
        return *this;
    }
    template <class F>
    SceneTypeRegistrar& Lua(F&&)
    {
        return *this;
    }
};

}  // namespace Engine
