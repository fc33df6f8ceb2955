// Ray: a half-line from an origin along a unit direction (screen-point rays, ray casts).
#pragma once

#include "kestrel/engine/math/Vector3.h"

namespace Engine
{

// Stands for the engine's ray value. The direction is kept normalised (zero stays zero).
class Ray
{
public:
    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.normalized()) {}

    Vector3 origin() const { return m_Origin; }
    void SetOrigin(Vector3 value) { m_Origin = value; }
    Vector3 direction() const { return m_Direction; }
    void SetDirection(Vector3 value) { m_Direction = value.normalized(); }

    // The point distance units along the ray.
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }

    bool operator==(const Ray&) const = default;

private:
    Vector3 m_Origin;
    Vector3 m_Direction{0, 0, 1};
};

}  // namespace Engine
