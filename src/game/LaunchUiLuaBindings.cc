// LaunchUiLuaBindings: the class binder calls, one block per class.
#include "game/LaunchUiLuaBindings.h"

#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "game/LoadingIconController.h"
#include "game/UINoticeTip.h"
#include "script/ClassBinder.h"
#include "script/EngineLuaBindings.h"
#include "script/LuaEnv.h"

using Script::ClassBinder;

// Gives the Lua environment the classes the launch screens need. The engine's own bindings are
// registered first, then the notice box and the loading spinner, both of which name Engine::Object
// as their base. Each binder chain pairs a Lua name with a C++ member.
void LaunchUiLuaBindings::Register(Script::LuaEnv& env)
{
    Script::EngineLuaBindings::Register(env);

    // UIGameObject is given a getter and a setter, the other properties a getter alone. The unary
    // plus turns a lambda without captures into a plain function pointer.
    ClassBinder<UINoticeTip>(env, "UINoticeTip")
        .Base<::Engine::Object>()
        .StaticProperty(
            "Instance", +[] { return UINoticeTip::Instance(); })
        .StaticProperty("LastClickIndex", &UINoticeTip::LastClickIndex)
        .Property("UIGameObject", &UINoticeTip::UIGameObject, &UINoticeTip::SetUIGameObject)
        .Property("IsShowing", &UINoticeTip::IsShowing)
        .Property("progress", &UINoticeTip::progress)
        .Property("isDone", &UINoticeTip::isDone)
        .Method("ShowOneButtonTip", &UINoticeTip::ShowOneButtonTip)
        .Method("ShowTwoButtonTip", &UINoticeTip::ShowTwoButtonTip)
        .Method("ShowThreeButtonTip", &UINoticeTip::ShowThreeButtonTip)
        .Method("HideTip", &UINoticeTip::HideTip)
        .Method(
            "DestroySelf", +[](UINoticeTip& tip) { tip.DestroySelf(); });

    // Only the two requests are bound; the spinner's state and timing stay in C++.
    ClassBinder<LoadingIconController>(env, "LoadingIconController")
        .Base<::Engine::Object>()
        .Method("Show", &LoadingIconController::Show)
        .Method("Hide", &LoadingIconController::Hide);
}
