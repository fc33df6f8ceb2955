// StencilMaterial: shared copies of a material with stencil settings, as UI masking uses them.
#pragma once

#include "kestrel/engine/rendering/Material.h"

namespace Engine
{

// The engine's stencil operation, comparison and colour-write values.
enum class StencilOp
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};
enum class CompareFunction
{
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class ColorWriteMask
{
    Alpha = 1,
    Blue = 2,
    Green = 4,
    Red = 8,
    All = 15,
};

// Stands for the engine's stencil material cache. Add hands out a copy of the base material with
// the int properties "_Stencil", "_StencilOp", "_StencilComp", "_ColorMask", "_StencilReadMask"
// and "_StencilWriteMask" set; the same base and settings give the same copy, counted, and Remove
// drops one count, destroying the copy at zero. GlobalState::Reset empties the cache. Main thread
// only.
class StencilMaterial
{
public:
    StencilMaterial() = delete;

    // Null for a null base.
    static Material* Add(Material* baseMaterial, int stencilID, StencilOp operation,
                         CompareFunction compareFunction, ColorWriteMask colorWriteMask, int readMask,
                         int writeMask);
    // Nothing for null or a material the cache did not hand out.
    static void Remove(Material* customMaterial);
    // Copies handed out and not yet removed.
    static int Count();

    static void Reset();
};

}  // namespace Engine
