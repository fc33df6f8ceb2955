// VectorEffect: the punch and shake tweens of a 3-vector property: oscillations around the
// value the property has when the effect starts, ending on that value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/platform/Tween.h"

namespace Platform
{

// Punch: `vibrato` half-swings towards the punch vector and back, fading to nothing over the
// duration; elasticity (0 to 1) scales the swings beyond the start. Shake: `vibrato` jumps a
// second, each to an offset within the strength, spread by randomness (0 to 180 degrees; 0
// shakes along the strength alone), fading out when asked. Offsets are drawn from a fixed
// seed per effect, so runs repeat exactly.
class VectorEffect final : public Tween
{
public:
    using Getter = std::function<Engine::Vector3()>;
    using Setter = std::function<void(const Engine::Vector3&)>;

    static std::shared_ptr<VectorEffect> Punch(Getter getter, Setter setter, Engine::Vector3 punch,
                                               float duration, int vibrato, float elasticity);
    static std::shared_ptr<VectorEffect> Shake(Getter getter, Setter setter, Engine::Vector3 strength,
                                               float duration, int vibrato, float randomness, bool fadeOut);

    std::shared_ptr<Tween> SetSnapping(bool snapping)
    {
        m_Snapping = snapping;
        return shared_from_this();
    }

private:
    VectorEffect(Getter getter, Setter setter, Engine::Vector3 amount, float duration);

    void Begin() override { m_Start = m_Get(); }
    void Apply(float time, bool forward) override;
    Engine::Vector3 ShakeOffset(int step) const;

    Getter m_Get;
    Setter m_Set;
    Engine::Vector3 m_Amount;
    Engine::Vector3 m_Start{};
    bool m_Shake = false;
    int m_Vibrato = 10;
    float m_Elasticity = 1;
    float m_Randomness = 90;
    bool m_FadeOut = true;
    bool m_Snapping = false;
    uint32_t m_Seed = 0;
};

}  // namespace Platform
