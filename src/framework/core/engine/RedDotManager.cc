// RedDotManager: module creation, the frame tick, and plain forwarding of every operation.
#include "kestrel/framework/core/engine/RedDotManager.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine::RedDot
{

void RedDotManager::Awake()
{
    ComponentEx::Awake();
    // Until this runs every graph operation throws, so leaves and observers can be added only
    // after Awake.
    m_Module = std::make_unique<Core::RedDot::RedDotModule>();
}

void RedDotManager::Update()
{
    ModuleOrThrow().Update(Utility::Time::GetTimeStruct());
}

void RedDotManager::OnDestroy()
{
    // No null check is needed, since resetting an empty unique_ptr does nothing. A pointer taken
    // earlier from Module() dangles after this.
    m_Module.reset();
    ComponentEx::OnDestroy();
}

// Returns the concrete RedDotModule, not the interface that Module() exposes, so that Update can
// pass it the frame time.
Core::RedDot::RedDotModule& RedDotManager::ModuleOrThrow() const
{
    // Only reachable while the component is being created or after it was destroyed.
    if (!m_Module)
    {
        throw Core::InvalidOperationException("The red-dot manager has no module.");
    }
    return *m_Module;
}

bool RedDotManager::IsSetUp() const
{
    return ModuleOrThrow().IsSetUp();
}

void RedDotManager::AddOnSetUp(const Core::Delegate<void()>& callback)
{
    // The callback is stored by the module, not here, so it does not outlast OnDestroy.
    ModuleOrThrow().AddOnSetUp(callback);
}

void RedDotManager::RemoveOnSetUp(const Core::Delegate<void()>& callback)
{
    // Delegates compare by value, so an equal one built afresh can stand for the one that was
    // added.
    ModuleOrThrow().RemoveOnSetUp(callback);
}

void RedDotManager::AddLeaf(const std::string& key)
{
    ModuleOrThrow().AddLeaf(key);
}

void RedDotManager::AddLeaves(const std::vector<std::string>* keys)
{
    // The pointer is passed on unchecked, null included, so the module alone decides what a null
    // list means.
    ModuleOrThrow().AddLeaves(keys);
}

void RedDotManager::AddNonLeaf(const std::string& key, Core::RedDot::NonLeafOperation operation,
                               const std::vector<std::string>* dependencies)
{
    ModuleOrThrow().AddNonLeaf(key, operation, dependencies);
}

void RedDotManager::SetUp()
{
    // Builds on the graph declared through AddLeaf, AddLeaves and AddNonLeaf. Init is empty and
    // does not call this, so the game has to.
    ModuleOrThrow().SetUp();
}

void RedDotManager::SetLeafValue(const std::string& key, int32_t value)
{
    ModuleOrThrow().SetLeafValue(key, value);
}

int32_t RedDotManager::GetValue(const std::string& key) const
{
    return ModuleOrThrow().GetValue(key);
}

void RedDotManager::AddObserver(const std::string& key,
                                std::shared_ptr<Core::RedDot::IRedDotObserver> observer)
{
    // The manager's reference is moved to the module; keep a copy of the pointer to name the same
    // observer in RemoveObserver.
    ModuleOrThrow().AddObserver(key, std::move(observer));
}

bool RedDotManager::RemoveObserver(const std::string& key,
                                   const std::shared_ptr<Core::RedDot::IRedDotObserver>& observer)
{
    return ModuleOrThrow().RemoveObserver(key, observer);
}

}  // namespace VEX::Kestrel::Engine::RedDot
