// IObjectDestroyer<T>: destroys an object that only another layer knows how to destroy.
#pragma once

namespace VEX::Kestrel::Core::Asset
{

// The loader hands it the bundles it no longer needs; the engine side unloads them.
template <class T>
class IObjectDestroyer
{
public:
    virtual ~IObjectDestroyer() = default;

    virtual void Destroy(const T& obj) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
