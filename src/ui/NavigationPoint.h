// NavigationPoint: page dots, a background and a highlight dot per page; the highlight moves to
// the current page with a cross-fade and blends toward a neighbour while a drag is under way.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/platform/Tweener.h"

namespace KTOV_Lumen::Slot
{

// Dots are the images of the contents' children, child 0 copied where a content has too few.
// Pages outside 0 .. pageCount - 1 are ignored; neighbours wrap around. Main thread only.
class NavigationPoint : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("bgContent", &NavigationPoint::bgContent)
            .Field("frontContent", &NavigationPoint::frontContent)
            .Field("fadeDuration", &NavigationPoint::fadeDuration)
            .Field("appearDuration", &NavigationPoint::appearDuration)
            .Field("pageCount", &NavigationPoint::pageCount)
            .Field("curPage", &NavigationPoint::curPage)
            .Method("SetMaxPage", &NavigationPoint::SetMaxPage)
            .Method("SetPage", &NavigationPoint::SetPage)
            .Method("SetProgress", &NavigationPoint::SetProgress);
    }

    ::Engine::Ref<::Engine::RectTransform> bgContent;
    ::Engine::Ref<::Engine::RectTransform> frontContent;
    float fadeDuration = 0.1f;
    float appearDuration = 0.3f;
    int pageCount = 0;
    std::vector<::Engine::Ref<::Engine::Image>> bgImages;
    std::vector<::Engine::Ref<::Engine::Image>> frontImages;
    // Per page: the highlight's fade out and fade in, reused (null for a page without a dot).
    std::vector<std::shared_ptr<::Platform::Tweener<float>>> fadeTweener;
    std::vector<std::shared_ptr<::Platform::Tweener<float>>> appearTweener;
    int curPage = 0;
    int dragTargetPage = 0;

    // One dot per page and page 0 highlighted; the object is shown only with pages. A content
    // that is missing or has no child to copy is warned about and gives no dots.
    void SetMaxPage(int maxPage);
    // Cross-fades the highlight to page.
    void SetPage(int page);
    // Blends the highlight from the current page toward the next (progress > 0) or previous
    // (progress < 0) page by |progress|.
    void SetProgress(float dragProgress);

protected:
    void OnDestroy() override;

private:
    void CollectDots(::Engine::RectTransform* content,
                     std::vector<::Engine::Ref<::Engine::Image>>& dots) const;
    ::Engine::Image* Front(int page) const;
    static void Restart(const std::shared_ptr<::Platform::Tweener<float>>& tween, ::Engine::Image* dot);
    static void PauseIfPlaying(const std::shared_ptr<::Platform::Tweener<float>>& tween);
};

}  // namespace KTOV_Lumen::Slot
