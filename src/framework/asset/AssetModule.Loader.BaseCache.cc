// AssetModule::Loader::BaseCache: the retain count and the tick list membership.
#include "kestrel/framework/asset/AssetModule.Loader.BaseCache.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

// Keeps the retain count and the tick-list membership that the derived caches build on. The count
// moves by one per call, refuses to go below zero, and must be back at zero before Reset drops the
// path, the error text and the owner.
void AssetModule::Loader::BaseCache::IncreaseRetainCount()
{
    ++m_RetainCount;
}

void AssetModule::Loader::BaseCache::ReduceRetainCount()
{
    if (m_RetainCount <= 0)
    {
        throw InvalidOperationException(Utility::Text::Format(
            "Reducing retain count to negative, on '{0}' ({1}).", Path, TypeShortName()));
    }
    --m_RetainCount;
}

void AssetModule::Loader::BaseCache::Reset()
{
    if (m_RetainCount != 0)
    {
        throw InvalidOperationException(Utility::Text::Format(
            "Try to reset '{0}' ({1}) when retain count is non-zero.", Path, TypeShortName()));
    }
    Path.clear();
    ErrorMessage.clear();
    Owner = nullptr;
}

void AssetModule::Loader::BaseCache::StartTicking()
{
    // Loader::StartTicking appends without looking for duplicates, so this flag is what keeps a
    // cache from being listed, and updated, twice per tick.
    if (!m_Ticking)
    {
        Owner->StartTicking(*this);
        m_Ticking = true;
    }
}

void AssetModule::Loader::BaseCache::StopTicking()
{
    if (m_Ticking)
    {
        Owner->StopTicking(*this);
        m_Ticking = false;
    }
}

}  // namespace VEX::Kestrel::Core::Asset
