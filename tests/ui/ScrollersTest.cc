// The pager, page dots, image carousel, horizontal bar and list settings in a headless scene.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/ScrollRect.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/TweenManager.h"
#include "kestrel/ui/CycleScroll.h"
#include "kestrel/ui/HorizontalScroll.h"
#include "kestrel/ui/NavigationPoint.h"
#include "kestrel/ui/SwitchImage.h"
#include "kestrel/ui/UIScrollList.h"
#include "kestrel/ui/UIVerticalLoopScrollView.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::RectTransform;
using KTOV_Lumen::Slot::CycleScroll;
using KTOV_Lumen::Slot::HorizontalScroll;
using KTOV_Lumen::Slot::NavigationPoint;
using KTOV_Lumen::Slot::ScrollStatus;
using KTOV_Lumen::Slot::SwitchImage;

namespace
{

// Gives null when the object has a plain transform, so it is meant for objects made by MakeRect or
// MakeImage.
RectTransform* RectOf(GameObject* go)
{
    return dynamic_cast<RectTransform*>(go->transform());
}

// Stream output drops trailing zeros, so 400 prints as "400" and 0.7f as "0.7". The expected
// strings rely on this; std::to_string would print 400.000000.
std::string Num(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// Builds pagers and dots and turns their state into short strings, so one comparison covers order,
// position and alpha together. Tests read the callbacks through Heard, which also empties the
// record for the next step.
class ScrollersTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first because the lines after it already register types and create
        // objects in the engine.
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
        canvas = MakeCanvas();
    }

    // A pager 400 px wide over panels P0, P1, ... with linear curves, started; its page changes
    // and spring-backs go to `heard`, with the content's x at that moment.
    CycleScroll* MakePager(int panels, int pages)
    {
        GameObject* go = MakeRect("Pager", canvas, 0, 0, 400, 300);
        // The member is replaced by each new pager. The callbacks and Layout read it, so with two
        // pagers alive they would report the later one's content.
        content = RectOf(MakeRect("Content", go, 0, 0, 400, 300));
        for (int i = 0; i < panels; ++i)
        {
            // The panels are 100 wide here, yet the pager places them 400 apart, so the positions
            // in Layout come from the pager and not from this setup.
            MakeRect("P" + std::to_string(i), content->gameObject(), 0, 0, 100, 300);
        }
        auto* pager = go->AddComponent<CycleScroll>();
        // Everything the pager reads at its start has to be set before the tick at the end of this
        // method.
        pager->content = content;
        pager->pageCount = pages;
        // Linear curves make positions easy to work out: halfway through a move is halfway along
        // the distance.
        pager->animationCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        pager->backCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        pager->OnPageChanged = [this](int panel, int page, bool next)
        {
            // The x is read inside the callback, which shows whether the change was announced
            // before or after the content moved.
            heard.push_back("changed(" + std::to_string(panel) + "," + std::to_string(page) + "," +
                            (next ? "true" : "false") + ")@" + Num(content->anchoredPosition().x));
        };
        pager->OnDragBack = [this] { heard.push_back("back@" + Num(content->anchoredPosition().x)); };
        // Starts the pager without letting time pass, so tests begin at rest.
        player().Tick(0);
        return pager;
    }

    // The pages shown, first to last.
    static std::string Shown(const CycleScroll& pager, int panels, int pages)
    {
        std::string text;
        for (int i = 0; i < panels; ++i)
        {
            // The panels show consecutive pages, so only the first is asked for and the rest wrap:
            // first 4 of 5 pages gives 4, 0, 1. The page count must not be zero.
            text += (i ? "," : "") + std::to_string((pager.GetCurrShowFirstPageIndex() + i) % pages);
        }
        return text;
    }

    // The panels in sibling order with their x, and the content's x.
    std::string Layout() const
    {
        std::string text;
        // Walks the sibling order because turning a page moves a panel from one end to the other;
        // a name in a new place shows the recycling.
        for (int i = 0; i < content->childCount(); ++i)
        {
            auto* panel = dynamic_cast<RectTransform*>(content->GetChild(i));
            text += panel->name() + "@" + Num(panel->anchoredPosition().x) + " ";
        }
        return text + "content@" + Num(content->anchoredPosition().x);
    }

    std::string Heard()
    {
        std::string text;
        for (const std::string& h : heard)
        {
            text += (text.empty() ? "" : " ") + h;
        }
        // Emptied on each call, so a test sees just what happened since it last asked, and an
        // empty string means that nothing was reported.
        heard.clear();
        return text;
    }

    static Engine::PointerEventData Drag(float dx)
    {
        Engine::PointerEventData e;
        // Only the horizontal movement is set. OnEndDrag takes it as the flick speed; how far the
        // page was dragged comes from the content's position instead.
        e.delta = {dx, 0};
        return e;
    }

