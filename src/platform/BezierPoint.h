// BezierPoint: one point of a Bezier spline, with its two control handles.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Transform.h"

namespace Platform::Bezier
{

// Stands for the Bezier-spline walker package's point: the point is its transform's world
// position; the handles are kept as world offsets from it, so moving the point carries them.
class BezierPoint final : public Engine::Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::Component>();
        d.Field("m_PrecedingOffset", &BezierPoint::m_PrecedingOffset)
            .Field("m_FollowingOffset", &BezierPoint::m_FollowingOffset);
    }

    BezierPoint() = default;

    Engine::Vector3 position() const { return transform()->position(); }
    Engine::Vector3 precedingControlPointPosition() const { return position() + m_PrecedingOffset; }
    Engine::Vector3 followingControlPointPosition() const { return position() + m_FollowingOffset; }
    void SetPrecedingControlPointPosition(Engine::Vector3 world) { m_PrecedingOffset = world - position(); }
    void SetFollowingControlPointPosition(Engine::Vector3 world) { m_FollowingOffset = world - position(); }

private:
    Engine::Vector3 m_PrecedingOffset;
    Engine::Vector3 m_FollowingOffset;
};

}  // namespace Platform::Bezier
