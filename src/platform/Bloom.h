// Bloom: the bloom image effect on a camera: the values it renders with.
#pragma once

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Behaviour.h"

namespace Platform
{

// Stands for the image-effects package's bloom (the usual spread, intensity, threshold, threshold
// colour and blur iterations, plus a blend colour and blend intensity). A bag of settings:
// nothing is drawn headless. Main thread only.
class Bloom final : public ::Engine::Behaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Behaviour>();
        d.Field("blurSpread", &Bloom::blurSpread)
            .Field("intensity", &Bloom::intensity)
            .Field("threshold", &Bloom::threshold)
            .Field("thresholdColor", &Bloom::thresholdColor)
            .Field("blurIterations", &Bloom::blurIterations)
            .Field("blendColor", &Bloom::blendColor)
            .Field("blendIntensity", &Bloom::blendIntensity);
    }

    float blurSpread = 0.6f;
    float intensity = 0.3f;
    float threshold = 0.8f;
    ::Engine::Color thresholdColor;
    int blurIterations = 1;
    ::Engine::Color blendColor;
    float blendIntensity = 1;
};

}  // namespace Platform
