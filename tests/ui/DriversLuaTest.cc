// The window animator, the border check and the event trigger driven from Lua through a real VM.
#include <gtest/gtest.h>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/AnimatorListener.h"
#include "kestrel/ui/ClickBorderCheck.h"
#include "kestrel/ui/SlotUIEventTrigger.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiLuaTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;

// Drives UI components from Lua chunks and checks what both sides see. Each test builds its
// objects in C++, publishes them with SetGlobal, and lets a chunk attach callbacks or call
// methods. C++ then sends frames, touches or pointer events, and the outcome is read back through
// Eval or from the component. A global has to be set before the chunk that names it, and whatever
// a later chunk needs must itself be a Lua global, since locals end with their chunk.
class DriversLuaTest : public UiTesting::UiLuaTest
{
protected:
    // Feeds one touch and runs one quarter-second frame for it, so a tap takes two calls, Began
    // then Ended.
    void TouchAt(Engine::TouchPhase phase, float x, float y)
    {
        Engine::Touch touch;
        touch.position = {x, y};
        touch.phase = phase;
        player().AddTouches({touch});
        player().Tick(0.25f);
    }
};

// Everything heard goes through note into one list, so the final string checks the order of the
// reports as well as their number.
TEST_F(DriversLuaTest, LuaOpensAndClosesAWindowAndHearsATapOutside)
{
    WindowRig rig;
    rig.window->OnOpenAnimationCompleted = nullptr;
    rig.window->OnCloseAnimationCompleted = nullptr;
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeImage("Panel", canvas, 500, 500, 200, 200);
    env.SetGlobal("window", rig.window);
    env.SetGlobal("border", panel->AddComponent<KTOV_Lumen::Slot::ClickBorderCheck>());
    // heard and note are globals because the next chunk and the final Eval use them; Window is
    // local, so the next chunk spells out the full path.
    env.DoString(R"(
        heard = {}
        function note(what) heard[#heard + 1] = what end
        local Window = CS.KTOV_Lumen.Slot.SlotWindowAnimator
        window.OnOpenAnimationCompleted = function() note('opened') end
        window.OnCloseAnimationCompleted = function() note('closed') end
        border.BeyondBorderAction = function() note('outside') end
        window:Play(Window.OpenAnimationName, 0, 0)
        note(tostring(window.IsPlaying) .. ' ' .. tostring(window.isOpening))
    )");
    // Half a second brings the open state to its end, so the next chunk finds both flags false and
    // 'opened' already noted.
    Frames(2, 0.25f);
    // Wobble is requested while the close animation runs, so it is turned down with the warning
    // checked at the end, and the close still reports one frame later.
    env.DoString(R"(
        note(tostring(window.IsPlaying) .. ' ' .. tostring(window.isOpening))
        window:Play(CS.KTOV_Lumen.Slot.SlotWindowAnimator.CloseAnimationName, 0, 0)
        window:Play('Wobble', 0, 0)
        note(tostring(window:GetCurrAnimatorStateLength(0)))
    )");
    Frames(1, 0.25f);

    // A release over the panel (the pointer entered it) says nothing; one elsewhere reports.
    Engine::PointerEventData over = PointerOn(panel, 0, 500, 500);
    panel->GetComponent<KTOV_Lumen::Slot::ClickBorderCheck>()->OnPointerEnter(over);
    TouchAt(Engine::TouchPhase::Began, 500, 500);
    TouchAt(Engine::TouchPhase::Ended, 500, 500);
    panel->GetComponent<KTOV_Lumen::Slot::ClickBorderCheck>()->OnPointerExit(over);
    TouchAt(Engine::TouchPhase::Began, 50, 50);
    TouchAt(Engine::TouchPhase::Ended, 50, 50);
    // A touch that merely rests outside adds nothing: the list ends with a single 'outside'.
    TouchAt(Engine::TouchPhase::Stationary, 50, 50);

    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "true true,opened,false false,0.25,closed,outside");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{"Trying to play [Wobble] during open/close animation."});
}

// The count traces as 1 + 10 = 11 after the first press, 21 after the second without bump, and 22
// after the release. The last release and press add nothing.
TEST_F(DriversLuaTest, LuaManagesEventTriggerEntries)
{
    GameObject* go = MakeImage("Button", MakeCanvas(), 0, 0, 10, 10);
    auto* trigger = go->AddComponent<KTOV_Lumen::Slot::UIEventTrigger>();
    env.SetGlobal("trigger", trigger);
    // bump is a global so that a later chunk can hand the very same function to RemoveListener.
    env.DoString(R"(
        local T = CS.Engine.EventTriggerType
        count = 0
        bump = function(data) count = count + 1 end
        trigger:AddListener(T.PointerDown, bump)
        trigger:AddListener(T.PointerDown, function(data) count = count + 10 end)
        trigger:AddListener(T.PointerUp, bump)
    )");
    Engine::PointerEventData e = PointerOn(go, 0, 0, 0);
    trigger->OnPointerDown(e);
    EXPECT_EQ(trigger->triggers.size(), 2u);  // one entry per type
    env.DoString("trigger:RemoveListener(CS.Engine.EventTriggerType.PointerDown, bump)");
    trigger->OnPointerDown(e);
    trigger->OnPointerUp(e);
    env.DoString("trigger:RemoveListenersByType(CS.Engine.EventTriggerType.PointerUp)");
    trigger->OnPointerUp(e);
    // Removing the listeners of a type keeps its entry, so there are still two; only
    // ClearAllListeners empties the list.
    EXPECT_EQ(trigger->triggers.size(), 2u);
    env.DoString("trigger:ClearAllListeners()");
    trigger->OnPointerDown(e);
    EXPECT_TRUE(trigger->triggers.empty());
    EXPECT_EQ(Eval("return tostring(count)"), "22");
}

TEST_F(DriversLuaTest, LuaHearsStateChangesAndPlaysStatesByName)
{
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip spin("Spin", 0.5f);
    controller.AddClip(&spin);
    KTOV_Lumen::Slot::AnimatorStateMachineBehavior onSpin;
    controller.AddBehaviour("Spin", &onSpin);
    GameObject* go = GameObject::Create("Wheel");
    go->SetActive(false);
    go->AddComponent<Engine::Animator>()->SetRuntimeAnimatorController(&controller);
    env.SetGlobal("listener", go->AddComponent<KTOV_Lumen::Slot::AnimatorListener>());
    env.SetGlobal("wrapper", go->AddComponent<KTOV_Lumen::Slot::AnimatorController>());
    go->SetActive(true);
    // No frame runs between Play and the concat, so the enter callback must arrive during the Play
    // call itself. A nil name yields -1.0, printed with its decimal because Lua receives a float,
    // while the layer is an integer and prints as 0.
    EXPECT_EQ(Eval(R"(
        local heard = {}
        listener:SetOnStateEnter(function(animator, info, layer)
            heard[#heard + 1] = tostring(info:IsName('Spin')) .. ' ' .. info.length .. ' ' .. layer ..
                ' ' .. tostring(animator == listener.Animator)
        end)
        local length = wrapper:Play('Spin', false)
        return table.concat(heard, ',') .. ' | ' .. length .. ' ' .. tostring(wrapper:IsName('Spin')) ..
            ' ' .. wrapper:Play(nil, true)
    )"),
              "true 0.5 0 true | 0.5 true -1.0");
}

}  // namespace UiTesting
