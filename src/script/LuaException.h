// LuaException: a Lua error seen from C++, with the Lua message and the Lua stack traceback.
#pragma once

#include <string>

#include "kestrel/framework/core/Exceptions.h"

namespace Script
{

// Raised when Lua code fails (syntax or run-time error) or when a reference outlives its VM.
// what() is the Lua error message; Traceback() the Lua stack at the point of the error.
class LuaException : public VEX::Kestrel::Core::Exception
{
public:
    explicit LuaException(const std::string& message, std::string traceback = {});

    const std::string& Traceback() const { return m_Traceback; }

    // The message of the error raised when a VM is used after Dispose.
    static constexpr const char* kDisposedMessage = "The Lua VM has been disposed.";

private:
    std::string m_Traceback;
};

}  // namespace Script
