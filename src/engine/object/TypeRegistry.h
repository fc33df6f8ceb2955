// TypeRegistry: the component types by name with their scene-settable fields, for scene files
// and the script layer.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/Demangle.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

// The type registry's side of a class's declaration (see SceneTypeRegistrar.h). A class declares
// itself once, beside its definition, for the registry and the script layer alike:
//   template <class D>
//   static void Describe(D& d)
//   {
//       d.template Base<Graphic>();                    // the base's declaration, once, with it
//       d.Field("m_Sprite", &Image::m_Sprite)          // scene field (and script member)
//           .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);  // script only
//   }
// Field member types: bool, int, enums, float, std::string, std::vector<std::string>,
// std::vector of int, float, an enum or Vector3, Vector2, Vector3, Vector4, Color, Ref<U> and
// std::vector<Ref<U>> with U a GameObject or a component class, Ref<A> and std::vector<Ref<A>>
// with A an asset class (resource paths in scene files), and std::vector<R> of a plain record
// type R, or one such R, whose sub-fields are declared the same way:
//   d.Field("m_Stages", &UILaunch::m_Stages,
//           [](auto& r) { r.Field("StartingProgress", &UILaunch::Stage::StartingProgress); });
// Records, record lists, lists of references and SceneProperty are scene only; every other
// field is a script member too. The script-only members (Property, Method, Static, StaticProperty,
// Constant, Constructor) take what Script::ClassBinder takes and are ignored here. Base names
// the nearest base with a declaration. A class whose header should not need the complete types
// of its fields may declare Describe there and define it in its .cc, with explicit
// instantiations for ComponentTypeBuilder<T> and Script::LuaDescriber<T>.
template <class T>
class ComponentTypeBuilder
{
public:
    explicit ComponentTypeBuilder(FieldList& type) : m_Type(type) {}

    template <class M, class C>
    ComponentTypeBuilder& Field(std::string name, M C::*member);
    template <class R, class C, class Declare>
    ComponentTypeBuilder& Field(std::string name, std::vector<R> C::*member, Declare declareRecord);
    // One plain record (not a list), declared as a record list's records are.
    template <class R, class C, class Declare>
    ComponentTypeBuilder& Field(std::string name, R C::*member, Declare declareRecord);
    // A scene field reached through accessors (settings nested in a plain member, for
    // example); set may throw EngineException for a value it refuses. Scene files give it the
    // JSON form of its kind; a record list cannot be declared this way. Scripts do not see it.
    ComponentTypeBuilder& SceneProperty(std::string name, FieldKind kind,
                                        std::function<void(T&, const FieldValue&)> set,
                                        std::function<FieldValue(const T&)> get);
    // The fields of B, a base class of T with a declaration of its own (B::Describe).
    template <class B>
    ComponentTypeBuilder& Base();

    // Script-only members: nothing to the registry.
    template <class... A>
    ComponentTypeBuilder& Property(const std::string&, A&&...)
    {
        return *this;
    }
    template <class F>
    ComponentTypeBuilder& Method(const std::string&, F&&)
    {
        return *this;
    }
    template <class F>
    ComponentTypeBuilder& Static(const std::string&, F&&)
    {
        return *this;
    }
    template <class... A>
    ComponentTypeBuilder& StaticProperty(const std::string&, A&&...)
    {
        return *this;
    }
    template <class V>
    ComponentTypeBuilder& Constant(const std::string&, const V&)
    {
        return *this;
    }
    template <class F>
    ComponentTypeBuilder& MethodVarargs(const std::string&, F&&)
    {
        return *this;
    }
    template <class F>
    ComponentTypeBuilder& StaticVarargs(const std::string&, F&&)
    {
        return *this;
    }
    template <class... A>
    ComponentTypeBuilder& Constructor()
    {
        return *this;
    }

private:
    ComponentTypeBuilder& Add(FieldInfo info);

    FieldList& m_Type;
};

