// Graphics: copies between textures and render targets on the GPU side.
#pragma once

namespace Engine
{

class RenderTexture;
class Texture2D;

// Stands for the engine's Graphics.Blit without a material: the source's pixels scaled (nearest
// pixel) to fill the destination, through its format's precision. Readability does not matter on
// this side. Main thread only.
class Graphics
{
public:
    Graphics() = delete;

    // Throws EngineException for a missing source or destination.
    static void Blit(const Texture2D* source, RenderTexture* dest);
};

}  // namespace Engine
