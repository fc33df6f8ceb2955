// Pointer events through the event system: the listeners' guard, focus and disable rules, the
// front-to-back ray cast with a hole overlay, and the down/up trigger.
#include <gtest/gtest.h>

#include "kestrel/engine/ui/ExecuteEvents.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/ui/Hole.h"
#include "kestrel/ui/HoleImage.h"
#include "kestrel/ui/ResetText.h"
#include "kestrel/ui/SlotUIEventTrigger.h"
#include "kestrel/ui/UIEventListener.h"
#include "kestrel/ui/UIEventTrigger.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;

// Puts an event system, a canvas and one large probe in place before each test. The probe is
// created first, so later images lie in front of it, and it covers 0 to 1000 on both axes. A
// pointer at (200, 200) or (600, 600) therefore lies over it as well as over a listener, and its
// counters show which events the listener passed on.
class PointerEventsTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        system = MakeEventSystem();
        canvas = MakeCanvas();
        below = MakeImage("Below", canvas, 500, 500, 1000, 1000)->AddComponent<PointerProbe>();
    }

    Engine::EventSystem* system = nullptr;
    GameObject* canvas = nullptr;
    PointerProbe* below = nullptr;
};

TEST_F(PointerEventsTest, AListenerThatIgnoresTheGuardNeitherTakesNorRespectsIt)
{
    GameObject* a = MakeImage("A", canvas, 200, 200, 100, 100);
    GameObject* free = MakeImage("Free", canvas, 600, 600, 100, 100);
    auto* holder = UIEventListener::Get(a);
    auto* ignoring = UIEventListener::Get(free);
    ignoring->ignoreSingleInput = true;
    EXPECT_EQ(UIEventListener::Get(free), ignoring);  // the one already there

    auto downA = PointerOn(a, 0, 200, 200);
    auto downFree = PointerOn(free, 1, 600, 600);
    // The holder has to press first: this press takes the shared guard, and without it the second
    // listener would have nothing to ignore.
    holder->OnPointerDown(downA);
    ignoring->OnPointerDown(downFree);
    ignoring->OnBeginDrag(downFree);
    ignoring->OnDrag(downFree);
    ignoring->OnEndDrag(downFree);
    ignoring->OnPointerUp(downFree);
    // One down came from each listener. Had the second one respected the guard, its press would
    // have been held back and the count would be 1.
    EXPECT_EQ(below->downs, 2);
    // The holder never releases, so the single up is the second listener's.
    EXPECT_EQ(below->ups, 1);
    // singleInput is static and so shared between listeners, while selfInput belongs to one. The
    // release by a listener that never took the guard must leave both set for the holder.
    EXPECT_TRUE(UIEventListener::singleInput);  // still A's
    EXPECT_TRUE(holder->selfInput);
}

TEST_F(PointerEventsTest, LosingFocusOrDisablingDropsThePressesAndTheGuard)
{
    GameObject* a = MakeImage("A", canvas, 200, 200, 100, 100);
    auto* listener = UIEventListener::Get(a);
    auto press = PointerOn(a, 0, 200, 200);
    listener->OnPointerDown(press);
    listener->OnBeginDrag(press);
    player().SendApplicationFocus(false);
    // The loss of focus is checked after a frame has run; the disabling further down takes effect
    // at once and is checked without one.
    Frames(1);
    EXPECT_FALSE(UIEventListener::singleInput);
    EXPECT_TRUE(listener->downPoints.empty());
    EXPECT_TRUE(listener->dragPoints.empty());
    player().SendApplicationFocus(true);

    listener->OnPointerDown(press);
    listener->SetEnabled(false);
    EXPECT_FALSE(UIEventListener::singleInput);
    EXPECT_TRUE(listener->downPoints.empty());
    listener->SetEnabled(true);
    listener->OnPointerUp(press);  // its press was dropped: nothing to pass on
    EXPECT_EQ(below->ups, 0);
    listener->OnPointerDown(press);  // a fresh press, not a repeat that cancels the old one
    // The three downs are the press before the focus loss, the one before the disabling and this
    // one. The up in between was not passed on.
    EXPECT_EQ(below->downs, 3);
}

TEST_F(PointerEventsTest, ADragKeepsAPressFromBecomingLong)
{
    GameObject* a = MakeImage("A", canvas, 200, 200, 100, 100);
    auto* listener = UIEventListener::Get(a);
    auto press = PointerOn(a, 0, 200, 200);
    listener->OnPointerDown(press);
    listener->OnBeginDrag(press);
    // Four frames of 0.25 make one second of holding with the drag still open.
    Frames(4, 0.25f);
    EXPECT_FALSE(listener->isLongPress);
    // Ending the drag gives the pointer up, so the press that goes on is not timed either.
    listener->OnEndDrag(press);
    Frames(3, 0.25f);
    EXPECT_FALSE(listener->isLongPress);
    EXPECT_FALSE(listener->selfInput);
    // Ending the drag clears selfInput but keeps the recorded press, which only its own up, a loss
    // of focus or disabling would drop.
    EXPECT_EQ(listener->downPoints.size(), 1u);
}

