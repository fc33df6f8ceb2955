// AnimationCurve: a value over time through keyframes, as authored curves hold it.
#pragma once

#include <vector>

namespace Engine
{

struct Keyframe
{
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// Stands for the engine's animation curve: cubic Hermite segments between keys sorted by time,
// each key's out tangent and the next key's in tangent as slopes; before the first key the first
// value, after the last the last value; 0 without keys.
class AnimationCurve
{
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return m_Keys; }

private:
    std::vector<Keyframe> m_Keys;
};

}  // namespace Engine
