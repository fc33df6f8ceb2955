// AsyncOperation: an engine operation that finishes later, in the player loop, on the main thread.
#pragma once

#include <functional>

#include "kestrel/framework/core/ListenerList.h"

namespace Engine
{

// The common face of the asynchronous asset-bundle and resource operations. An operation never
// finishes inside the call that made it: the player finishes it in a pre-update hook of a later
// frame, sets isDone and progress 1 and then calls its completion handlers in the order added.
// Main thread only.
class AsyncOperation
{
public:
    using Completed = std::function<void(AsyncOperation&)>;

    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool isDone() const { return m_Done; }
    // 0 until done, then 1.
    float progress() const { return m_Done ? 1.0f : 0.0f; }

    // Adds a handler called once when the operation finishes (at once when it has finished
    // already). What a handler throws is logged as an exception entry; the others still run.
    // Returns an id for RemoveCompleted; 0 for a handler that is not kept (empty, or already run).
    int AddCompleted(Completed handler);
    // A handler removed before the operation finishes is never called. Unknown ids do nothing.
    void RemoveCompleted(int id);

protected:
    AsyncOperation() = default;

private:
    friend class AssetBundleStore;

    // Does the operation's work; called once by the store's hook.
    virtual void Execute() = 0;
    // Marks the operation done and calls the handlers.
    void Finish();

    bool m_Done = false;
    VEX::Kestrel::Core::ListenerList<Completed> m_Handlers;
};

}  // namespace Engine
