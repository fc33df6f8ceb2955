// CycleScroll: one reusable move tween; when the content passes its rest position during a move,
// the end panel changes sides and the content and the tween shift by one panel, so the move goes
// on without a visible jump.
#include "kestrel/ui/CycleScroll.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/shell/EngineExtension.h"
#include "kestrel/shell/LuaUtils.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using Common::Utility::EngineExtension;

// Shows any number of pages with a few panels by sliding their parent and rotating the panel list.
// Buttons and drags lead to MoveBy, which adds to targetChange, aims the one tween through SetMove
// and has CheckRecycle turn pages; the tween's update hook repeats that check while the content
// moves. A turn shifts panels, content and tween together, so a finished move ends at originPos,
// where ResetLayout tidies the positions. ResetPanels has to run before a move, since it measures
// unitWidth and fills the list.
constexpr float kRestTolerance = 0.01f;

float XOf(::Engine::RectTransform* rt)
{
    return rt != nullptr ? EngineExtension::GetAnchoredPositionAxis(rt, 0) : 0;
}

void SetX(::Engine::RectTransform* rt, float x)
{
    if (rt != nullptr)
    {
        EngineExtension::SetAnchoredPositionAxis(rt, 0, x);
    }
}

void AddX(::Engine::RectTransform* rt, float dx)
{
    if (rt != nullptr)
    {
        EngineExtension::AddAnchoredPositionAxis(rt, 0, dx);
    }
}

// In 64 bits, so that index + range and the like cannot overflow for any int.
int Wrap(long long index, int range)
{
    if (range == 0)
    {
        return 0;
    }
    const long long r = range < 0 ? -static_cast<long long>(range) : range;
    // The remainder takes the sign of index: -1 % 5 is -1, and adding 5 gives 4.
    const long long m = index % r;
    return static_cast<int>(m < 0 ? m + r : m);
}

}  // namespace

int CycleScroll::CastIndex2CircleIndex(int index, int range)
{
    return Wrap(index, range);
}

int CycleScroll::CalcCircleIndex(int currIndex, bool isNext, int range)
{
    // A step back adds range - 1 instead of subtracting 1: from index 0 of 5 it gives 4.
    return Wrap(static_cast<long long>(currIndex) + (isNext ? 1 : static_cast<long long>(range) - 1), range);
}

void CycleScroll::Start()
{
    ResetPanels();
    ::Engine::Ref<CycleScroll> self(this);
    if (::Engine::Button* left = leftBtn.Get())
    {
        left->onClick().AddListener(::Engine::Button::ButtonClickedEvent::Listener::FromCallable(
            [self]
            {
                if (self)
                {
                    self->MoveToPre();
                }
            }));
    }
    if (::Engine::Button* right = rightBtn.Get())
    {
        right->onClick().AddListener(::Engine::Button::ButtonClickedEvent::Listener::FromCallable(
            [self]
            {
                if (self)
                {
                    self->MoveToNext();
                }
            }));
    }
}

void CycleScroll::OnDestroy()
{
    // SetMove turns auto-kill off, so a finished tween stays alive for reuse and has to be ended
    // here.
    if (tweener && tweener->IsActive())
    {
        tweener->Kill();
    }
    tweener.reset();
}

void CycleScroll::SetMaxPage(int count)
{
    ::Engine::RectTransform* c = content.Get();
    // Checked before the assignments because ResetPanels would throw only after the page state had
    // changed.
    if (c == nullptr || c->childCount() < 3)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("CycleScroll at least has 3 panels");
    }
    pageCount = count;
    curPageIndex = 0;
    ResetPanels();
}

void CycleScroll::ResetPanels()
{
    ::Engine::RectTransform* c = content.Get();
    const int count = c != nullptr ? c->childCount() : 0;
    if (count < 3)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("CycleScroll at least has 3 panels");
    }
    panelCount = count;
    auto* own = dynamic_cast<::Engine::RectTransform*>(transform());
    unitWidth = own != nullptr ? own->rect().width : 0;
    LuaUtils::SetWidth(c, unitWidth * static_cast<float>(panelCount));
    panels.clear();
    for (int i = 0; i < count; ++i)
    {
        if (auto* panel = dynamic_cast<::Engine::RectTransform*>(c->GetChild(i)))
        {
            LuaUtils::SetWidth(panel, unitWidth);
            panels.emplace_back(panel);
        }
    }
    curPanelIndex = 0;
    originPos = 0;
    ResetLayout();
}

