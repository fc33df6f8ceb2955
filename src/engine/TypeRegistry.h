// TypeRegistry: the component types by name with their scene-settable fields, for scene files
// and the script layer.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/ComponentType.h"
#include "engine/Demangle.h"
#include "engine/EngineException.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace Engine
{

// Declares the fields of T to the registry:
//   type.Field("m_Interval", &Heartbeat::m_Interval);
// Member types: bool, int, enums, float, std::string, std::vector<std::string>, Ref<U> with U
// a GameObject or a component class. Fields of a base class are declared the same way.
template <class T>
class ComponentTypeBuilder
{
public:
    explicit ComponentTypeBuilder(ComponentType& type) : m_Type(type) {}

    template <class M, class C>
    ComponentTypeBuilder& Field(std::string name, M C::*member);

private:
    ComponentType& m_Type;
};

// Process-wide; types register at static initialisation (KESTREL_REGISTER_COMPONENT) or
// explicitly. Lookups may come from any thread.
class TypeRegistry
{
public:
    TypeRegistry() = delete;

    // Registers T under a name; registering the same type under the same name again does
    // nothing; a name or a type already taken otherwise throws.
    template <class T>
    static const ComponentType& Register(std::string name,
                                         void (*declareFields)(ComponentTypeBuilder<T>&) = nullptr);

    static const ComponentType* Find(const std::string& name);
    static const ComponentType* Find(std::type_index type);
    // Throws EngineException "Unknown component type '<name>'."
    static const ComponentType& Get(const std::string& name);
    static std::vector<std::string> Names();

    // Sets a field by name; throws for an unknown field or a value of the wrong kind.
    static void SetField(Component& component, const std::string& field, const FieldValue& value);
    static FieldValue GetField(const Component& component, const std::string& field);

    // The registered name of the component's class, else its demangled C++ name.
    static std::string NameOf(const Component& component);
    static std::string NameOf(std::type_index type);

private:
    static const ComponentType& Add(std::unique_ptr<ComponentType> type);
    static const ComponentType& TypeOf(const Component& component);
};

namespace detail
{

template <class M>
struct IsRef : std::false_type
{
};
template <class U>
struct IsRef<Ref<U>> : std::true_type
{
    using Target = U;
};

[[noreturn]] void ThrowFieldKind(const std::string& field, FieldKind expected);
[[noreturn]] void ThrowNoComponent(const std::string& field, const Object& object,
                                   const std::string& typeName);

// Turns the object a scene or script names into the Ref<U> a field holds.
template <class U>
U* ResolveObjectFor(const std::string& field, Object* object)
{
    if (!object)
    {
        return nullptr;
    }
    if constexpr (std::is_same_v<U, GameObject>)
    {
        if (auto* go = dynamic_cast<GameObject*>(object))
        {
            return go;
        }
        if (auto* component = dynamic_cast<Component*>(object))
        {
            return component->gameObject();
        }
        ThrowNoComponent(field, *object, "GameObject");
    }
    else
    {
        static_assert(std::is_base_of_v<Component, U>, "object fields hold game objects or components");
        if (auto* typed = dynamic_cast<U*>(object))
        {
            return typed;
        }
        GameObject* go = dynamic_cast<GameObject*>(object);
        if (!go)
        {
            if (auto* component = dynamic_cast<Component*>(object))
            {
                go = component->gameObject();
            }
        }
        U* found = go ? go->GetComponent<U>() : nullptr;
        if (!found)
        {
            ThrowNoComponent(field, *object, TypeRegistry::NameOf(std::type_index(typeid(U))));
        }
        return found;
    }
}

}  // namespace detail

template <class T>
template <class M, class C>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Field(std::string name, M C::*member)
{
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the component class or a base");
    FieldInfo info;
    info.name = name;
    if constexpr (std::is_same_v<M, bool>)
    {
        info.kind = FieldKind::Bool;
    }
    else if constexpr (std::is_same_v<M, int> || std::is_enum_v<M>)
    {
        info.kind = FieldKind::Int;
    }
    else if constexpr (std::is_same_v<M, float>)
    {
        info.kind = FieldKind::Float;
    }
    else if constexpr (std::is_same_v<M, std::string>)
    {
        info.kind = FieldKind::String;
    }
    else if constexpr (std::is_same_v<M, std::vector<std::string>>)
    {
        info.kind = FieldKind::StringList;
    }
    else if constexpr (detail::IsRef<M>::value)
    {
        info.kind = FieldKind::Object;
    }
    else
    {
        static_assert(sizeof(M) == 0, "unsupported field type");
    }
    const FieldKind kind = info.kind;
    info.set = [name, kind, member](Component& component, const FieldValue& value)
    {
        T& target = static_cast<T&>(component);
        if constexpr (std::is_enum_v<M>)
        {
            if (!std::holds_alternative<int>(value))
            {
                detail::ThrowFieldKind(name, kind);
            }
            target.*member = static_cast<M>(std::get<int>(value));
        }
        else if constexpr (detail::IsRef<M>::value)
        {
            if (!std::holds_alternative<Object*>(value))
            {
                detail::ThrowFieldKind(name, kind);
            }
            using U = typename detail::IsRef<M>::Target;
            target.*member = M(detail::ResolveObjectFor<U>(name, std::get<Object*>(value)));
        }
        else
        {
            if (!std::holds_alternative<M>(value))
            {
                detail::ThrowFieldKind(name, kind);
            }
            target.*member = std::get<M>(value);
        }
    };
    info.get = [member](const Component& component) -> FieldValue
    {
        const T& source = static_cast<const T&>(component);
        if constexpr (std::is_enum_v<M>)
        {
            return static_cast<int>(source.*member);
        }
        else if constexpr (detail::IsRef<M>::value)
        {
            return static_cast<Object*>((source.*member).Get());
        }
        else
        {
            return source.*member;
        }
    };
    m_Type.AddField(std::move(info));
    return *this;
}

template <class T>
const ComponentType& TypeRegistry::Register(std::string name, void (*declareFields)(ComponentTypeBuilder<T>&))
{
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>,
                  "only component classes are registered");
    const std::type_index type(typeid(T));
    if (const ComponentType* existing = Find(name))
    {
        if (existing->type() == type)
        {
            return *existing;
        }
        throw EngineException("Component type name '" + name + "' is already registered for another class.");
    }
    auto entry = std::make_unique<ComponentType>(
        std::move(name), type, [](GameObject& go) -> Component* { return go.AddComponent<T>(); },
        [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; });
    if (declareFields)
    {
        ComponentTypeBuilder<T> builder(*entry);
        declareFields(builder);
    }
    return Add(std::move(entry));
}

}  // namespace Engine

