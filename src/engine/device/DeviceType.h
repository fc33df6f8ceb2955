// DeviceType: the kind of device the app runs on.
#pragma once

namespace Engine
{

enum class DeviceType
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};

}  // namespace Engine
