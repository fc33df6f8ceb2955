// PathTween: the tweening package's path tween of a 3-vector property through waypoints, from
// the value the property has when the tween starts.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/platform/Tween.h"

namespace Platform
{

// How a path orients its target; only recorded (the stand-in turns nothing).
enum class PathMode
{
    Ignore = 0,
    Full3D = 1,
};

// Straight segments only (the one path type the game asks for), walked at constant speed: the
// eased fraction of the duration is that fraction of the path's length, and the end lands on
// the last waypoint exactly. The resolution (points per curved segment) is recorded.
class PathTween final : public Tween
{
public:
    using Getter = std::function<Engine::Vector3()>;
    using Setter = std::function<void(const Engine::Vector3&)>;

    // A new tween, ticked from now on.
    static std::shared_ptr<PathTween> To(Getter getter, Setter setter, std::vector<Engine::Vector3> waypoints,
                                         float duration, PathMode mode, int resolution);

    const std::vector<Engine::Vector3>& Waypoints() const { return m_Waypoints; }
    PathMode Mode() const { return m_Mode; }
    int Resolution() const { return m_Resolution; }

private:
    PathTween(Getter getter, Setter setter, std::vector<Engine::Vector3> waypoints, float duration,
              PathMode mode, int resolution);

    void Begin() override;
    void Apply(float time, bool forward) override;

    Getter m_Get;
    Setter m_Set;
    std::vector<Engine::Vector3> m_Waypoints;
    PathMode m_Mode;
    int m_Resolution;
    // The start followed by the waypoints, and the path length up to each of them.
    std::vector<Engine::Vector3> m_Points;
    std::vector<float> m_Lengths;
};

}  // namespace Platform
