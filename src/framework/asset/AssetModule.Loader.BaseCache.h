// AssetModule::Loader::BaseCache: what the loader's asset and resource caches share.
#pragma once

#include <cstddef>
#include <string>

#include "kestrel/framework/asset/AssetModule.Loader.h"

namespace VEX::Kestrel::Core::Asset
{

// A pooled state machine for one path with a retain count that is never negative. Owner, Path
// and ErrorMessage are set while the cache is live and dropped when it goes back to the pool.
class AssetModule::Loader::BaseCache
{
public:
    virtual ~BaseCache() = default;

    Loader* Owner = nullptr;
    std::string Path;
    std::string ErrorMessage;

    int RetainCount() const { return m_RetainCount; }
    bool Ticking() const { return m_Ticking; }

    virtual float LoadingProgress() const = 0;
    virtual void Init() = 0;
    virtual void MarkAsUnretained() = 0;
    virtual void UnmarkAsUnretained() = 0;
    virtual void IncreaseRetainCount();
    // "Reducing retain count to negative, on '{0}' ({1})." at 0.
    virtual void ReduceRetainCount();
    virtual void Update(TimeStruct timeStruct) = 0;
    // "Try to reset '{0}' ({1}) when retain count is non-zero." unless the count is 0.
    virtual void Reset();

    void StartTicking();
    void StopTicking();

protected:
    BaseCache() = default;

    // "AssetCache" or "ResourceCache", as the messages name them.
    virtual const char* TypeShortName() const = 0;

    int m_RetainCount = 0;
    bool m_Ticking = false;

private:
    friend class Loader;

    static constexpr size_t kNotListed = static_cast<size_t>(-1);
    bool m_NotReadyOrFailure = false;
    size_t m_UnretainedIndex = kNotListed;
};

}  // namespace VEX::Kestrel::Core::Asset
