// RefPoolModule: the checks run in a fixed order (state, type, capacity, duplicate) before any change.
#include "kestrel/framework/core/RefPoolModule.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

// Keeps one pool per class in a table that holds each pool twice: by type for lookup, and in a
// list that preserves creation order. Init makes the table, so it has to run before any call that
// reaches the pools. Calls taking a descriptor pointer check state and type, then pass a reference
// to AddPool, GetOrAddPool or ContainsPool, which do not run CheckType themselves. Both adding
// paths end in Make, the one place that fills the table.
void RefPoolModule::Init()
{
    BaseModule::Init();
    m_RefPools = std::make_unique<PoolTable>();
}

void RefPoolModule::ShutDown()
{
    // Has to precede the base ShutDown, because ClearAll runs the state check. Emptying the table
    // drops only the module's references; a pool still held by a caller lives on.
    ClearAll();
    m_RefPools->byType.clear();
    m_RefPools->inOrder.clear();
    BaseModule::ShutDown();
}

void RefPoolModule::SetDefaultCapacity(int value)
{
    if (value < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    // Affects only pools made later: after a change from 1 to 5, existing pools keep their
    // capacity.
    m_DefaultCapacity = value;
}

int RefPoolModule::PoolCount() const
{
    return m_RefPools ? static_cast<int>(m_RefPools->inOrder.size()) : 0;
}

void RefPoolModule::CheckType(const TypeDescriptor* objectType)
{
    // Must come first, since the later checks dereference the pointer.
    if (objectType == nullptr)
    {
        throw ArgumentNullException("type");
    }
    if (!objectType->IsClass())
    {
        throw ArgumentException("Should be a class.", "type");
    }
    if (objectType->IsAbstract())
    {
        throw ArgumentException("Should not be abstract.", "type");
    }
    if (objectType->IsGeneric())
    {
        throw ArgumentException("Should not be generic.", "type");
    }
    if (!objectType->HasDefaultConstructor())
    {
        throw ArgumentException("Should have default constructor.", "type");
    }
}

std::shared_ptr<IBaseRefPool> RefPoolModule::Make(const TypeDescriptor& objectType, int initCapacity)
{
    std::shared_ptr<IBaseRefPool> pool = objectType.MakeRefPool(initCapacity);
    if (!pool)
    {
        // Only a type that failed CheckType has no factory.
        throw ArgumentException("Should have default constructor.", "type");
    }
    // Reserving first means the push_back below cannot fail for lack of memory once the map has
    // its entry, so map and list stay in step.
    m_RefPools->inOrder.reserve(m_RefPools->inOrder.size() + 1);
    m_RefPools->byType.emplace(objectType.Type(), pool);
    m_RefPools->inOrder.push_back(pool);
    return pool;
}

std::shared_ptr<IBaseRefPool> RefPoolModule::AddPool(const TypeDescriptor& objectType, int initCapacity)
{
    CheckStateOrThrow();
    if (initCapacity < 0)
    {
        throw ArgumentOutOfRangeException("initCapacity", "Must be non-negative.");
    }
    if (m_RefPools->byType.count(objectType.Type()) != 0)
    {
        throw ArgumentException("There already exists a reference pool with type '" + objectType.FullName() +
                                "'");
    }
    return Make(objectType, initCapacity);
}

std::shared_ptr<IBaseRefPool> RefPoolModule::Add(const TypeDescriptor* objectType, int initCapacity)
{
    CheckStateOrThrow();
    // With a null type and capacity -1, the type error is thrown; AddPool checks the capacity only
    // afterwards.
    CheckType(objectType);
    return AddPool(*objectType, initCapacity);
}

std::shared_ptr<IBaseRefPool> RefPoolModule::Add(const TypeDescriptor* objectType)
{
    return Add(objectType, DefaultCapacity());
}

std::shared_ptr<IBaseRefPool> RefPoolModule::GetOrAddPool(const TypeDescriptor& objectType)
{
    CheckStateOrThrow();
    auto it = m_RefPools->byType.find(objectType.Type());
    if (it != m_RefPools->byType.end())
    {
        // An existing pool is returned as it is; the default capacity matters only when one is
        // made.
        return it->second;
    }
    return Make(objectType, DefaultCapacity());
}

std::shared_ptr<IBaseRefPool> RefPoolModule::GetOrAdd(const TypeDescriptor* objectType)
{
    CheckStateOrThrow();
    CheckType(objectType);
    return GetOrAddPool(*objectType);
}

bool RefPoolModule::ContainsPool(const TypeDescriptor& objectType)
{
    CheckStateOrThrow();
    return m_RefPools->byType.count(objectType.Type()) != 0;
}

bool RefPoolModule::Contains(const TypeDescriptor* objectType)
{
    CheckStateOrThrow();
    CheckType(objectType);
    return ContainsPool(*objectType);
}

void RefPoolModule::ClearAll()
{
    CheckStateOrThrow();
    for (const auto& pool : m_RefPools->inOrder)
    {
        // Pools stay registered and usable afterwards.
        pool->Clear();
    }
}

std::vector<std::shared_ptr<IBaseRefPool>> RefPoolModule::Pools()
{
    CheckStateOrThrow();
    // Returns a copy of the list, so adding pools while walking it is harmless, but the pools
    // themselves are shared.
    return m_RefPools->inOrder;
}

}  // namespace VEX::Kestrel::Core
