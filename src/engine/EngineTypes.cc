// EngineTypes: the registry's own run of the engine's entry, once per process.
#include "kestrel/engine/EngineTypes.h"

#include "kestrel/engine/object/SceneTypeRegistrar.h"

namespace Engine::detail
{

void RegisterBuiltInComponents()
{
    static const bool s_Registered = []
    {
        SceneTypeRegistrar registrar;
        RegisterEngineTypes(registrar);
        return true;
    }();
    (void)s_Registered;
}

}  // namespace Engine::detail
