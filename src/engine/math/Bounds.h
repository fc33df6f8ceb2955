// Bounds: an axis-aligned box by its center and extents (mesh bounds, renderer and collider
// boxes).
#pragma once

#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Vector3.h"

namespace Engine
{

// Stands for the engine's bounding-box value. Extents are half the size; the box holds its
// faces (Contains is inclusive).
class Bounds
{
public:
    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 value) { m_Center = value; }
    Vector3 extents() const { return m_Extents; }
    void SetExtents(Vector3 value) { m_Extents = value; }
    Vector3 size() const { return m_Extents * 2.0f; }
    void SetSize(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 min() const { return m_Center - m_Extents; }
    void SetMin(Vector3 value) { SetMinMax(value, max()); }
    Vector3 max() const { return m_Center + m_Extents; }
    void SetMax(Vector3 value) { SetMinMax(min(), value); }
    void SetMinMax(Vector3 min, Vector3 max);

    // Grows to hold the point, or the other box.
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Grows the size by amount on every axis (extents by half of it).
    void Expand(float amount);
    void Expand(Vector3 amount);

    bool Contains(Vector3 point) const;
    // True when the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
    // The point of the box nearest to point (point itself when inside).
    Vector3 ClosestPoint(Vector3 point) const;
    // The squared distance from point to the box; 0 inside.
    float SqrDistance(Vector3 point) const;
    bool IntersectRay(const Ray& ray) const;
    // distance: along the ray to where it enters the box; 0 when the origin is inside.
    bool IntersectRay(const Ray& ray, float& distance) const;

    bool operator==(const Bounds&) const = default;

private:
    Vector3 m_Center;
    Vector3 m_Extents;
};

}  // namespace Engine