    // Dots: `count` background and highlight children under two contents (images), and the
    // navigation point over them.
    NavigationPoint* MakeDots(int bgChildren, int frontChildren)
    {
        GameObject* go = MakeRect("Dots", canvas, 0, 0, 200, 20);
        GameObject* bg = MakeRect("Bg", go, 0, 0, 200, 20);
        GameObject* front = MakeRect("Front", go, 0, 0, 200, 20);
        for (int i = 0; i < bgChildren; ++i)
        {
            // A count of zero leaves the content with no child to clone, which the tests use to
            // provoke the warning.
            MakeImage("B" + std::to_string(i), bg, 0, 0, 10, 10);
        }
        for (int i = 0; i < frontChildren; ++i)
        {
            MakeImage("F" + std::to_string(i), front, 0, 0, 10, 10);
        }
        auto* dots = go->AddComponent<NavigationPoint>();
        dots->bgContent = RectOf(bg);
        dots->frontContent = RectOf(front);
        return dots;
    }

    static std::string Alphas(const NavigationPoint& dots)
    {
        std::string text;
        // Goes through the highlight list and not the children, so a dot that is hidden but still
        // listed appears as well.
        for (const auto& dot : dots.frontImages)
        {
            text += (text.empty() ? "" : ",") + Num(dot->color().a);
        }
        return text;
    }

    GameObject* canvas = nullptr;
    // Content of the pager made last. It dies with that pager, so make a new one before reading it
    // again.
    RectTransform* content = nullptr;
    std::vector<std::string> heard;
};

// Each row runs a whole scenario and returns its trace as one string. The rows share the canvas
// and the record of callbacks, so the pager rows drain Heard before they end.
TEST_F(ScrollersTest, DoneWhenTable)
{
    struct Row
    {
        const char* name;
        std::function<std::string()> run;
        std::string expect;
    };
    const std::vector<Row> rows = {
        {"3 panels, 5 pages, page 0; MoveToNext",
         [this]
         {
             CycleScroll* pager = MakePager(3, 5);
             std::string before = Shown(*pager, 3, 5) + " | " + Layout();
             // P0 goes from the front to the back, which shifts the other panels 400 to the left.
             // The content jumps from 0 to 400 at the same moment, so P1 stays where it was on
             // screen and then slides in.
             pager->MoveToNext();
             // Heard inside the call, with the content still at rest: before any sliding.
             std::string after = Heard() + " | " + Shown(*pager, 3, 5) + " | " + Layout();
             // A slide takes 0.5 s, so one quarter second covers half of the way, 400 to 200.
             Frames(1, 0.25f);
             after += " | " + Num(content->anchoredPosition().x);
             Frames(2, 0.25f);
             return before + " || " + after + " | " + Layout() + " | " + Heard();
         },
         "4,0,1 | P0@0 P1@400 P2@800 content@0 || changed(1,1,true)@0 | 0,1,2 | "
         "P1@0 P2@400 P0@800 content@400 | 200 | P1@0 P2@400 P0@800 content@0 | "},
        {"end drag, panel 400: 30 px right, d 0.2; 210 px; at rest, d -0.8",
         [this]
         {
             std::string text;
             // The first case is too slow and too short, 0.2 and 30 px, so it springs back. The
             // second passes the 200 px limit and goes to the previous page, 0 to 4. The third is
             // a flick at rest and goes to the next.
             for (auto [x, d] : {std::pair{30.0f, 0.2f}, {210.0f, 0.2f}, {0.0f, -0.8f}})
             {
                 CycleScroll* pager = MakePager(3, 5);
                 content->SetAnchoredPosition({x, 0});
                 Engine::PointerEventData e = Drag(d);
                 pager->OnBeginDrag(e);
                 pager->OnEndDrag(e);
                 // One second is twice the length of a move, so the content has settled before its
                 // position is read.
                 Frames(4, 0.25f);
                 text += Heard() + " page " + std::to_string(pager->GetCurrPageIndex()) + " at " +
                         Num(content->anchoredPosition().x) + "; ";
                 // Removes the pager at once, so that it takes no part in the frames of the next
                 // case.
                 Engine::Object::DestroyImmediate(pager->gameObject());
             }
             return text;
         },
         "back@30 page 0 at 0; changed(2,4,false)@210 page 4 at 0; changed(1,1,true)@0 page 1 at 0; "},
        {"SetMaxPage(0), MoveToNext; 4 dots, page 0, -0.5",
         [this]
         {
             CycleScroll* pager = MakePager(3, 5);
             // With no pages the panel still turns, from 0 to 1, but every page index stays 0 and
             // no division by zero may happen.
             pager->SetMaxPage(0);
             pager->MoveToNext();
             Frames(3, 0.25f);
             std::string text = Heard() + " page " + std::to_string(pager->GetCurrPageIndex()) + " shows " +
                                std::to_string(pager->GetCurrShowFirstPageIndex()) + ".." +
                                std::to_string(pager->GetCurrShowLastPageIndex());
             NavigationPoint* dots = MakeDots(1, 1);
             dots->SetMaxPage(4);
             // Half a page backwards from page 0 wraps to the last dot, so dots 0 and 3 share the
             // light equally.
             dots->SetProgress(-0.5f);
             return text + " | " + Alphas(*dots);
         },
         "changed(1,0,true)@0 page 0 shows 0..0 | 0.5,0,0,0.5"},
        {"HorizontalScroll 1800/s, 1000 to 200, 60 fps",
         [this]
         {
             GameObject* go = MakeRect("Bar", canvas, 0, 0, 1000, 100);
             auto* bar = go->AddComponent<HorizontalScroll>();
             bar->SetOpenCloseSpeed(1800);
             bar->SetWidth(1000);
             // Frames are counted from 1, so 0 can stand for "not reported yet" and also keeps the
             // loop running.
             int reportFrame = 0;
             int frame = 0;
             float before = 0;
             bar->SetOnCloseCompleteListener([&] { reportFrame = frame; });
             bar->Close();
             // Each frame moves 1800 / 60 = 30 px. After 26 frames the width is 1000 - 780 = 220;
             // the next step would give 190 and is held at 200, where the close is reported. The
             // bound of 40 ends the loop if no report comes.
             for (frame = 1; frame <= 40 && reportFrame == 0; ++frame)
             {
                 before = bar->Width();
                 player().Tick(1.0f / 60);
             }
             return "report in frame " + std::to_string(reportFrame) + " from " + Num(before) + " at " +
                    Num(bar->Width()) + (bar->Status() == ScrollStatus::Static ? " static" : " moving");
         },
         "report in frame 27 from 220 at 200 static"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.run(), row.expect) << row.name;
    }
    // Checked once for all the rows, since a logged exception would not show in the strings they
    // return.
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

// Negative indices wrap upwards: -6 of 5 leaves -1, plus 5 is 4. A range of zero gives 0 in all
// three columns. INT_MAX of 2 wraps to 1 and its neighbours are both 0; adding 1 to the raw index
// would overflow an int.
TEST_F(ScrollersTest, CircleIndicesWrapByEuclideanModulo)
{
    struct Case
    {
        int index;
        int range;
        int cast;
        int next;
        int previous;
    };
    const std::vector<Case> cases = {
        {0, 5, 0, 1, 4}, {4, 5, 4, 0, 3},  {7, 5, 2, 3, 1},       {-1, 5, 4, 0, 3},      {-6, 5, 4, 0, 3},
        {3, 0, 0, 0, 0}, {-3, 0, 0, 0, 0}, {INT_MAX, 2, 1, 0, 0}, {INT_MIN, 3, 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        // Names the index and range in a failure, as all cases share the same three checks.
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.range));
        EXPECT_EQ(CycleScroll::CastIndex2CircleIndex(c.index, c.range), c.cast);
        EXPECT_EQ(CycleScroll::CalcCircleIndex(c.index, true, c.range), c.next);
        EXPECT_EQ(CycleScroll::CalcCircleIndex(c.index, false, c.range), c.previous);
    }
}

