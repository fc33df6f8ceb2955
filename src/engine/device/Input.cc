// Input: queued key changes become this frame's down/up sets; queued touches this frame's list.
#include "kestrel/engine/device/Input.h"

#include <set>
#include <string>
#include <utility>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Turns input that arrives between frames into the picture the getters show during a frame.
// QueueKey and QueueTouches only append to queues; BeginFrame consumes both, so queued input stays
// invisible until the next BeginFrame. Mouse queries are answered from the first touch of the
// frame. Everything lives in one static State without a lock, so feeding and reading must happen
// on the same thread.
struct State
{
    std::set<KeyCode> held;
    std::set<KeyCode> down;
    std::set<KeyCode> up;
    std::vector<std::pair<KeyCode, bool>> queuedKeys;
    std::vector<Touch> touches;
    std::vector<Touch> queuedTouches;
    bool multiTouchEnabled = true;
    Vector2 mousePosition;
};

State& GetState()
{
    static State state;
    return state;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { GetState() = State(); });

// The first touch of this frame, null when there is none.
const Touch* PrimaryTouch()
{
    const auto& touches = GetState().touches;
    return touches.empty() ? nullptr : &touches.front();
}

}  // namespace

bool Input::GetKey(KeyCode key)
{
    return GetState().held.count(key) != 0;
}
bool Input::GetKeyDown(KeyCode key)
{
    return GetState().down.count(key) != 0;
}
bool Input::GetKeyUp(KeyCode key)
{
    return GetState().up.count(key) != 0;
}
int Input::touchCount()
{
    return static_cast<int>(GetState().touches.size());
}
const std::vector<Touch>& Input::touches()
{
    // Refers to the shared list, which the next BeginFrame replaces; copy what must outlast the
    // frame.
    return GetState().touches;
}

Touch Input::GetTouch(int index)
{
    const State& s = GetState();
    if (index < 0 || index >= static_cast<int>(s.touches.size()))
    {
        throw EngineException("Touch index " + std::to_string(index) + " is out of range (" +
                              std::to_string(s.touches.size()) + " touches).");
    }
    return s.touches[static_cast<size_t>(index)];
}

bool Input::GetMouseButton(int button)
{
    const Touch* touch = PrimaryTouch();
    // A touch in its Began phase counts as held too, so this and GetMouseButtonDown are both true
    // in that frame.
    return button == 0 && touch != nullptr && touch->phase != TouchPhase::Ended &&
           touch->phase != TouchPhase::Canceled;
}

bool Input::GetMouseButtonDown(int button)
{
    const Touch* touch = PrimaryTouch();
    return button == 0 && touch != nullptr && touch->phase == TouchPhase::Began;
}

bool Input::GetMouseButtonUp(int button)
{
    const Touch* touch = PrimaryTouch();
    return button == 0 && touch != nullptr &&
           (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled);
}

Vector2 Input::mousePosition()
{
    return GetState().mousePosition;
}

void Input::BeginFrame()
{
    State& s = GetState();
    s.down.clear();
    s.up.clear();
    // Changes are replayed in the order queued, and held decides whether one counts: a repeated
    // press adds nothing to down, and releasing a key that is not held adds nothing to up. A press
    // and release queued together leave the key in both down and up but not in held, so a quick
    // tap is still seen.
    for (const auto& [key, pressed] : s.queuedKeys)
    {
        if (pressed && s.held.insert(key).second)
        {
            s.down.insert(key);
        }
        else if (!pressed && s.held.erase(key) != 0)
        {
            s.up.insert(key);
        }
    }
    s.queuedKeys.clear();
    s.touches = std::move(s.queuedTouches);
    // A moved-from vector has unspecified contents, so it is emptied before new touches are
    // appended.
    s.queuedTouches.clear();
    // Without touches the last position is kept.
    if (!s.touches.empty())
    {
        s.mousePosition = s.touches.front().position;
    }
}

void Input::QueueKey(KeyCode key, bool down)
{
    GetState().queuedKeys.emplace_back(key, down);
}

void Input::QueueTouches(std::vector<Touch> touches)
{
    auto& queued = GetState().queuedTouches;
    queued.insert(queued.end(), touches.begin(), touches.end());
}

bool Input::multiTouchEnabled()
{
    return GetState().multiTouchEnabled;
}

void Input::SetMultiTouchEnabled(bool enabled)
{
    GetState().multiTouchEnabled = enabled;
}

void Input::Reset()
{
    GetState() = State();
}

}  // namespace Engine
