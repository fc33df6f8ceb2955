// QualitySettingUtility: the quality switches Lua changes: motion blur, shadows, anti-aliasing, fog.
#pragma once

#include "kestrel/engine/rendering/QualitySettings.h"

// Exported to Lua. Main thread only.
class QualitySettingUtility
{
public:
    QualitySettingUtility() = delete;

    // On the scene object "PostProcessVolume", when its volume's profile holds motion-blur
    // settings: their active flag, shutter angle (degrees) and sample count; nothing otherwise.
    static void SetMotionBlurActive(bool active, float angle, int count);
    static void SetShadows(::Engine::ShadowQuality p);
    // 2 samples when active, never more; off (0) otherwise.
    static void SetMsaa(bool active);
    static void SetFog(bool active);
};
