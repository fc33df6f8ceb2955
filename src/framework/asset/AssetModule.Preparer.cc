// AssetModule::Preparer: the installer-index load, its unpacked copy, and the read-write index read.
#include "kestrel/framework/asset/AssetModule.Preparer.h"

#include <filesystem>
#include <system_error>

#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace fs = std::filesystem;

AssetModule::Preparer::Preparer(AssetModule& owner) : m_Owner(owner) {}

AssetModule::Preparer::~Preparer() = default;

// The outcome arrives through the callbacks, possibly before this call returns. Status goes from
// Running to Success, or back to None on failure.
void AssetModule::Preparer::Run(const AssetModulePrepareCallbackSet& callbackSet, std::any context)
{
    // Every setting the steps need is read first, so a missing one fails before anything changes.
    std::shared_ptr<IAssetIndexForInstallerLoader> loader = m_Owner.IndexForInstallerLoader();
    m_Owner.ReadWritePath();
    m_Owner.PreferenceStore();
    const std::string& installerIndexPath = m_Owner.InstallerIndexPath();

    m_CallbackSet = callbackSet;
    m_Context = std::move(context);
    // Set before Load is called, because both callbacks drop a report that finds any other status,
    // including one made inside Load.
    Status = PreparerStatus::Running;

    // The callbacks capture a raw this, so they lock this weak pointer first and touch Status only
    // if that succeeds.
    std::weak_ptr<char> alive = m_Alive;
    LoadAssetIndexForInstallerCallbackSet loadCallbacks;
    // A report after the preparer has moved on (a second report of one load) is dropped.
    loadCallbacks.OnSuccess = [this, alive](Stream& stream, const std::any&)
    {
        if (alive.lock() && Status == PreparerStatus::Running)
        {
            OnLoadSuccess(stream);
        }
    };
    loadCallbacks.OnFailure = [this, alive](const std::any&)
    {
        if (alive.lock() && Status == PreparerStatus::Running)
        {
            OnLoadFailure();
        }
    };
    try
    {
        loader->Load(installerIndexPath, loadCallbacks, std::any());
    }
    catch (...)
    {
        // A callback run inside Load may already have settled the status before throwing. For
        // example, a throwing OnSuccess leaves Success in place.
        if (Status == PreparerStatus::Running)
        {
            Status = PreparerStatus::None;
        }
        throw;
    }
}

void AssetModule::Preparer::OnLoadFailure()
{
    Status = PreparerStatus::None;
    const std::string message = "Cannot load the index file in the installer path.";
    if (!m_CallbackSet.OnFailure)
    {
        throw InvalidOperationException(message);
    }
    m_CallbackSet.OnFailure(message, m_Context);
}

void AssetModule::Preparer::OnLoadSuccess(Stream& stream)
{
    try
    {
        stream.SetPosition(0);
        uint32_t crc32 = Algorithm::Crc32::Sum(stream);
        // The checksum has consumed the stream, so it is rewound again for the copy.
        stream.SetPosition(0);
        std::string copyPath =
            m_Owner.EnsureIndexCopy(stream, crc32, LocalIndexCopyFileNameFormat, LocalIndexPreferenceKey);
        try
        {
            ReadIndexFile(m_Owner.m_InstallerIndex, copyPath);
        }
        catch (...)
        {
            // A copy that cannot be read is made again from the package by the next preparation.
            std::error_code ignored;
            // The error_code overload keeps a failed removal from throwing, so the read error is
            // the one rethrown.
            fs::remove(copyPath, ignored);
            throw;
        }
    }
    catch (...)
    {
        Fail(std::current_exception(),
             "Cannot parse the index file in the installer path. Inner exception is '{0}'.");
        return;
    }
    if (!TryReadReadWriteIndex())
    {
        return;
    }
    // Outside the try block, so an exception from the caller's OnSuccess is not reported as a
    // parse failure.
    Succeed();
}

// On false, OnLoadSuccess returns without calling Succeed.
bool AssetModule::Preparer::TryReadReadWriteIndex()
{
    const std::string& path = m_Owner.ReadWriteIndexPath();
    std::error_code ec;
    // With the error_code overload a failed check also gives false, so it is handled like a
    // missing file: the index is emptied and preparation goes on.
    if (!fs::exists(path, ec))
    {
        m_Owner.m_ReadWriteIndex.Clear();
        return true;
    }
    try
    {
        ReadIndexFile(m_Owner.m_ReadWriteIndex, path);
        return true;
    }
    catch (...)
    {
        CoreLog::WarningFormat(
            "Cannot parse the index file with exception '{0}'. Will try to clean up read-write path.",
            ErrorDescription(std::current_exception()));
    }
    // A read that threw may have left some records behind, so the index is emptied before anything
    // else uses it.
    m_Owner.m_ReadWriteIndex.Clear();
    if (fs::exists(path, ec))
    {
        return m_Owner.TryCleanUpReadWritePathOrFail(
            [this](std::exception_ptr error, const std::string& format) { Fail(error, format); });
    }
    return true;
}

// The error's description replaces {0} in the format. Without an OnFailure callback the format
// goes unused and the error is thrown wrapped in an Exception.
void AssetModule::Preparer::Fail(std::exception_ptr error, const std::string& format)
{
    Status = PreparerStatus::None;
    if (!m_CallbackSet.OnFailure)
    {
        throw Exception("", error);
    }
    m_CallbackSet.OnFailure(Utility::Text::Format(format, ErrorDescription(error)), m_Context);
}

void AssetModule::Preparer::Succeed()
{
    // Set before the callback, so OnSuccess already sees Success and a later report of the same
    // load is dropped.
    Status = PreparerStatus::Success;
    if (m_CallbackSet.OnSuccess)
    {
        m_CallbackSet.OnSuccess(m_Context);
    }
}

}  // namespace VEX::Kestrel::Core::Asset
