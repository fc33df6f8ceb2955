// The argument error of bound calls, worded as Lua words its own.
#include "kestrel/script/BoundCall.h"

namespace Script::Detail
{

void BadArgument(int idx, const char* function, const char* detail)
{
    throw VEX::Kestrel::Core::InvalidCastException("bad argument #" + std::to_string(idx) + " to '" +
                                                   (function != nullptr ? function : "?") + "' (" + detail +
                                                   ")");
}

}  // namespace Script::Detail
