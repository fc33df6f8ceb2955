// RedDotManager: the scene component that owns the red-dot module and ticks it every frame.
#pragma once

#include <memory>

#include "kestrel/framework/core/RedDotModule.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/IRedDotManager.h"

namespace VEX::Kestrel::Engine::RedDot
{

// Makes its RedDotModule when created, ticks it with the engine clock in every Update and drops
// it when destroyed. Init and ShutDown do nothing: the module needs neither.
// Registered for scene files as "VEX.Kestrel.Engine.RedDot.RedDotManager".
class RedDotManager final : public ComponentEx, public IRedDotManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
    }

    Core::RedDot::IRedDotModule* Module() const override { return m_Module.get(); }

    void Init() override {}
    void ShutDown() override {}

    bool IsSetUp() const override;
    void AddOnSetUp(const Core::Delegate<void()>& callback) override;
    void RemoveOnSetUp(const Core::Delegate<void()>& callback) override;
    void AddLeaf(const std::string& key) override;
    void AddLeaves(const std::vector<std::string>* keys) override;
    void AddNonLeaf(const std::string& key, Core::RedDot::NonLeafOperation operation,
                    const std::vector<std::string>* dependencies) override;
    void SetUp() override;
    void SetLeafValue(const std::string& key, int32_t value) override;
    int32_t GetValue(const std::string& key) const override;
    void AddObserver(const std::string& key,
                     std::shared_ptr<Core::RedDot::IRedDotObserver> observer) override;
    bool RemoveObserver(const std::string& key,
                        const std::shared_ptr<Core::RedDot::IRedDotObserver>& observer) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Core::RedDot::RedDotModule& ModuleOrThrow() const;

    std::unique_ptr<Core::RedDot::RedDotModule> m_Module;
};

}  // namespace VEX::Kestrel::Engine::RedDot
