// ScreenUiLuaBindings: exposes safe-area adaption, canvas scaling and input blocking to Lua
// (CS.KTOV_Lumen.Slot.ScreenSafeAreaAdaptionManager, .AvoidClick, .UIBlockPool, ...).
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// Lua reaches an adaption data's entries with GetEntryCount() and GetEntry(index) (0-based, nil
// outside the list), OnRefresh with AddOnRefresh/RemoveOnRefresh, and the count map of AvoidClick
// only tag by tag (GetCount); an entry's CachedAnchorMin/Max read as a Vector2 or nil, and nil
// clears them. Vector2, Vector4 and Color are value classes with x/y(/z/w) or
// r/g/b/a fields.
class ScreenUiLuaBindings
{
public:
    ScreenUiLuaBindings() = delete;

    // Registers these components and the safe-area asset type by name, for scene files (a host
    // that reaches them only by name calls this before loading its first scene).
    static void RegisterTypes();
    // RegisterTypes, then the Lua classes.
    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
