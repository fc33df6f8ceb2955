// AssetModule::Preparer: loads the installer index and the read-write index before the update check.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/AssetModulePrepareCallbackSet.h"

namespace VEX::Kestrel::Core::Asset
{

enum class PreparerStatus : int32_t
{
    None = 0,
    Running = 1,
    Success = 2,
};

// Unpacks the installer index once per CRC-32 into the read-write folder, reads it, then reads the
// read-write index (wiping the asset files of the read-write folder when that index is damaged).
// None -> Running -> Success (final); any failure returns to None, so Prepare may run again.
class AssetModule::Preparer
{
public:
    explicit Preparer(AssetModule& owner);
    ~Preparer();

    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    PreparerStatus Status = PreparerStatus::None;

    std::shared_ptr<IAssetIndexForInstallerLoader> IndexForInstallerLoader() const
    {
        return m_Owner.IndexForInstallerLoader();
    }
    const AssetIndexForInstaller& InstallerIndex() const { return m_Owner.m_InstallerIndex; }
    const AssetIndexForReadWrite& ReadWriteIndex() const { return m_Owner.m_ReadWriteIndex; }

    // Starts loading the installer index; the result comes through the callbacks, possibly before
    // Run returns. The caller has checked that the status is None.
    void Run(const AssetModulePrepareCallbackSet& callbackSet, std::any context);

private:
    void OnLoadSuccess(Stream& stream);
    void OnLoadFailure();
    // False when a failure was reported.
    bool TryReadReadWriteIndex();
    void Fail(std::exception_ptr error, const std::string& format);
    void Succeed();

    AssetModule& m_Owner;
    std::any m_Context;
    AssetModulePrepareCallbackSet m_CallbackSet;
    // The loader's callbacks hold it weakly, so a report after the module is gone is dropped.
    std::shared_ptr<char> m_Alive = std::make_shared<char>();
};

}  // namespace VEX::Kestrel::Core::Asset
