// AllTypes: both registrars over every library's entry, and the Lua host's initializer.
#include "kestrel/game/AllTypes.h"

#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Keeps one program entry and gives each registrar the library types first, then that entry's
// types. Install fills the scene registry at once; Bind does the Lua side per VM and reads the
// stored entry when it runs.
AllTypes::ProgramEntry& Program()
{
    static AllTypes::ProgramEntry s_Program;
    return s_Program;
}

}  // namespace

void AllTypes::Install(ProgramEntry program)
{
    if (program.scene != nullptr || program.lua != nullptr)
    {
        // Replaces both pointers together, so an entry with only one set clears the other.
        Program() = program;
    }
    ::Engine::SceneTypeRegistrar scene;
    RegisterAllTypes(scene);
    if (Program().scene != nullptr)
    {
        Program().scene(scene);
    }
    LuaManager::SetEnvInitializer(&AllTypes::Bind);
}

void AllTypes::Bind(Script::LuaEnv& env)
{
    Script::LuaTypeRegistrar lua(env);
    RegisterAllTypes(lua);
    if (Program().lua != nullptr)
    {
        Program().lua(lua);
    }
}

}  // namespace KTOV_Lumen::Slot
