// LuaHelpersLuaBindings: binds ScriptType first, since the collections name it.
#include "kestrel/shell/LuaHelpersLuaBindings.h"

#include "kestrel/engine/object/Object.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/ScriptType.h"
#include "kestrel/shell/LuaHelperCollections.h"

void LuaHelpersLuaBindings::Register(Script::LuaEnv& env)
{
    Script::ScriptType::Register(env);
    KTOV_Lumen::Slot::ScriptList::Register(env);
    KTOV_Lumen::Slot::ScriptDictionary::Register(env);
    // obj:IsNull() also on a destroyed object, which reads as null.
    Script::ClassBinder<Engine::Object>(env).Method(
        "IsNull", +[](Engine::Object* obj) { return obj == nullptr; });
}
