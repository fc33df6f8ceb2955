// BezierData: copies its points so the caller's list may change afterwards.
#include "kestrel/shell/BezierData.h"

#include "kestrel/engine/math/Mathf.h"

// Fills the record of a move; without a scale it delegates with zero, which IsCtrlScale reads as
// no scaling.
BezierData::BezierData(float time, std::span<const Engine::Vector3> points)
    : BezierData(time, Engine::Vector3::zero(), points)
{
}

BezierData::BezierData(float time, Engine::Vector3 scale, std::span<const Engine::Vector3> points)
    : duration(time), ctrlPoints(points.begin(), points.end()), finalScale(scale)
{
}

bool BezierData::IsCtrlScale() const
{
    // Negative components do not count: (-1, 0, 0) gives false, (0, 1, 0) true.
    constexpr float e = Engine::Mathf::Epsilon;
    return finalScale.x > e || finalScale.y > e || finalScale.z > e;
}
