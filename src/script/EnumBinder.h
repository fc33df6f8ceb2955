// EnumBinder<E>: exposes an enum's values to Lua as integers under CS.<dotted full name>.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "kestrel/framework/core/TypeName.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaEnv.h"

namespace Script
{

// Enum values are plain integers in Lua (arguments of enum type take integers):
//   EnumBinder<Color>(env).Value("Red", Color::Red);   -- CS.VEX.Kestrel.Core.Color.Red == 0
template <class E>
class EnumBinder
{
    static_assert(std::is_enum_v<E>);

public:
    explicit EnumBinder(LuaEnv& env, const std::string& name = VEX::Kestrel::Core::TypeName<E>())
        : m_State(env.State())
    {
        LuaState::Entry entry(m_State);
        m_Table = m_State->Classes().TablePath(entry.L(), name);
    }

    EnumBinder& Value(const std::string& name, E value)
    {
        LuaState::Entry entry(m_State);
        if (!lua_checkstack(entry.L(), 1))
        {
            throw LuaException("stack overflow");
        }
        LuaConvert<E>::Push(entry.L(), value);
        m_State->Classes().AddValue(entry.L(), m_Table, name);
        return *this;
    }

private:
    std::shared_ptr<LuaState> m_State;
    int m_Table;
};

}  // namespace Script