// A class with a declaration of its own: template <class D> static void Describe(D& d).
template <class T, class D>
concept Describable = requires(D& d)
{
    T::Describe(d);
};

// Process-wide; libraries register their types through their registration entry (see
// SceneTypeRegistrar.h), the engine's own types on the first lookup. Lookups may come from any
// thread.
class TypeRegistry
{
public:
    TypeRegistry() = delete;

    // Registers T under a name, with the fields its declaration (T::Describe) gives, or those
    // declareFields gives; registering the same type under the same name again does nothing; a
    // name or a type already taken otherwise throws.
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
    static const ComponentType* FindRegistered(const std::string& name);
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

template <class M>
struct IsRefList : std::false_type
{
};
template <class U>
struct IsRefList<std::vector<Ref<U>>> : std::true_type
{
    using Target = U;
};

[[noreturn]] void ThrowFieldKind(const std::string& field, FieldKind expected);
[[noreturn]] void ThrowNoComponent(const std::string& field, const Object& object,
                                   const std::string& typeName);
[[noreturn]] void ThrowNoRecordField(const std::string& field, const std::string& subField);
// Registers the engine's own component types once; lookups call it first.
void RegisterBuiltInComponents();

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
    else if constexpr (!std::is_base_of_v<Component, U>)
    {
        static_assert(std::is_base_of_v<Object, U>, "reference fields hold engine objects");
        if (auto* typed = dynamic_cast<U*>(object))
        {
            return typed;
        }
        ThrowNoComponent(field, *object, DemangledName(typeid(U).name()));
    }
    else
    {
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

template <class M>
struct IsEnumList : std::false_type
{
};
template <class E>
requires std::is_enum_v<E>
struct IsEnumList<std::vector<E>> : std::true_type
{
};

template <class M>
constexpr bool IsPlainValue =
    std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, float> ||
    std::is_same_v<M, std::string> || std::is_same_v<M, std::vector<std::string>> ||
    std::is_same_v<M, std::vector<int>> || std::is_same_v<M, std::vector<float>> ||
    std::is_same_v<M, std::vector<Vector3>> || std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
    std::is_same_v<M, Vector4> || std::is_same_v<M, Color>;

template <class M>
constexpr FieldKind KindOf()
{
    if constexpr (std::is_same_v<M, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int> || std::is_enum_v<M>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>)
        return FieldKind::StringList;
    else if constexpr (std::is_same_v<M, std::vector<int>> || IsEnumList<M>::value)
        return FieldKind::IntList;
    else if constexpr (std::is_same_v<M, std::vector<float>>)
        return FieldKind::FloatList;
    else if constexpr (std::is_same_v<M, std::vector<Vector3>>)
        return FieldKind::Vector3List;
    else if constexpr (std::is_same_v<M, Vector2>)
        return FieldKind::Vector2;
    else if constexpr (std::is_same_v<M, Vector3>)
        return FieldKind::Vector3;
    else if constexpr (std::is_same_v<M, Vector4>)
        return FieldKind::Vector4;
    else if constexpr (std::is_same_v<M, Color>)
        return FieldKind::Color;
    else if constexpr (IsRef<M>::value)
        return std::is_same_v<typename IsRef<M>::Target, GameObject> ||
                       std::is_base_of_v<Component, typename IsRef<M>::Target>
                   ? FieldKind::Object
                   : FieldKind::Asset;
    else if constexpr (IsRefList<M>::value)
        return std::is_same_v<typename IsRefList<M>::Target, GameObject> ||
                       std::is_base_of_v<Component, typename IsRefList<M>::Target>
                   ? FieldKind::ObjectList
                   : FieldKind::AssetList;
    else
        static_assert(sizeof(M) == 0, "unsupported field type");
}

// Reads and writes one member of a holder H (a component, an asset or a record).
template <class H>
struct Accessor
{
    FieldInfo info;  // name, kind and record sub-fields only
    std::function<void(H&, const FieldValue&)> set;
    std::function<FieldValue(const H&)> get;
};

template <class H, class M, class C>
Accessor<H> MakeAccessor(std::string name, M C::*member)
{
    Accessor<H> accessor;
    accessor.info.name = name;
    accessor.info.kind = KindOf<M>();
    if constexpr (IsRef<M>::value)
    {
        accessor.info.objectType = typeid(typename IsRef<M>::Target);
    }
    else if constexpr (IsRefList<M>::value)
    {
        accessor.info.objectType = typeid(typename IsRefList<M>::Target);
    }
    const FieldKind kind = accessor.info.kind;
    accessor.set = [name, kind, member](H& holder, const FieldValue& value)
    {
        if constexpr (std::is_enum_v<M>)
        {
            if (!std::holds_alternative<int>(value))
            {
                ThrowFieldKind(name, kind);
            }
            holder.*member = static_cast<M>(std::get<int>(value));
        }
        else if constexpr (IsEnumList<M>::value)
        {
            if (!std::holds_alternative<std::vector<int>>(value))
            {
                ThrowFieldKind(name, kind);
            }
            M list;
            for (int item : std::get<std::vector<int>>(value))
            {
                list.push_back(static_cast<typename M::value_type>(item));
            }
            holder.*member = std::move(list);
        }
        else if constexpr (IsRef<M>::value)
        {
            if (!std::holds_alternative<Object*>(value))
            {
                ThrowFieldKind(name, kind);
            }
            using U = typename IsRef<M>::Target;
            holder.*member = M(ResolveObjectFor<U>(name, std::get<Object*>(value)));
        }
        else if constexpr (IsRefList<M>::value)
        {
            if (!std::holds_alternative<std::vector<Object*>>(value))
            {
                ThrowFieldKind(name, kind);
            }
            using U = typename IsRefList<M>::Target;
            M list;
            for (Object* object : std::get<std::vector<Object*>>(value))
            {
                list.emplace_back(ResolveObjectFor<U>(name, object));
            }
            holder.*member = std::move(list);
        }
        else
        {
            static_assert(IsPlainValue<M>);
            if (!std::holds_alternative<M>(value))
            {
                ThrowFieldKind(name, kind);
            }
            holder.*member = std::get<M>(value);
        }
    };
    accessor.get = [member](const H& holder) -> FieldValue
    {
        if constexpr (std::is_enum_v<M>)
        {
            return static_cast<int>(holder.*member);
        }
        else if constexpr (IsEnumList<M>::value)
        {
            std::vector<int> list;
            for (auto item : holder.*member)
            {
                list.push_back(static_cast<int>(item));
            }
            return list;
        }
        else if constexpr (IsRef<M>::value)
        {
            return static_cast<Object*>((holder.*member).Get());
        }
        else if constexpr (IsRefList<M>::value)
        {
            std::vector<Object*> list;
            for (const auto& ref : holder.*member)
            {
                list.push_back(static_cast<Object*>(ref.Get()));
            }
            return list;
        }
        else
        {
            return holder.*member;
        }
    };
    return accessor;
}

}  // namespace detail

// Declares the sub-fields of a plain record type R (default-constructible), as
// ComponentTypeBuilder does for a component.
template <class R>
class RecordBuilder
{
public:
    template <class M, class C>
    RecordBuilder& Field(std::string name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, R>, "the field must belong to the record type or a base");
        Add(detail::MakeAccessor<R>(std::move(name), member));
        return *this;
    }
    template <class E, class C, class Declare>
    RecordBuilder& Field(std::string name, std::vector<E> C::*member, Declare declareRecord);
    template <class E, class C, class Declare>
    RecordBuilder& Field(std::string name, E C::*member, Declare declareRecord);

