// The template asset's project defaults.
#include "kestrel/ui/UITemplateRef.h"

#include "kestrel/engine/assets/Resources.h"

namespace KTOV_Lumen::Slot
{

UITemplateRef::UITemplateRef()
    : UILuaTemplateCommon(::Engine::Resources::Load<::Engine::TextAsset>(kCommonPath)),
      UIBaseTpl(::Engine::Resources::Load<::Engine::TextAsset>(kBaseTplPath))
{
}

}  // namespace KTOV_Lumen::Slot
