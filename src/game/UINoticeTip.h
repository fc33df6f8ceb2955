// UINoticeTip: the notice box: a title, a text and one, two or three buttons on a view Lua hands over.
#pragma once

#include <functional>
#include <string>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/shell/ComponentSingleton.h"

namespace Engine
{
class GameObject;
class Text;
class Button;
}  // namespace Engine

// Binds to a notice view supplied by Lua, shows a tip, records which button was pressed and lets a
// caller wait for the answer. One instance, kept across scene loads. Main thread only.
class UINoticeTip final : public ComponentSingleton<UINoticeTip>
{
public:
    using Action = std::function<void()>;

    // Paths of the view's children below the view object.
    static constexpr const char* kTitlePath = "BgRoot/BgParent/WinTitle";
    static constexpr const char* kNoticePath = "ContentRoot/NoticeInfo";
    static constexpr const char* kButtonOneTextPath = "ContentRoot/ButtonOne/Button/text";
    static constexpr const char* kButtonTwoTextPath = "ContentRoot/ButtonTwo/Button/text";
    static constexpr const char* kButtonThreeTextPath = "ContentRoot/ButtonThree/Button/text";
    static constexpr const char* kButtonOneGoPath = "ContentRoot/ButtonOne";
    static constexpr const char* kButtonTwoGoPath = "ContentRoot/ButtonTwo";
    static constexpr const char* kButtonThreeGoPath = "ContentRoot/ButtonThree";
    static constexpr const char* kButtonOnePath = "ContentRoot/ButtonOne/Button";
    static constexpr const char* kButtonTwoPath = "ContentRoot/ButtonTwo/Button";
    static constexpr const char* kButtonThreePath = "ContentRoot/ButtonThree/Button";

    ::Engine::Ref<::Engine::GameObject> go;
    ::Engine::Ref<::Engine::Text> titleText;
    ::Engine::Ref<::Engine::Text> noticeText;
    ::Engine::Ref<::Engine::Text> buttonOneText;
    ::Engine::Ref<::Engine::Text> buttonTwoText;
    ::Engine::Ref<::Engine::Text> buttonThreeText;
    ::Engine::Ref<::Engine::Button> buttonOne;
    ::Engine::Ref<::Engine::Button> buttonTwo;
    ::Engine::Ref<::Engine::Button> buttonThree;
    ::Engine::Ref<::Engine::GameObject> buttonOneGo;
    ::Engine::Ref<::Engine::GameObject> buttonTwoGo;
    ::Engine::Ref<::Engine::GameObject> buttonThreeGo;

    ::Engine::GameObject* UIGameObject() const;
    // A different object is stored and bound (every child path must exist below it, else
    // ArgumentException naming the path, and nothing changes); the same object again does nothing.
    void SetUIGameObject(::Engine::GameObject* view);

    // Without a view: the error "You should set UIGameObject first!" and nothing else.
    void ShowOneButtonTip(const std::string& title, const std::string& content, const std::string& btnText,
                          Action callback);
    void ShowTwoButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                          const std::string& btnText2, Action callback1, Action callback2);
    void ShowThreeButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                            const std::string& btnText2, const std::string& btnText3, Action callback1,
                            Action callback2, Action callback3);
    // Hides the view object only; the wait and the handlers stay.
    void HideTip();
    // Ends once a button of the shown tip has been pressed.
    ::Engine::Coroutine WaitForResponse();

    // Index of the last button pressed; -1 while a tip waits; 0 before any tip.
    static int LastClickIndex() { return s_LastClickIndex; }
    bool IsShowing() const { return m_IsShowing; }
    float progress() const { return 0; }
    // False without a view; otherwise whether no tip waits for an answer.
    bool isDone() const;

    // Destroys the view object when there is one.
    void Dispose() override;

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

private:
    void ResetView(bool isShow);
    void Bind(const ::Engine::Ref<::Engine::Button>& button, int index, Action action);

    static inline int s_LastClickIndex = 0;
    bool m_IsShowing = false;
};
