// UIEventListener: makes a UI object on top (an overlay, a decoration) hand the pointer events it
// receives on to every object underneath, with a game-wide single-pointer guard and a long-press
// filter for clicks; UISpecialEventListener, beside it, hands them to the uppermost one only.
#pragma once

#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/EventTrigger.h"
#include "kestrel/engine/ui/PointerEventData.h"

// One pointer at a time for all listeners that do not ignore the guard: a down or begin drag on
// a listener that does not hold it while another does is dropped and not recorded. A press held
// past 0.5 s without dragging swallows its click. Passing on is not re-entrant: an event passed
// on while one is being passed is dropped. Registered as "UIEventListener". Main thread only.
class UIEventListener : public ::Engine::EventTrigger
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::EventTrigger>();
        d.Field("ignoreSingleInput", &UIEventListener::ignoreSingleInput)
            .Field("passObject", &UIEventListener::passObject)
            .Static("Get", &UIEventListener::Get);
    }

    // Runs one kind of handler on one object (see Engine::ExecuteEvents).
    using EventFunction = bool (*)(::Engine::GameObject*, ::Engine::PointerEventData&);

    static constexpr float LongPressSeconds = 0.5f;

    // The listener on the object, added when there is none; null for null.
    static UIEventListener* Get(::Engine::GameObject* go);

    bool isLongPress = false;
    float longPressTime = 0;
    static inline bool singleInput = false;
    bool ignoreSingleInput = false;
    bool selfInput = false;
    std::vector<int> downPoints;
    std::vector<int> dragPoints;
    // For scripts; the listener does not read it.
    ::Engine::Ref<::Engine::GameObject> passObject;
    std::vector<::Engine::RaycastResult> results;
    bool hasPassedEvent = false;

    void OnPointerEnter(::Engine::PointerEventData& eventData) override;
    void OnPointerExit(::Engine::PointerEventData& eventData) override;
    void OnPointerDown(::Engine::PointerEventData& eventData) override;
    void OnPointerUp(::Engine::PointerEventData& eventData) override;
    void OnPointerClick(::Engine::PointerEventData& eventData) override;
    void OnBeginDrag(::Engine::PointerEventData& eventData) override;
    void OnDrag(::Engine::PointerEventData& eventData) override;
    void OnEndDrag(::Engine::PointerEventData& eventData) override;

    // Hands the event to every UI object under its position other than the event's current
    // ray-cast object (this listener's own).
    virtual void PassEvent(::Engine::PointerEventData& eventData, EventFunction handler);

    static void ResetSingleInput() { singleInput = false; }

protected:
    void Update() override;
    void OnDisable() override;

    // Under the re-entry guard: ray casts into results, runs the handler on the objects below
    // (only the first of them with firstOnly) and clears results.
    void PassOn(::Engine::PointerEventData& eventData, EventFunction handler, bool firstOnly);

private:
    // The single-pointer guard of a down or begin drag: false when the event must stop here.
    bool TakeSingleInput();
    void ReleaseSingleInput();
};

// A UIEventListener that hands each event on to the uppermost object underneath only.
// Registered as "UISpecialEventListener". Main thread only.
class UISpecialEventListener : public UIEventListener
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<UIEventListener>();
    }

    void PassEvent(::Engine::PointerEventData& eventData, EventFunction handler) override
    {
        PassOn(eventData, handler, true);
    }
};
