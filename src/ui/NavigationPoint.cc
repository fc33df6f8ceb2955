// NavigationPoint: the fades are made once per page, paused, and restarted from the dot's
// current alpha, so a quick page change never jumps.
#include "kestrel/ui/NavigationPoint.h"

#include <algorithm>
#include <cmath>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/platform/TweenShortcuts.h"
#include "kestrel/shell/EngineExtension.h"
#include "kestrel/ui/CycleScroll.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using Tween = std::shared_ptr<::Platform::Tweener<float>>;

void SetDotAlpha(::Engine::Image* dot, float alpha)
{
    if (dot != nullptr)
    {
        Common::Utility::EngineExtension::SetAlpha(dot, alpha);
    }
}

// CollectDots copies child 0 when it needs more dots, so a content without children cannot serve.
bool HasTemplate(::Engine::RectTransform* content)
{
    return content != nullptr && content->childCount() > 0;
}

// Gives null for a page outside the list, which PauseIfPlaying and Restart both accept.
Tween At(const std::vector<Tween>& tweens, int page)
{
    return page >= 0 && page < static_cast<int>(tweens.size()) ? tweens[static_cast<size_t>(page)] : nullptr;
}

}  // namespace

::Engine::Image* NavigationPoint::Front(int page) const
{
    return page >= 0 && page < static_cast<int>(frontImages.size())
               ? frontImages[static_cast<size_t>(page)].Get()
               : nullptr;
}

// Fills dots for pages 0 to pageCount - 1 and hides surplus children without destroying them. With
// 3 pages, a content of 5 children has numbers 3 and 4 hidden, while a content of 1 child gets two
// copies of it. Entries of dots beyond pageCount are left in place.
void NavigationPoint::CollectDots(::Engine::RectTransform* content,
                                  std::vector<::Engine::Ref<::Engine::Image>>& dots) const
{
    for (int i = pageCount; i < content->childCount(); ++i)
    {
        content->GetChild(i)->gameObject()->SetActive(false);
    }
    for (int i = 0; i < pageCount; ++i)
    {
        ::Engine::Transform* child =
            i < content->childCount()
                ? content->GetChild(i)
                : ::Engine::Instantiator::Instantiate(*content->GetChild(0)->gameObject(), content)
                      ->transform();
        ::Engine::Image* dot = child->GetComponent<::Engine::Image>();
        if (i < static_cast<int>(dots.size()))
        {
            dots[static_cast<size_t>(i)] = dot;
        }
        else
        {
            dots.emplace_back(dot);
        }
    }
}

// The order matters: the page count is settled first, then the dots are collected, because the
// tweens are made on those dots, and the alphas are set last.
void NavigationPoint::SetMaxPage(int maxPage)
{
    pageCount = std::max(maxPage, 0);
    if (pageCount > 0 && (!HasTemplate(bgContent.Get()) || !HasTemplate(frontContent.Get())))
    {
        ::Engine::Debug::LogWarning("NavigationPoint needs a dot in bgContent and frontContent to copy");
        // With no pages CollectDots only hides children, so it never asks an empty content for
        // child 0.
        pageCount = 0;
    }
    if (bgContent)
    {
        CollectDots(bgContent.Get(), bgImages);
    }
    if (frontContent)
    {
        CollectDots(frontContent.Get(), frontImages);
    }
    // The larger count covers both cases: with 5 tween pairs and 3 pages all 5 are paused, and
    // with 3 pairs and 5 pages 3 are paused and 2 are made.
    const int tweenCount = std::max(static_cast<int>(fadeTweener.size()), pageCount);
    for (int i = 0; i < tweenCount; ++i)
    {
        // Both lists grow together, so the size of one holds for the other.
        if (i < static_cast<int>(fadeTweener.size()))
        {
            if (fadeTweener[static_cast<size_t>(i)])
            {
                fadeTweener[static_cast<size_t>(i)]->Pause();
            }
            if (appearTweener[static_cast<size_t>(i)])
            {
                appearTweener[static_cast<size_t>(i)]->Pause();
            }
            continue;
        }
        Tween fade;
        Tween appear;
        if (::Engine::Image* dot = Front(i))
        {
            fade = ::Platform::TweenShortcuts::DOFade(*dot, 0, fadeDuration);
            appear = ::Platform::TweenShortcuts::DOFade(*dot, 1, appearDuration);
            for (const Tween& t : {fade, appear})
            {
                // Without this a finished tween would be killed and could not be restarted for the
                // next page change.
                t->SetAutoKill(false);
                t->Pause();
            }
        }
        // Null is stored as well, so that the index stays equal to the page.
        fadeTweener.push_back(fade);
        appearTweener.push_back(appear);
    }
    // The tweens are paused by now, so none of them overwrites the alphas set below.
    curPage = 0;
    dragTargetPage = 0;
    if (pageCount > 0)
    {
        for (int i = 1; i < pageCount; ++i)
        {
            SetDotAlpha(Front(i), 0);
        }
        SetDotAlpha(Front(0), 1);
        gameObject()->SetActive(true);
    }
    else
    {
        gameObject()->SetActive(false);
    }
}

