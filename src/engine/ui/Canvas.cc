// Canvas: a root canvas sizes its rect to the screen while enabled and follows screen changes.
#include "kestrel/engine/ui/Canvas.h"

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace Engine
{

// Keeps an enabled root canvas at screen size and drives the step before drawing. OnEnable sizes
// the rect once and subscribes to screen changes, each of which runs FollowScreen again until
// OnDisable unsubscribes. SendWillRenderCanvases rebuilds dirty graphics and then raises one event
// shared by all canvases.
UIEvent<>& Canvas::willRenderCanvases()
{
    static UIEvent<> s_Event;
    return s_Event;
}

void Canvas::SendWillRenderCanvases()
{
    // Comes first so listeners find the meshes rebuilt; a graphic that a listener marks dirty is
    // not covered by this rebuild.
    Graphic::RebuildDirtyGraphics();
    willRenderCanvases().Invoke();
}

namespace
{
[[maybe_unused]] const bool s_Joined =
    GlobalState::Join([] { Canvas::willRenderCanvases().RemoveAllListeners(); });
}  // namespace

bool Canvas::isRootCanvas() const
{
    for (Transform* t = transform()->parent(); t; t = t->parent())
    {
        for (Canvas* canvas : t->gameObject()->GetComponents<Canvas>())
        {
            // Disabled or inactive canvases are passed over, so one below them can still be a
            // root.
            if (canvas->isActiveAndEnabled())
            {
                return false;
            }
        }
    }
    return true;
}

Canvas* Canvas::rootCanvas()
{
    Canvas* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
    {
        for (Canvas* canvas : t->gameObject()->GetComponents<Canvas>())
        {
            if (canvas->isActiveAndEnabled())
            {
                root = canvas;
                // Leaves only the inner loop; the climb goes on, and the last canvas found wins.
                // With enabled canvases A > B > C, asking C yields B, then A.
                break;
            }
        }
    }
    return root;
}

void Canvas::OnEnable()
{
    FollowScreen();
    // The callback holds a weak reference rather than this, so it does nothing once the canvas is
    // gone.
    Ref<Canvas> self(this);
    m_ScreenListener = Screen::AddSizeListener(
        [self]
        {
            if (self)
            {
                self->FollowScreen();
            }
        });
}

void Canvas::OnDisable()
{
    Screen::RemoveSizeListener(m_ScreenListener);
    m_ScreenListener = 0;
}

void Canvas::FollowScreen()
{
    // Tested on every call, as the canvases above may have changed since the last one.
    if (!isRootCanvas())
    {
        return;
    }
    RectTransform* rect = GetComponent<RectTransform>();
    if (!rect)
    {
        rect = gameObject()->AddComponent<RectTransform>();
    }
    // Read before the anchors and size change, to give NotifyIfResized the old size to compare
    // with.
    const Rect before = rect->rect();
    // With both anchors on one point, the size delta alone is the rect's size.
    rect->m_AnchorMin = {0, 0};
    rect->m_AnchorMax = {0, 0};
    rect->SetSizeDeltaQuiet({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    // Puts the rect's lower left corner on the anchor: 1920x1080 with pivot (0.5, 0.5) gives (960,
    // 540).
    rect->m_AnchoredPosition = {rect->m_SizeDelta.x * rect->m_Pivot.x, rect->m_SizeDelta.y * rect->m_Pivot.y};
    rect->NotifyIfResized({before.width, before.height});
}

}  // namespace Engine
