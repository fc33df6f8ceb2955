// SlotUiLuaBindings: the class binder calls, one block per class.
#include "kestrel/ui/SlotUiLuaBindings.h"

#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/ui/SkeletonGraphicExtension.h"

namespace KTOV_Lumen::Slot
{

using Platform::Spine::SkeletonGraphic;
using Script::ClassBinder;
using E = SkeletonGraphicExtension;

namespace
{

// Gives Lua two routes to the same four animation helpers: as methods called on a graphic, and as
// static functions of the extension class. The method route passes through small adapters that
// turn the bound reference into the pointer the helpers take, while the static route registers the
// helpers directly.
float PlayOn(SkeletonGraphic& graphic, const std::string& animationName, bool loop)
{
    return SkeletonGraphicExtension::PlaySpineAnimation(&graphic, animationName, loop);
}

}  // namespace

void SlotUiLuaBindings::Register(Script::LuaEnv& env)
{
    // The extension also reads as a method of the graphic, bound from its declaration first.
    Script::LuaTypeRegistrar(env).Class<SkeletonGraphic>();
    // The unary plus turns each captureless lambda into a plain function pointer.
    // PlayDefaultAnimationAtRandomTime is the one adapter here that returns nothing to Lua.
    ClassBinder<SkeletonGraphic>(env)
        .Method("PlaySpineAnimation", &PlayOn)
        .Method(
            "PlayDefaultAnimation", +[](SkeletonGraphic& g) { return E::PlayDefaultAnimation(&g); })
        .Method(
            "PlayDefaultAnimationAtRandomTime",
            +[](SkeletonGraphic& g) { E::PlayDefaultAnimationAtRandomTime(&g); })
        .Method(
            "AddSpineAnimation", +[](SkeletonGraphic& g, const std::string& name, bool loop, float delay)
                                 { return E::AddSpineAnimation(&g, name, loop, delay); });

    // These take the graphic as an explicit first argument, so no adapter is needed.
    ClassBinder<SkeletonGraphicExtension>(env, "KTOV_Lumen.Slot.SkeletonGraphicExtension")
        .Static("PlaySpineAnimation", &E::PlaySpineAnimation)
        .Static("PlayDefaultAnimation", &E::PlayDefaultAnimation)
        .Static("PlayDefaultAnimationAtRandomTime", &E::PlayDefaultAnimationAtRandomTime)
        .Static("AddSpineAnimation", &E::AddSpineAnimation);
}

}  // namespace KTOV_Lumen::Slot
