// ResetBezierPoint: moves a spline's start and end points onto given transforms or positions.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"

namespace KTOV_Lumen::Slot
{

// A missing point or argument is an error and changes nothing. Main thread only.
class ResetBezierPoint : public Engine::ScriptBehaviour
{
public:
    // Lua's Reset takes either two transforms or two positions.
    template <class D>
    static void Describe(D& d);

    ResetBezierPoint() = default;

    // The points take the transforms' world positions and rotations.
    void Reset(Engine::Transform* start, Engine::Transform* end);
    // The points take the positions; their rotations become identity.
    void Reset(Engine::Vector3 startPosition, Engine::Vector3 endPosition);

    Engine::Ref<Engine::Transform> StartPoint;
    Engine::Ref<Engine::Transform> EndPoint;

private:
    bool HasPoints() const;
};

}  // namespace KTOV_Lumen::Slot
