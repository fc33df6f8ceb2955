// PostProcessProfile: the effect settings a post-processing volume applies.
#pragma once

#include <memory>

#include "kestrel/engine/object/Object.h"

namespace Platform
{

// Stands for the post-processing package's motion-blur settings.
struct MotionBlur
{
    bool active = true;
    // Degrees.
    float shutterAngle = 270;
    int sampleCount = 10;
};

// Stands for the post-processing package's profile, with only the effect the game changes.
// Values only; nothing is drawn headless.
class PostProcessProfile final : public ::Engine::Object
{
public:
    explicit PostProcessProfile(std::string name = {}) : Object(std::move(name)) {}

    // Null when the profile holds no motion-blur settings.
    MotionBlur* motionBlur() const { return m_MotionBlur.get(); }
    MotionBlur& AddMotionBlur()
    {
        if (!m_MotionBlur)
        {
            m_MotionBlur = std::make_unique<MotionBlur>();
        }
        return *m_MotionBlur;
    }

private:
    std::unique_ptr<MotionBlur> m_MotionBlur;
};

}  // namespace Platform
