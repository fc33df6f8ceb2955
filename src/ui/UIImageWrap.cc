// UIImageWrap: the companion follows the image's enabled state.
#include "kestrel/ui/UIImageWrap.h"

namespace KTOV_Lumen::Slot
{

// Mirrors the image's enabled state onto an optional companion: the setter applies the current
// state at once, the two callbacks apply later changes, and an unset companion is skipped.
void UIImageWrap::SetSyncEnableGO(::Engine::GameObject* go)
{
    syncEnableGO = go;
    if (go)
    {
        go->SetActive(enabled());
    }
}

void UIImageWrap::OnEnable()
{
    Image::OnEnable();
    if (syncEnableGO)
    {
        syncEnableGO->SetActive(true);
    }
}

void UIImageWrap::OnDisable()
{
    if (syncEnableGO)
    {
        syncEnableGO->SetActive(false);
    }
    Image::OnDisable();
}

}  // namespace KTOV_Lumen::Slot
