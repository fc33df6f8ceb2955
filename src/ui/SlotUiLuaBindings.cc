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

namespace
{

float PlayOn(SkeletonGraphic& graphic, const std::string& animationName, bool loop)
{
    return SkeletonGraphicExtension::PlaySpineAnimation(&graphic, animationName, loop);
}

}  // namespace

void SlotUiLuaBindings::Register(Script::LuaEnv& env)
{
    // The extension also reads as a method of the graphic, bound from its declaration first.
    Script::LuaTypeRegistrar(env).Class<SkeletonGraphic>();
    ClassBinder<SkeletonGraphic>(env).Method("PlaySpineAnimation", &PlayOn);

    ClassBinder<SkeletonGraphicExtension>(env, "KTOV_Lumen.Slot.SkeletonGraphicExtension")
        .Static("PlaySpineAnimation", &SkeletonGraphicExtension::PlaySpineAnimation);
}

}  // namespace KTOV_Lumen::Slot