    const std::vector<detail::Accessor<R>>& accessors() const { return m_Accessors; }

private:
    void Add(detail::Accessor<R> accessor)
    {
        for (const auto& existing : m_Accessors)
        {
            if (existing.info.name == accessor.info.name)
            {
                throw EngineException("Record field '" + accessor.info.name + "' is declared twice.");
            }
        }
        m_Accessors.push_back(std::move(accessor));
    }

    std::vector<detail::Accessor<R>> m_Accessors;
};

namespace detail
{

template <class R, class Declare>
std::shared_ptr<RecordBuilder<R>> MakeRecordBuilder(Declare declareRecord)
{
    static_assert(std::is_default_constructible_v<R>, "records are made with their defaults first");
    auto builder = std::make_shared<RecordBuilder<R>>();
    declareRecord(*builder);
    return builder;
}

template <class R>
FieldInfo RecordInfo(std::string name, FieldKind kind, const RecordBuilder<R>& builder)
{
    FieldInfo info;
    info.name = std::move(name);
    info.kind = kind;
    for (const auto& sub : builder.accessors())
    {
        info.recordFields.push_back(sub.info);
    }
    return info;
}

// A record made with its defaults, then given the named sub-field values.
template <class R>
R ReadRecord(const std::string& name, const RecordBuilder<R>& builder, const FieldRecord& record)
{
    R item{};
    for (const auto& [subName, subValue] : record.values)
    {
        const Accessor<R>* found = nullptr;
        for (const auto& sub : builder.accessors())
        {
            if (sub.info.name == subName)
            {
                found = &sub;
            }
        }
        if (!found)
        {
            ThrowNoRecordField(name, subName);
        }
        found->set(item, subValue);
    }
    return item;
}

template <class R>
FieldRecord WriteRecord(const RecordBuilder<R>& builder, const R& item)
{
    FieldRecord record;
    for (const auto& sub : builder.accessors())
    {
        record.values.emplace_back(sub.info.name, sub.get(item));
    }
    return record;
}

// A std::vector<R> member whose records have the sub-fields that `declareRecord` declares.
template <class H, class R, class C, class Declare>
Accessor<H> MakeRecordListAccessor(std::string name, std::vector<R> C::*member, Declare declareRecord)
{
    auto builder = MakeRecordBuilder<R>(declareRecord);
    Accessor<H> accessor;
    accessor.info = RecordInfo(name, FieldKind::RecordList, *builder);
    accessor.set = [name, builder, member](H& holder, const FieldValue& value)
    {
        if (!std::holds_alternative<std::vector<FieldRecord>>(value))
        {
            ThrowFieldKind(name, FieldKind::RecordList);
        }
        std::vector<R> list;
        for (const FieldRecord& record : std::get<std::vector<FieldRecord>>(value))
        {
            list.push_back(ReadRecord(name, *builder, record));
        }
        holder.*member = std::move(list);
    };
    accessor.get = [builder, member](const H& holder) -> FieldValue
    {
        std::vector<FieldRecord> records;
        for (const R& item : holder.*member)
        {
            records.push_back(WriteRecord(*builder, item));
        }
        return records;
    };
    return accessor;
}

// One R member, handed over as a record list of exactly one record.
template <class H, class R, class C, class Declare>
Accessor<H> MakeRecordAccessor(std::string name, R C::*member, Declare declareRecord)
{
    auto builder = MakeRecordBuilder<R>(declareRecord);
    Accessor<H> accessor;
    accessor.info = RecordInfo(name, FieldKind::Record, *builder);
    accessor.set = [name, builder, member](H& holder, const FieldValue& value)
    {
        const auto* records = std::get_if<std::vector<FieldRecord>>(&value);
        if (!records || records->size() != 1)
        {
            ThrowFieldKind(name, FieldKind::Record);
        }
        holder.*member = ReadRecord(name, *builder, records->front());
    };
    accessor.get = [builder, member](const H& holder) -> FieldValue
    { return std::vector<FieldRecord>{WriteRecord(*builder, holder.*member)}; };
    return accessor;
}

}  // namespace detail

