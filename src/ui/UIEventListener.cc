// UIEventListener: the pointer bookkeeping, the long press and the pass-on through the event system.
#include "kestrel/ui/UIEventListener.h"

#include <algorithm>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/ui/EventSystem.h"
#include "kestrel/engine/ui/ExecuteEvents.h"

using ::Engine::ExecuteEvents;
using ::Engine::GameObject;
using ::Engine::PointerEventData;

namespace
{

// Relays pointer events from a covering object to the objects below it, with presses and drags
// gated by a guard that a listener can opt out of. A press or begin drag must take the guard, is
// recorded by pointer id and then travels through PassEvent to PassOn, which ray casts and runs
// the handler on the hits. Releases, drags and end drags count only for recorded ids. The static
// singleInput is shared by the listeners, while selfInput marks a holder. Update times presses for
// the click filter and drops held input when focus is lost.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&UIEventListener::ResetSingleInput);

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Erase(std::vector<int>& ids, int id)
{
    // remove only shifts the kept ids forward, so erase has to cut off the tail; an id that is
    // absent leaves the list as it was.
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// One function per handler kind, so that PassEvent can be handed a plain pointer.
bool ExecEnter(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IPointerEnterHandler::OnPointerEnter);
}
bool ExecExit(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IPointerExitHandler::OnPointerExit);
}
bool ExecDown(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IPointerDownHandler::OnPointerDown);
}
bool ExecUp(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IPointerUpHandler::OnPointerUp);
}
bool ExecClick(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IPointerClickHandler::OnPointerClick);
}
bool ExecBeginDrag(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IBeginDragHandler::OnBeginDrag);
}
bool ExecDrag(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IDragHandler::OnDrag);
}
bool ExecEndDrag(GameObject* go, PointerEventData& e)
{
    return ExecuteEvents::Execute(go, e, &::Engine::IEndDragHandler::OnEndDrag);
}

}  // namespace

UIEventListener* UIEventListener::Get(GameObject* go)
{
    if (go == nullptr)
    {
        return nullptr;
    }
    if (auto* listener = go->GetComponent<UIEventListener>())
    {
        return listener;
    }
    return go->AddComponent<UIEventListener>();
}

// The holder may take the guard again, which lets a begin drag follow its own press. Example: A is
// pressed, so singleInput and A's selfInput are true; A's begin drag passes, but a press on B
// finds singleInput true with its own selfInput false and is refused. A listener with
// ignoreSingleInput neither reads nor sets the shared flag, yet still marks selfInput because the
// long-press timer depends on it.
bool UIEventListener::TakeSingleInput()
{
    if (!ignoreSingleInput)
    {
        if (singleInput && !selfInput)
        {
            return false;
        }
        singleInput = true;
    }
    selfInput = true;
    return true;
}

void UIEventListener::ReleaseSingleInput()
{
    if (!ignoreSingleInput)
    {
        singleInput = false;
    }
    selfInput = false;
}

void UIEventListener::OnPointerDown(PointerEventData& eventData)
{
    if (Contains(downPoints, eventData.pointerId))
    {
        Erase(downPoints, eventData.pointerId);
        return;
    }
    // A refused press is not recorded, so its release cannot free the guard another listener holds.
    if (!TakeSingleInput())
    {
        return;
    }
    downPoints.push_back(eventData.pointerId);
    PassEvent(eventData, &ExecDown);
}

void UIEventListener::OnPointerUp(PointerEventData& eventData)
{
    if (!Contains(downPoints, eventData.pointerId))
    {
        return;
    }
    Erase(downPoints, eventData.pointerId);
    // Released before the event is passed on, so handlers run by PassEvent already find the guard
    // free.
    ReleaseSingleInput();
    PassEvent(eventData, &ExecUp);
}

void UIEventListener::OnBeginDrag(PointerEventData& eventData)
{
    // A drag counts only for a pointer whose press was accepted here; a refused press therefore
    // also silences the drag that follows it.
    if (!Contains(downPoints, eventData.pointerId))
    {
        return;
    }
    if (Contains(dragPoints, eventData.pointerId))
    {
        Erase(dragPoints, eventData.pointerId);
        return;
    }
    if (!TakeSingleInput())
    {
        return;
    }
    dragPoints.push_back(eventData.pointerId);
    PassEvent(eventData, &ExecBeginDrag);
}