// With an even number of panels the "middle" is the second one, so page 0 has page 4 before it and
// pages 1 and 2 after it. The content is widened to hold all the panels: 4 * 400 = 1600.
TEST_F(ScrollersTest, PagerShowsTheCurrentPageInTheMiddlePanel)
{
    CycleScroll* pager = MakePager(4, 5);
    EXPECT_EQ(Shown(*pager, 4, 5), "4,0,1,2");
    EXPECT_EQ(pager->GetCurrShowLastPageIndex(), 2);
    EXPECT_EQ(Layout(), "P0@0 P1@400 P2@800 P3@1200 content@0");
    EXPECT_EQ(content->sizeDelta().x, 1600);
}

TEST_F(ScrollersTest, PressesDuringASlideRecycleAsTheContentPassesRest)
{
    CycleScroll* pager = MakePager(3, 5);
    pager->MoveToNext();
    Frames(1, 0.25f);  // content at 200 of 400 -> 0
    // Presses during a slide only extend the move. Their page changes wait, so just the first one
    // has been heard at this point.
    pager->MoveToNext();
    pager->MoveToNext();
    EXPECT_EQ(Heard(), "changed(1,1,true)@0");
    // Two pages still to turn, 200 -> -800 in 0.5 s: each turns as the content passes rest.
    Frames(8, 0.125f);
    // Each 0.125 s step is 250 px. The first goes from 200 to -50, turns a page and adds 400,
    // giving 350. Two more steps lead to 100 and then -150, which turns again to 250, and the last
    // step ends at 0.
    EXPECT_EQ(Heard(), "changed(2,2,true)@-50 changed(0,3,true)@-150");
    EXPECT_EQ(pager->GetCurrPageIndex(), 3);
    EXPECT_EQ(Layout(), "P0@0 P1@400 P2@800 content@0");
    EXPECT_EQ(Shown(*pager, 3, 5), "2,3,4");

    // And back: the last panel comes to the front.
    pager->MoveToPre();
    EXPECT_EQ(Heard(), "changed(2,2,false)@0");
    EXPECT_EQ(Layout(), "P2@0 P0@400 P1@800 content@-400");
    Frames(4, 0.25f);
    EXPECT_EQ(Layout(), "P2@0 P0@400 P1@800 content@0");
    EXPECT_TRUE(Heard().empty());
}

