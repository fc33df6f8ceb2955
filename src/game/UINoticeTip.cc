// UINoticeTip: binding the view's children, the three button layouts and the recorded answer.
#include "kestrel/game/UINoticeTip.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace
{

using VEX::Kestrel::Core::ArgumentException;

::Engine::GameObject* ChildAt(::Engine::GameObject& view, const char* path)
{
    ::Engine::Transform* child = view.transform()->Find(path);
    // Naming the path here reports a wrongly built view when it is assigned, not later when a tip
    // is shown.
    if (child == nullptr)
    {
        throw ArgumentException("The notice view '" + view.name() + "' has no child '" + path + "'.",
                                "value");
    }
    return child->gameObject();
}

// Finds a component on a child and throws rather than returning null, so callers use the result
// unchecked. The kind only serves the message.
template <class T>
T* ComponentAt(::Engine::GameObject& view, const char* path, const char* kind)
{
    T* component = ChildAt(view, path)->GetComponent<T>();
    if (component == nullptr)
    {
        throw ArgumentException("The notice view's child '" + std::string(path) + "' has no " + kind + ".",
                                "value");
    }
    return component;
}

// References that are unset are skipped, which lets ResetView and the Show methods run without
// checking each part.
void SetShown(const ::Engine::Ref<::Engine::GameObject>& go, bool shown)
{
    if (::Engine::GameObject* object = go.Get())
    {
        object->SetActive(shown);
    }
}

void SetText(const ::Engine::Ref<::Engine::Text>& text, const std::string& value)
{
    if (::Engine::Text* label = text.Get())
    {
        label->SetText(value);
    }
}

}  // namespace

// The strings are the names scripts use, so changing one breaks the scripts that call it.
template <class D>
void UINoticeTip::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.StaticProperty(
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
}

// Both describer types are instantiated here because the template's body is not visible to other
// source files.
template void UINoticeTip::Describe(::Engine::ComponentTypeBuilder<UINoticeTip>&);
template void UINoticeTip::Describe(Script::LuaDescriber<UINoticeTip>&);

::Engine::GameObject* UINoticeTip::UIGameObject() const
{
    return go.Get();
}

void UINoticeTip::SetUIGameObject(::Engine::GameObject* view)
{
    // Assigning the same view again must not reach ResetView, which would hide the buttons and
    // drop the listeners of a tip on screen.
    if (go == view)
    {
        return;
    }
    if (view == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("value");
    }
    // Every child is found before anything is stored, so a bad view changes nothing.
    auto* title = ComponentAt<::Engine::Text>(*view, kTitlePath, "text");
    auto* notice = ComponentAt<::Engine::Text>(*view, kNoticePath, "text");
    auto* oneText = ComponentAt<::Engine::Text>(*view, kButtonOneTextPath, "text");
    auto* twoText = ComponentAt<::Engine::Text>(*view, kButtonTwoTextPath, "text");
    auto* threeText = ComponentAt<::Engine::Text>(*view, kButtonThreeTextPath, "text");
    auto* oneGo = ChildAt(*view, kButtonOneGoPath);
    auto* twoGo = ChildAt(*view, kButtonTwoGoPath);
    auto* threeGo = ChildAt(*view, kButtonThreeGoPath);
    auto* one = ComponentAt<::Engine::Button>(*view, kButtonOnePath, "button");
    auto* two = ComponentAt<::Engine::Button>(*view, kButtonTwoPath, "button");
    auto* three = ComponentAt<::Engine::Button>(*view, kButtonThreePath, "button");

    // Nothing below throws for a missing part, so the view and its parts change together.
    go = view;
    titleText = title;
    noticeText = notice;
    buttonOneText = oneText;
    buttonTwoText = twoText;
    buttonThreeText = threeText;
    buttonOneGo = oneGo;
    buttonTwoGo = twoGo;
    buttonThreeGo = threeGo;
    buttonOne = one;
    buttonTwo = two;
    buttonThree = three;
    // The new view takes over the current visibility, but with all buttons hidden and no
    // listeners; a tip has to be shown again to fill it.
    ResetView(m_IsShowing);
}

// Brings the view to a blank state, shown or hidden. Each Show method begins with it and each
// answered tip ends with it.
void UINoticeTip::ResetView(bool isShow)
{
    m_IsShowing = isShow;
    if (isShow)
    {
        // -1 means no answer yet. It is set only when showing, so hiding after a click keeps the
        // answer for isDone and WaitForResponse.
        s_LastClickIndex = -1;
    }
    ::Engine::GameObject* view = go.Get();
    if (view == nullptr)
    {
        return;
    }
    view->SetActive(isShow);
    SetShown(buttonOneGo, false);
    SetShown(buttonTwoGo, false);
    SetShown(buttonThreeGo, false);
    // Listeners add up, so without this a click would also run the callbacks of earlier tips.
    for (const auto* button : {&buttonOne, &buttonTwo, &buttonThree})
    {
        if (::Engine::Button* b = button->Get())
        {
            b->onClick().RemoveAllListeners();
        }
    }
}