// Puts panel k at k * unitWidth in the list's present order, so rotation survives. Running it at
// the end of a move also clears rounding errors left by the repeated shifts.
void CycleScroll::ResetLayout()
{
    targetChange = 0;
    SetX(content.Get(), originPos);
    float x = 0;
    for (const auto& panel : panels)
    {
        SetX(panel.Get(), x);
        x += unitWidth;
    }
}

int CycleScroll::GetCurrShowFirstPageIndex() const
{
    // With 5 panels, 10 pages and page 0 current, the first panel shows 0 - 2, wrapped to 8, and
    // the last shows 0 + 4 - 2 = 2.
    return CastIndex2CircleIndex(curPageIndex - (panelCount - 1) / 2, pageCount);
}

int CycleScroll::GetCurrShowLastPageIndex() const
{
    return CastIndex2CircleIndex(curPageIndex + panelCount - 1 - (panelCount - 1) / 2, pageCount);
}

void CycleScroll::MoveToNext()
{
    MoveBy(1);
}

void CycleScroll::MoveToPre()
{
    MoveBy(-1);
}

void CycleScroll::MoveBy(int pages)
{
    // Adds to the pages still owed, so quick presses accumulate. From rest with width 100, one
    // step next aims at -100; the check below turns the page at once, which puts the content at
    // 100 and the goal at 0.
    targetChange += pages;
    SetMove(originPos - unitWidth * static_cast<float>(targetChange), animDuration, animationCurve);
    CheckRecycle();
}

float CycleScroll::ContentX() const
{
    return XOf(content.Get());
}

void CycleScroll::SetMove(float goal, float duration, const ::Engine::AnimationCurve& curve)
{
    startPos = ContentX();
    targetPos = goal;
    // A live tween is redirected from the content's present x, even if it was paused by a drag; a
    // new one is built only when none is active.
    if (tweener && tweener->IsActive())
    {
        tweener->ChangeValues(startPos, targetPos, duration);
        tweener->Play();
    }
    else
    {
        ::Engine::Ref<::Engine::RectTransform> target = content;
        tweener = ::Platform::Tweener<float>::To([target] { return XOf(target.Get()); },
                                                 [target](const float& x) { SetX(target.Get(), x); },
                                                 targetPos, duration);
        tweener->ChangeStartValue(startPos);
        tweener->SetTarget(target.Get());
        tweener->SetAutoKill(false);
        // The hooks run from the tween manager: reach this component only while it exists.
        ::Engine::Ref<CycleScroll> self(this);
        tweener->OnUpdate(
            [self]
            {
                if (self)
                {
                    self->CheckRecycle();
                }
            });
        tweener->OnComplete(
            [self]
            {
                if (self)
                {
                    self->ResetLayout();
                }
            });
    }
    tweener->SetEase(curve);
}

void CycleScroll::CheckRecycle()
{
    // Loops because one large frame step can pass several panels. Each turn brings targetChange
    // one nearer to 0, so the loop ends even if the content is missing and reads as 0.
    while (targetChange > 0 && ContentX() <= originPos + kRestTolerance)
    {
        TurnToNext();
    }
    while (targetChange < 0 && ContentX() >= originPos - kRestTolerance)
    {
        TurnToPre();
    }
}