template <class R>
template <class E, class C, class Declare>
RecordBuilder<R>& RecordBuilder<R>::Field(std::string name, std::vector<E> C::*member, Declare declareRecord)
{
    static_assert(std::is_base_of_v<C, R>, "the field must belong to the record type or a base");
    Add(detail::MakeRecordListAccessor<R>(std::move(name), member, declareRecord));
    return *this;
}

template <class R>
template <class E, class C, class Declare>
RecordBuilder<R>& RecordBuilder<R>::Field(std::string name, E C::*member, Declare declareRecord)
{
    static_assert(std::is_base_of_v<C, R>, "the field must belong to the record type or a base");
    Add(detail::MakeRecordAccessor<R>(std::move(name), member, declareRecord));
    return *this;
}

template <class T>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Add(FieldInfo info)
{
    m_Type.AddField(std::move(info));
    return *this;
}

namespace detail
{

template <class T>
FieldInfo ToFieldInfo(Accessor<T> accessor)
{
    FieldInfo info = std::move(accessor.info);
    info.set = [set = std::move(accessor.set)](Object& object, const FieldValue& value)
    { set(static_cast<T&>(object), value); };
    info.get = [get = std::move(accessor.get)](const Object& object)
    { return get(static_cast<const T&>(object)); };
    return info;
}

}  // namespace detail

