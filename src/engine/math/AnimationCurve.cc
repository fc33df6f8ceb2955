// AnimationCurve: the Hermite evaluation.
#include "kestrel/engine/math/AnimationCurve.h"

#include <algorithm>

namespace Engine
{

// Evaluates a keyframed curve by finding the two keys around a time and blending their values and
// tangents. The constructor sorts the keys, which the binary search in Evaluate depends on; keys
// with equal times keep their given order.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys))
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Equal times would divide by zero below, so the curve becomes the constant valueStart.
    if (timeStart == timeEnd)
    {
        return AnimationCurve({{timeStart, valueStart, 0, 0}});
    }
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

float AnimationCurve::Evaluate(float time) const
{
    if (m_Keys.empty())
    {
        return 0;
    }
    // Written as a negation so that a NaN time also ends here.
    if (!(time > m_Keys.front().time))
    {
        return m_Keys.front().value;
    }
    if (time >= m_Keys.back().time)
    {
        return m_Keys.back().value;
    }
    // First key later than time. The checks above ensure it exists and has a predecessor, and that
    // dt is above 0.
    const auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor dt. For Linear(0, 0, 2, 4) at time 1:
    // 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace Engine
