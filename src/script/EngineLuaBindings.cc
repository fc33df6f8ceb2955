// EngineLuaBindings: the engine's registration entry, run for one VM.
#include "script/EngineLuaBindings.h"

#include "engine/EngineTypes.h"
#include "script/LuaEnv.h"
#include "script/LuaTypeRegistrar.h"

namespace Script
{

void EngineLuaBindings::Register(LuaEnv& env)
{
    LuaTypeRegistrar registrar(env);
    ::Engine::RegisterEngineTypes(registrar);
}

}  // namespace Script
