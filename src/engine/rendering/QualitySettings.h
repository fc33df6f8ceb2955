// QualitySettings: the engine's global quality switches the game changes at run time.
#pragma once

namespace Engine
{

enum class ShadowQuality
{
    Disable = 0,
    HardOnly = 1,
    All = 2,
};

// Stands for the engine's quality settings, only the switches the game sets: multi-sample
// anti-aliasing and shadows. Kept, not used headless. As at start: 0 samples, all shadows.
// Main thread only.
class QualitySettings
{
public:
    QualitySettings() = delete;

    // Samples per pixel: 0 (off), 2, 4 or 8.
    static int antiAliasing();
    // Any other count becomes the nearest allowed one below it (1 and below are off; above 8, 8),
    // as the engine does.
    static void SetAntiAliasing(int samples);
    static ShadowQuality shadows();
    static void SetShadows(ShadowQuality quality);
};

}  // namespace Engine