// Begin, drag and end work together here: begin freezes the running slide, drag reports how far
// the page is off rest, and end starts a new move from the place where the finger left it.
TEST_F(ScrollersTest, DragPausesAMoveAndReportsProgress)
{
    CycleScroll* pager = MakePager(3, 5);
    std::vector<float> progress;
    pager->OnDragProgress = [&](float p) { progress.push_back(p); };
    pager->MoveToNext();
    Frames(1, 0.25f);
    Engine::PointerEventData e = Drag(0);
    pager->OnBeginDrag(e);
    Frames(2, 0.25f);
    EXPECT_EQ(content->anchoredPosition().x, 200) << "the move is paused";
    // The test moves the content itself, because OnDrag only reports the position. Progress is the
    // negated offset over the panel width: 100 / 400 = 0.25 towards the next page, and -60 / 400 =
    // -0.15 towards the previous one.
    content->SetAnchoredPosition({-100, 0});
    pager->OnDrag(e);
    content->SetAnchoredPosition({60, 0});
    pager->OnDrag(e);
    EXPECT_EQ(progress, (std::vector<float>{0.25f, -0.15f}));
    // A slow drag short of the limit springs back, from where it was let go.
    pager->OnEndDrag(e);
    Frames(2, 0.25f);
    // The page change belongs to the first press. The spring-back adds no second change, so the
    // page stays 1.
    EXPECT_EQ(Heard(), "changed(1,1,true)@0 back@60");
    EXPECT_EQ(content->anchoredPosition().x, 0);
    EXPECT_EQ(pager->GetCurrPageIndex(), 1);
}

// A delta beyond the speed limit decides first: along the offset it turns the page, against it the
// content springs back, even at 250 px. A delta of exactly 0.5 is no flick, so distance decides.
// At rest without a flick nothing is reported at all.
TEST_F(ScrollersTest, EndDragDecidesByFlickThenDistance)
{
    struct Case
    {
        float x;
        float d;
        const char* outcome;
    };
    // Panel 400, distanceLimit 0.5 (200 px), speedLimit 0.5.
    const std::vector<Case> cases = {
        {30, 0.6f, "previous"}, {30, -0.6f, "back"},   {250, -0.6f, "back"},
        {-30, -0.6f, "next"},   {-30, 0.6f, "back"},   {-250, 0.5f, "next"},
        {-150, 0, "back"},      {0, 0.6f, "previous"}, {0, 0.5f, "none"},
    };
    for (const Case& c : cases)
    {
        CycleScroll* pager = MakePager(3, 5);
        content->SetAnchoredPosition({c.x, 0});
        Engine::PointerEventData e = Drag(c.d);
        // The end is called without a begin, as each pager is at rest and has no move to pause.
        pager->OnEndDrag(e);
        const std::string got = Heard();
        // Reduces the record to one word. The text "back" has to be at the start, while the
        // direction of a page change is read from its true or false; an empty record becomes
        // "none".
        const std::string outcome = got.rfind("back", 0) == 0                ? "back"
                                    : got.find("true") != std::string::npos  ? "next"
                                    : got.find("false") != std::string::npos ? "previous"
                                                                             : "none";
        EXPECT_EQ(outcome, c.outcome) << "x " << c.x << " d " << c.d;
        Engine::Object::DestroyImmediate(pager->gameObject());
    }
}

// The panel count is checked before anything is stored, so after the exception the old page count
// of 5 and the current page 1 are still in place.
TEST_F(ScrollersTest, TooFewPanelsFailAndKeepThePager)
{
    CycleScroll* pager = MakePager(3, 5);
    pager->MoveToNext();
    Frames(4, 0.25f);
    // The pager is fine when it starts and drops to two panels afterwards, so it is SetMaxPage
    // that must count them again.
    Engine::Object::DestroyImmediate(content->GetChild(0)->gameObject());
    // EXPECT_THROW checks only the type. The inner catch compares the message and then throws the
    // same exception on, so that the outer check still sees it.
    EXPECT_THROW(
        {
            try
            {
                pager->SetMaxPage(9);
            }
            catch (const VEX::Kestrel::Core::InvalidOperationException& e)
            {
                EXPECT_STREQ(e.what(), "CycleScroll at least has 3 panels");
                throw;
            }
        },
        VEX::Kestrel::Core::InvalidOperationException);
    EXPECT_EQ(pager->pageCount, 5);
    EXPECT_EQ(pager->GetCurrPageIndex(), 1);

    // At start the failure is the engine's exception entry; the scene goes on.
    GameObject* go = MakeRect("Small", canvas, 0, 0, 400, 300);
    GameObject* few = MakeRect("Few", go, 0, 0, 400, 300);
    MakeRect("A", few, 0, 0, 1, 1);
    // The content is assigned before the frame runs, so the start fails over the single panel and
    // not over a missing content.
    go->AddComponent<CycleScroll>()->content = RectOf(few);
    Frames(1);
    // One entry only: the exception from SetMaxPage went to its caller and was not logged.
    EXPECT_EQ(Messages(Engine::LogType::Exception).size(), 1U);
}

