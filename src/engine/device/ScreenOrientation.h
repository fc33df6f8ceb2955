// ScreenOrientation: the ways the screen can be held, as the device reports them.
#pragma once

namespace Engine
{

enum class ScreenOrientation
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

}  // namespace Engine
