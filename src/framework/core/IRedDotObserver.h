// IRedDotObserver: what watches one red-dot counter and hears of its changes.
#pragma once

#include <cstdint>
#include <string>

namespace VEX::Kestrel::Core::RedDot
{

// Called with the counter's key and new value, on the thread that ticks the red-dot module.
class IRedDotObserver
{
public:
    virtual ~IRedDotObserver() = default;

    virtual void OnChange(const std::string& key, int32_t value) = 0;
};

}  // namespace VEX::Kestrel::Core::RedDot
