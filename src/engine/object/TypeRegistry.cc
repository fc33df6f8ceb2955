// TypeRegistry: the name and type maps under one lock; entries never move once added.
#include "kestrel/engine/object/TypeRegistry.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace Engine
{

namespace
{

// Keeps the process-wide table of component types and answers lookups by name or by C++ class, for
// setting and reading fields by name. Registration ends in Add, which stores an entry in both maps
// under one mutex. Public lookups run the built-in registration first, then take the lock, and
// hand out pointers that stay valid because entries are heap objects that are not removed. Field
// access finds the component's type, then the field, and calls its accessor after the lock is
// released.
struct Registry
{
    std::mutex mutex;
    // Owns the entries; byType points into them, so an entry has to be in both maps.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// Lookups first make sure the engine's own types are there; Register itself does not, so the
// built-in registration can run through it.
void EnsureBuiltIns()
{
    detail::RegisterBuiltInComponents();
}

}  // namespace

namespace detail
{

void ThrowFieldKind(const std::string& field, FieldKind expected)
{
    throw EngineException("Field '" + field + "' takes a value of type " + FieldKindName(expected) + ".");
}

void ThrowNoComponent(const std::string& field, const Object& object, const std::string& typeName)
{
    throw EngineException("Field '" + field + "' needs a " + typeName + ", which '" + object.name() +
                          "' does not have.");
}

void ThrowNoRecordField(const std::string& field, const std::string& subField)
{
    throw EngineException("The records of field '" + field + "' have no field '" + subField + "'.");
}

}  // namespace detail

const ComponentType& TypeRegistry::Add(std::unique_ptr<ComponentType> type)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Register looked the name up under a separate lock, so another thread may have added it
    // since. For the same class the first entry wins and the new one is destroyed on return.
    if (auto existing = r.byName.find(type->name()); existing != r.byName.end())
    {
        if (existing->second->type() == type->type())
        {
            return *existing->second;
        }
        throw EngineException("Component type name '" + type->name() +
                              "' is already registered for another class.");
    }
    // The name is free here, so a hit means the class already has another name: a class held as
    // "A" and added again as "B" throws, naming both.
    if (r.byType.count(type->type()))
    {
        throw EngineException("Component class " + detail::DemangledName(type->type().name()) +
                              " is registered twice ('" + r.byType[type->type()]->name() + "' and '" +
                              type->name() + "').");
    }
    // Taken before the move below, which leaves type null.
    const ComponentType* raw = type.get();
    r.byType.emplace(raw->type(), raw);
    r.byName.emplace(raw->name(), std::move(type));
    return *raw;
}

const ComponentType* TypeRegistry::Find(const std::string& name)
{
    // Must come before the lock: built-in registration locks the same non-recursive mutex.
    EnsureBuiltIns();
    return FindRegistered(name);
}

// Register uses this instead of Find, which would start the built-in registration again from
// within itself.
const ComponentType* TypeRegistry::FindRegistered(const std::string& name)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::type_index type)
{
    EnsureBuiltIns();
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const ComponentType& TypeRegistry::Get(const std::string& name)
{
    if (const ComponentType* type = Find(name))
    {
        return *type;
    }
    throw EngineException("Unknown component type '" + name + "'.");
}

// Copies the names out under the lock, in the map's sorted order.
std::vector<std::string> TypeRegistry::Names()
{
    EnsureBuiltIns();
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, type] : r.byName)
    {
        names.push_back(name);
    }
    return names;
}

const ComponentType& TypeRegistry::TypeOf(const Component& component)
{
    // typeid gives the object's most derived class and the match is exact, so an unregistered
    // subclass of a registered class throws.
    if (const ComponentType* type = Find(std::type_index(typeid(component))))
    {
        return *type;
    }
    throw EngineException("Component class " + detail::DemangledName(typeid(component).name()) +
                          " is not registered.");
}

void TypeRegistry::SetField(Component& component, const std::string& field, const FieldValue& value)
{
    const ComponentType& type = TypeOf(component);
    const FieldInfo* info = type.FindField(field);
    if (!info)
    {
        throw EngineException("Component type '" + type.name() + "' has no field '" + field + "'.");
    }
    // The accessor checks the value's kind and casts the component unchecked, relying on TypeOf's
    // exact match. It may call NameOf for an error text, which locks the registry again.
    info->set(component, value);
}

FieldValue TypeRegistry::GetField(const Component& component, const std::string& field)
{
    const ComponentType& type = TypeOf(component);
    const FieldInfo* info = type.FindField(field);
    if (!info)
    {
        throw EngineException("Component type '" + type.name() + "' has no field '" + field + "'.");
    }
    return info->get(component);
}

std::string TypeRegistry::NameOf(const Component& component)
{
    return NameOf(std::type_index(typeid(component)));
}

// Falls back to the demangled name instead of throwing, so error messages can use it for
// unregistered classes.
std::string TypeRegistry::NameOf(std::type_index type)
{
    if (const ComponentType* registered = Find(type))
    {
        return registered->name();
    }
    return detail::DemangledName(type.name());
}

}  // namespace Engine