template <class T>
template <class M, class C>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Field(std::string name, M C::*member)
{
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the component class or a base");
    return Add(detail::ToFieldInfo(detail::MakeAccessor<T>(std::move(name), member)));
}

template <class T>
template <class B>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Base()
{
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base class of T");
    static_assert(Describable<B, ComponentTypeBuilder<T>>, "B must declare itself (B::Describe)");
    B::Describe(*this);
    return *this;
}

template <class T>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::SceneProperty(
    std::string name, FieldKind kind, std::function<void(T&, const FieldValue&)> set,
    std::function<FieldValue(const T&)> get)
{
    if (kind == FieldKind::RecordList || kind == FieldKind::Record)
    {
        throw EngineException("Property '" + name + "' cannot be a record or a record list.");
    }
    detail::Accessor<T> accessor;
    accessor.info.name = std::move(name);
    accessor.info.kind = kind;
    accessor.set = std::move(set);
    accessor.get = std::move(get);
    return Add(detail::ToFieldInfo(std::move(accessor)));
}

template <class T>
template <class R, class C, class Declare>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Field(std::string name, std::vector<R> C::*member,
                                                        Declare declareRecord)
{
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the component class or a base");
    return Add(
        detail::ToFieldInfo(detail::MakeRecordListAccessor<T>(std::move(name), member, declareRecord)));
}

template <class T>
template <class R, class C, class Declare>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Field(std::string name, R C::*member, Declare declareRecord)
{
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the component class or a base");
    return Add(detail::ToFieldInfo(detail::MakeRecordAccessor<T>(std::move(name), member, declareRecord)));
}

template <class T>
const ComponentType& TypeRegistry::Register(std::string name, void (*declareFields)(ComponentTypeBuilder<T>&))
{
    static_assert(std::is_base_of_v<Component, T>, "only component classes are registered");
    const std::type_index type(typeid(T));
    if (const ComponentType* existing = FindRegistered(name))
    {
        if (existing->type() == type)
        {
            return *existing;
        }
        throw EngineException("Component type name '" + name + "' is already registered for another class.");
    }
    auto entry = std::make_unique<ComponentType>(
        std::move(name), type,
        [](GameObject& go) -> Component*
        {
            // Every object has its transform already: "adding" one finds it.
            if constexpr (std::is_same_v<T, Transform>)
            {
                return go.transform();
            }
            else
            {
                return go.AddComponent<T>();
            }
        },
        [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; });
    ComponentTypeBuilder<T> builder(*entry);
    if (declareFields)
    {
        declareFields(builder);
    }
    else if constexpr (Describable<T, ComponentTypeBuilder<T>>)
    {
        T::Describe(builder);
    }
    return Add(std::move(entry));
}

}  // namespace Engine
