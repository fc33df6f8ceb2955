// LuaUpdater: calls the Lua globals "Update", "LateUpdate" and "FixedUpdate" in the engine's
// three update phases.
#pragma once

#include <functional>
#include <memory>

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Script
{
class LuaEnv;
}

// Sits on the Lua host's object. The three functions are looked up once per OnInit and then called
// directly every frame (or physics step); what one raises is logged and the binding stays.
class LuaUpdater : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    ~LuaUpdater() override;

    // Each the Lua global of that name, or empty.
    std::function<void(float deltaTime, float unscaledDeltaTime)> luaUpdate;
    std::function<void()> luaLateUpdate;
    std::function<void(float fixedDeltaTime)> luaFixedUpdate;

    void OnInit(const std::shared_ptr<Script::LuaEnv>& luaEnv);
    // Binds the three globals anew; a missing one (or one that is not a function) stays empty.
    void Restart(const std::shared_ptr<Script::LuaEnv>& luaEnv);
    void OnDispose();

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    template <class Fn, class... A>
    void CallBound(Fn& binding, const char* errorPrefix, A... args);

    // Counts rebinds and unbinds, so a call that Lua used to restart the host does not put its
    // old function back.
    unsigned m_Generation = 0;
    // Set while a bound function runs: the flag its call checks, raised if Lua destroys this
    // component meanwhile.
    bool* m_DestroyedFlag = nullptr;
};
