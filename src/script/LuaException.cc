// LuaException: message and traceback of a Lua error.
#include "kestrel/script/LuaException.h"

namespace Script
{

LuaException::LuaException(const std::string& message, std::string traceback)
    : Exception(message), m_Traceback(std::move(traceback))
{
}

}  // namespace Script
