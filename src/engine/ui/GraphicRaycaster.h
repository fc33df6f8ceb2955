// GraphicRaycaster: marks a canvas whose graphics receive pointer events.
#pragma once

#include "engine/object/Behaviour.h"

namespace Engine
{

namespace detail
{
struct BuiltInComponents;
}

// Stands for the engine's UI ray caster; headless there are no pointer rays, so it is a marker
// that UI code adds and checks.
class GraphicRaycaster : public Behaviour
{
public:
    GraphicRaycaster() = default;

    bool ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }

private:
    friend struct detail::BuiltInComponents;

    bool m_IgnoreReversedGraphics = true;
};

}  // namespace Engine
