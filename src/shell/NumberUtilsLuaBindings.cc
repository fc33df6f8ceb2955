// NumberUtils's Lua side: one GetFormattedInteger that picks its form by the Lua value (an
// integer, a float or a BigInteger, or a BigInteger with a format), and the setters as members
// of the UI text label.
#include <lua.hpp>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/shell/NumberUtils.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using Script::LuaConvert;

// Exposes the number formatting to Lua, both as static functions of NumberUtils and as methods of
// the text label. FormattedOf inspects the Lua value and picks the matching C++ overload; the
// static function and the label's setter share it, so a value reads the same through either.
// Register adds these together with the coin functions.
std::string FormattedOf(lua_State* L, int idx)
{
    // Tested before the general number case, which covers integers too: as a double,
    // 9007199254740993 would lose its last digit and show as 9,007,199,254,740,992.
    if (lua_isinteger(L, idx))
    {
        return NumberUtils::GetFormattedInteger(static_cast<int64_t>(lua_tointeger(L, idx)));
    }
    // lua_isnumber would also accept numeric strings; comparing the type sends those to the
    // BigInteger conversion below.
    if (lua_type(L, idx) == LUA_TNUMBER)
    {
        return NumberUtils::GetFormattedInteger(static_cast<double>(lua_tonumber(L, idx)));
    }
    return NumberUtils::GetFormattedInteger(LuaConvert<BigInteger>::Get(L, idx));
}

int LuaGetFormattedInteger(lua_State* L)
{
    // An explicit nil still counts as an argument, so a nil format selects the two-argument form.
    const int count = lua_gettop(L);
    std::string text;
    if (count == 1)
    {
        text = FormattedOf(L, 1);
    }
    else if (count == 2)
    {
        // With a format the value is read as a BigInteger whatever its Lua type.
        text = NumberUtils::GetFormattedInteger(LuaConvert<BigInteger>::Get(L, 1),
                                                LuaConvert<std::string>::Get(L, 2));
    }
    else
    {
        throw VEX::Kestrel::Core::ArgumentException(
            "GetFormattedInteger takes a value and an optional format.");
    }
    LuaConvert<std::string>::Push(L, text);
    return 1;
}

// label:SetFormattedInteger(n): n an integer or a float.
int LuaSetFormattedInteger(lua_State* L)
{
    Engine::Text* label = LuaConvert<Engine::Text*>::Get(L, 1);
    if (label == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    label->SetText(FormattedOf(L, 2));
    return 0;
}

}  // namespace

void NumberUtils::Register(Script::LuaEnv& env)
{
    // GetKMBCoins is registered with and without the prefix; a nil prefix becomes the empty one.
    // The unary plus turns each lambda into a plain function pointer.
    Script::ClassBinder<NumberUtils>(env)
        .StaticVarargs("GetFormattedInteger", &LuaGetFormattedInteger)
        .Static(
            "GetKMBCoins", +[](double coins, double limit, std::optional<std::string> prefix)
                           { return GetKMBCoins(coins, limit, prefix.value_or("")); })
        .Static(
            "GetKMBCoins", +[](double coins, double limit) { return GetKMBCoins(coins, limit, ""); });
    // These functions take the label first, which is what a colon call in Lua passes as self.
    Script::ClassBinder<Engine::Text>(env)
        .MethodVarargs("SetFormattedInteger", &LuaSetFormattedInteger)
        .Method("SetFormattedBigInteger", &NumberUtils::SetFormattedBigInteger)
        .Method(
            "SetKMBCoins",
            +[](Engine::Text* label, double coins, double limit, std::optional<std::string> prefix)
            { SetKMBCoins(label, coins, limit, prefix.value_or("")); })
        .Method(
            "SetKMBCoins",
            +[](Engine::Text* label, double coins, double limit) { SetKMBCoins(label, coins, limit, ""); });
}

}  // namespace KTOV_Lumen::Slot
