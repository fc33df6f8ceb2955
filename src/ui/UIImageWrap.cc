// UIImageWrap: the companion follows the image's enabled state.
#include "ui/UIImageWrap.h"

#include "engine/object/TypeRegistry.h"

namespace KTOV_Lumen::Slot
{

namespace
{

void DeclareFields(::Engine::ComponentTypeBuilder<UIImageWrap>& type)
{
    type.Base<::Engine::Image>().Field("syncEnableGO", &UIImageWrap::syncEnableGO);
}

[[maybe_unused]] const bool s_Registered = (UIImageWrap::RegisterType(), true);

}  // namespace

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

void UIImageWrap::RegisterType()
{
    ::Engine::TypeRegistry::Register<UIImageWrap>("UIImageWrap", &DeclareFields);
}

}  // namespace KTOV_Lumen::Slot
