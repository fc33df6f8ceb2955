// CoroutineScheduler: the running coroutines and what each waits for; engine-internal.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/object/Coroutine.h"

namespace Engine::detail
{

// One started coroutine: its outermost frame, the innermost frame now suspended, its wait.
struct Routine
{
    int id = 0;
    ScriptBehaviour* owner = nullptr;
    Coroutine root;
    Coroutine::Handle leaf;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
    int frame = 0;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

// Owned by the World. Routines are resumed in the order they were started; a routine is never
// resumed in the frame its wait began.
class CoroutineScheduler
{
public:
    CoroutineScheduler() = default;
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;
    ~CoroutineScheduler();

    CoroutineHandle Start(ScriptBehaviour& owner, Coroutine coroutine);
    void Stop(const ScriptBehaviour& owner, CoroutineHandle handle);
    void StopAll(const ScriptBehaviour& owner);
    void Clear();
    // Resumes each routine whose wait is over; once per frame, after Update.
    void Step();
    // Resumes the routines waiting for the end of the frame; once per frame, last.
    void StepEndOfFrame();
    int Count() const;

private:
    void Resume(Routine& routine);
    void Drop(size_t index);
    void Compact();

    std::vector<std::unique_ptr<Routine>> m_Routines;
    int m_NextId = 1;
    int m_Depth = 0;
};

}  // namespace Engine::detail
