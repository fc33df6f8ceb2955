// RefPoolManager: module creation, the frame tick, and plain forwarding of every operation.
#include "kestrel/framework/core/engine/RefPoolManager.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine
{

// Holds the module from Awake until ShutDown and passes pool requests on to it. The forwarded
// calls, the frame tick included, go through ModuleOrThrow, so one made outside that span throws
// InvalidOperationException instead of dereferencing null. Init works on the module Awake made and
// never makes one itself, so it throws as well once ShutDown has run.
void RefPoolManager::Awake()
{
    ComponentEx::Awake();
    auto module = std::make_unique<Core::RefPoolModule>();
    module->SetDefaultCapacity(m_DefaultCapacity);
    m_Module = std::move(module);
}

void RefPoolManager::Update()
{
    ModuleOrThrow().Update(Utility::Time::GetTimeStruct());
}

Core::IRefPoolModule& RefPoolManager::ModuleOrThrow() const
{
    // Reachable before the creation hook and after ShutDown.
    if (!m_Module)
    {
        throw Core::InvalidOperationException("The reference pool manager has no module.");
    }
    return *m_Module;
}

int RefPoolManager::PoolCount() const
{
    return ModuleOrThrow().PoolCount();
}

bool RefPoolManager::Contains(const Core::TypeDescriptor* objectType)
{
    return ModuleOrThrow().Contains(objectType);
}

std::shared_ptr<Core::IBaseRefPool> RefPoolManager::Add(const Core::TypeDescriptor* objectType,
                                                        int initCapacity)
{
    return ModuleOrThrow().Add(objectType, initCapacity);
}

std::shared_ptr<Core::IBaseRefPool> RefPoolManager::Add(const Core::TypeDescriptor* objectType)
{
    return ModuleOrThrow().Add(objectType);
}

std::shared_ptr<Core::IBaseRefPool> RefPoolManager::GetOrAdd(const Core::TypeDescriptor* objectType)
{
    return ModuleOrThrow().GetOrAdd(objectType);
}

void RefPoolManager::ClearAll()
{
    ModuleOrThrow().ClearAll();
}

void RefPoolManager::Init()
{
    ModuleOrThrow().Init();
    // Reached only when the module's Init returns; if that throws, the flag keeps its old value.
    m_ReadyToUse = true;
}

void RefPoolManager::ShutDown()
{
    // The flag falls before the module is touched, so it is already false if the module's ShutDown
    // throws.
    m_ReadyToUse = false;
    ModuleOrThrow().ShutDown();
    m_Module.reset();
}

}  // namespace VEX::Kestrel::Engine
