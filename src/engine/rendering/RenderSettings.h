// RenderSettings: the scene's render settings the game switches: fog.
#pragma once

namespace Engine
{

// Stands for the engine's per-scene render settings, only fog (off at start); kept, not drawn.
// Main thread only.
class RenderSettings
{
public:
    RenderSettings() = delete;

    static bool fog();
    static void SetFog(bool value);
};

}  // namespace Engine
