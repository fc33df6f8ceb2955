// Coroutine: steps spread over frames, as C++20 coroutines the player resumes once per frame.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace Engine
{

class ScriptBehaviour;

// Waits a coroutine may co_await; nothing else can be awaited.
struct NextFrame
{
};

// Resumes once the scaled clock (Time::time) has advanced by `seconds`; at the earliest next frame.
struct WaitForSeconds
{
    float seconds;
};

// Resumes in the first later frame in which the predicate returns true.
struct WaitUntil
{
    std::function<bool()> predicate;
};

// Resumes at the end of the current frame, after the late updates and the canvases' render call.
struct WaitForEndOfFrame
{
};

namespace detail
{
struct Routine;
class CoroutineScheduler;
enum class WaitKind
{
    None,
    NextFrame,
    Seconds,
    Until,
    EndOfFrame,
};
}  // namespace detail

// Identifies a started coroutine for StopCoroutine; 0 is no coroutine.
struct CoroutineHandle
{
    int id = 0;
    bool IsValid() const { return id != 0; }
};

// The return type of a coroutine function:
//   Coroutine Blink() { while (true) { Toggle(); co_await WaitForSeconds{0.5f}; } }
// Started with ScriptBehaviour::StartCoroutine, or awaited by another coroutine
// (co_await Other();), which runs it at once and continues when it ends, receiving what it
// throws. A coroutine made from a lambda must not capture: the lambda dies before its steps run.
class [[nodiscard]] Coroutine
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Suspends the coroutine and records what it waits for in its routine.
    struct WaitAwaiter
    {
        detail::WaitKind kind;
        float seconds = 0;
        std::function<bool()> predicate;

        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle handle);
        void await_resume() const noexcept {}
    };

    // Runs a child coroutine inside the awaiting one's routine.
    struct ChildAwaiter
    {
        Handle child;

        ChildAwaiter(Handle h) : child(h) {}
        ChildAwaiter(ChildAwaiter&& other) noexcept : child(std::exchange(other.child, {})) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(ChildAwaiter&&) = delete;
        ~ChildAwaiter();

        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle handle) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type
    {
        detail::Routine* routine = nullptr;
        Handle continuation;
        std::exception_ptr exception;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        WaitAwaiter await_transform(NextFrame) const { return {detail::WaitKind::NextFrame, 0, nullptr}; }
        WaitAwaiter await_transform(WaitForSeconds wait) const
        {
            return {detail::WaitKind::Seconds, wait.seconds, nullptr};
        }
        WaitAwaiter await_transform(WaitUntil wait) const
        {
            return {detail::WaitKind::Until, 0, std::move(wait.predicate)};
        }
        WaitAwaiter await_transform(WaitForEndOfFrame) const
        {
            return {detail::WaitKind::EndOfFrame, 0, nullptr};
        }
        ChildAwaiter await_transform(Coroutine&& child) const { return ChildAwaiter(child.Release()); }
    };

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    bool valid() const { return static_cast<bool>(m_Handle); }

private:
    friend class detail::CoroutineScheduler;

    explicit Coroutine(Handle handle) : m_Handle(handle) {}
    Handle Release() { return std::exchange(m_Handle, {}); }
    void Reset()
    {
        if (m_Handle)
        {
            m_Handle.destroy();
            m_Handle = {};
        }
    }

    Handle m_Handle;
};

}  // namespace Engine
