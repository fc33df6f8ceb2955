// Tweener<T>: a tween of one value read and written through a getter and a setter, from the
// value it has when the tween starts to an end value.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/platform/Tween.h"
#include "kestrel/platform/TweenManager.h"

namespace Platform
{

namespace detail
{

inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline Engine::Vector2 Mix(Engine::Vector2 a, Engine::Vector2 b, float t)
{
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
inline Engine::Vector3 Mix(Engine::Vector3 a, Engine::Vector3 b, float t)
{
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
inline Engine::Color Mix(Engine::Color a, Engine::Color b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline Engine::Quaternion Mix(Engine::Quaternion a, Engine::Quaternion b, float t)
{
    return Engine::Quaternion::SlerpUnclamped(a, b, t);
}

inline float Snap(float v)
{
    return std::round(v);
}
inline Engine::Vector2 Snap(Engine::Vector2 v)
{
    return {Snap(v.x), Snap(v.y)};
}
inline Engine::Vector3 Snap(Engine::Vector3 v)
{
    return {Snap(v.x), Snap(v.y), Snap(v.z)};
}
template <class T>
T Snap(T v)
{
    return v;
}

}  // namespace detail

template <class T>
class Tweener final : public Tween
{
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // A new tween, ticked from now on.
    static std::shared_ptr<Tweener> To(Getter getter, Setter setter, T end, float duration)
    {
        std::shared_ptr<Tweener> tween(new Tweener(std::move(getter), std::move(setter), end, duration));
        TweenManager::Add(tween);
        return tween;
    }

    // Rounds every component of the value to a whole number.
    std::shared_ptr<Tween> SetSnapping(bool snapping)
    {
        m_Snapping = snapping;
        return shared_from_this();
    }
    const T& EndValue() const { return m_End; }
    const T& StartValue() const { return m_Start; }

    // New start and end values (and duration, unless negative); the tween is rewound to its
    // start, playing or paused as it was, and shows nothing until it next advances.
    std::shared_ptr<Tweener> ChangeValues(T start, T end, float duration = -1)
    {
        m_Start = start;
        m_StartGiven = true;
        m_End = end;
        return Changed(duration);
    }
    // A new start value (the end kept), as ChangeValues.
    std::shared_ptr<Tweener> ChangeStartValue(T start, float duration = -1)
    {
        return ChangeValues(start, m_End, duration);
    }

private:
    Tweener(Getter getter, Setter setter, T end, float duration)
        : Tween(std::isfinite(duration) && duration > 0 ? duration : 0),
          m_Get(std::move(getter)),
          m_Set(std::move(setter)),
          m_End(end)
    {
    }

    void Begin() override
    {
        if (!m_StartGiven)
        {
            m_Start = m_Get();
        }
    }
    std::shared_ptr<Tweener> Changed(float duration)
    {
        if (duration >= 0)
        {
            SetDuration(duration);
        }
        Rewind();
        return std::static_pointer_cast<Tweener>(shared_from_this());
    }
    void Apply(float time, bool) override
    {
        const float f = time >= m_Duration ? 1 : EasedFraction(time);
        // The last frame lands on the end value exactly.
        T value = f == 1 ? m_End : detail::Mix(m_Start, m_End, f);
        m_Set(m_Snapping ? detail::Snap(value) : value);
    }

    Getter m_Get;
    Setter m_Set;
    T m_Start{};
    T m_End;
    bool m_Snapping = false;
    bool m_StartGiven = false;
};

}  // namespace Platform
