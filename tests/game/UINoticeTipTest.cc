// The notice box: binding a view by its child paths, the one-, two- and three-button layouts, the
// recorded answer and the wait for it, hiding, and disposal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/UINoticeTip.h"
#include "support/ShellTest.h"

namespace
{

// Checks the notice box against a view built from the box's own path constants. A view has to be
// bound before a tip can be shown; showing a tip resets the shared answer index to -1, and a
// button press records the answer, runs the action and hides the view. The tests read that cycle
// through the index, the active flags of the button groups and the listener counts. The box is a
// singleton, so the tip and the index are shared state, while the view is made anew for each test
// and bound by the test itself.
class UINoticeTipTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        tip = UINoticeTip::Instance();
        view = MakeView("NoticeView", "");
    }

    // Walks the path one name at a time and creates only the objects that are not there yet. Paths
    // with a common start, such as those below ContentRoot, therefore end up in one tree instead
    // of several copies.
    Engine::GameObject* Child(Engine::GameObject* parent, const std::string& path)
    {
        Engine::GameObject* at = parent;
        size_t start = 0;
        while (start <= path.size())
        {
            const size_t slash = path.find('/', start);
            // Without a further slash the name runs to the end of the path, and the loop stops
            // after handling it.
            const std::string name =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Engine::Transform* found = at->transform()->Find(name);
            Engine::GameObject* next = found ? found->gameObject() : nullptr;
            if (next == nullptr)
            {
                next = Engine::GameObject::Create(name);
                next->transform()->SetParent(at->transform());
            }
            at = next;
            if (slash == std::string::npos)
            {
                break;
            }
            start = slash + 1;
        }
        return at;
    }

    // The notice view template; `skip` names a child path to leave out.
    Engine::GameObject* MakeView(const char* name, const std::string& skip)
    {
        Engine::GameObject* root = Engine::GameObject::Create(name);
        for (const char* path :
             {UINoticeTip::kTitlePath, UINoticeTip::kNoticePath, UINoticeTip::kButtonOneTextPath,
              UINoticeTip::kButtonTwoTextPath, UINoticeTip::kButtonThreeTextPath})
        {
            // The comparison is by content, because skip is a std::string. Leaving out a button
            // path omits the Button component, but the object itself still exists if a text path
            // runs through it.
            if (path != skip)
            {
                Child(root, path)->AddComponent<Engine::Text>();
            }
        }
        for (const char* path :
             {UINoticeTip::kButtonOnePath, UINoticeTip::kButtonTwoPath, UINoticeTip::kButtonThreePath})
        {
            if (path != skip)
            {
                Child(root, path)->AddComponent<Engine::Button>();
            }
        }
        return root;
    }

    // Lists the groups in the order one, two, three, so {false, true, false} means that only the
    // middle button is shown.
    std::vector<bool> GroupsShown() const
    {
        return {tip->buttonOneGo->activeSelf(), tip->buttonTwoGo->activeSelf(),
                tip->buttonThreeGo->activeSelf()};
    }

    UINoticeTip* tip = nullptr;
    Engine::GameObject* view = nullptr;
};

// Before any tip the shared index is 0; each CTest case runs in a process of its own.
TEST_F(UINoticeTipTest, IsDoneFollowsTheAnswerOnceAViewIsSet)
{
    EXPECT_FALSE(tip->isDone());  // no view
    tip->SetUIGameObject(view);
    // The index is still 0, which counts as an answer, so a freshly bound box is done before any
    // tip was shown.
    EXPECT_TRUE(tip->isDone());
    EXPECT_FLOAT_EQ(tip->progress(), 0);
    EXPECT_FALSE(view->activeSelf());  // bound hidden: no tip is showing

    tip->ShowOneButtonTip("T", "C", "OK", nullptr);
    // -1 stands for "not answered yet" and is what keeps isDone false until a button is pressed.
    EXPECT_EQ(UINoticeTip::LastClickIndex(), -1);
    EXPECT_FALSE(tip->isDone());
    tip->buttonTwo->Press();
    EXPECT_TRUE(tip->isDone());
}

