// ScriptableObject: a data asset of a registered type whose settings are stored as JSON.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

template <class T>
class ComponentTypeBuilder;

// Stands for the engine's data assets. A type registers under a name with its settable fields
// (declared as for components); an asset of it is stored as JSON text
//   { "type": "<registered name>", "fields": { "<field>": <value>, ... } }
// with the field forms of FieldJson (object references are not allowed in assets). The same
// text is a bundle asset of type ScriptableObject and a built-in resource file "<path>.asset".
// OnEnable runs once the fields are set; what it throws is logged as an exception entry and the
// asset is kept as it stands. Owned by whoever loaded it. Main thread only.
class ScriptableObject : public Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    // Largest settings text accepted.
    static constexpr size_t kMaxJsonBytes = 16 * 1024 * 1024;

    // The name of the registered type.
    const std::string& typeName() const { return m_TypeName; }

    // Registers T (default-constructible, derived from ScriptableObject) under a name, with the
    // fields its declaration (T::Describe) or declareFields gives, and the built-in resource
    // loader for it (".asset"). The same type under the same name again does
    // nothing; a taken name or type otherwise throws EngineException.
    template <class T>
    static void Register(std::string name, void (*declareFields)(ComponentTypeBuilder<T>&) = nullptr);

    // A new asset of a registered type with its defaults (OnEnable run); throws EngineException
    // for an unknown name.
    static std::unique_ptr<ScriptableObject> CreateInstance(const std::string& typeName);
    // Reads the JSON form above; throws EngineException naming `name` and the field at fault.
    static std::unique_ptr<ScriptableObject> FromJson(const std::string& name, std::span<const uint8_t> json);

    // The type's fields; null for an unknown type.
    static const FieldList* FieldsOf(const std::string& typeName);

    struct Type;  // engine-internal: one registered type

protected:
    ScriptableObject() = default;

    // After the fields are set (or the defaults stand).
    virtual void OnEnable() {}

private:
    using Factory = std::unique_ptr<ScriptableObject> (*)();

    static void Enable(ScriptableObject& asset);
    static Type& Add(std::string name, std::type_index type, Factory make, FieldList*& fields, bool& added);
    static void RegisterResourceLoader(std::type_index type);

    std::string m_TypeName;
};

}  // namespace Engine

#include "kestrel/engine/object/TypeRegistry.h"

namespace Engine
{

template <class T>
void ScriptableObject::Register(std::string name, void (*declareFields)(ComponentTypeBuilder<T>&))
{
    static_assert(std::is_base_of_v<ScriptableObject, T>, "only data asset classes are registered here");
    FieldList* fields = nullptr;
    bool added = false;
    Add(
        std::move(name), std::type_index(typeid(T)),
        []() -> std::unique_ptr<ScriptableObject> { return std::make_unique<T>(); }, fields, added);
    if (added)
    {
        ComponentTypeBuilder<T> builder(*fields);
        if (declareFields)
        {
            declareFields(builder);
        }
        else if constexpr (Describable<T, ComponentTypeBuilder<T>>)
        {
            T::Describe(builder);
        }
        RegisterResourceLoader(std::type_index(typeid(T)));
    }
}

}  // namespace Engine