void UIEventListener::OnDrag(PointerEventData& eventData)
{
    if (Contains(dragPoints, eventData.pointerId))
    {
        PassEvent(eventData, &ExecDrag);
    }
}

void UIEventListener::OnEndDrag(PointerEventData& eventData)
{
    if (!Contains(dragPoints, eventData.pointerId))
    {
        return;
    }
    Erase(dragPoints, eventData.pointerId);
    ReleaseSingleInput();
    PassEvent(eventData, &ExecEndDrag);
}

void UIEventListener::OnPointerEnter(PointerEventData& eventData)
{
    PassEvent(eventData, &ExecEnter);
}

void UIEventListener::OnPointerExit(PointerEventData& eventData)
{
    PassEvent(eventData, &ExecExit);
}

void UIEventListener::OnPointerClick(PointerEventData& eventData)
{
    // isLongPress outlasts the release until the next Update, so a click delivered before then is
    // still held back.
    if (!isLongPress)
    {
        PassEvent(eventData, &ExecClick);
    }
}

void UIEventListener::PassEvent(PointerEventData& eventData, EventFunction handler)
{
    PassOn(eventData, handler, false);
}

void UIEventListener::PassOn(PointerEventData& eventData, EventFunction handler, bool firstOnly)
{
    ::Engine::EventSystem* system = ::Engine::EventSystem::current();
    if (hasPassedEvent || system == nullptr || handler == nullptr)
    {
        return;
    }
    hasPassedEvent = true;
    // The destructor undoes the guard on every way out, a throwing handler included; otherwise
    // hasPassedEvent would stay true and this listener would drop all later events.
    struct Release
    {
        UIEventListener& listener;
        ~Release()
        {
            listener.results.clear();
            listener.hasPassedEvent = false;
        }
    } release{*this};
    system->RaycastAll(eventData, results);
    // A copy: a handler may pass events on through other listeners' lists, not this one.
    const std::vector<::Engine::RaycastResult> below = results;
    GameObject* own = eventData.pointerCurrentRaycast.gameObject.Get();
    for (const ::Engine::RaycastResult& result : below)
    {
        GameObject* target = result.gameObject.Get();
        // Skipping the event's own object keeps its other handlers from getting the same event
        // twice.
        if (target == nullptr || target == own)
        {
            continue;
        }
        // The handler's result is not read: with firstOnly the loop ends at the first eligible
        // object even if that object handled nothing.
        handler(target, eventData);
        if (firstOnly)
        {
            break;
        }
    }
}

void UIEventListener::Update()
{
    const ::Engine::EventSystem* system = ::Engine::EventSystem::current();
    // Once focus is lost the release may not arrive, so the hold and the recorded ids are dropped
    // together; a late release then finds no id and is ignored.
    if (system != nullptr && !system->isFocused() && selfInput)
    {
        selfInput = false;
        singleInput = false;
        downPoints.clear();
        dragPoints.clear();
    }
    if (!downPoints.empty() && dragPoints.empty() && selfInput)
    {
        longPressTime += ::Engine::Time::deltaTime();
        // The comparison is strict: with frames of 0.25 s the second reaches exactly 0.5 and does
        // not count, the third makes it a long press. Starting a drag or releasing resets the
        // time.
        if (longPressTime > LongPressSeconds)
        {
            isLongPress = true;
        }
    }
    else
    {
        isLongPress = false;
        longPressTime = 0;
    }
}

void UIEventListener::OnDisable()
{
    // The shared flag is cleared only by a listener that holds it, so disabling an idle one does
    // not free another's press.
    if (!ignoreSingleInput && selfInput)
    {
        singleInput = false;
    }
    selfInput = false;
    // A press that never sees its release must not block the next one.
    downPoints.clear();
    dragPoints.clear();
}
