// ScreenUiLuaBindings: exposes the plain classes of safe-area adaption and input blocking to Lua
// (CS.KTOV_Lumen.Slot.ScreenSafeAreaAdaptionConfig, .ScreenSafeAreaAdaptionDataEntry, the mode
// enums and BlockerType); run from the UI library's registration entry (UiTypes.h). The
// components declare themselves.
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// An entry's CachedAnchorMin/Max read as a Vector2 or nil, and nil clears them.
class ScreenUiLuaBindings
{
public:
    ScreenUiLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
