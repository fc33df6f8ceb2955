// GameLuaBindingsLang: the class binder calls for localisation and the resource lookup.
#include "kestrel/game/GameLuaBindingsLang.h"

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/LangLuaCmpt.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/game/ResUtils.h"
#include "kestrel/platform/TMP_FontAsset.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaValue.h"

namespace
{

using Script::ClassBinder;
using Script::LuaValue;

// Lua gets copies as sequences; a language without a display name shows as "".
std::vector<std::string> FullNames()
{
    // Each entry of the source list yields one name, so positions stay in step with it: "English",
    // no name, "Deutsch" becomes "English", "", "Deutsch". Skipping the missing name would shift
    // each later index.
    std::vector<std::string> names;
    for (const std::optional<std::string>& name : LangManager::GetLangFullNameList())
    {
        names.push_back(name.value_or(std::string()));
    }
    return names;
}

// The resource type by the name of its bound class; the type must have a loader.
::Engine::Object* GetResource(const std::string& name, const LuaValue& typeName)
{
    // The Lua state is taken from the argument itself, so the binding needs no captured LuaEnv. A
    // null state skips the search and ends in the exception.
    Script::LuaState* state = typeName.State();
    // Only a Lua string is converted; nil, a number or a table leaves the wanted name empty.
    std::string wanted = typeName.Type() == LUA_TSTRING ? typeName.As<std::string>() : std::string();
    if (state != nullptr)
    {
        // Searches the types that have a loader, not the bound classes, so a class that is bound
        // but has no loader is refused just like an unknown name.
        for (std::type_index type : ::Engine::Resources::LoaderTypes())
        {
            // A type with a loader may have no class bound in this state; the null check below
            // passes over it.
            const Script::ClassInfo* cls = state->Classes().Find(type);
            if (cls != nullptr && cls->name == wanted)
            {
                // The first match ends the search, and the lookup gets the C++ type in place of
                // the name: "Engine.Sprite" arrives as the type index bound under that name.
                return ResUtils::GetResource(name, type);
            }
        }
    }
    throw VEX::Kestrel::Core::ArgumentException("Unknown resource type '" + wanted + "'.", "_ResType");
}

// A class table stands for its class by name (its metatable's __name).
constexpr const char* kGetResourceByClass = R"(
local ResUtils = CS.ResUtils
local byName = ResUtils.GetResource
ResUtils.GetResource = function(name, resType)
    if type(resType) == "table" then
        local meta = getmetatable(resType)
        resType = meta and meta.__name
    end
    return byName(name, resType)
end
)";

}  // namespace

void GameLuaBindingsLang::Register(Script::LuaEnv& env)
{
    // The lambda for GetLangTypeList returns by value, since its deduced return type drops any
    // reference, and the unary plus turns it into a plain function pointer. GetLangFullNameList
    // goes through FullNames, which replaces missing names.
    ClassBinder<LangManager>(env)
        .Constant("LANG_TYPE_KEY", LangManager::LANG_TYPE_KEY)
        .Constant("CONFIG_BASE_FILE", LangManager::CONFIG_BASE_FILE)
        .Constant("CONFIG_CS_TEXT_FILE", LangManager::CONFIG_CS_TEXT_FILE)
        .Constant("CONFIG_CS_IMG_FILE", LangManager::CONFIG_CS_IMG_FILE)
        .Constant("BASE_SHEET_NAME", LangManager::BASE_SHEET_NAME)
        .Constant("CS_TEXT_SHEET_NAME", LangManager::CS_TEXT_SHEET_NAME)
        .Constant("CS_IMG_SHEET_NAME", LangManager::CS_IMG_SHEET_NAME)
        .Static("Initialize", &LangManager::Initialize)
        .Static(
            "GetLangTypeList", +[] { return LangManager::GetLangTypeList(); })
        .Static("GetLangFullNameList", &FullNames)
        .Static("GetLangType", &LangManager::GetLangType)
        .Static("GetLangTypeIndex", &LangManager::GetLangTypeIndex)
        .Static("GetCurLangTypeIndex", &LangManager::GetCurLangTypeIndex)
        .Static("SetLangType", &LangManager::SetLangType)
        .Static("SetLangTypeByIndex", &LangManager::SetLangTypeByIndex)
        .Static("GetBaseData", &LangManager::GetBaseData)
        .Static("GetCurBaseData", &LangManager::GetCurBaseData)
        .Static("GetText", &LangManager::GetText)
        .Static("GetCurText", &LangManager::GetCurText)
        .Static("GetLegacyFont", &LangManager::GetLegacyFont)
        .Static("GetProFont", &LangManager::GetProFont)
        .Static("GetSprite", &LangManager::GetSprite)
        .Static("GetCurSprite", &LangManager::GetCurSprite)
        .Static("GetTexture", &LangManager::GetTexture)
        .Static("GetCurTexture", &LangManager::GetCurTexture)
        .Static("SetLangLuaCmpt", &LangManager::SetLangLuaCmpt)
        .Static("GetLangLuaCmpt", &LangManager::GetLangLuaCmpt);

    ClassBinder<ResUtils>(env).Static("GetResource", &GetResource);
    // Has to run after the ResUtils binding, because the chunk saves the bound GetResource in a
    // local before putting its wrapper in the same place. The wrapper turns a class table into its
    // __name and passes a string on unchanged; a table without a metatable becomes nil and ends in
    // the C++ exception.
    env.DoString(kGetResourceByClass, "GameLuaBindingsLang");
}