TEST_F(PointerEventsTest, TheRayCastGoesFrontToBackAndTheHoleLetsTapsThrough)
{
    auto* button = MakeImage("Button", canvas, 400, 400, 100, 100)->AddComponent<PointerProbe>();
    GameObject* holeObject = MakeImage("Hole", canvas, 400, 400, 120, 120);
    holeObject->AddComponent<KTOV_Lumen::Slot::Hole>();
    // The shade is far larger than the 120 by 120 hole, so it covers both points tapped below.
    // What differs is that (410, 410) lies inside the hole's rect and (900, 900) outside it.
    GameObject* shade = MakeRect("Shade", holeObject, 100, 100, 2000, 2000);
    shade->AddComponent<KTOV_Lumen::Slot::HoleImage>();

    std::vector<Engine::RaycastResult> results;
    system->RaycastAll(PointerOn(nullptr, 0, 410, 410), results);
    std::vector<std::string> names;
    for (const auto& r : results)
    {
        names.push_back(r.gameObject->name());
    }
    // The hole's own image lies inside its rect too, so it lets the tap through as well.
    EXPECT_EQ(names, (std::vector<std::string>{"Button", "Below"}));

    // The same vector is passed again. The shade in front shows that the results of the first cast
    // do not stay ahead of the new ones.
    system->RaycastAll(PointerOn(nullptr, 0, 900, 900), results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().gameObject->name(), "Shade");
    // The probe covers this point too, so there are at least two results, and the one in front has
    // the greater depth.
    EXPECT_GT(results.front().depth, results.back().depth);

    auto e = PointerOn(nullptr, 0, 410, 410);
    // Execute is given the object directly, so no ray cast decides here. It returns true when a
    // handler ran; a disabled component does not count as one, so the second call returns false
    // and the probe stays at one down.
    EXPECT_TRUE(
        Engine::ExecuteEvents::Execute(button->gameObject(), e, &Engine::IPointerDownHandler::OnPointerDown));
    button->SetEnabled(false);
    EXPECT_FALSE(
        Engine::ExecuteEvents::Execute(button->gameObject(), e, &Engine::IPointerDownHandler::OnPointerDown));
    EXPECT_EQ(button->downs, 1);
}

TEST_F(PointerEventsTest, TheDownUpTriggerRunsItsTwoCallbacks)
{
    auto* trigger = MakeImage("T", canvas, 0, 0, 10, 10)->AddComponent<UIEventTrigger>();
    auto e = PointerOn(nullptr, 0, 0, 0);
    trigger->OnPointerDown(e);  // nothing set: nothing runs
    std::string heard;
    trigger->OnDown = [&] { heard += "d"; };
    trigger->OnUp = [&] { heard += "u"; };
    trigger->OnPointerDown(e);
    trigger->OnPointerUp(e);
    EXPECT_EQ(heard, "du");
}

TEST_F(PointerEventsTest, TheSlotTriggerFindsTheFirstEntryOfATypeAndTheTextResets)
{
    // This trigger is a different type from the one in the test above: it keeps a list of entries,
    // each with an event type and a callback, instead of two plain callbacks.
    auto* trigger = MakeImage("T", canvas, 0, 0, 10, 10)->AddComponent<KTOV_Lumen::Slot::UIEventTrigger>();
    EXPECT_EQ(trigger->GetTriggerEvent(Engine::EventTriggerType::PointerClick), nullptr);
    int clicks = 0;
    // The listener is kept in a variable because the same value is given to AddListener and later
    // to RemoveListener.
    const auto count = KTOV_Lumen::Slot::UIEventTrigger::Callback::FromCallable(
        [&](Engine::BaseEventData* data) { clicks += data != nullptr; });
    // No entry for clicks exists yet, so adding the listener also creates one, which becomes the
    // front of the list.
    trigger->AddListener(Engine::EventTriggerType::PointerClick, count);
    auto second = std::make_shared<Engine::EventTrigger::Entry>();
    second->eventID = Engine::EventTriggerType::PointerClick;
    trigger->triggers.push_back(second);
    EXPECT_EQ(trigger->GetTriggerEvent(Engine::EventTriggerType::PointerClick),
              &trigger->triggers.front()->callback);
    auto e = PointerOn(nullptr, 0, 0, 0);
    trigger->OnPointerClick(e);
    trigger->RemoveListener(Engine::EventTriggerType::PointerClick, count);
    trigger->OnPointerClick(e);
    // The first click counts once, since the second entry has no listener of its own. The click
    // after the removal adds nothing.
    EXPECT_EQ(clicks, 1);

    GameObject* label = MakeRect("Label", canvas, 0, 0, 10, 10);
    auto* reset = label->AddComponent<ResetText>();
    // The text field is still unset here, so the call logs a warning that names the object and
    // changes nothing.
    reset->Reset("lost");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{"ResetText on 'Label' has no text."});
    reset->text = label->AddComponent<Engine::Text>();
    reset->text->SetText("99,999");
    reset->Reset("0");
    EXPECT_EQ(reset->text->text(), "0");
}

}  // namespace UiTesting
