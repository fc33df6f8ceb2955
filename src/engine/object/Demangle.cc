// DemangledName over the C++ ABI's demangler; the mangled name when it cannot be read.
#include "kestrel/engine/object/Demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine::detail
{

std::string DemangledName(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace Engine::detail
