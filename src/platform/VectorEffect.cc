// VectorEffect: the punch curve and the seeded shake offsets.
#include "kestrel/platform/VectorEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kestrel/platform/TweenManager.h"

namespace Platform
{

namespace
{

// Needed before std::clamp, which would pass NaN through because its comparisons with NaN are
// false.
float Finite(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// A value in -1..1 from a small integer hash (deterministic on every platform).
float Unit(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // The low 24 bits fit a float exactly; dividing by 2^23 gives 0 up to just under 2, so the
    // result includes -1 but stays below 1.
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
}

}  // namespace

VectorEffect::VectorEffect(Getter getter, Setter setter, Engine::Vector3 amount, float duration)
    : Tween(std::isfinite(duration) && duration > 0 ? duration : 0),
      m_Get(std::move(getter)),
      m_Set(std::move(setter)),
      m_Amount(amount)
{
    // One counter serves all effects, punches included, so a shake's offsets depend on how many
    // effects were created before it.
    static uint32_t s_NextSeed = 1;
    m_Seed = s_NextSeed++;
    m_Ease = Ease::Linear;
}

std::shared_ptr<VectorEffect> VectorEffect::Punch(Getter getter, Setter setter, Engine::Vector3 punch,
                                                  float duration, int vibrato, float elasticity)
{
    std::shared_ptr<VectorEffect> effect(
        new VectorEffect(std::move(getter), std::move(setter), punch, duration));
    // At least one half-swing, since 0 would make the sine zero throughout.
    effect->m_Vibrato = std::max(1, vibrato);
    effect->m_Elasticity = std::clamp(Finite(elasticity, 1), 0.0f, 1.0f);
    TweenManager::Add(effect);
    return effect;
}

std::shared_ptr<VectorEffect> VectorEffect::Shake(Getter getter, Setter setter, Engine::Vector3 strength,
                                                  float duration, int vibrato, float randomness, bool fadeOut)
{
    std::shared_ptr<VectorEffect> effect(
        new VectorEffect(std::move(getter), std::move(setter), strength, duration));
    effect->m_Shake = true;
    effect->m_Vibrato = std::max(1, vibrato);
    effect->m_Randomness = std::clamp(Finite(randomness, 90), 0.0f, 180.0f);
    effect->m_FadeOut = fadeOut;
    // Added only once every setting is in place, so the manager never holds a half-configured
    // effect.
    TweenManager::Add(effect);
    return effect;
}

// Depends only on the seed, settings and step, so updates within one step get the same offset. At
// randomness 90 the spread is 0.5: even steps give factors from 0 to 1, odd steps from -1 to 0. At
// 180 the alternating sign drops out.
Engine::Vector3 VectorEffect::ShakeOffset(int step) const
{
    const float spread = m_Randomness / 180.0f;
    const float sign = step % 2 == 0 ? 1.0f : -1.0f;
    // Three inputs per step, one for each axis; unsigned arithmetic lets large values wrap without
    // undefined behaviour.
    const uint32_t base = m_Seed * 7919U + static_cast<uint32_t>(step) * 3U;
    auto axis = [&](uint32_t k) { return sign * (1 - spread) + spread * Unit(base + k); };
    return {m_Amount.x * axis(0), m_Amount.y * axis(1), m_Amount.z * axis(2)};
}

void VectorEffect::Apply(float time, bool)
{
    // A zero duration goes straight to the end, avoiding a division by zero.
    const float t = m_Duration > 0 ? std::clamp(time / m_Duration, 0.0f, 1.0f) : 1;
    Engine::Vector3 offset{};
    if (t < 1)
    {
        if (m_Shake)
        {
            // Uses seconds, not the fraction: at vibrato 10, a time of 0.25 falls in step 2.
            const int step = static_cast<int>(time * static_cast<float>(m_Vibrato));
            const float fade = m_FadeOut ? 1 - t : 1;
            offset = ShakeOffset(step) * fade;
        }
        else
        {
            // With vibrato 2 and elasticity 0.5, t = 0.25 gives 0.75 of the punch, and t = 0.75
            // gives -1 * 0.5 * 0.25 = -0.125 of it.
            float wave = std::sin(t * static_cast<float>(m_Vibrato) * std::numbers::pi_v<float>);
            if (wave < 0)
            {
                wave *= m_Elasticity;
            }
            offset = m_Amount * (wave * (1 - t));
        }
    }
    Engine::Vector3 value = m_Start + offset;
    if (m_Snapping)
    {
        // Rounds the sum, not the offset: 1.4 plus 0.3 sets 2.
        value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    }
    m_Set(value);
}

}  // namespace Platform
