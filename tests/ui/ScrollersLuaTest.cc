// The pager, dots, carousel, bar and list settings driven from Lua through a real VM.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/ui/CycleScroll.h"
#include "kestrel/ui/HorizontalScroll.h"
#include "kestrel/ui/SwitchImage.h"
#include "kestrel/ui/UIScrollList.h"
#include "ui/UiLuaTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::RectTransform;

// Adds nothing to the Lua fixture; it gives these tests a suite name of their own.
class ScrollersLuaTest : public UiLuaTest
{
};

// Lua handlers link the pager to the dots: a page change sets the dot and drag progress blends it.
// The calls from Lua and the later frames add to one list, so the final string checks order as
// well as values.
TEST_F(ScrollersLuaTest, LuaPagesThroughAPagerAndDrivesItsDots)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Pager", canvas, 0, 0, 400, 300);
    GameObject* content = MakeRect("Content", go, 0, 0, 400, 300);
    for (int i = 0; i < 3; ++i)
    {
        MakeRect("P" + std::to_string(i), content, 0, 0, 100, 300);
    }
    // Content and curves are set before the first frame because the pager starts in that frame and
    // needs its panels by then.
    auto* pager = go->AddComponent<KTOV_Lumen::Slot::CycleScroll>();
    pager->content = dynamic_cast<RectTransform*>(content->transform());
    pager->animationCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    pager->backCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    GameObject* dotsGo = MakeRect("Dots", canvas, 0, 0, 100, 10);
    auto* dots = dotsGo->AddComponent<KTOV_Lumen::Slot::NavigationPoint>();
    dots->bgContent = dynamic_cast<RectTransform*>(MakeRect("Bg", dotsGo, 0, 0, 100, 10)->transform());
    dots->frontContent = dynamic_cast<RectTransform*>(MakeRect("Front", dotsGo, 0, 0, 100, 10)->transform());
    // One dot in each row is enough, since SetMaxPage clones child zero until there is a dot for
    // every page.
    MakeImage("B", dots->bgContent->gameObject(), 0, 0, 5, 5);
    MakeImage("F", dots->frontContent->gameObject(), 0, 0, 5, 5);
    // A frame of zero length starts the components without moving any animation on.
    Frames(1, 0);

    env.SetGlobal("pager", pager);
    env.SetGlobal("dots", dots);
    Engine::PointerEventData drag;
    // The delta of -0.8 is a fast leftward flick, which turns to the next page. Lua gets the
    // address of this local, so it has to stay alive for the later OnDrag call too.
    drag.delta = {-0.8f, 0};
    env.SetGlobal("drag", &drag);
    env.DoString(R"(
        heard = {}
        local Scroll = CS.KTOV_Lumen.Slot.CycleScroll
        pager.OnPageChanged = function(panel, page, isNext)
            heard[#heard + 1] = panel .. ':' .. page .. ':' .. tostring(isNext)
            dots:SetPage(page)
        end
        pager.OnDragProgress = function(p) dots:SetProgress(p) end
        pager.OnDragBack = function() heard[#heard + 1] = 'back' end
        pager:SetMaxPage(4)
        dots:SetMaxPage(4)
        heard[#heard + 1] = pager:GetCurrShowFirstPageIndex() .. '..' .. pager:GetCurrShowLastPageIndex()
        pager:MoveToPre()
        heard[#heard + 1] = Scroll.CastIndex2CircleIndex(-1, 4) .. ',' .. Scroll.CalcCircleIndex(0, false, 0)
        pager:OnBeginDrag(drag)
        pager:OnEndDrag(drag)
        heard[#heard + 1] = pager:GetCurrPageIndex() .. '/' .. pager:GetCurrPanelIndex()
    )");
    Frames(4, 0.25f);
    // With 4 pages and page 0 in the middle, the three panels show 3, 0, 1, hence 3..1. MoveToPre
    // wraps to page 3, index -1 of 4 wraps to 3, and an empty range gives 0. The flick then
    // returns to page 0.
    EXPECT_EQ(Eval("return table.concat(heard, ' ')"), "3..1 2:3:false 3,0 0:0:true 0/0");
    EXPECT_EQ(dots->curPage, 0);

    // A drag reported from Lua blends the dots toward the next page.
    dynamic_cast<RectTransform*>(content->transform())->SetAnchoredPosition({-100, 0});
    // The content is 100 px left of rest on a 400 px panel, so progress is 0.25: the current dot
    // keeps 0.75 and the next one gets 0.25.
    env.DoString("pager:OnDrag(drag)");
    EXPECT_FLOAT_EQ(dots->frontImages[0]->color().a, 0.75f);
    EXPECT_FLOAT_EQ(dots->frontImages[1]->color().a, 0.25f);

    // Fewer than three panels: the failure reaches Lua as an error.
    Engine::Object::DestroyImmediate(content->transform()->GetChild(0)->gameObject());
    // Two panels remain after the destroy. The fourth argument of string.find turns pattern
    // matching off, so the message is searched for as plain text.
    EXPECT_EQ(Eval("local ok, e = pcall(function() pager:SetMaxPage(2) end) return tostring(ok) .. ' ' .. "
                   "tostring(string.find(tostring(e), 'CycleScroll at least has 3 panels', 1, true) ~= nil)"),
              "false true");
}

// The three components share one list of events, so the expected string also fixes the order in
// which they report across the four frames.
TEST_F(ScrollersLuaTest, LuaRunsTheCarouselBarAndListSettings)
{
    GameObject* canvas = MakeCanvas();
    GameObject* banner = MakeRect("Banner", canvas, 0, 0, 400, 200);
    auto* images = banner->AddComponent<KTOV_Lumen::Slot::SwitchImage>();
    images->spriteImage1 = MakeRect("I1", banner, 0, 0, 1, 1)->AddComponent<Engine::RawImage>();
    images->spriteImage2 = MakeRect("I2", banner, 0, 0, 1, 1)->AddComponent<Engine::RawImage>();
    Engine::Texture2D a(1, 1, "A");
    Engine::Texture2D b(1, 1, "B");
    auto* bar = MakeRect("Bar", canvas, 0, 0, 1, 1)->AddComponent<KTOV_Lumen::Slot::HorizontalScroll>();
    auto* list = MakeRect("List", canvas, 0, 0, 1, 1)->AddComponent<KTOV_Lumen::Slot::UIScrollList>();
    env.SetGlobal("images", images);
    env.SetGlobal("a", &a);
    env.SetGlobal("b", &b);
    env.SetGlobal("bar", bar);
    env.SetGlobal("list", list);
    // The image callback answers by index, so the texture name at the end tells which index was
    // shown. Numbers go through %g so that a float such as 1000.0 prints as 1000.
    env.DoString(R"(
        heard = {}
        images.getImageCallback = function(i) if i == 0 then return a end return b end
        images.onStartSwitch = function(i) heard[#heard + 1] = 'start' .. i end
        images.onSwitchComplete = function(i) heard[#heard + 1] = 'done' .. i end
        images:SetMaxCount(2)
        images:StartDisplay(0)
        heard[#heard + 1] = images:GetCurrRawImage().name
        bar.OpenCloseSpeed = 800
        bar.Width = 200
        bar:SetOnOpenCompleteListener(function() heard[#heard + 1] = string.format('open%g', bar.Width) end)
        bar:Open()
        heard[#heard + 1] = tostring(bar.Status == CS.KTOV_Lumen.Slot.ScrollStatus.Open) .. string.format('%g', bar.OpenWidth)
        list.onValueChangedForLua:AddListener(function(x, y) heard[#heard + 1] = string.format('scroll%g', x) end)
    )");
    // The bar needs one second, 200 + 800 = 1000, so it reports first. The carousel starts its
    // switch at 3 s and completes it in the fourth frame.
    Frames(4, 1.0f);
    // Moving the list here, after the frames, puts its event last in the list.
    list->SetNormalizedPosition({0.5f, 0});
    EXPECT_EQ(Eval("return table.concat(heard, ' ') .. ' ' .. images:GetCurrRawImage().name .. ' ' .. "
                   "images:GetCurrRawImage().m_Texture.name"),
              "I1 true1000 open1000 start1 done1 scroll0.5 I2 B");
}

TEST_F(ScrollersLuaTest, ListScrollEventKeptByLuaOutlivesTheList)
{
    GameObject* canvas = MakeCanvas();
    auto* list = MakeRect("List", canvas, 0, 0, 1, 1)->AddComponent<KTOV_Lumen::Slot::UIScrollList>();
    env.SetGlobal("list", list);
    // Lua keeps the event in a global of its own, so the event stays reachable after the list is
    // gone and the garbage collection below cannot take it.
    env.DoString(
        "heard = {} event = list.onValueChangedForLua "
        "event:AddListener(function(x, y) heard[#heard + 1] = x end)");
    // Destroy takes effect with the next frame, which is why one frame runs before the event is
    // used again.
    Engine::Object::Destroy(list->gameObject());
    Frames(1);
    // The list and its scroll view's event are freed; the event Lua kept takes a handler quietly.
    env.DoString("event:AddListener(function(x, y) heard[#heard + 1] = y end) collectgarbage()");
    // No scroll ever happens, so neither handler adds anything, and the Lua handle to the
    // destroyed list reports itself as null.
    EXPECT_EQ(Eval("return #heard .. tostring(list:IsNull())"), "0true");
}

}  // namespace UiTesting
