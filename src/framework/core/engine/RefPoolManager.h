// RefPoolManager: the scene component that owns the reference-pool module and ticks it every frame.
#pragma once

#include <memory>

#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"

namespace VEX::Kestrel::Engine
{

// Makes its RefPoolModule when the component is created, with the scene's m_DefaultCapacity as the
// module's default capacity; ShutDown shuts the module down and drops it. Registered for scene
// files as "VEX.Kestrel.Engine.RefPoolManager".
class RefPoolManager final : public ComponentEx, public IRefPoolManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
        d.Field("m_DefaultCapacity", &RefPoolManager::m_DefaultCapacity);
    }

    int m_DefaultCapacity = 1;  // scene setting

    Core::IRefPoolModule* Module() const override { return m_Module.get(); }
    bool ReadyToUse() const { return m_ReadyToUse; }
    int DefaultCapacity() const override { return m_DefaultCapacity; }
    int PoolCount() const override;

    using IRefPoolManager::Add;
    using IRefPoolManager::Contains;
    using IRefPoolManager::GetOrAdd;
    bool Contains(const Core::TypeDescriptor* objectType) override;
    std::shared_ptr<Core::IBaseRefPool> Add(const Core::TypeDescriptor* objectType,
                                            int initCapacity) override;
    std::shared_ptr<Core::IBaseRefPool> Add(const Core::TypeDescriptor* objectType) override;
    std::shared_ptr<Core::IBaseRefPool> GetOrAdd(const Core::TypeDescriptor* objectType) override;
    void ClearAll() override;

    // Initialises the module, then sets ReadyToUse.
    void Init() override;
    // Clears ReadyToUse, shuts the module down and drops it.
    void ShutDown() override;

protected:
    void Awake() override;
    void Update() override;
    Core::IRefPoolModule& ModuleOrThrow() const override;

private:
    std::unique_ptr<Core::RefPoolModule> m_Module;
    bool m_ReadyToUse = false;
};

}  // namespace VEX::Kestrel::Engine