// This pager is built by hand because the buttons must be assigned before the first frame, in
// which the pager attaches to them.
TEST_F(ScrollersTest, ButtonsTurnPagesAndADestroyedPagerStopsItsMove)
{
    GameObject* left = MakeRect("Left", canvas, 0, 0, 10, 10);
    GameObject* right = MakeRect("Right", canvas, 0, 0, 10, 10);
    GameObject* go = MakeRect("Pager", canvas, 0, 0, 400, 300);
    content = RectOf(MakeRect("Content", go, 0, 0, 400, 300));
    for (int i = 0; i < 3; ++i)
    {
        MakeRect("P" + std::to_string(i), content->gameObject(), 0, 0, 100, 300);
    }
    auto* pager = go->AddComponent<CycleScroll>();
    pager->content = content;
    pager->leftBtn = left->AddComponent<Engine::Button>();
    pager->rightBtn = right->AddComponent<Engine::Button>();
    Frames(1);
    right->GetComponent<Engine::Button>()->Press();
    EXPECT_EQ(pager->GetCurrPageIndex(), 1);
    // Page 1 goes to 0 and then wraps to 4. No frame runs between the presses, so the page index
    // follows each press at once and does not wait for the slide.
    left->GetComponent<Engine::Button>()->Press();
    left->GetComponent<Engine::Button>()->Press();
    EXPECT_EQ(pager->GetCurrPageIndex(), 4);
    // Three presses share a single running tween; one tween for each press would have several of
    // them pulling at the same content.
    EXPECT_EQ(Platform::TweenManager::ActiveCount(), 1) << "one reusable move";

    // Only the component is destroyed. The content and both buttons live on, so a move or a click
    // handler left behind would still have something to act on.
    Engine::Object::DestroyImmediate(pager);
    EXPECT_EQ(Platform::TweenManager::ActiveCount(), 0);
    // The button itself still works and accepts the press, but the press must no longer reach the
    // destroyed pager.
    EXPECT_TRUE(right->GetComponent<Engine::Button>()->Press());
    Frames(2);
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

TEST_F(ScrollersTest, DotsAreMadeFromChildZeroAndExtrasHidden)
{
    // The rows start uneven, two backgrounds and six highlights, so one call has to add to the
    // first and hide in the second to reach four in each.
    NavigationPoint* dots = MakeDots(2, 6);
    dots->SetMaxPage(4);
    EXPECT_EQ(dots->bgContent->childCount(), 4);
    EXPECT_EQ(dots->bgImages.size(), 4U);
    EXPECT_EQ(dots->frontImages.size(), 4U);
    // The last background is a copy of B0 and not of B1, its nearest neighbour.
    EXPECT_EQ(dots->bgImages[3]->gameObject()->name(), "B0(Clone)");
    EXPECT_FALSE(dots->frontContent->GetChild(4)->gameObject()->activeSelf());
    EXPECT_FALSE(dots->frontContent->GetChild(5)->gameObject()->activeSelf());
    EXPECT_EQ(Alphas(*dots), "1,0,0,0");
    EXPECT_TRUE(dots->gameObject()->activeSelf());

    // Fewer pages: the extra dots hide and stay in the lists; none is reactivated later.
    dots->SetMaxPage(2);
    EXPECT_FALSE(dots->frontContent->GetChild(2)->gameObject()->activeSelf());
    dots->SetMaxPage(3);
    EXPECT_FALSE(dots->frontContent->GetChild(2)->gameObject()->activeSelf());
    EXPECT_EQ(dots->frontImages.size(), 4U);
    // With no pages the whole object is hidden, not just its dots.
    dots->SetMaxPage(0);
    EXPECT_FALSE(dots->gameObject()->activeSelf());
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());
}

// One empty row is enough to give up on both: the page count falls to 0 and both lists are empty,
// even though the other row has three children.
TEST_F(ScrollersTest, DotsOverAnEmptyContentWarnAndAreNone)
{
    for (auto [bg, front] : {std::pair{0, 3}, {3, 0}})
    {
        NavigationPoint* dots = MakeDots(bg, front);
        dots->SetMaxPage(3);
        EXPECT_EQ(dots->pageCount, 0);
        EXPECT_TRUE(dots->frontImages.empty());
        EXPECT_TRUE(dots->bgImages.empty());
        EXPECT_FALSE(dots->gameObject()->activeSelf());
        // Both calls would index into the lists, so with no dots they must return early; the
        // exception check at the end covers them.
        dots->SetPage(1);
        dots->SetProgress(0.5f);
    }
    // One warning for each of the two cases, so the calls after SetMaxPage add none.
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 2U);
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

