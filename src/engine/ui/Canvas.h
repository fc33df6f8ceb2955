// Canvas: the root of a UI tree, or a nested one that sorts on its own.
#pragma once

#include "kestrel/engine/ui/UIEvent.h"

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{

class RectTransform;

// Stands for the engine's UI canvas: sorting data only, nothing is drawn. A root canvas (no
// enabled canvas above it) keeps its RectTransform at screen size while it is enabled, so
// components that follow their rect's size follow the screen. Main thread only.
class Canvas : public ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_OverrideSorting", &Canvas::m_OverrideSorting)
            .Field("m_SortingOrder", &Canvas::m_SortingOrder);
    }

    Canvas() = default;

    bool overrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int value) { m_SortingOrder = value; }

    // Raised once a frame after the late update, before the UI would be drawn.
    static UIEvent<>& willRenderCanvases();
    // Rebuilds the graphics marked dirty, then raises willRenderCanvases.
    static void SendWillRenderCanvases();

    // No enabled canvas on an ancestor.
    bool isRootCanvas() const;
    // The outermost enabled canvas above this one, or this one.
    Canvas* rootCanvas();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FollowScreen();

    bool m_OverrideSorting = false;
    int m_SortingOrder = 0;
    int m_ScreenListener = 0;
};

}  // namespace Engine
