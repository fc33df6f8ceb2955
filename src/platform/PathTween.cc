// PathTween: the path is fixed when play reaches the tween, so it starts wherever the target
// stands then.
#include "kestrel/platform/PathTween.h"

#include <algorithm>
#include <cmath>

#include "kestrel/platform/TweenManager.h"

namespace Platform
{

std::shared_ptr<PathTween> PathTween::To(Getter getter, Setter setter, std::vector<Engine::Vector3> waypoints,
                                         float duration, PathMode mode, int resolution)
{
    std::shared_ptr<PathTween> tween(new PathTween(std::move(getter), std::move(setter), std::move(waypoints),
                                                   duration, mode, resolution));
    TweenManager::Add(tween);
    return tween;
}

PathTween::PathTween(Getter getter, Setter setter, std::vector<Engine::Vector3> waypoints, float duration,
                     PathMode mode, int resolution)
    : Tween(std::isfinite(duration) && duration > 0 ? duration : 0),
      m_Get(std::move(getter)),
      m_Set(std::move(setter)),
      m_Waypoints(std::move(waypoints)),
      m_Mode(mode),
      m_Resolution(resolution)
{
}

void PathTween::Begin()
{
    m_Points.clear();
    m_Lengths.clear();
    m_Points.push_back(m_Get());
    m_Lengths.push_back(0);
    for (const Engine::Vector3& p : m_Waypoints)
    {
        m_Lengths.push_back(m_Lengths.back() + Engine::Vector3::Distance(m_Points.back(), p));
        m_Points.push_back(p);
    }
}

void PathTween::Apply(float time, bool)
{
    if (m_Points.empty())
    {
        return;
    }
    const float f = time >= m_Duration ? 1 : EasedFraction(time);
    const float total = m_Lengths.back();
    if (f >= 1 || !(total > 0))
    {
        m_Set(m_Points.back());
        return;
    }
    const float along = f * total;
    // The first waypoint whose length reaches `along` ends the segment the target is on.
    auto it = std::lower_bound(m_Lengths.begin() + 1, m_Lengths.end(), along);
    if (it == m_Lengths.end())
    {
        m_Set(m_Points.back());
        return;
    }
    const auto i = static_cast<size_t>(it - m_Lengths.begin());
    const float segment = m_Lengths[i] - m_Lengths[i - 1];
    const float u = segment > 0 ? (along - m_Lengths[i - 1]) / segment : 1;
    m_Set(Engine::Vector3::LerpUnclamped(m_Points[i - 1], m_Points[i], u));
}

}  // namespace Platform
