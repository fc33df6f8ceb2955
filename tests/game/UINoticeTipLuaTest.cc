// The Lua exports of the notice box and the spinner: Lua hands the view over, shows a tip with
// Lua actions and reads the answer.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/LoadingIconController.h"
#include "kestrel/game/UINoticeTip.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/ShellTest.h"

namespace
{

// Runs the notice box and the loading spinner from Lua scripts and checks the outcome on the C++
// objects. Each test makes its own VM, registers the game types, and passes the scene objects in
// as globals before the script that uses them. The notice box is reached through its singleton, so
// the script and the C++ checks work on the same instance.
class UINoticeTipLuaTest : public ShellTest::ShellFixture
{
protected:
    // Builds by hand the child names that the notice box looks up when it binds a view, for
    // example ContentRoot/ButtonThree/Button with its "text" child. A renamed child would make the
    // binding fail.
    Engine::GameObject* MakeView()
    {
        Engine::GameObject* view = Engine::GameObject::Create("NoticeView");
        auto child = [](Engine::GameObject* parent, const char* name)
        {
            Engine::GameObject* go = Engine::GameObject::Create(name);
            go->transform()->SetParent(parent->transform());
            return go;
        };
        Engine::GameObject* bgParent = child(child(view, "BgRoot"), "BgParent");
        child(bgParent, "WinTitle")->AddComponent<Engine::Text>();
        Engine::GameObject* content = child(view, "ContentRoot");
        child(content, "NoticeInfo")->AddComponent<Engine::Text>();
        for (const char* group : {"ButtonOne", "ButtonTwo", "ButtonThree"})
        {
            Engine::GameObject* button = child(child(content, group), "Button");
            button->AddComponent<Engine::Button>();
            child(button, "text")->AddComponent<Engine::Text>();
        }
        return view;
    }
};

TEST_F(UINoticeTipLuaTest, LuaShowsATipAndReadsTheAnswer)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    KTOV_Lumen::Slot::RegisterAllTypes(lua);
    // The script assigns this global to UIGameObject, which has to happen before a tip can be
    // shown.
    env.SetGlobal("view", MakeView());
    env.DoString(R"(
        tip = CS.UINoticeTip.Instance
        tip.UIGameObject = view
        pressed = nil
        tip:ShowTwoButtonTip('Title', 'Text', 'Yes', 'No', nil, function() pressed = 'no' end)
    )");
    UINoticeTip* tip = UINoticeTip::Instance();
    EXPECT_EQ(env.DoString("return tostring(tip.isDone)").at(0).As<std::string>(), "false");
    // A two-button tip uses the outer buttons, so 'No' lands on the third one and answers with
    // index 1.
    EXPECT_EQ(tip->buttonThreeText->text(), "No");
    tip->buttonThree->Press();
    EXPECT_EQ(
        env.DoString(
               "return pressed .. ' ' .. CS.UINoticeTip.LastClickIndex .. ' ' .. tostring(tip.IsShowing)")
            .at(0)
            .As<std::string>(),
        "no 1 false");
}

// Show only starts the opening delay, and no frame is ticked here, so Hide has to close a spinner
// that is still waiting.
TEST_F(UINoticeTipLuaTest, LuaShowsAndHidesTheSpinner)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    KTOV_Lumen::Slot::RegisterAllTypes(lua);
    auto* spinner = Engine::GameObject::Create("Spinner")->AddComponent<LoadingIconController>();
    env.SetGlobal("spinner", spinner);
    env.DoString("spinner:Show()");
    EXPECT_EQ(spinner->status(), LoadingIconController::Status::WaitForOpening);
    env.DoString("spinner:Hide()");
    EXPECT_EQ(spinner->status(), LoadingIconController::Status::Closed);
}

}  // namespace
