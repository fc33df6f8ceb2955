// The UI widgets' behaviour that callers rely on: listener lists, button presses, dropdown and
// input-field notification rules, rect arithmetic, root canvases following the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/Dropdown.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/UIEvent.h"
#include "support/EngineTest.h"

namespace EngineTesting
{

using Listener = Engine::UIEvent<int>::Listener;

namespace
{

// Records what the listeners report, so tests can compare both the order and the arguments of
// calls. First and Second are plain functions and have no captured state, so this log is shared by
// the whole file and the fixture clears it before each test. The other tests build widgets on
// fresh objects, attach capturing listeners and count notifications in local variables.
std::vector<std::string> s_Calls;

void First(int value)
{
    s_Calls.push_back("first " + std::to_string(value));
}

void Second(int value)
{
    s_Calls.push_back("second " + std::to_string(value));
}

}  // namespace

class UiWidgetTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The log outlives a test, so entries left by an earlier one would otherwise appear in the
        // next comparison.
        s_Calls.clear();
    }
};

TEST_F(UiWidgetTest, ListenersRunInOrderAndAreRemovedByIdentity)
{
    Engine::UIEvent<int> event;
    event.AddListener(&First);
    event.AddListener(&Second);
    // Adding the same function again makes a second entry instead of being ignored, so one Invoke
    // calls it twice.
    event.AddListener(&First);
    event.Invoke(1);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first 1", "second 1", "first 1"}));

    EXPECT_TRUE(event.RemoveListener(&First));  // every entry of it
    // The first removal took both entries, so nothing is left to find and the result is false.
    EXPECT_FALSE(event.RemoveListener(&First));
    EXPECT_EQ(event.GetListenerCount(), 1);
    s_Calls.clear();
    event.Invoke(2);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"second 2"}));

    // Two lambdas with the same body are different listeners; a copy is the same one.
    auto lambda = Listener::FromCallable([](int v) { s_Calls.push_back("lambda " + std::to_string(v)); });
    event.AddListener(lambda);
    EXPECT_FALSE(event.RemoveListener(Listener::FromCallable([](int) {})));
    EXPECT_TRUE(event.RemoveListener(lambda));
    event.RemoveAllListeners();
    EXPECT_EQ(event.GetListenerCount(), 0);
}

TEST_F(UiWidgetTest, ListenersChangedDuringInvokeTakeEffectForTheRestOfIt)
{
    Engine::UIEvent<int> event;
    // Kept as one named listener so that every addition shares the same identity.
    Listener added = Listener::FromCallable([](int) { s_Calls.push_back("added"); });
    // This listener changes the list while Invoke is walking it, so Invoke has to tolerate both a
    // removal ahead of it and an addition at the end.
    event.AddListener(Listener::FromCallable(
        [&](int)
        {
            s_Calls.push_back("remover");
            event.RemoveListener(&Second);
            event.AddListener(added);
        }));
    // Added after the remover, so it is still waiting for its turn when it is removed.
    event.AddListener(&Second);
    event.Invoke(0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"remover"}));  // Second removed, "added" not yet run
    s_Calls.clear();
    event.Invoke(0);
    // Removals act at once, additions wait for the next Invoke. The first call added one entry,
    // which runs now; the second call adds another, which stays silent until a third.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"remover", "added"}));
}

