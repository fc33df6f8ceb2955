// ISimpleFactory<T>: makes a new T on every call; how the download module gets its transports.
#pragma once

#include <memory>

namespace VEX::Kestrel::Core
{

template <class T>
class ISimpleFactory
{
public:
    virtual ~ISimpleFactory() = default;

    // A new object per call.
    virtual std::unique_ptr<T> Get() = 0;
};

}  // namespace VEX::Kestrel::Core
