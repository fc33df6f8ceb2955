// CycleScroll: an endless horizontal pager over three or more panels that moves the panel that
// leaves one end over to the other as pages turn.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/platform/Tweener.h"

namespace KTOV_Lumen::Slot
{

// Positions are anchored x values of the content and of the panels inside it; the content rests
// at 0 and a panel is as wide as this component's own rect. Pages and panels wrap by Euclidean
// modulo, so any page count (0 too) is safe. What moves the content during a drag is scene set-up;
// the pager reads its x and decides at the end of the drag. Main thread only.
class CycleScroll : public ::Engine::ScriptBehaviour,
                    public ::Engine::IBeginDragHandler,
                    public ::Engine::IDragHandler,
                    public ::Engine::IEndDragHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("content", &CycleScroll::content)
            .Field("leftBtn", &CycleScroll::leftBtn)
            .Field("rightBtn", &CycleScroll::rightBtn)
            .Field("animDuration", &CycleScroll::animDuration)
            .Field("backDuration", &CycleScroll::backDuration)
            .Field("speedLimit", &CycleScroll::speedLimit)
            .Field("distanceLimit", &CycleScroll::distanceLimit)
            .Field("pageCount", &CycleScroll::pageCount)
            .Property(
                "OnPageChanged", +[](const CycleScroll&) { return nullptr; },
                +[](CycleScroll& c, std::function<void(int, int, bool)> f)
                { c.OnPageChanged = std::move(f); })
            .Property(
                "OnDragProgress", +[](const CycleScroll&) { return nullptr; },
                +[](CycleScroll& c, std::function<void(float)> f) { c.OnDragProgress = std::move(f); })
            .Property(
                "OnDragBack", +[](const CycleScroll&) { return nullptr; },
                +[](CycleScroll& c, std::function<void()> f) { c.OnDragBack = std::move(f); })
            .Method("SetMaxPage", &CycleScroll::SetMaxPage)
            .Method("GetCurrPanelIndex", &CycleScroll::GetCurrPanelIndex)
            .Method("GetCurrPageIndex", &CycleScroll::GetCurrPageIndex)
            .Method("GetCurrShowFirstPageIndex", &CycleScroll::GetCurrShowFirstPageIndex)
            .Method("GetCurrShowLastPageIndex", &CycleScroll::GetCurrShowLastPageIndex)
            .Method("MoveToNext", &CycleScroll::MoveToNext)
            .Method("MoveToPre", &CycleScroll::MoveToPre)
            .Method("OnBeginDrag", &CycleScroll::OnBeginDrag)
            .Method("OnDrag", &CycleScroll::OnDrag)
            .Method("OnEndDrag", &CycleScroll::OnEndDrag)
            .Static("CastIndex2CircleIndex", &CycleScroll::CastIndex2CircleIndex)
            .Static("CalcCircleIndex", &CycleScroll::CalcCircleIndex);
    }

    // Scene settings; the curves are set by code.
    ::Engine::Ref<::Engine::RectTransform> content;
    ::Engine::Ref<::Engine::Button> leftBtn;
    ::Engine::Ref<::Engine::Button> rightBtn;
    ::Engine::AnimationCurve animationCurve;
    ::Engine::AnimationCurve backCurve;
    float animDuration = 0.5f;
    float backDuration = 0.35f;
    // Flick threshold on the pointer's last horizontal movement (screen pixels per drag event).
    float speedLimit = 0.5f;
    // Drag threshold as a fraction of the panel width.
    float distanceLimit = 0.5f;
    int pageCount = 5;

    // (panel index, page index, is next): a page was turned.
    std::function<void(int, int, bool)> OnPageChanged;
    // Drag progress in pages, positive toward the next pages.
    std::function<void(float)> OnDragProgress;
    std::function<void()> OnDragBack;

    // Page count and page 0, then the panels laid out again. Fewer than three panels throw
    // InvalidOperationException and change nothing.
    void SetMaxPage(int count);
    int GetCurrPanelIndex() const { return curPanelIndex; }
    int GetCurrPageIndex() const { return curPageIndex; }
    // The pages the first and the last panel show; the current page is in the middle panel
    // (the left of the two middle ones for an even count).
    int GetCurrShowFirstPageIndex() const;
    int GetCurrShowLastPageIndex() const;
    void MoveToNext();
    void MoveToPre();

    void OnBeginDrag(::Engine::PointerEventData& eventData) override;
    void OnDrag(::Engine::PointerEventData& eventData) override;
    void OnEndDrag(::Engine::PointerEventData& eventData) override;

    // index taken into 0 .. range - 1; 0 for a range of 0.
    static int CastIndex2CircleIndex(int index, int range);
    // The index after (isNext) or before currIndex, wrapped into 0 .. range - 1; 0 for a range of 0.
    static int CalcCircleIndex(int currIndex, bool isNext, int range);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ResetPanels();
    void ResetLayout();
    void MoveBy(int pages);
    void SetMove(float goal, float duration, const ::Engine::AnimationCurve& curve);
    void CheckRecycle();
    void TurnToNext();
    void TurnToPre();
    void ShiftTween(float by);
    void SpringBack();
    float ContentX() const;

    float originPos = 0;
    float startPos = 0;
    float targetPos = 0;
    // Pages still to turn; positive toward the next pages.
    int targetChange = 0;
    float unitWidth = 0;
    std::list<::Engine::Ref<::Engine::RectTransform>> panels;
    int curPageIndex = 0;
    int curPanelIndex = 0;
    int panelCount = 0;
    std::shared_ptr<::Platform::Tweener<float>> tweener;
};

}  // namespace KTOV_Lumen::Slot