TEST_F(UiWidgetTest, AButtonPressReachesTheListenersOnlyWhenItIsUsable)
{
    auto* go = Engine::GameObject::Create("Button");
    auto* button = go->AddComponent<Engine::Button>();
    int clicks = 0;
    button->onClick().AddListener(
        Engine::Button::ButtonClickedEvent::Listener::FromCallable([&] { ++clicks; }));

    EXPECT_TRUE(button->Press());
    // Each state is restored before the next one is tried, so every refusal has a single cause:
    // not interactable, then disabled, then on an inactive object.
    button->SetInteractable(false);
    EXPECT_FALSE(button->Press());
    button->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Press());
    button->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(button->Press());
    go->SetActive(true);
    button->onClick().Invoke();  // a direct invoke ignores the state
    // One from the first Press and one from the direct Invoke; the three refused presses add
    // nothing.
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiWidgetTest, DropdownNotifiesOnlyRealChangesAndKeepsTheValueInRange)
{
    auto* go = Engine::GameObject::Create("Dropdown");
    auto* caption = go->AddComponent<Engine::Text>();
    auto* dropdown = go->AddComponent<Engine::Dropdown>();
    dropdown->SetCaptionText(caption);
    std::vector<int> notified;
    dropdown->onValueChanged().AddListener(Listener::FromCallable([&](int v) { notified.push_back(v); }));

    dropdown->AddOptions(std::vector<std::string>{"English", "Français", "Deutsch"});
    // The value is still 0, so the caption takes the first option as soon as there is one.
    EXPECT_EQ(caption->text(), "English");
    // Only the notification is skipped; the value and the caption both follow.
    dropdown->SetValueWithoutNotify(2);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "Deutsch");
    dropdown->SetValue(2);  // unchanged: no notification
    dropdown->SetValue(0);
    dropdown->SetValue(99);  // clamped to the last option
    dropdown->SetValue(-5);  // clamped to the first
    // Starting from 2: setting 2 changes nothing, 0 is reported, 99 becomes 2 and is reported, -5
    // becomes 0 and is reported. Listeners get the clamped value, not the requested one.
    EXPECT_EQ(notified, (std::vector<int>{0, 2, 0}));

    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text(), "");
    // The request ends as 0, which equals the current value, so no listener runs and the count
    // stays at three.
    dropdown->SetValue(3);  // no options: stays 0
    EXPECT_EQ(notified.size(), 3u);
}

TEST_F(UiWidgetTest, InputFieldNotifiesTextChangesAndEndOfEditing)
{
    auto* go = Engine::GameObject::Create("Input");
    auto* shown = go->AddComponent<Engine::Text>();
    auto* field = go->AddComponent<Engine::InputField>();
    field->SetTextComponent(shown);
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    field->onValueChanged().AddListener(Engine::InputField::OnChangeEvent::Listener::FromCallable(
        [&](std::string t) { changes.push_back(t); }));
    field->onEndEdit().AddListener(
        Engine::InputField::SubmitEvent::Listener::FromCallable([&](std::string t) { ends.push_back(t); }));

    field->SetText("10.0.0.1");
    // The text is already the same, so only the first of the two calls is reported.
    field->SetText("10.0.0.1");
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(shown->text(), "quiet");
    // Reports the current text, even though that text was set without a change notification.
    field->EndEdit();
    EXPECT_EQ(changes, (std::vector<std::string>{"10.0.0.1"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"quiet"}));
}

TEST_F(UiWidgetTest, TypedCharactersPassTheValidatorAtTheEndOfTheText)
{
    auto* field = Engine::GameObject::Create("Input")->AddComponent<Engine::InputField>();
    std::vector<std::string> changes;
    field->onValueChanged().AddListener(Engine::InputField::OnChangeEvent::Listener::FromCallable(
        [&](std::string t) { changes.push_back(t); }));
    // Typed before a validator is set, so it is accepted as it is and leaves no entry in the index
    // list.
    field->TypeCharacter(U'a');
    // A lone surrogate is not a valid character and has no UTF-8 form; the field stores the
    // replacement character U+FFFD in its place.
    field->TypeCharacter(0xD800);
    std::vector<int> indexes;
    // The validator decides what is inserted: 0 rejects the character, another value replaces it,
    // and the same value lets it through.
    field->SetOnValidateInput(
        [&](const std::string& text, int index, char32_t c) -> char32_t
        {
            indexes.push_back(index);
            return c == U'x' ? 0 : (c == U'u' ? U'U' : c);
        });
    // The text holds two characters by now, so 'x' is offered at 2 and rejected. That leaves 'u'
    // at 2 as well; it goes in as 'U', the emoji follows at 3, and 'b' comes at 5.
    field->TypeCharacter(U'x');
    field->TypeCharacter(U'u');
    field->TypeCharacter(U'\U0001F600');
    field->TypeCharacter(U'b');
    EXPECT_EQ(field->text(), "a\uFFFDU\U0001F600b");
    // Positions in UTF-16 units: the emoji counts two.
    EXPECT_EQ(indexes, (std::vector<int>{2, 2, 3, 5}));
    // Five accepted characters give five notifications; the rejected 'x' gives none.
    EXPECT_EQ(changes.size(), 5u);
}

