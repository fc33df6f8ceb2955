// SleepTimeout: the special values of the screen's sleep timeout.
#pragma once

namespace Engine
{

struct SleepTimeout
{
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

}  // namespace Engine
