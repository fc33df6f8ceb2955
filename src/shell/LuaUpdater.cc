// LuaUpdater: binding the three Lua globals and calling them, each call guarded on its own.
#include "kestrel/shell/LuaUpdater.h"

#include <exception>
#include <string>
#include <utility>

#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"

using VEX::Kestrel::Engine::Log;

namespace
{

// Looks up three global Lua functions, keeps them in std::function fields and calls them from the
// engine's update phases. Restart clears the fields and binds them anew, OnDispose only clears
// them, and Update, LateUpdate and FixedUpdate pass their own field to CallBound with a log prefix
// and the current times. CallBound runs the function from a local, then consults m_Generation and
// m_DestroyedFlag to decide whether it may put it back. Standard exceptions from binding or
// calling are logged and go no further.
template <class Fn>
void BindGlobal(Fn& binding, Script::LuaEnv& env, const char* name)
{
    try
    {
        binding = env.GetGlobal<Fn>(name);
    }
    catch (const std::exception& e)
    {
        binding = nullptr;
        Log::Error(std::string("[LuaUpdater Restart] The global '") + name +
                   "' is not a function: " + e.what());
    }
}

}  // namespace

template <class Fn, class... A>
void LuaUpdater::CallBound(Fn& binding, const char* errorPrefix, A... args)
{
    if (!binding)
    {
        return;
    }
    // The function is taken out for the call: Lua may restart the host (rebinding or unbinding
    // this very field) or destroy this component while it runs.
    Fn fn = std::move(binding);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly; a nested
    // call through the same field then returns at once.
    binding = nullptr;
    bool destroyed = false;
    // Calls can nest, and the destructor raises just the innermost flag, so the outer one is kept
    // to pass the news on.
    bool* const outer = m_DestroyedFlag;
    m_DestroyedFlag = &destroyed;
    const unsigned generation = m_Generation;
    std::string error;
    try
    {
        fn(args...);
    }
    catch (const Script::LuaException& e)
    {
        error = std::string(errorPrefix) + e.what() + "\n" + e.Traceback();
    }
    catch (const std::exception& e)
    {
        error = std::string(errorPrefix) + e.what() + "\n";
    }
    // After destruction even binding is gone, so this branch touches locals alone.
    if (destroyed)
    {
        if (outer != nullptr)
        {
            *outer = true;
        }
    }
    else
    {
        m_DestroyedFlag = outer;
        // If the count was 4 before the call and Restart made it 5, the new binding stays and fn
        // is dropped.
        if (generation == m_Generation)
        {
            binding = std::move(fn);
        }
    }
    if (!error.empty())
    {
        Log::Error(error);
    }
}

LuaUpdater::~LuaUpdater()
{
    if (m_DestroyedFlag != nullptr)
    {
        *m_DestroyedFlag = true;
    }
}

void LuaUpdater::OnInit(const std::shared_ptr<Script::LuaEnv>& luaEnv)
{
    Restart(luaEnv);
}

void LuaUpdater::Restart(const std::shared_ptr<Script::LuaEnv>& luaEnv)
{
    // Counted even when luaEnv is null, because the unbinding must also outlast a running call.
    ++m_Generation;
    luaUpdate = nullptr;
    luaLateUpdate = nullptr;
    luaFixedUpdate = nullptr;
    if (!luaEnv)
    {
        return;
    }
    BindGlobal(luaUpdate, *luaEnv, "Update");
    BindGlobal(luaLateUpdate, *luaEnv, "LateUpdate");
    BindGlobal(luaFixedUpdate, *luaEnv, "FixedUpdate");
}

void LuaUpdater::OnDispose()
{
    ++m_Generation;
    luaUpdate = nullptr;
    luaLateUpdate = nullptr;
    luaFixedUpdate = nullptr;
}

void LuaUpdater::Update()
{
    CallBound(luaUpdate, "luaUpdate err : ", ::Engine::Time::deltaTime(),
              ::Engine::Time::unscaledDeltaTime());
}

void LuaUpdater::LateUpdate()
{
    CallBound(luaLateUpdate, "luaLateUpdate err : ");
}

void LuaUpdater::FixedUpdate()
{
    CallBound(luaFixedUpdate, "luaFixedUpdate err : ", ::Engine::Time::fixedDeltaTime());
}

void LuaUpdater::OnDestroy()
{
    OnDispose();
}
