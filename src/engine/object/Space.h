// Space: the frame a transform operation's values are given in.
#pragma once

namespace Engine
{

// Stands for the engine's coordinate-space choice (Rotate, Translate).
enum class Space
{
    World = 0,
    Self = 1,
};

}  // namespace Engine
