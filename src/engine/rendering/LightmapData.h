// LightmapData: one entry of the scene's light maps: its colour and direction textures.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

// Stands for the engine's light-map entry; the textures are held weakly (their owners keep them).
class LightmapData
{
public:
    Texture2D* lightmapColor() const { return m_Color.Get(); }
    void SetLightmapColor(Texture2D* texture) { m_Color = texture; }
    Texture2D* lightmapDir() const { return m_Dir.Get(); }
    void SetLightmapDir(Texture2D* texture) { m_Dir = texture; }

private:
    Ref<Texture2D> m_Color;
    Ref<Texture2D> m_Dir;
};

}  // namespace Engine
