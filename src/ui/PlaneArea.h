// PlaneArea: a rectangle on the ground around a centre, carried by scene objects.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Transform.h"

struct PlaneArea
{
    template <class D>
    static void Describe(D& d)
    {
        d.template Constructor<Engine::Transform*, float, float>();
        d.Field("center", &PlaneArea::center)
            .Field("width", &PlaneArea::width)
            .Field("length", &PlaneArea::length);
    }

    PlaneArea() = default;
    PlaneArea(Engine::Transform* center, float width, float length)
        : center(center), width(width), length(length)
    {
    }

    Engine::Ref<Engine::Transform> center;
    float width = 0;
    float length = 0;
};
