// UIVertex: one vertex of a UI graphic's mesh, as mesh effects read and rewrite it.
#pragma once

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"

namespace Engine
{

// Stands for the engine's UI vertex: the default is the engine's simple vertex (facing the
// camera, white, texture coordinates zero).
struct UIVertex
{
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0{0, 0, 0, 0};
    Vector4 uv1{0, 0, 0, 0};
    Vector4 uv2{0, 0, 0, 0};
    Vector4 uv3{0, 0, 0, 0};
};

}  // namespace Engine