TEST_F(ScrollersTest, DotsBlendWhileDraggingAndCrossFadeOnPageChange)
{
    NavigationPoint* dots = MakeDots(1, 1);
    dots->SetMaxPage(4);
    dots->SetPage(2);
    // Half a second is longer than the fade, so the dots have settled on page 2 before blending
    // begins.
    Frames(1, 0.5f);
    EXPECT_EQ(Alphas(*dots), "0,0,1,0");
    // The current dot keeps 1 minus the size of the progress and the neighbour gets the rest. The
    // sign picks the neighbour, positive for dot 3 and negative for dot 1, and the dot on the
    // other side goes back to 0.
    dots->SetProgress(0.3f);
    EXPECT_EQ(Alphas(*dots), "0,0,0.7,0.3");
    dots->SetProgress(-0.2f);
    EXPECT_EQ(Alphas(*dots), "0,0.2,0.8,0");
    dots->SetProgress(0);
    EXPECT_EQ(Alphas(*dots), "0,0,1,0");

    // From the dots' current alphas: the old one fades out in 0.1 s, the new one in over 0.3 s.
    dots->SetProgress(0.5f);
    dots->SetPage(3);
    Frames(1, 0.05f);
    // Half of the fade-out has passed, where OutQuad is 0.75, so 0.5 * 0.25 = 0.125 is left.
    EXPECT_NEAR(dots->frontImages[2]->color().a,
                0.5f * (1 - Platform::Evaluate(Platform::Ease::OutQuad, 0.5f)), 1e-5);
    // The slower fade-in is at one sixth, where OutQuad is 11/36, so the new dot has climbed from
    // 0.5 to about 0.653.
    EXPECT_NEAR(dots->frontImages[3]->color().a,
                0.5f + 0.5f * Platform::Evaluate(Platform::Ease::OutQuad, 1.0f / 6), 1e-5);
    Frames(6, 0.05f);
    EXPECT_EQ(Alphas(*dots), "0,0,0,1");

    // Pages out of range and the current page change nothing.
    for (int page : {3, -1, 4})
    {
        dots->SetPage(page);
    }
    Frames(2, 0.5f);
    EXPECT_EQ(Alphas(*dots), "0,0,0,1");
    EXPECT_EQ(dots->curPage, 3);
}

TEST_F(ScrollersTest, CircleIndexQueueWalks)
{
    // A new queue is empty, and both directions answer -1 instead of an index.
    SwitchImage::CircleIndexQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.QueryNext(), -1);
    EXPECT_EQ(queue.QueryPre(), -1);
    // After a reset the walk stands before the first index, so the first QueryNext gives 0 and not
    // 1.
    queue.Reset(3);
    std::vector<int> walk;
    for (int i = 0; i < 4; ++i)
    {
        walk.push_back(queue.QueryNext());
    }
    walk.push_back(queue.QueryPre());
    walk.push_back(queue.QueryPre());
    walk.push_back(queue.QueryFrom(5));
    walk.push_back(queue.GetCurrWalkIndex());
    walk.push_back(queue.QueryFrom(1));
    // Forward gives 0, 1, 2 and wraps to 0; backward gives 2 and 1. QueryFrom(5) is out of range
    // and gives -1 without moving the walk, which is why the current index is still 1.
    EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 0, 2, 1, -1, 1, 1}));
    queue.Reset(3);
    // Stepping back from before the first index goes to the last one.
    EXPECT_EQ(queue.QueryPre(), 2);
}

// Uses the pager fixture for its canvas, dots and record of callbacks, and adds a carousel whose
// state Shows writes as image:texture@alpha.
class SwitchImageTest : public ScrollersTest
{
protected:
    // Two raw images; textures T0, T1, ... handed out by index; the component starts disabled
    // so each test sets it up first.
    SwitchImage* MakeCarousel(bool withDots)
    {
        GameObject* go = MakeRect("Banner", canvas, 0, 0, 400, 200);
        // Deactivated before the component is added, since on an active object it would be enabled
        // right away, without images or callbacks.
        go->SetActive(false);
        auto* banner = go->AddComponent<SwitchImage>();
        image1 = MakeRect("Image1", go, 0, 0, 400, 200)->AddComponent<Engine::RawImage>();
        image2 = MakeRect("Image2", go, 0, 0, 400, 200)->AddComponent<Engine::RawImage>();
        banner->spriteImage1 = image1;
        banner->spriteImage2 = image2;
        for (int i = 0; i < 3; ++i)
        {
            textures.push_back(std::make_unique<Engine::Texture2D>(1, 1));
            textures.back()->SetName("T" + std::to_string(i));
        }
        // The fixture keeps ownership and the carousel gets plain pointers. Because at() throws on
        // a bad index, a request outside the three textures cannot pass unnoticed.
        banner->getImageCallback = [this](int index)
        { return textures.at(static_cast<size_t>(index)).get(); };
        banner->onStartSwitch = [this](int i) { heard.push_back("start " + std::to_string(i)); };
        banner->onSwitchComplete = [this](int i) { heard.push_back("complete " + std::to_string(i)); };
        if (withDots)
        {
            banner->navigationPoint = MakeDots(1, 1);
        }
        return banner;
    }

    static std::string Shows(const SwitchImage& banner)
    {
        // The current image is used without a null check, so this fits only carousels that have
        // their images. A missing texture is allowed and prints as "none".
        Engine::RawImage* shown = banner.GetCurrRawImage();
        return shown->name() + ":" + (shown->texture() ? shown->texture()->name() : "none") + "@" +
               Num(shown->color().a);
    }

    Engine::RawImage* image1 = nullptr;
    Engine::RawImage* image2 = nullptr;
    std::vector<std::unique_ptr<Engine::Texture2D>> textures;
};