#define KESTREL_DETAIL_CAT2(a, b) a##b
#define KESTREL_DETAIL_CAT(a, b) KESTREL_DETAIL_CAT2(a, b)

// Registers a component class at static initialisation, in the class's .cc, with its fields:
//   KESTREL_REGISTER_COMPONENT(Heartbeat, "Heartbeat")
//   {
//       type.Field("m_Interval", &Heartbeat::m_Interval);
//   }
// The registration runs only if the object file is linked; a library whose components are
// reached by name alone also offers a function that calls TypeRegistry::Register.
#define KESTREL_REGISTER_COMPONENT(Type, Name)                                                               \
    static void KESTREL_DETAIL_CAT(kestrelDeclareFields_,                                                    \
                                   __LINE__)(::Engine::ComponentTypeBuilder<Type> & type);                   \
    [[maybe_unused]] static const bool KESTREL_DETAIL_CAT(kestrelRegistered_, __LINE__) =                    \
        (::Engine::TypeRegistry::Register<Type>(Name, &KESTREL_DETAIL_CAT(kestrelDeclareFields_, __LINE__)), \
         true);                                                                                              \
    static void KESTREL_DETAIL_CAT(kestrelDeclareFields_,                                                    \
                                   __LINE__)([[maybe_unused]] ::Engine::ComponentTypeBuilder<Type> & type)
