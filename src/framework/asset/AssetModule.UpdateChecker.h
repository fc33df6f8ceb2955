// AssetModule::UpdateChecker: decides once per launch which content the device uses.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/DownloadTaskInfo.h"
#include "kestrel/framework/asset/PathSet.h"
#include "kestrel/framework/asset/UpdateCheckCallbackSet.h"

namespace VEX::Kestrel::Core::Asset
{

enum class UpdateCheckerStatus : int32_t
{
    None = 0,
    Running = 1,
    Success = 2,
};

// Rewrites the server roots once, makes sure the cached remote index matches the advertised one
// (downloading it with retries and fail-over across the roots), unpacks and reads it, takes its
// view into the read-write index, compares installer, remote and read-write resources, deletes
// stale files and builds the per-group summaries. With updates disabled the installer's content
// is used instead. None -> Running -> Success (final); a reported failure returns to None.
class AssetModule::UpdateChecker
{
public:
    explicit UpdateChecker(AssetModule& owner);
    ~UpdateChecker();

    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    UpdateCheckerStatus Status = UpdateCheckerStatus::None;

    const std::vector<Url>& RootUrls() const { return m_Owner.m_UpdateServerRootUrls; }
    const AssetIndexForInstaller& InstallerIndex() const { return m_Owner.m_InstallerIndex; }
    const AssetIndexForReadWrite& ReadWriteIndex() const { return m_Owner.m_ReadWriteIndex; }
    const AssetIndexForRemote& RemoteIndex() const { return m_Owner.m_RemoteIndex; }
    const ResourceGroupUpdateSummaryMap& ResourceSummaries() const
    {
        return m_Owner.ResourceGroupUpdateSummaries;
    }
    // The read-write resources the last comparison marked stale.
    const PathSet& ResourcesToDelete() const { return m_ResourcesToDelete; }

    // Starts the check; the result may come before Run returns. Misuse is thrown: "Update checking
    // already run.", "Remote index file info is invalid." (null with updates enabled), "Root URL
    // for any update server hasn't been set."; these leave the status as it was (None).
    void Run(const AssetIndexRemoteFileInfo* remoteIndexFileInfo, const UpdateCheckCallbackSet& callbackSet,
             std::any context);
    // True when no file is cached at CachedRemoteIndexPath, or its length or CRC-32 differs from
    // the advertised one. An I/O error while reading propagates.
    bool CheckNeedDownloadRemoteIndex(const AssetIndexRemoteFileInfo& remoteIndexFileInfo) const;
    // Status None, first root, no retries made.
    void ResetStatus();

private:
    void UseInstallerResourcesOnly();
    void RewriteRootUrls();
    void StartRemoteIndexDownload();
    void OnDownloadFailure(const DownloadTaskInfo& downloadTaskInfo, DownloadErrorCode errorCode,
                           const std::string& errorMessage);
    void CheckUpdate();
    bool TryParseRemoteIndexOrFail();
    void CopyInfos();
    void DoThreePartyComparison();
    bool TryDeleteStaleResources();
    void BuildResourceDependencyData();
    void Succeed();
    void Fail(std::exception_ptr error, const std::string& format);

    AssetModule& m_Owner;
    std::optional<AssetIndexRemoteFileInfo> m_RemoteIndexFileInfo;
    UpdateCheckCallbackSet m_CallbackSet;
    std::any m_Context;
    int32_t m_RootUrlIndex = 0;
    int32_t m_DownloadRetryTimes = 0;
    std::optional<DownloadTaskInfo> m_DownloadTaskInfo;
    int m_DownloadTaskId = 0;  // the download module's id of the running remote index download
    // Held weakly by the download callbacks, so a report after the module is gone is dropped.
    std::shared_ptr<char> m_Alive = std::make_shared<char>();
    Core::OnDownloadSuccess m_OnDownloadSuccess;
    Core::OnDownloadFailure m_OnDownloadFailure;
    bool m_RootUrlsModified = false;
    PathSet m_ResourcesToDelete;
    // Each remote resource's group id in the remote resource map's order, from the parse.
    std::vector<int32_t> m_RemoteGroupIds;
};

}  // namespace VEX::Kestrel::Core::Asset
