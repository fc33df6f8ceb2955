// LaunchUiLuaBindings: exposes the notice box and the loading spinner to Lua (CS.UINoticeTip,
// CS.LoadingIconController).
#pragma once

namespace Script
{
class LuaEnv;
}

// UINoticeTip's actions are Lua functions (nil for none). WaitForResponse, a step of the engine's
// coroutines, is not exposed: Lua waits on isDone (or LastClickIndex) instead.
class LaunchUiLuaBindings
{
public:
    LaunchUiLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