TEST_F(SwitchImageTest, ShowsEachImageThenCrossFadesToTheNext)
{
    // Frame lengths around the 3 s timer are mostly sums of quarters, which floats hold exactly,
    // so the timer reaches 3 s in the intended frame and not one later.
    SwitchImage* banner = MakeCarousel(true);
    banner->SetMaxCount(3);
    banner->gameObject()->SetActive(true);  // enabled with images: starts at 0
    EXPECT_EQ(Shows(*banner), "Image1:T0@1");
    EXPECT_EQ(image2->color().a, 0);
    EXPECT_EQ(banner->navigationPoint->curPage, 0);

    Frames(1, 2.5f);
    EXPECT_TRUE(heard.empty());
    Frames(1, 0.5f);  // 3 s: the switch to 1 starts
    EXPECT_EQ(Heard(), "start 1");
    // The new image becomes the current one as soon as the switch starts, while it is still fully
    // transparent.
    EXPECT_EQ(Shows(*banner), "Image2:T1@0");
    EXPECT_EQ(banner->navigationPoint->curPage, 1);
    Frames(1, 0.3f);
    EXPECT_EQ(image1->color().a, 0.5f);
    EXPECT_EQ(image2->color().a, 0.5f);
    Frames(1, 0.5f);
    EXPECT_EQ(Heard(), "complete 1");
    // The old image is disabled after the fade, not merely left transparent.
    EXPECT_FALSE(image1->enabled());
    EXPECT_EQ(Shows(*banner), "Image2:T1@1");

    // The timer starts again once the new image is in (its frame counts): 3 s on, wrapping.
    Frames(1, 2.25f);
    EXPECT_TRUE(heard.empty());
    Frames(1, 0.25f);
    Frames(1, 0.75f);
    Frames(1, 2.25f);
    Frames(1, 0.75f);
    EXPECT_EQ(Heard(), "start 2 complete 2 start 0 complete 0");
    // The two images take turns, so index 0 now appears on Image2, although it was first shown on
    // Image1.
    EXPECT_EQ(Shows(*banner), "Image2:T0@1");
}

TEST_F(SwitchImageTest, OneImageNeverSwitches)
{
    SwitchImage* banner = MakeCarousel(false);
    banner->SetMaxCount(1);
    banner->gameObject()->SetActive(true);
    // Fifteen seconds would be time for several switches if the timer ran with a single image.
    Frames(5, 3.0f);
    EXPECT_EQ(Shows(*banner), "Image1:T0@1");
    EXPECT_FALSE(image2->gameObject()->activeSelf());
    EXPECT_TRUE(heard.empty());
}

TEST_F(SwitchImageTest, ManualSwitchesAndLateTextures)
{
    SwitchImage* banner = MakeCarousel(true);
    banner->gameObject()->SetActive(true);  // empty queue: image 1 only
    EXPECT_TRUE(image1->gameObject()->activeSelf());
    EXPECT_FALSE(image2->gameObject()->activeSelf());
    banner->SwitchNext();
    EXPECT_EQ(image1->texture(), nullptr) << "nothing with an empty queue";

    banner->SetMaxCount(3);
    // Unlike the timed switch, display and manual steps replace the texture on the same image at
    // full alpha, with no fade and no callbacks. The steps wrap: 1, 0, then 2, and forward to 0
    // again.
    banner->StartDisplay(1);
    EXPECT_EQ(Shows(*banner), "Image1:T1@1");
    banner->SwitchPre();
    EXPECT_EQ(Shows(*banner), "Image1:T0@1");
    banner->SwitchPre();
    EXPECT_EQ(Shows(*banner), "Image1:T2@1");
    EXPECT_EQ(banner->navigationPoint->curPage, 1) << "manual switches leave the dots";
    banner->SwitchNext();
    EXPECT_EQ(Shows(*banner), "Image1:T0@1");
    EXPECT_TRUE(heard.empty());

    // A late texture lands only on the image of its index.
    Engine::Texture2D late(1, 1);
    late.SetName("Late");
    // Index 0 is on show, so a texture for index 2 is dropped and the one for index 0 is taken.
    banner->SetTexture(2, &late);
    EXPECT_EQ(Shows(*banner), "Image1:T0@1");
    banner->SetTexture(0, &late);
    EXPECT_EQ(Shows(*banner), "Image1:Late@1");

    // Out of range: no index, no texture asked for.
    banner->StartDisplay(7);
    EXPECT_EQ(Shows(*banner), "Image1:none@1");
}

TEST_F(SwitchImageTest, MissingImagesAreWarnedAndNeverSwitch)
{
    GameObject* go = MakeRect("Banner", canvas, 0, 0, 400, 200);
    // The object is active, so the component is enabled at once, before any image could be
    // assigned.
    auto* banner = go->AddComponent<SwitchImage>();
    banner->SetMaxCount(3);
    banner->StartDisplay(0);
    // Six seconds is twice the switch time. A timer that kept running would add warnings to the
    // exact list below.
    Frames(3, 2.0f);
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              (std::vector<std::string>{"spriteImage1 is invalid !", "spriteImage2 is invalid !",
                                        "imageComp is invalid !", "imageComp is invalid !"}));
    EXPECT_EQ(banner->GetCurrRawImage(), nullptr);
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

