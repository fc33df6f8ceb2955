// The UI's registration for the Lua VMs, compiled once.
#include "kestrel/ui/UiTypes.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace KTOV_Lumen::Slot
{

template void RegisterUiTypes<::Script::LuaTypeRegistrar>(::Script::LuaTypeRegistrar&);

}  // namespace KTOV_Lumen::Slot
