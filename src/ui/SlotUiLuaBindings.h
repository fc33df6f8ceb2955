// SlotUiLuaBindings: exposes the skeletal-animation extension to Lua
// (CS.KTOV_Lumen.Slot.SkeletonGraphicExtension, and graphic:PlaySpineAnimation(name, loop) on
// CS.Platform.Spine.SkeletonGraphic); run from the UI library's registration entry (UiTypes.h).
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

class SlotUiLuaBindings
{
public:
    SlotUiLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
