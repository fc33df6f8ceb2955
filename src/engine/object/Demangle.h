// DemangledName: a C++ type's readable name, for log entries and error messages.
#pragma once

#include <string>

namespace Engine::detail
{

std::string DemangledName(const char* mangled);

}  // namespace Engine::detail
