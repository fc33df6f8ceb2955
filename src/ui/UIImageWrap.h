// UIImageWrap: a UI image that switches a companion object on and off with itself.
#pragma once

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/Image.h"

namespace KTOV_Lumen::Slot
{

// After the image is enabled the companion is activated; before it is disabled the companion is
// deactivated. Registered as "UIImageWrap" (the image's fields and syncEnableGO). Main thread only.
class UIImageWrap : public ::Engine::Image
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Image>();
        d.Field("syncEnableGO", &UIImageWrap::syncEnableGO)
            .Property("SyncEnableGO", &UIImageWrap::SyncEnableGO, &UIImageWrap::SetSyncEnableGO);
    }

    ::Engine::GameObject* SyncEnableGO() const { return syncEnableGO.Get(); }
    // Stores the object and, when it is set, gives it this component's enabled flag.
    void SetSyncEnableGO(::Engine::GameObject* go);

    ::Engine::Ref<::Engine::GameObject> syncEnableGO;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace KTOV_Lumen::Slot
