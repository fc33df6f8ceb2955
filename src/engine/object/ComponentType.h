// ComponentType: one registered component class: its name, how to add it, its settable fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"

namespace Engine
{

class Component;
class GameObject;
class Object;

enum class FieldKind
{
    Bool,
    Int,  // also enums, by their underlying value
    Float,
    String,
    StringList,
    Object,  // a Ref<T> to a game object or a component
    Vector2,
    Vector3,
    Vector4,
    Color,
    ObjectList,   // a std::vector<Ref<T>>; entries may be null
    RecordList,   // a std::vector of plain records, each with named sub-fields
    Asset,        // a Ref<T> to an asset (a sprite, a font, a data asset), named by resource path
    AssetList,    // a std::vector<Ref<T>> of assets; entries may be null
    IntList,      // a std::vector of int or of an enum (by underlying values)
    FloatList,    // a std::vector<float>
    Vector3List,  // a std::vector<Vector3>
    Record,       // one plain record with named sub-fields, handed over as a one-entry record list
};

struct FieldRecord;

// A field's value as scene files and the script layer hand it over.
using FieldValue = std::variant<bool, int, float, std::string, std::vector<std::string>, Object*, Vector2,
                                Vector3, Vector4, Color, std::vector<Object*>, std::vector<FieldRecord>,
                                std::vector<int>, std::vector<float>, std::vector<Vector3>>;

// One record of a record list: sub-field values by name. Sub-fields not named keep the record
// type's defaults.
struct FieldRecord
{
    std::vector<std::pair<std::string, FieldValue>> values;
};

// The value as a V, for the set functions of fields declared by accessors; a value of another
// kind throws EngineException "Field '<field>' got a value of the wrong kind.".
[[noreturn]] void ThrowWrongValueKind(std::string_view field);
template <class V>
const V& FieldValueAs(const FieldValue& value, std::string_view field)
{
    const V* typed = std::get_if<V>(&value);
    if (typed == nullptr)
    {
        ThrowWrongValueKind(field);
    }
    return *typed;
}

// One settable field. Set throws EngineException when the value has the wrong kind or, for an
// object field, names an object without a component of the field's type (for an asset field,
// an object not of its type). A record list's or a record's
// sub-fields are described in recordFields (name and kind; their set and get are empty).
struct FieldInfo
{
    std::string name;
    FieldKind kind;
    std::function<void(Object&, const FieldValue&)> set;
    std::function<FieldValue(const Object&)> get;
    std::vector<FieldInfo> recordFields;
    // For an object, asset or list-of-them field: the class the references hold.
    std::type_index objectType{typeid(void)};

    const FieldInfo* FindRecordField(std::string_view fieldName) const;
};

// Named fields in declaration order; a name is declared once.
class FieldList
{
public:
    const std::vector<FieldInfo>& fields() const { return m_Fields; }
    const FieldInfo* FindField(std::string_view name) const;
    // Throws EngineException for a name declared already.
    void AddField(FieldInfo field);

protected:
    explicit FieldList(std::string owner) : m_Owner(std::move(owner)) {}

private:
    std::string m_Owner;
    std::vector<FieldInfo> m_Fields;
};

class ComponentType : public FieldList
{
public:
    ComponentType(std::string name, std::type_index type, std::function<Component*(GameObject&)> add,
                  std::function<bool(const Component&)> isInstance)
        : FieldList("component type '" + name + "'"),
          m_Name(std::move(name)),
          m_Type(type),
          m_Add(std::move(add)),
          m_IsInstance(std::move(isInstance))
    {
    }

    const std::string& name() const { return m_Name; }
    std::type_index type() const { return m_Type; }

    Component* AddTo(GameObject& go) const { return m_Add(go); }
    // The component is of this type or one derived from it.
    bool IsInstance(const Component& component) const { return m_IsInstance(component); }

private:
    std::string m_Name;
    std::type_index m_Type;
    std::function<Component*(GameObject&)> m_Add;
    std::function<bool(const Component&)> m_IsInstance;
};

const char* FieldKindName(FieldKind kind);

}  // namespace Engine