TEST_F(UiWidgetTest, RectSizeFollowsAnchorsOverTheParentAndOffsetsMoveEdges)
{
    auto* parentGo = Engine::GameObject::Create("Parent");
    auto* parent = parentGo->AddComponent<Engine::RectTransform>();
    parent->SetSizeDelta({400, 200});
    auto* childGo = Engine::GameObject::Create("Child");
    childGo->transform()->SetParent(parentGo->transform());
    auto* child = childGo->AddComponent<Engine::RectTransform>();
    int resized = 0;
    // Attached only after parenting, so the counter covers just the setters below.
    child->onDimensionsChanged().AddListener(Engine::UIEvent<>::Listener::FromCallable([&] { ++resized; }));

    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({0.5f, 1});
    // The size is the anchor span over the parent plus the delta: 0.5 * 400 - 20 = 180 wide and 1
    // * 200 + 0 = 200 high.
    child->SetSizeDelta({-20, 0});
    EXPECT_FLOAT_EQ(child->rect().width, 180);
    EXPECT_FLOAT_EQ(child->rect().height, 200);
    EXPECT_FLOAT_EQ(child->rect().x, -90);  // pivot in the middle
    // Each of the three setters changed the resulting size, and each one raised its own event.
    EXPECT_EQ(resized, 3);
    child->SetSizeDelta({-20, 0});
    EXPECT_EQ(resized, 3);  // same size: no event

    child->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(child->rect().width, 50);
    // The anchors still span 200, so a width of 50 needs a delta of 50 - 200 = -150; the anchors
    // themselves are not moved.
    EXPECT_FLOAT_EQ(child->sizeDelta().x, -150);

    // The top edge at 30 below the anchors: the bottom stays where it was.
    const Engine::Vector2 bottom = child->offsetMin();
    // Passes the current x back in, so only the top edge moves.
    child->SetOffsetMax({child->offsetMax().x, -30});
    EXPECT_FLOAT_EQ(child->offsetMax().y, -30);
    EXPECT_EQ(child->offsetMin(), bottom);
}

TEST_F(UiWidgetTest, ARootCanvasFollowsTheScreenANestedOneDoesNot)
{
    auto* rootGo = Engine::GameObject::Create("Root");
    rootGo->AddComponent<Engine::RectTransform>();
    rootGo->AddComponent<Engine::Canvas>();
    auto* nestedGo = Engine::GameObject::Create("Nested");
    // Parented before its Canvas is added, so the canvas already has another one above it.
    nestedGo->transform()->SetParent(rootGo->transform());
    auto* nestedRect = nestedGo->AddComponent<Engine::RectTransform>();
    auto* nested = nestedGo->AddComponent<Engine::Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), rootGo->GetComponent<Engine::Canvas>());

    auto* rootRect = rootGo->GetComponent<Engine::RectTransform>();
    // The root already has the screen's width before any SetSize call in this test.
    EXPECT_FLOAT_EQ(rootRect->rect().width, 1920);
    int resized = 0;
    rootRect->onDimensionsChanged().AddListener(
        Engine::UIEvent<>::Listener::FromCallable([&] { ++resized; }));
    Engine::Screen::SetSize(1080, 2340);
    EXPECT_FLOAT_EQ(rootRect->rect().width, 1080);
    EXPECT_FLOAT_EQ(rootRect->rect().height, 2340);
    // Width and height both changed, yet one screen change raises one event.
    EXPECT_EQ(resized, 1);
    // The nested rect keeps its own size; only the root is driven by the screen.
    EXPECT_EQ(nestedRect->sizeDelta(), (Engine::Vector2{100, 100}));

    Engine::Object::DestroyImmediate(rootGo);
    Engine::Screen::SetSize(800, 600);  // the destroyed canvas no longer listens
    EXPECT_EQ(resized, 1);
}

}  // namespace EngineTesting
