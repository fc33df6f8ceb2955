// Hole: the mask of a tutorial hole: taps inside its rect pass through the overlay (HoleImage).
#pragma once

#include "kestrel/engine/ui/Mask.h"

namespace KTOV_Lumen::Slot
{

// The mask on the hole object: while active and enabled it lets taps inside its rect through
// to what lies below and catches the rest; otherwise it catches all. Registered as
// "KTOV_Lumen.Slot.Hole". Main thread only.
class Hole : public ::Engine::Mask
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Mask>();
    }

    bool IsRaycastLocationValid(::Engine::Vector2 sp, ::Engine::Camera* eventCamera) override;
};

}  // namespace KTOV_Lumen::Slot