// Connects a button to its action and to the answer it records. The action runs first, the index
// is stored next and the view is hidden last, so a coroutine in WaitForResponse continues only
// after the action has returned.
void UINoticeTip::Bind(const ::Engine::Ref<::Engine::Button>& button, int index, Action action)
{
    ::Engine::Button* target = button.Get();
    if (target == nullptr)
    {
        return;
    }
    ::Engine::Ref<UINoticeTip> self(this);
    target->onClick().AddListener(::Engine::Button::ButtonClickedEvent::Listener::FromCallable(
        [self, index, action = std::move(action)]
        {
            // An empty action is allowed; the click still records its index and closes the tip.
            if (action)
            {
                action();
            }
            s_LastClickIndex = index;
            // Looked up again through the Ref because the action may have destroyed the tip. The
            // index is static and is recorded either way.
            if (UINoticeTip* tip = self.Get())
            {
                tip->ResetView(false);
            }
        }));
}

void UINoticeTip::ShowOneButtonTip(const std::string& title, const std::string& content,
                                   const std::string& btnText, Action callback)
{
    // Without a view nothing is changed, so the previous answer stays in place.
    if (!go)
    {
        VEX::Kestrel::Engine::Log::Error("You should set UIGameObject first!");
        return;
    }
    // Must come before the rest: it hides all buttons and removes listeners, and would undo
    // anything shown or bound earlier.
    ResetView(true);
    // The single button is the second widget, yet it reports index 0.
    SetShown(buttonTwoGo, true);
    SetText(titleText, title);
    SetText(noticeText, content);
    SetText(buttonTwoText, btnText);
    Bind(buttonTwo, 0, std::move(callback));
}

void UINoticeTip::ShowTwoButtonTip(const std::string& title, const std::string& content,
                                   const std::string& btnText1, const std::string& btnText2, Action callback1,
                                   Action callback2)
{
    if (!go)
    {
        VEX::Kestrel::Engine::Log::Error("You should set UIGameObject first!");
        return;
    }
    ResetView(true);
    // Two buttons use the first and third widgets and leave the second hidden.
    SetShown(buttonOneGo, true);
    SetShown(buttonThreeGo, true);
    SetText(titleText, title);
    SetText(noticeText, content);
    SetText(buttonOneText, btnText1);
    SetText(buttonThreeText, btnText2);
    Bind(buttonOne, 0, std::move(callback1));
    // The index follows the order of the arguments, not the widget: the third button reports 1
    // here and 2 in ShowThreeButtonTip.
    Bind(buttonThree, 1, std::move(callback2));
}

void UINoticeTip::ShowThreeButtonTip(const std::string& title, const std::string& content,
                                     const std::string& btnText1, const std::string& btnText2,
                                     const std::string& btnText3, Action callback1, Action callback2,
                                     Action callback3)
{
    if (!go)
    {
        VEX::Kestrel::Engine::Log::Error("You should set UIGameObject first!");
        return;
    }
    ResetView(true);
    SetShown(buttonOneGo, true);
    SetShown(buttonTwoGo, true);
    SetShown(buttonThreeGo, true);
    SetText(titleText, title);
    SetText(noticeText, content);
    SetText(buttonOneText, btnText1);
    SetText(buttonTwoText, btnText2);
    SetText(buttonThreeText, btnText3);
    Bind(buttonOne, 0, std::move(callback1));
    Bind(buttonTwo, 1, std::move(callback2));
    Bind(buttonThree, 2, std::move(callback3));
}

void UINoticeTip::HideTip()
{
    // Only the view's visibility changes; listeners and the recorded answer stay as they are.
    SetShown(go, false);
}

::Engine::Coroutine UINoticeTip::WaitForResponse()
{
    // Checks once per frame, and returns without waiting when an answer is already recorded.
    while (s_LastClickIndex == -1)
    {
        co_await ::Engine::NextFrame{};
    }
}

bool UINoticeTip::isDone() const
{
    // The answer is static and can outlast a view, so without a view the result is false whatever
    // was clicked before.
    return go ? s_LastClickIndex != -1 : false;
}

void UINoticeTip::Dispose()
{
    // The view is an object of its own, held by reference, so it is destroyed here before the base
    // class disposes of the tip.
    if (::Engine::GameObject* view = go.Get())
    {
        ::Engine::Object::Destroy(view);
    }
    ComponentSingleton<UINoticeTip>::Dispose();
}
