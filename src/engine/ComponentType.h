// ComponentType: one registered component class: its name, how to add it, its settable fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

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
};

// A field's value as scene files and the script layer hand it over.
using FieldValue = std::variant<bool, int, float, std::string, std::vector<std::string>, Object*>;

// One scene-settable field. Set throws EngineException when the value has the wrong kind or,
// for an object field, names an object without a component of the field's type.
struct FieldInfo
{
    std::string name;
    FieldKind kind;
    std::function<void(Component&, const FieldValue&)> set;
    std::function<FieldValue(const Component&)> get;
};

class ComponentType
{
public:
    ComponentType(std::string name, std::type_index type, std::function<Component*(GameObject&)> add,
                  std::function<bool(const Component&)> isInstance)
        : m_Name(std::move(name)), m_Type(type), m_Add(std::move(add)), m_IsInstance(std::move(isInstance))
    {
    }

    const std::string& name() const { return m_Name; }
    std::type_index type() const { return m_Type; }
    const std::vector<FieldInfo>& fields() const { return m_Fields; }
    const FieldInfo* FindField(std::string_view name) const;

    Component* AddTo(GameObject& go) const { return m_Add(go); }
    // The component is of this type or one derived from it.
    bool IsInstance(const Component& component) const { return m_IsInstance(component); }

    void AddField(FieldInfo field);

private:
    std::string m_Name;
    std::type_index m_Type;
    std::function<Component*(GameObject&)> m_Add;
    std::function<bool(const Component&)> m_IsInstance;
    std::vector<FieldInfo> m_Fields;
};

const char* FieldKindName(FieldKind kind);

}  // namespace Engine
