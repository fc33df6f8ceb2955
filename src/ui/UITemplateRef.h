// UITemplateRef: the project asset that names the view generator's two Lua text templates.
#pragma once

#include <string>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/object/Ref.h"

namespace KTOV_Lumen::Slot
{

// A data asset of type "KTOV_Lumen.Slot.UITemplateRef". The project's defaults for both text
// assets are the app package's built-in resources at kCommonPath and kBaseTplPath (a fresh asset
// starts with them; either is empty when the package lacks it). Main thread only.
class UITemplateRef : public ::Engine::ScriptableObject
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptableObject>();
    }

    static constexpr const char* kCommonPath = "UIGenerator/UILuaTemplateCommon";
    static constexpr const char* kBaseTplPath = "UIGenerator/UIBaseTpl";

    UITemplateRef();

    // A Lua module that view templates require by the name "UILuaTemplateCommon".
    ::Engine::Ref<::Engine::TextAsset> UILuaTemplateCommon;
    // The view template.
    ::Engine::Ref<::Engine::TextAsset> UIBaseTpl;
};

}  // namespace KTOV_Lumen::Slot
