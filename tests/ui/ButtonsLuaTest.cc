// Buttons, toggles, sprite sets and the state handler driven from Lua through a real VM.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/ui/AnimatorStateInOutHandler.h"
#include "kestrel/ui/ButtonSprite.h"
#include "kestrel/ui/MultipleSpriteAsset.h"
#include "kestrel/ui/StateInOutBehavior.h"
#include "kestrel/ui/UIToggle.h"
#include "ui/UiLuaTest.h"

namespace UiTesting
{

using Engine::GameObject;

// Adds nothing to UiLuaTest, so the tests work directly with its VM through env, Eval and Frames.
// Objects are built in C++, handed to Lua as globals and checked from both sides.
class ButtonsLuaTest : public UiLuaTest
{
};

TEST_F(ButtonsLuaTest, LuaConfiguresASpriteButtonAndFlipsAToggle)
{
    // The globals must be set before Eval, since the script reads button, toggle, on and off by
    // name.
    GameObject* door = GameObject::Create("Door");
    door->AddComponent<Engine::SpriteRenderer>();
    door->AddComponent<Engine::BoxCollider>();
    auto* button = door->AddComponent<ButtonSprite>();
    GameObject* tab = GameObject::Create("Tab");
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    auto* toggle = tab->AddComponent<KTOV_Lumen::Slot::UIToggle>();
    env.SetGlobal("button", button);
    env.SetGlobal("toggle", toggle);
    env.SetGlobal("on", on);
    env.SetGlobal("off", off);

    // The old name is read before it is overwritten, so the result starts with the default label
    // "ButtonSprite". Setting isOn to false hides on and leaves off showing, which gives "false
    // true". SetEnabe(false) then shows up in button.enabled, and a pick that finds nothing
    // reaches Lua as nil.
    EXPECT_EQ(Eval(R"(
        local was = button.name
        button.name = 'Gate'
        button.btnType = CS.ButtonSprite.BTN_TYPE.NORMAL
        button.messagerKey = 'OPEN_GATE'
        button.messagerParam = 'north'
        button:SetEnabe(false)
        toggle.m_selectTemplate = on
        toggle.m_notSelectTemplate = off
        toggle.isOn = false
        return was .. ' ' .. tostring(on.activeSelf) .. ' ' .. tostring(off.activeSelf) .. ' ' ..
            tostring(button.enabled) .. ' ' .. tostring(CS.ButtonSprite.GetFirstPickSceneObject(CS.Engine.Vector2(1, 1)))
    )"),
              "ButtonSprite false true false nil");
    // Reading the C++ fields proves that the Lua assignments reached the component and did not
    // stay in a Lua-side table.
    EXPECT_EQ(button->buttonName, "Gate");
    EXPECT_EQ(button->btnType, ButtonSprite::BTN_TYPE::NORMAL);
    EXPECT_EQ(button->messagerKey, "OPEN_GATE");
    EXPECT_EQ(button->messagerParam, "north");
    EXPECT_EQ(door->name(), "Door") << "the label is not the object's name";
}

TEST_F(ButtonsLuaTest, LuaLooksSpritesUpByIndexAndNameAndGetsAnIndexErrorOutside)
{
    // The texture is declared before the sprites that point to it, so it is destroyed after them.
    Engine::Texture2D texture(4, 4, "atlas");
    Engine::Sprite coin(&texture, {0, 0, 4, 4}, {0.5f, 0.5f}, "coin");
    Engine::Sprite gem(&texture, {0, 0, 4, 4}, {0.5f, 0.5f}, "gem");
    KTOV_Lumen::Slot::MultipleSpriteAsset set;
    set.SetSprites({&coin, &gem});
    env.SetGlobal("set", &set);

    // An integer argument picks the index overload and a string the name overload. With two
    // sprites, index 2 is one past the end and must surface as a Lua error that pcall can catch.
    // GetSprite('gem') is nil because nothing here runs OnEnable, while GetSprite_Simple searches
    // without that step. The final true passed to string.find turns patterns off, so the dot in
    // the message is matched literally.
    EXPECT_EQ(Eval(R"(
        local ok, err = pcall(function() return set:GetSprite(2) end)
        return set:GetSprite(1).name .. ' ' .. tostring(set:GetSprite('gem')) .. ' ' ..
            set:GetSprite_Simple('gem').name .. ' ' .. set.Count .. ' ' .. tostring(ok) .. ' ' ..
            tostring(string.find(tostring(err), 'Index was outside the bounds of the array.', 1, true) ~= nil)
    )"),
              "gem nil gem 2 false true");
}

TEST_F(ButtonsLuaTest, LuaPlaysAStateAndHearsItsEnterAndExitOnce)
{
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip open("Open", 0.5f);
    Engine::AnimationClip idle("Idle", 1.0f);
    StateInOutBehavior hook;
    controller.AddClip(&open);
    controller.AddClip(&idle);
    controller.AddBehaviour("Open", &hook);
    controller.AddTransition({"Open", "Idle", ""});
    GameObject* go = GameObject::Create("Hero");
    // The object stays inactive while it is wired, so the handler already has its animator when it
    // is first activated.
    go->SetActive(false);
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(&controller);
    auto* handler = go->AddComponent<AnimatorStateInOutHandler>();
    handler->animator = animator;
    go->SetActive(true);
    env.SetGlobal("handler", handler);

    // The line after PlayAnimation records a marker in the same list, which fixes the order:
    // "in:Open" has to come before it, so the enter callback runs before PlayAnimation returns.
    env.DoString(R"(
        heard = {}
        handler:PlayAnimation('Open', function(s) heard[#heard + 1] = 'in:' .. s end,
            function(s) heard[#heard + 1] = 'out:' .. s end)
        heard[#heard + 1] = tostring(handler.IsAnimatorEnable)
    )");
    // Twenty frames of 0.05 s make 1 s, enough to finish the 0.5 s Open clip and move on to Idle.
    Frames(20, 0.05f);

    // A callback fired twice would add an entry and break the string. The last value shows that
    // the animator is switched off again after the exit.
    EXPECT_EQ(Eval("return table.concat(heard, ',') .. ',' .. tostring(handler.IsAnimatorEnable)"),
              "in:Open,true,out:Open,false");
}

}  // namespace UiTesting
