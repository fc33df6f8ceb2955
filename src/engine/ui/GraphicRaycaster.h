// GraphicRaycaster: marks a canvas whose graphics receive pointer events.
#pragma once

#include "kestrel/engine/object/Behaviour.h"

namespace Engine
{

// Stands for the engine's UI ray caster; headless there are no pointer rays, so it is a marker
// that UI code adds and checks.
class GraphicRaycaster : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics);
    }

    GraphicRaycaster() = default;

    bool ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }

private:
    bool m_IgnoreReversedGraphics = true;
};

}  // namespace Engine
