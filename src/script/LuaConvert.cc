// Type names and mismatch errors of LuaConvert, and reading bound objects from the stack.
#include "script/LuaConvert.h"

namespace Script::Convert
{

const char* TypeNameAt(lua_State* L, int idx)
{
    if (ObjectBox* box = ObjectBox::At(L, idx))
    {
        return box->cls->name.c_str();
    }
    return luaL_typename(L, idx);
}

void Mismatch(lua_State* L, int idx, const char* expected)
{
    throw VEX::Kestrel::Core::InvalidCastException(std::string(expected) + " expected, got " + TypeNameAt(L, idx));
}

void Fail(const std::string& message)
{
    throw VEX::Kestrel::Core::InvalidCastException(message);
}

ObjectRef ObjectAt(lua_State* L, int idx, const ClassInfo* cls, const std::string& typeName)
{
    if (cls == nullptr)
    {
        Fail("class '" + typeName + "' is not bound");
    }
    if (lua_isnoneornil(L, idx))
    {
        return {nullptr, nullptr};
    }
    ObjectBox* box = ObjectBox::At(L, idx);
    if (box == nullptr || !box->cls->IsA(cls))
    {
        Mismatch(L, idx, cls->name.c_str());
    }
    void* p = box->Get();
    return {p != nullptr ? box->cls->CastTo(p, cls) : nullptr, box};
}

}  // namespace Script::Convert
