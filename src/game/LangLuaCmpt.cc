// LangLuaCmpt: the announcement to Lua and the forwarded moments.
#include "kestrel/game/LangLuaCmpt.h"

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/shell/LuaManager.h"

namespace
{
// Links a settings component to the Lua side. Awake numbers it, stores it in LangManager and runs
// a Lua line that collects it; later enable, disable and destroy go to whatever callbacks are set
// by then. Parameters travel as one string, split and joined on ";".
[[maybe_unused]] const bool s_Joined = Engine::GlobalState::Join(&LangLuaCmpt::ResetIdIndex);
}  // namespace

void LangLuaCmpt::SetParams(const std::optional<std::string>& params)
{
    CurrentParams.clear();
    if (!params || params->empty())
    {
        return;
    }
    size_t from = 0;
    while (true)
    {
        const size_t at = params->find(';', from);
        // "a;;b" gives "a", "" and "b"; a trailing ";" adds one last empty piece.
        CurrentParams.push_back(
            params->substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
        {
            break;
        }
        from = at + 1;
    }
}

std::optional<std::string> LangLuaCmpt::GetParams() const
{
    if (CurrentParams.empty())
    {
        return std::nullopt;
    }
    std::string joined;
    for (size_t i = 0; i < CurrentParams.size(); ++i)
    {
        joined += (i > 0 ? ";" : "") + CurrentParams[i];
    }
    return joined;
}

void LangLuaCmpt::SetMakeId()
{
    Id = std::to_string(++s_IdIndex);
}

void LangLuaCmpt::Awake()
{
    // A component that already has an id is neither renumbered nor announced.
    if (!Id.empty())
    {
        return;
    }
    SetMakeId();
    // Must come before the Lua call, which passes no argument saying which component to collect.
    LangManager::SetLangLuaCmpt(this);
    LuaManager::Instance()->SafeDoString("LanguageManager:GetInstance():CollectLangCmpt()");
}

void LangLuaCmpt::OnEnable()
{
    if (FuncOnEnable)
    {
        FuncOnEnable();
    }
}

void LangLuaCmpt::OnDisable()
{
    if (FuncOnDisable)
    {
        FuncOnDisable();
    }
}

void LangLuaCmpt::OnDestroy()
{
    if (FuncOnDestroy)
    {
        FuncOnDestroy(Id);
    }
}
