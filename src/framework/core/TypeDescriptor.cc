// The descriptor registry: written once per type, read from any thread, so a mutex guards it.
#include "kestrel/framework/core/TypeDescriptor.h"

#include <mutex>
#include <unordered_map>

namespace VEX::Kestrel::Core
{

namespace
{

struct Registry
{
    std::mutex lock;
    std::unordered_map<std::type_index, std::unique_ptr<TypeDescriptor>> byType;
};

Registry& TheRegistry()
{
    // Never destroyed: descriptors may be used by static objects during exit.
    static Registry* s_Registry = new Registry;
    return *s_Registry;
}

}  // namespace

const TypeDescriptor& TypeDescriptor::Register(std::unique_ptr<TypeDescriptor> descriptor)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // Of<T>() may be instantiated in several libraries; the first descriptor made stays the one.
    auto [it, added] = registry.byType.try_emplace(descriptor->m_Type, std::move(descriptor));
    return *it->second;
}

const TypeDescriptor* TypeDescriptor::Find(std::type_index type)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second.get();
}

}  // namespace VEX::Kestrel::Core