// Rotates one panel from front to back. With width 100, panels A, B, C at 0, 100, 200 and content
// at 0 become B, C, A at 0, 100, 200 and content at 100: B and C keep their place on screen.
void CycleScroll::TurnToNext()
{
    --targetChange;
    curPageIndex = CalcCircleIndex(curPageIndex, true, pageCount);
    curPanelIndex = CalcCircleIndex(curPanelIndex, true, panelCount);
    // The handler gets the new indices but runs before the panels are rotated.
    if (OnPageChanged)
    {
        OnPageChanged(curPanelIndex, curPageIndex, true);
    }
    if (!panels.empty())
    {
        ::Engine::Ref<::Engine::RectTransform> first = panels.front();
        panels.pop_front();
        for (const auto& panel : panels)
        {
            AddX(panel.Get(), -unitWidth);
        }
        if (first)
        {
            // Sibling order follows the list, since ResetPanels rebuilds the list from the child
            // order.
            first->SetAsLastSibling();
            AddX(first.Get(), unitWidth * static_cast<float>(panelCount - 1));
        }
        panels.push_back(first);
    }
    AddX(content.Get(), unitWidth);
    ShiftTween(unitWidth);
}

// Mirror of TurnToNext: the last panel goes to the front and everything else shifts the opposite
// way.
void CycleScroll::TurnToPre()
{
    ++targetChange;
    curPageIndex = CalcCircleIndex(curPageIndex, false, pageCount);
    curPanelIndex = CalcCircleIndex(curPanelIndex, false, panelCount);
    if (OnPageChanged)
    {
        OnPageChanged(curPanelIndex, curPageIndex, false);
    }
    if (!panels.empty())
    {
        ::Engine::Ref<::Engine::RectTransform> last = panels.back();
        panels.pop_back();
        for (const auto& panel : panels)
        {
            AddX(panel.Get(), unitWidth);
        }
        if (last)
        {
            last->SetAsFirstSibling();
            AddX(last.Get(), -unitWidth * static_cast<float>(panelCount - 1));
        }
        panels.push_front(last);
    }
    AddX(content.Get(), -unitWidth);
    ShiftTween(-unitWidth);
}

void CycleScroll::ShiftTween(float by)
{
    startPos += by;
    targetPos += by;
    if (tweener && tweener->IsActive())
    {
        // Elapsed time and play state are read before the ends change and put back afterwards, so
        // the move goes on from the same moment, one panel width away.
        const float reached = tweener->Elapsed();
        const bool playing = tweener->IsPlaying();
        tweener->ChangeValues(startPos, targetPos);
        tweener->Goto(reached, playing);
    }
}

void CycleScroll::OnBeginDrag(::Engine::PointerEventData&)
{
    if (tweener && tweener->IsPlaying())
    {
        tweener->Pause();
        // Drops pages not yet turned; the content stays where the pause left it, and OnEndDrag
        // decides from there.
        targetChange = 0;
    }
}

void CycleScroll::OnDrag(::Engine::PointerEventData&)
{
    if (OnDragProgress && unitWidth != 0)
    {
        OnDragProgress(-(ContentX() - originPos) / unitWidth);
    }
}

void CycleScroll::OnEndDrag(::Engine::PointerEventData& eventData)
{
    const float offset = ContentX() - originPos;
    const float d = eventData.delta.x;
    const float s = speedLimit;
    // A flick faster than speedLimit outranks distance. With width 400 and distanceLimit 0.5 the
    // limit is 200: a slow release at -250 turns to the next page, one at -150 springs back.
    const float limit = distanceLimit * unitWidth;
    int pages = 0;
    bool back = false;
    if (offset > 0)
    {
        if (d > s)
        {
            pages = -1;
        }
        else if (d < -s)
        {
            back = true;
        }
        else if (offset > limit)
        {
            pages = -1;
        }
        else
        {
            back = true;
        }
    }
    else if (offset < 0)
    {
        if (d > s)
        {
            back = true;
        }
        else if (d < -s)
        {
            pages = 1;
        }
        else if (offset < -limit)
        {
            pages = 1;
        }
        else
        {
            back = true;
        }
    }
    else if (d < -s)
    {
        pages = 1;
    }
    else if (d > s)
    {
        pages = -1;
    }
    if (pages != 0)
    {
        MoveBy(pages);
    }
    else if (back)
    {
        SpringBack();
    }
}

void CycleScroll::SpringBack()
{
    // No page is owed here, so the goal is the rest position itself; OnDragBack fires as the
    // return starts, not when it ends.
    SetMove(originPos, backDuration, backCurve);
    if (OnDragBack)
    {
        OnDragBack();
    }
}

}  // namespace KTOV_Lumen::Slot
