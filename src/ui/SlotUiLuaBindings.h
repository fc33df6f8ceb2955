// SlotUiLuaBindings: exposes the launch bar, the skeletal-animation drivers and the UI skeleton
// graphic to Lua (CS.KTOV_Lumen.Slot.SlotProgressBar, .SpineController, .SkeletonGraphicExtension,
// CS.Platform.Spine.SkeletonGraphic).
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// PlaySpineAnimation is also a method of the graphic (graphic:PlaySpineAnimation(name, loop)).
// SpineController.SetColor takes four numbers (r, g, b, a). Callbacks set from Lua read back as nil.
class SlotUiLuaBindings
{
public:
    SlotUiLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
