// ScriptBehaviour: coroutine control; the hooks themselves are called by the World.
#include "kestrel/engine/object/ScriptBehaviour.h"

#include <algorithm>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

// The routine behind a delayed call.
Coroutine RunLater(float delaySeconds, std::function<void()> call)
{
    // StartCoroutine runs the routine up to this wait at once, so `call` cannot run before
    // InvokeAfter has stored the handle.
    co_await WaitForSeconds{delaySeconds};
    call();
}

}  // namespace

CoroutineHandle ScriptBehaviour::StartCoroutine(Coroutine coroutine)
{
    // Only the game object's activity counts here: a disabled component on an active object may
    // still start coroutines.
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

void ScriptBehaviour::InvokeAfter(std::function<void()> call, float delaySeconds)
{
    // The lambda below is built before its handle exists, so it carries a token to find its own
    // entry by.
    const int token = ++m_InvokeTokens;
    CoroutineHandle handle = StartCoroutine(RunLater(delaySeconds,
                                                     [this, token, call = std::move(call)]
                                                     {
                                                         // The entry goes before `call` runs, so a
                                                         // CancelInvoke made inside `call` does not try to
                                                         // stop the routine that is executing it. `call` may
                                                         // also schedule itself again, which gets a new
                                                         // token.
                                                         ForgetInvoke(token);
                                                         call();
                                                     }));
    // A refused start gives an invalid handle, and nothing is recorded for it.
    if (handle.IsValid())
    {
        m_Invokes.emplace_back(token, handle);
    }
}

void ScriptBehaviour::CancelInvoke()
{
    // Stopping may run nothing of ours, but take the list first all the same.
    auto pending = std::move(m_Invokes);
    m_Invokes.clear();
    for (const auto& [token, handle] : pending)
    {
        StopCoroutine(handle);
    }
}

void ScriptBehaviour::ForgetInvoke(int token)
{
    std::erase_if(m_Invokes, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace Engine
