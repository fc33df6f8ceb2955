// ForceMode2D: how AddForce on a 2D body is applied.
#pragma once

namespace Engine
{

// Stands for the engine's 2D force modes: Force acts over one fixed step (scaled by the step's
// length), Impulse changes the velocity at once.
enum class ForceMode2D
{
    Force = 0,
    Impulse = 1,
};

}  // namespace Engine