TEST_F(UINoticeTipTest, OneButtonTipUsesTheMiddleButton)
{
    tip->SetUIGameObject(view);
    int pressed = 0;
    tip->ShowOneButtonTip("Notice", "Server is busy", "OK", [&] { ++pressed; });

    EXPECT_TRUE(tip->IsShowing());
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(GroupsShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(tip->titleText->text(), "Notice");
    EXPECT_EQ(tip->noticeText->text(), "Server is busy");
    EXPECT_EQ(tip->buttonTwoText->text(), "OK");

    EXPECT_TRUE(tip->buttonTwo->Press());
    EXPECT_EQ(pressed, 1);
    // The index counts the buttons on show, not their places in the view: the middle button is the
    // only one here and so answers 0.
    EXPECT_EQ(UINoticeTip::LastClickIndex(), 0);
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_FALSE(view->activeSelf());
    EXPECT_EQ(GroupsShown(), (std::vector<bool>{false, false, false}));
    // Answering also removes the listener, so a later press cannot run the action of a finished
    // tip.
    EXPECT_EQ(tip->buttonTwo->onClick().GetListenerCount(), 0);
}

// The same button answers differently by layout. The third button gives 1 in a two-button tip and
// 2 in a three-button tip.
TEST_F(UINoticeTipTest, TwoAndThreeButtonLayoutsAnswerWithTheirIndexes)
{
    tip->SetUIGameObject(view);
    std::vector<int> order;
    tip->ShowTwoButtonTip(
        "T", "C", "Yes", "No", [&] { order.push_back(10); }, [&] { order.push_back(11); });
    EXPECT_EQ(GroupsShown(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(tip->buttonOneText->text(), "Yes");
    EXPECT_EQ(tip->buttonThreeText->text(), "No");
    tip->buttonThree->Press();
    EXPECT_EQ(UINoticeTip::LastClickIndex(), 1);

    struct Case
    {
        Engine::Button* button;
        int index;
    };
    for (const Case& c :
         {Case{tip->buttonOne.Get(), 0}, Case{tip->buttonTwo.Get(), 1}, Case{tip->buttonThree.Get(), 2}})
    {
        // Each press closes the tip, so it has to be shown again for every button.
        tip->ShowThreeButtonTip(
            "T", "C", "A", "B", "C", [&] { order.push_back(20); }, [&] { order.push_back(21); },
            [&] { order.push_back(22); });
        EXPECT_EQ(GroupsShown(), (std::vector<bool>{true, true, true}));
        EXPECT_EQ(tip->buttonTwoText->text(), "B");
        c.button->Press();
        EXPECT_EQ(UINoticeTip::LastClickIndex(), c.index);
    }
    // One entry per press, in press order, proves that each button ran its own action and no
    // other.
    EXPECT_EQ(order, (std::vector<int>{11, 20, 21, 22}));
}

TEST_F(UINoticeTipTest, ANewTipReplacesTheHandlersOfTheLastOne)
{
    tip->SetUIGameObject(view);
    int first = 0;
    tip->ShowTwoButtonTip(
        "T", "C", "Yes", "No", [&] { ++first; }, nullptr);
    tip->ShowOneButtonTip("T", "C", "OK", nullptr);
    EXPECT_EQ(tip->buttonOne->onClick().GetListenerCount(), 0);
    // The middle button has a listener although its action is null, because the press must still
    // record the answer and close the tip.
    EXPECT_EQ(tip->buttonTwo->onClick().GetListenerCount(), 1);
    tip->buttonTwo->Press();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(UINoticeTip::LastClickIndex(), 0);
}

TEST_F(UINoticeTipTest, ShowingWithoutAViewLogsAndChangesNothing)
{
    // The index is compared with its earlier value, since a refused tip must not reset it to -1.
    // SetUp made a view but did not bind it.
    const int before = UINoticeTip::LastClickIndex();
    tip->ShowOneButtonTip("T", "C", "OK", nullptr);
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_EQ(UINoticeTip::LastClickIndex(), before);
    EXPECT_THAT(Messages(Engine::LogType::Error), testing::Contains("You should set UIGameObject first!"));
}

// Hiding only switches the view off. The tip still counts as showing, the index stays at -1 and
// the listener stays attached, so anything waiting for the answer keeps waiting.
TEST_F(UINoticeTipTest, HideTipHidesTheViewButTheWaitGoesOn)
{
    tip->SetUIGameObject(view);
    tip->ShowOneButtonTip("T", "C", "OK", nullptr);
    tip->HideTip();
    EXPECT_FALSE(view->activeSelf());
    EXPECT_TRUE(tip->IsShowing());
    EXPECT_EQ(UINoticeTip::LastClickIndex(), -1);
    EXPECT_EQ(tip->buttonTwo->onClick().GetListenerCount(), 1);
}

TEST_F(UINoticeTipTest, WaitForResponseEndsOnceAButtonIsPressed)
{
    tip->SetUIGameObject(view);
    tip->ShowTwoButtonTip("T", "C", "Yes", "No", nullptr, nullptr);
    bool done = false;
    // An empty behaviour that serves only to host the coroutine.
    struct Waiter : Engine::ScriptBehaviour
    {
    };
    auto* waiter = Engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    // The lambda captures nothing and takes its pointers as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda, which is gone by the time the
    // coroutine resumes.
    waiter->StartCoroutine(
        [](UINoticeTip* t, bool* flag) -> Engine::Coroutine
        {
            co_await t->WaitForResponse();
            *flag = true;
        }(tip, &done));
    // Two frames without an answer show that the wait lasts across frames. After the press, one
    // more frame lets the coroutine run on.
    player().Tick(0.1f);
    player().Tick(0.1f);
    EXPECT_FALSE(done);
    tip->buttonOne->Press();
    player().Tick(0.1f);
    EXPECT_TRUE(done);
}

TEST_F(UINoticeTipTest, AViewMissingAChildIsRefusedAndTheOldOneStays)
{
    tip->SetUIGameObject(view);
    Engine::GameObject* broken = MakeView("Broken", UINoticeTip::kButtonThreePath);
    // The exception is caught by hand because its message matters too: it has to name the path
    // that was not found.
    try
    {
        tip->SetUIGameObject(broken);
        FAIL() << "expected ArgumentException";
    }
    catch (const VEX::Kestrel::Core::ArgumentException& e)
    {
        EXPECT_THAT(e.what(), testing::HasSubstr("ContentRoot/ButtonThree/Button"));
    }
    EXPECT_EQ(tip->UIGameObject(), view);
    // The buttons must still belong to the old view as well; a half-finished switch would leave
    // the box split between two views.
    EXPECT_EQ(
        tip->buttonThree.Get(),
        view->transform()->Find(UINoticeTip::kButtonThreePath)->gameObject()->GetComponent<Engine::Button>());

    // Setting the same view again rebinds nothing (a shown tip stays shown).
    tip->ShowOneButtonTip("T", "C", "OK", nullptr);
    tip->SetUIGameObject(view);
    // Binding hides the view, as the first test shows, so a view that is still active was not
    // bound again.
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(tip->buttonTwo->onClick().GetListenerCount(), 1);
}

TEST_F(UINoticeTipTest, DestroySelfDisposesTheViewAndTheSingleton)
{
    tip->SetUIGameObject(view);
    // These references turn false once their objects are destroyed, which the raw pointers cannot
    // show. The frame after DestroySelf gives the destruction time to take effect.
    Engine::Ref<Engine::GameObject> viewRef(view);
    Engine::Ref<UINoticeTip> tipRef(tip);
    tip->DestroySelf();
    player().Tick(0.016f);
    EXPECT_FALSE(viewRef);
    EXPECT_FALSE(tipRef);
    // The next access makes a fresh instance without a view.
    EXPECT_EQ(UINoticeTip::Instance()->UIGameObject(), nullptr);
}

}  // namespace
