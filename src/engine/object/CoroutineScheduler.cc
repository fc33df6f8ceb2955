// CoroutineScheduler and the coroutine awaiters: a routine runs its innermost suspended frame;
// a child that ends hands control back to its parent in the same resume.
#include "kestrel/engine/object/CoroutineScheduler.h"

#include <algorithm>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

// Runs started coroutines from the slots of m_Routines and resumes each one when its recorded wait
// is over. Start runs a coroutine up to its first wait; there WaitAwaiter writes the kind, frame
// and deadline into the shared Routine, which Step and StepEndOfFrame read later to choose what to
// resume. Routine::leaf is the frame to resume: awaiting a child moves it down, a child's end
// moves it back up. A dropped routine leaves a null slot, which Compact erases once no Start or
// step is on the stack, so indices held by outer loops stay valid.
void Coroutine::WaitAwaiter::await_suspend(Handle handle)
{
    detail::Routine* routine = handle.promise().routine;
    routine->leaf = handle;
    routine->wait = kind;
    // Step skips a wait stamped with the current frame, so even WaitForSeconds{0} lasts until the
    // next frame.
    routine->frame = Time::frameCount();
    routine->until = detail::PreciseTime() + static_cast<double>(seconds);
    routine->predicate = std::move(predicate);
}

// The awaiter owns the child frame. A moved-from awaiter holds an empty handle, so the frame is
// destroyed once, at the end of the co_await expression or together with the parent's frame.
Coroutine::ChildAwaiter::~ChildAwaiter()
{
    if (child)
    {
        child.destroy();
    }
}

// The child shares the parent's routine, so a wait inside it is recorded in the same place.
// Returning its handle starts it at once, within the resume that is under way.
std::coroutine_handle<> Coroutine::ChildAwaiter::await_suspend(Handle parent) noexcept
{
    detail::Routine* routine = parent.promise().routine;
    child.promise().routine = routine;
    child.promise().continuation = parent;
    routine->leaf = child;
    return child;
}

void Coroutine::ChildAwaiter::await_resume()
{
    // The child's exception waited in its promise and is rethrown inside the parent, whose own try
    // blocks can catch it. Awaiting an empty Coroutine gets here with no child.
    if (child && child.promise().exception)
    {
        std::rethrow_exception(child.promise().exception);
    }
}

// A child points leaf back at its parent and hands it control. A root has no continuation: control
// returns to Resume, which still reads the promise, so the frame must stay suspended here and not
// destroy itself.
std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle handle) noexcept
{
    promise_type& promise = handle.promise();
    if (promise.continuation)
    {
        promise.routine->leaf = promise.continuation;
        return promise.continuation;
    }
    promise.routine->finished = true;
    return std::noop_coroutine();
}

