// LuaTable: the checks and raw length of a table reference.
#include "kestrel/script/LuaTable.h"

namespace Script
{

void LuaTable::CheckTable() const
{
    if (!m_Cell)
    {
        throw LuaException(kNoVmMessage);
    }
    if (IsNil())
    {
        throw LuaException("attempt to index a nil value");
    }
}

int64_t LuaTable::Length() const
{
    CheckTable();
    LuaState::Entry entry(m_Cell->state);
    if (!lua_checkstack(entry.L(), 1))
    {
        throw LuaException("stack overflow");
    }
    PushTo(entry.L());
    return static_cast<int64_t>(lua_rawlen(entry.L(), -1));
}

}  // namespace Script
