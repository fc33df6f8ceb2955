// ScriptBehaviour: coroutine control; the hooks themselves are called by the World.
#include "kestrel/engine/object/ScriptBehaviour.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

CoroutineHandle ScriptBehaviour::StartCoroutine(Coroutine coroutine)
{
    if (!gameObject() || !gameObject()->activeInHierarchy())
    {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() +
                        "' is inactive.");
        return {};
    }
    return detail::World::Get().coroutines().Start(*this, std::move(coroutine));
}

void ScriptBehaviour::StopCoroutine(CoroutineHandle handle)
{
    detail::World::Get().coroutines().Stop(*this, handle);
}

void ScriptBehaviour::StopAllCoroutines()
{
    detail::World::Get().coroutines().StopAll(*this);
}

}  // namespace Engine