TEST_F(ScrollersTest, HorizontalBarOpensClosesAndLaysOut)
{
    GameObject* go = MakeRect("Bar", canvas, 0, 0, 100, 100);
    RectTransform* left = RectOf(MakeRect("L", go, 0, 0, 10, 10));
    RectTransform* right = RectOf(MakeRect("R", go, 0, 0, 10, 10));
    RectTransform* mask = RectOf(MakeRect("M", go, 0, 0, 10, 10));
    // The y of 7 is there to show that the layout moves the ends only along x.
    left->SetAnchoredPosition({0, 7});
    // The three parts must be in place before the bar is enabled, so the object stays inactive
    // until they are set.
    go->SetActive(false);
    auto* bar = go->AddComponent<HorizontalScroll>();
    Engine::FieldValue ends[] = {static_cast<Engine::Object*>(left), static_cast<Engine::Object*>(right),
                                 static_cast<Engine::Object*>(mask)};
    const char* names[] = {"m_Left", "m_Right", "m_Mask"};
    for (int i = 0; i < 3; ++i)
    {
        // The parts are set by field name, the way scene data would set them, and each pointer is
        // cast to Engine::Object first because that is how the value holds a reference.
        Engine::TypeRegistry::SetField(*bar, names[i], ends[i]);
    }
    go->SetActive(true);
    // The first frame lays out even at width 0.
    Frames(1);
    EXPECT_EQ(left->anchoredPosition().x, 0);
    // The mask was made 10 wide, so a width of 0 proves that the layout ran although the bar's
    // width never changed.
    EXPECT_EQ(mask->sizeDelta().x, 0);

    // Speed 0 never moves and never reports.
    int opened = 0;
    bar->SetOnOpenCompleteListener([&] { ++opened; });
    bar->Open();
    Frames(5);
    EXPECT_EQ(bar->Width(), 0);
    // The bar goes on waiting in the Open state, and raising the speed below sets it moving
    // without another Open.
    EXPECT_EQ(bar->Status(), ScrollStatus::Open);

    bar->SetOpenCloseSpeed(500);
    Frames(1, 1.0f);
    // Each end sits half the width from the centre, 500 / 2 = 250, and the mask spans the full
    // width.
    EXPECT_EQ(left->anchoredPosition(), (Engine::Vector2{-250, 7}));
    EXPECT_EQ(right->anchoredPosition().x, 250);
    EXPECT_EQ(mask->sizeDelta().x, 500);
    // The first of these frames reaches 1000 and the second has nothing left to do, so a count of
    // 1 shows that the report is not repeated.
    Frames(2, 1.0f);
    EXPECT_EQ(bar->Width(), 1000);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bar->Status(), ScrollStatus::Static);
    EXPECT_EQ(mask->sizeDelta().x, 1000);

    // Stop holds the width; a disable and enable comes back static.
    bar->Close();
    Frames(1, 1.0f);
    bar->Stop();
    Frames(1, 1.0f);
    // Closing took 500 px off in one second; the second frame after Stop would have taken the
    // rest.
    EXPECT_EQ(bar->Width(), 500);
    bar->Close();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(bar->Status(), ScrollStatus::Static);
}

TEST_F(ScrollersTest, ListSettingsHolders)
{
    GameObject* go = MakeRect("List", canvas, 0, 0, 100, 100);
    GameObject* item = MakeRect("Item", go, 0, 0, 10, 10);
    auto* list = go->AddComponent<KTOV_Lumen::Slot::UIScrollList>();
    // The item is stored as its transform, not as the game object, which is also what scrollItem
    // gives back.
    Engine::TypeRegistry::SetField(*list, "m_ScrollItem", static_cast<Engine::Object*>(item->transform()));
    Engine::TypeRegistry::SetField(*list, "m_CountOnNotScrollDirection", 3);
    EXPECT_EQ(list->scrollItem(), item->transform());
    EXPECT_EQ(list->countOnNotScrollDirection(), 3);

    // One bridge, made on first use, forwarding the scroll view's changes.
    auto bridge = list->onValueChangedForLua();
    // Asking twice must give the same object; otherwise a listener added through one result would
    // miss events sent through the other.
    EXPECT_EQ(list->onValueChangedForLua(), bridge);
    std::vector<float> got;
    bridge->AddListener([&](float x, float y) { got = {x, y}; });
    // Setting the position fires the scroll view's own event, and the bridge passes it on as two
    // separate numbers, which suits Lua.
    list->SetNormalizedPosition({0.25f, 0.5f});
    EXPECT_EQ(got, (std::vector<float>{0.25f, 0.5f}));

    // The loop view takes the scroll view beside it and hides its template when created.
    GameObject* loop = MakeRect("Loop", canvas, 0, 0, 100, 100);
    auto* scroll = loop->AddComponent<Engine::ScrollRect>();
    GameObject* row = MakeRect("Row", loop, 0, 0, 10, 10);
    // Held inactive until the template is assigned, because the view looks for its scroll view and
    // hides the template at activation.
    loop->SetActive(false);
    auto* view = loop->AddComponent<UIVerticalLoopScrollView>();
    view->ItemObj = row;
    loop->SetActive(true);
    EXPECT_EQ(view->scrollRect.Get(), scroll);
    EXPECT_FALSE(row->activeSelf());
    EXPECT_EQ(view->RowPadding, 10);
}

}  // namespace UiTesting
