// The UI's registration for the type registry, compiled once.
#include "kestrel/ui/UiTypes.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"

namespace KTOV_Lumen::Slot
{

template void RegisterUiTypes<::Engine::SceneTypeRegistrar>(::Engine::SceneTypeRegistrar&);

}  // namespace KTOV_Lumen::Slot
