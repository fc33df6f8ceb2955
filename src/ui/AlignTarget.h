// AlignTarget: what a camera rig aligns to: a centre, view angles and distance, and their limits.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/ui/Range.h"

// Bundles an alignment goal with its limits as plain data; Describe exposes the same five values,
// and the constructor that takes them, to the type registration. Nothing here clamps angles or
// distance to the ranges, so that is left to the user of the struct.
struct AlignTarget
{
    template <class D>
    static void Describe(D& d)
    {
        // These types must match the five-argument constructor below in number and order.
        d.template Constructor<Engine::Transform*, Engine::Vector2, float, Range, Range>();
        d.Field("center", &AlignTarget::center)
            .Field("angles", &AlignTarget::angles)
            .Field("distance", &AlignTarget::distance)
            .Field("angleRange", &AlignTarget::angleRange)
            .Field("distanceRange", &AlignTarget::distanceRange);
    }

    AlignTarget() = default;
    AlignTarget(Engine::Transform* center, Engine::Vector2 angles, float distance, Range angleRange,
                Range distanceRange)
        : center(center),
          angles(angles),
          distance(distance),
          angleRange(angleRange),
          distanceRange(distanceRange)
    {
    }

    Engine::Ref<Engine::Transform> center;
    Engine::Vector2 angles;
    float distance = 0;
    Range angleRange;
    Range distanceRange;
};
