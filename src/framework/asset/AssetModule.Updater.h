// AssetModule::Updater: downloads the files of resource groups after a successful update check.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/DownloadTaskInfo.h"
#include "kestrel/framework/asset/IResourceUpdater.h"

namespace VEX::Kestrel::Core::Asset
{

// Queues every out-of-date file of a group at once, retries each file and fails over across the
// server roots on its own, records finished files in the read-write index and saves it every
// UpdateSizeBeforeSavingReadWriteIndex bytes and at each group's end. Group 0 comes first.
// Its downloads skip the per-file fsync: each save first syncs the files it is about to list.
class AssetModule::Updater : public IResourceUpdater
{
public:
    explicit Updater(AssetModule& owner);
    ~Updater() override;

    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    const ResourceGroupUpdateSummaryMap& ResourceSummaries() const
    {
        return m_Owner.ResourceGroupUpdateSummaries;
    }
    const std::vector<Url>& RootUrls() const { return m_Owner.m_UpdateServerRootUrls; }
    const AssetIndexForReadWrite& ReadWriteIndex() const { return m_Owner.m_ReadWriteIndex; }
    // Bytes of files finished since the read-write index was last saved, across all groups.
    int64_t UpdatedBytesBeforeSavingReadWriteIndex() const
    {
        return m_UpdatedBytesBeforeSavingReadWriteIndex;
    }
    // Makes one file or folder durable, throwing IOException when it cannot; by default open
    // read-only, fsync, close. Tests replace it to watch or fail the syncs.
    using SyncToDiskFunc = AtomicFileWriter::SyncFunc;
    void SetSyncToDisk(SyncToDiskFunc value) { m_SyncToDisk = std::move(value); }
    // Resource paths of the files finished since the read-write index was last saved.
    const std::set<std::string>& ResourcesToSyncBeforeSaving() const { return m_ResourcesToSyncBeforeSaving; }

    // True exactly when the update check has succeeded.
    bool IsReady() const override;
    std::vector<int32_t> GetAvailableResourceGroupIds() override;
    void GetAvailableResourceGroupIds(std::vector<int32_t>* groupIds) override;
    // BeingUpdated, else UpToDate when nothing remains, else OutOfDate.
    ResourceGroupStatus GetResourceGroupStatus(int32_t groupId) override;
    // Fails, in this order: "Not ready.", not available, "Resource group '{0}' is already
    // up-to-date.", "You have to update resource group 0 first.", "Resource group '{0}' is being
    // updated.".
    void StartUpdatingResourceGroup(int32_t groupId, const ResourceGroupUpdateCallbackSet& callbackSet,
                                    std::any context) override;
    // Saves the read-write index first when finished files are not yet listed in the saved one.
    bool StopUpdatingResourceGroup(int32_t groupId) override;
    void StopAllUpdatingResourceGroups() override;
    // "Oops! Cannot find resource summary for group '{0}'." when the group has no summary.
    std::shared_ptr<ResourceGroupUpdateSummary> GetResourceGroupUpdateSummary(int32_t groupId) override;

private:
    struct ResourceGroupBeingUpdated
    {
        int32_t GroupId = 0;
        std::shared_ptr<ResourceGroupUpdateSummary> Summary;
        ResourceGroupUpdateCallbackSet CallbackSet;
        std::any CallbackContext;
        // The download module's ids of the group's downloads still running.
        std::unordered_set<int> DownloadTaskIds;
    };

    // The Context of each of the updater's downloads; one record per file, kept across retries.
    struct DownloadContext
    {
        int32_t RootUrlIndex = 0;
        int32_t RetryTimes = 0;
        int32_t ResourceGroupId = 0;
        std::string ResourcePath;
    };

    void CheckReadyAndAvailable(int32_t groupId);
    const std::vector<int32_t>& AvailableIds();
    void StartDownload(ResourceGroupBeingUpdated& group, const std::shared_ptr<DownloadContext>& context,
                       uint32_t crc32, int64_t size);
    // The group that the download belongs to, when it is still being updated and the download is
    // still one of its own.
    std::shared_ptr<ResourceGroupBeingUpdated> FindGroup(int taskId, const DownloadTaskInfo& taskInfo,
                                                         std::shared_ptr<DownloadContext>* context) const;
    void OnDownloadFailure(int taskId, const DownloadTaskInfo& taskInfo, DownloadErrorCode errorCode,
                           const std::string& errorMessage);
    void OnDownloadSuccess(int taskId, const DownloadTaskInfo& taskInfo);
    void OnDownloadProgress(int taskId, const DownloadTaskInfo& taskInfo, int64_t downloadedSize);
    // The final failure of one file, then of its group.
    void FailFileAndGroup(const std::shared_ptr<ResourceGroupBeingUpdated>& group, const std::string& path,
                          std::exception_ptr error, const std::string& messageOrFormat);
    // Stops the group's downloads quietly and removes it from the groups being updated.
    void ForgetGroup(ResourceGroupBeingUpdated& group);
    // Saves the read-write index when finished files are not listed in the saved one yet; the
    // counter is reset only by a save that worked.
    void SaveUnsavedProgress();
    // Syncs the finished files and their folders, then saves the read-write index; forgets them
    // and resets the counter only when both worked.
    void SyncAndSaveReadWriteIndex();

    AssetModule& m_Owner;
    std::optional<std::vector<int32_t>> m_AvailableResourceGroupIds;
    std::map<int32_t, std::shared_ptr<ResourceGroupBeingUpdated>> m_ResourceGroupsBeingUpdated;
    // Held weakly by the download callbacks, so a report after the module is gone is dropped.
    std::shared_ptr<char> m_Alive = std::make_shared<char>();
    Core::OnDownloadFailure m_OnDownloadFailure;
    Core::OnDownloadSuccess m_OnDownloadSuccess;
    Core::OnDownloadProgress m_OnDownloadProgress;
    int64_t m_UpdatedBytesBeforeSavingReadWriteIndex = 0;
    std::set<std::string> m_ResourcesToSyncBeforeSaving;
    SyncToDiskFunc m_SyncToDisk;
};

}  // namespace VEX::Kestrel::Core::Asset
