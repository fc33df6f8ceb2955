// ScrollRect: a UI scroll view: the content rect it moves and the event raised when the scroll
// position changes.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's scroll view. Headless there is no dragging or inertia: the host or a
// test moves it with SetNormalizedPosition, which raises onValueChanged with the new position
// (0 to 1 per axis, as the engine reports it). Main thread only.
class ScrollRect : public ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_Content", &ScrollRect::m_Content)
            .Field("m_Horizontal", &ScrollRect::m_Horizontal)
            .Field("m_Vertical", &ScrollRect::m_Vertical)
            .Property("normalizedPosition", &ScrollRect::normalizedPosition,
                      &ScrollRect::SetNormalizedPosition);
    }

    using ScrollRectEvent = UIEvent<Vector2>;

    RectTransform* content() const { return m_Content.Get(); }
    void SetContent(RectTransform* content) { m_Content = content; }
    bool horizontal() const { return m_Horizontal; }
    bool vertical() const { return m_Vertical; }

    Vector2 normalizedPosition() const { return m_NormalizedPosition; }
    // Raises onValueChanged when the position differs from the current one.
    void SetNormalizedPosition(Vector2 value)
    {
        if (value == m_NormalizedPosition)
        {
            return;
        }
        m_NormalizedPosition = value;
        m_OnValueChanged.Invoke(value);
    }

    ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }

private:
    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    Vector2 m_NormalizedPosition{0, 1};
    ScrollRectEvent m_OnValueChanged;
};

}  // namespace Engine