void NavigationPoint::PauseIfPlaying(const Tween& tween)
{
    if (tween && tween->IsPlaying())
    {
        tween->Pause();
    }
}

void NavigationPoint::Restart(const Tween& tween, ::Engine::Image* dot)
{
    if (tween && tween->IsActive() && dot != nullptr)
    {
        // A dot left at alpha 0.4 by a drag goes on from 0.4, not from the start value of the
        // tween's last run.
        tween->ChangeStartValue(dot->color().a);
        tween->Restart();
    }
}

void NavigationPoint::SetPage(int page)
{
    if (page == curPage || page < 0 || page >= pageCount)
    {
        return;
    }
    const int old = curPage;
    curPage = page;
    dragTargetPage = page;
    // Each dot has two tweens on the same alpha, so the opposite one is stopped before the wanted
    // one starts. The old page fades out and the new one appears.
    PauseIfPlaying(At(appearTweener, old));
    Restart(At(fadeTweener, old), Front(old));
    PauseIfPlaying(At(fadeTweener, page));
    Restart(At(appearTweener, page), Front(page));
}

// Sets alphas directly, without tweens. dragTargetPage remembers which neighbour was blended last,
// so it can be cleared when the drag changes sides.
void NavigationPoint::SetProgress(float dragProgress)
{
    if (pageCount <= 0)
    {
        return;
    }
    int target = curPage;
    if (dragProgress > 0)
    {
        target = CycleScroll::CalcCircleIndex(curPage, true, pageCount);
    }
    else if (dragProgress < 0)
    {
        target = CycleScroll::CalcCircleIndex(curPage, false, pageCount);
    }
    if (target != dragTargetPage)
    {
        // On page 2 of 5, a change from 0.3 to -0.2 clears page 3's dot before page 1's gets 0.2.
        // When a drag begins, the old target is the current page itself, and its zero is
        // overwritten below.
        SetDotAlpha(Front(dragTargetPage), 0);
        dragTargetPage = target;
    }
    if (target == curPage)
    {
        SetDotAlpha(Front(curPage), 1);
        return;
    }
    // The sign has already chosen the side. A progress of -0.25 leaves 0.75 on the current dot and
    // gives 0.25 to the previous one.
    const float amount = std::fabs(dragProgress);
    SetDotAlpha(Front(curPage), 1 - amount);
    SetDotAlpha(Front(target), amount);
}

// The tweens do not kill themselves when finished, so they are ended here together with the
// component.
void NavigationPoint::OnDestroy()
{
    for (const auto* tweens : {&fadeTweener, &appearTweener})
    {
        for (const Tween& tween : *tweens)
        {
            if (tween && tween->IsActive())
            {
                tween->Kill();
            }
        }
    }
}

}  // namespace KTOV_Lumen::Slot