namespace detail
{

CoroutineScheduler::~CoroutineScheduler()
{
    Clear();
}

CoroutineHandle CoroutineScheduler::Start(ScriptBehaviour& owner, Coroutine coroutine)
{
    if (!coroutine.valid())
    {
        return {};
    }
    auto routine = std::make_unique<Routine>();
    routine->id = m_NextId++;
    routine->owner = &owner;
    routine->root = std::move(coroutine);
    routine->leaf = routine->root.m_Handle;
    routine->root.m_Handle.promise().routine = routine.get();
    Routine& started = *routine;
    m_Routines.push_back(std::move(routine));
    // Copied before the resume, since a coroutine that ends without waiting is dropped in Resume
    // and `started` then refers to nothing. The caller still gets a nonzero id, which Stop no
    // longer finds.
    const CoroutineHandle handle{started.id};
    ++m_Depth;
    Resume(started);
    --m_Depth;
    Compact();
    return handle;
}

void CoroutineScheduler::Resume(Routine& routine)
{
    // Taken before the resume, because the coroutine's code may destroy its owner and
    // routine.owner is a plain pointer.
    Ref<ScriptBehaviour> owner(routine.owner);
    routine.running = true;
    routine.wait = WaitKind::None;
    routine.predicate = nullptr;
    routine.leaf.resume();
    routine.running = false;
    if (routine.finished)
    {
        if (std::exception_ptr error = routine.root.m_Handle.promise().exception)
        {
            World::ReportException(owner.Get(), "coroutine", error);
        }
    }
    if (routine.finished || routine.stopped)
    {
        for (size_t i = 0; i < m_Routines.size(); ++i)
        {
            if (m_Routines[i].get() == &routine)
            {
                Drop(i);
                break;
            }
        }
    }
}

void CoroutineScheduler::Drop(size_t index)
{
    // Releasing the slot first keeps a destructor that reaches the scheduler from seeing it.
    std::unique_ptr<Routine> routine = std::move(m_Routines[index]);
    // Destroying the root frame also destroys the ChildAwaiter suspended in it, and with that the
    // child's frame, so a whole chain of nested coroutines goes at once.
    routine.reset();
}

void CoroutineScheduler::Stop(const ScriptBehaviour& owner, CoroutineHandle handle)
{
    for (size_t i = 0; i < m_Routines.size(); ++i)
    {
        Routine* routine = m_Routines[i].get();
        // Ids start at 1, so an empty handle matches no routine, and a handle passed with another
        // owner does nothing.
        if (routine && routine->id == handle.id && routine->owner == &owner)
        {
            // A frame cannot be destroyed while it executes. It is only marked, and Resume drops
            // it when control comes back.
            if (routine->running)
            {
                routine->stopped = true;
            }
            else
            {
                Drop(i);
            }
            return;
        }
    }
}

void CoroutineScheduler::StopAll(const ScriptBehaviour& owner)
{
    for (size_t i = 0; i < m_Routines.size(); ++i)
    {
        Routine* routine = m_Routines[i].get();
        if (routine && routine->owner == &owner)
        {
            if (routine->running)
            {
                routine->stopped = true;
            }
            else
            {
                Drop(i);
            }
        }
    }
}

void CoroutineScheduler::Clear()
{
    for (size_t i = 0; i < m_Routines.size(); ++i)
    {
        if (m_Routines[i] && !m_Routines[i]->running)
        {
            Drop(i);
        }
    }
    Compact();
}

void CoroutineScheduler::Step()
{
    ++m_Depth;
    const int frame = Time::frameCount();
    // Float deltas that add up to the wait should end it, not the frame after.
    const double now = PreciseTime() + 1e-6;
    // Fixed before the loop: a routine started during this pass lands behind it and has already
    // run to its first wait in Start.
    const size_t count = m_Routines.size();
    for (size_t i = 0; i < count; ++i)
    {
        Routine* routine = m_Routines[i].get();
        if (!routine || routine->running || routine->stopped || routine->frame >= frame)
        {
            continue;
        }
        bool ready = false;
        switch (routine->wait)
        {
            case WaitKind::None:
            case WaitKind::EndOfFrame:
                break;
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                // The deadline is absolute. A 0.5 s wait begun at 2.0 ends at 2.5, and a clock at
                // 2.4999995 already passes, as `now` is then 2.5000005.
                ready = now >= routine->until;
                break;
            case WaitKind::Until:
                try
                {
                    ready = routine->predicate && routine->predicate();
                }
                catch (...)
                {
                    // Stopped, like a coroutine that threw; its owner may be gone with the predicate.
                    World::ReportException(routine->owner, "coroutine wait", std::current_exception());
                    Drop(i);
                    continue;
                }
                break;
        }
        // The predicate may have stopped it.
        routine = m_Routines[i].get();
        if (ready && routine && !routine->stopped)
        {
            Resume(*routine);
        }
    }
    --m_Depth;
    Compact();
}

void CoroutineScheduler::StepEndOfFrame()
{
    ++m_Depth;
    // Unlike the other waits, this one ends in the frame it began; a routine that waits again is
    // past its slot, so it resumes at the next frame's end.
    const size_t count = m_Routines.size();
    for (size_t i = 0; i < count; ++i)
    {
        Routine* routine = m_Routines[i].get();
        if (routine && !routine->running && !routine->stopped && routine->wait == WaitKind::EndOfFrame)
        {
            Resume(*routine);
        }
    }
    --m_Depth;
    Compact();
}

void CoroutineScheduler::Compact()
{
    // Start and both steps raise m_Depth while coroutine code may run. A nested call therefore
    // leaves the null slots alone, and the outermost one erases them.
    if (m_Depth == 0)
    {
        std::erase(m_Routines, nullptr);
    }
}

int CoroutineScheduler::Count() const
{
    return static_cast<int>(std::count_if(m_Routines.begin(), m_Routines.end(),
                                          [](const auto& r) { return r && !r->stopped && !r->finished; }));
}

}  // namespace detail
}  // namespace Engine
