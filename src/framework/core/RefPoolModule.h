// RefPoolModule: the engine-free reference-pool module that RefPoolManager creates and ticks.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/IRefPoolModule.h"

namespace VEX::Kestrel::Core
{

// Keeps at most one pool per class, made on request; used on the main thread only (the pools of
// marked classes are thread-safe themselves). The pool table is made by Init.
class RefPoolModule : public BaseModule, public IRefPoolModule
{
public:
    RefPoolModule() = default;

    void Init() override;
    // Clears every pool, empties the table, then marks the module shut down.
    void ShutDown() override;

    int DefaultCapacity() const override { return m_DefaultCapacity; }
    void SetDefaultCapacity(int value) override;
    // 0 before Init.
    int PoolCount() const override;

    using IRefPoolModule::Add;
    using IRefPoolModule::Contains;
    using IRefPoolModule::GetOrAdd;
    std::shared_ptr<IBaseRefPool> Add(const TypeDescriptor* objectType, int initCapacity) override;
    std::shared_ptr<IBaseRefPool> Add(const TypeDescriptor* objectType) override;
    std::shared_ptr<IBaseRefPool> GetOrAdd(const TypeDescriptor* objectType) override;
    bool Contains(const TypeDescriptor* objectType) override;
    void ClearAll() override;
    std::vector<std::shared_ptr<IBaseRefPool>> Pools() override;

protected:
    std::shared_ptr<IBaseRefPool> AddPool(const TypeDescriptor& objectType, int initCapacity) override;
    std::shared_ptr<IBaseRefPool> GetOrAddPool(const TypeDescriptor& objectType) override;
    bool ContainsPool(const TypeDescriptor& objectType) override;

private:
    struct PoolTable
    {
        std::unordered_map<std::type_index, std::shared_ptr<IBaseRefPool>> byType;
        std::vector<std::shared_ptr<IBaseRefPool>> inOrder;
    };

    static void CheckType(const TypeDescriptor* objectType);
    std::shared_ptr<IBaseRefPool> Make(const TypeDescriptor& objectType, int initCapacity);

    std::unique_ptr<PoolTable> m_RefPools;
    int m_DefaultCapacity = 1;
};

}  // namespace VEX::Kestrel::Core
