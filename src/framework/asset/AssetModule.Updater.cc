// AssetModule::Updater: group gates, one download per out-of-date file, per-file retries and
// fail-over, and the batched saves of the read-write index.
#include "kestrel/framework/asset/AssetModule.Updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kestrel/framework/asset/AssetModule.UpdateChecker.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.IO.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace fs = std::filesystem;

// Downloads the out-of-date files of a resource group and keeps the read-write index in step with
// what is on disk. Starting a group registers it and starts one download per file; the download
// callbacks then find the group through the task's context and retry, fail over, or finish it.
// Finished bytes are counted across groups, and the index is saved when enough have gathered or a
// group is complete. Files are synced before each such save. It needs a successful update check,
// whose indexes and summaries it reads and changes, and groups leave through ForgetGroup or
// StopAllUpdatingResourceGroups.
AssetModule::Updater::Updater(AssetModule& owner) : m_Owner(owner), m_SyncToDisk(Utility::IO::SyncToDisk)
{
    // The three callbacks are made once and shared by all downloads. The weak pointer is tested
    // before this is used, as the download module may still hold them when the updater is gone.
    std::weak_ptr<char> alive = m_Alive;
    m_OnDownloadFailure = [this, alive](int taskId, const DownloadTaskInfo& info, DownloadErrorCode code,
                                        const std::string& message)
    {
        if (alive.lock())
        {
            OnDownloadFailure(taskId, info, code, message);
        }
    };
    m_OnDownloadSuccess = [this, alive](int taskId, const DownloadTaskInfo& info)
    {
        if (alive.lock())
        {
            OnDownloadSuccess(taskId, info);
        }
    };
    m_OnDownloadProgress = [this, alive](int taskId, const DownloadTaskInfo& info, int64_t downloadedSize)
    {
        if (alive.lock())
        {
            OnDownloadProgress(taskId, info, downloadedSize);
        }
    };
}

AssetModule::Updater::~Updater() = default;

bool AssetModule::Updater::IsReady() const
{
    return m_Owner.UpdateCheckSucceeded();
}

// Built on first use and kept. Callers check IsReady first, because a list taken before the check
// has copied the remote groups would stay outdated from then on.
const std::vector<int32_t>& AssetModule::Updater::AvailableIds()
{
    if (!m_AvailableResourceGroupIds)
    {
        std::vector<int32_t> ids;
        for (const auto& group : m_Owner.m_ReadWriteIndex.ResourceGroupInfos())
        {
            ids.push_back(group->GroupId());
        }
        m_AvailableResourceGroupIds = std::move(ids);
    }
    return *m_AvailableResourceGroupIds;
}

// The gate for the methods that take a group id. Readiness is tested first, since AvailableIds
// must not be filled before that.
void AssetModule::Updater::CheckReadyAndAvailable(int32_t groupId)
{
    if (!IsReady())
    {
        throw InvalidOperationException("Not ready.");
    }
    const std::vector<int32_t>& ids = AvailableIds();
    if (std::find(ids.begin(), ids.end(), groupId) == ids.end())
    {
        throw ArgumentException(Utility::Text::Format("Resource group '{0}' is not available.", groupId),
                                "groupId");
    }
}

std::vector<int32_t> AssetModule::Updater::GetAvailableResourceGroupIds()
{
    if (!IsReady())
    {
        throw InvalidOperationException("Not ready.");
    }
    return AvailableIds();
}

void AssetModule::Updater::GetAvailableResourceGroupIds(std::vector<int32_t>* groupIds)
{
    if (!IsReady())
    {
        throw InvalidOperationException("Not ready.");
    }
    if (!groupIds)
    {
        throw ArgumentNullException("groupIds");
    }
    // Replaces whatever the caller's vector held; nothing is appended.
    groupIds->assign(AvailableIds().begin(), AvailableIds().end());
}

// Being updated takes precedence over the sizes. Otherwise a remaining size of zero or less means
// up to date, so a group with no files to fetch is up to date from the start.
ResourceGroupStatus AssetModule::Updater::GetResourceGroupStatus(int32_t groupId)
{
    CheckReadyAndAvailable(groupId);
    if (m_ResourceGroupsBeingUpdated.count(groupId) != 0)
    {
        return ResourceGroupStatus::BeingUpdated;
    }
    return GetResourceGroupUpdateSummary(groupId)->RemainingSize() <= 0 ? ResourceGroupStatus::UpToDate
                                                                        : ResourceGroupStatus::OutOfDate;
}

std::shared_ptr<ResourceGroupUpdateSummary> AssetModule::Updater::GetResourceGroupUpdateSummary(
    int32_t groupId)
{
    CheckReadyAndAvailable(groupId);
    auto it = m_Owner.ResourceGroupUpdateSummaries.find(groupId);
    if (it == m_Owner.ResourceGroupUpdateSummaries.end())
    {
        throw InvalidOperationException(
            Utility::Text::Format("Oops! Cannot find resource summary for group '{0}'.", groupId));
    }
    return it->second;
}

// All refusals come before the group is registered, so a rejected call changes nothing. The
// downloads then start together, and their results arrive through the callbacks.
void AssetModule::Updater::StartUpdatingResourceGroup(int32_t groupId,
                                                      const ResourceGroupUpdateCallbackSet& callbackSet,
                                                      std::any context)
{
    CheckReadyAndAvailable(groupId);
    if (GetResourceGroupStatus(groupId) == ResourceGroupStatus::UpToDate)
    {
        throw InvalidOperationException(
            Utility::Text::Format("Resource group '{0}' is already up-to-date.", groupId));
    }
    const int32_t common = Constant::CommonResourceGroupId;
    const std::vector<int32_t>& ids = AvailableIds();
    // Other groups wait for the common group only if the index lists it. A common group still
    // being updated blocks them too, because its status is then not UpToDate.
    if (groupId != common && std::find(ids.begin(), ids.end(), common) != ids.end() &&
        GetResourceGroupStatus(common) != ResourceGroupStatus::UpToDate)
    {
        throw InvalidOperationException("You have to update resource group 0 first.");
    }
    if (m_ResourceGroupsBeingUpdated.count(groupId) != 0)
    {
        throw InvalidOperationException(
            Utility::Text::Format("Resource group '{0}' is being updated.", groupId));
    }
    // The results are dropped: if one of these calls throws, that happens before the group is
    // registered.
    m_Owner.DownloadModule();
    m_Owner.DownloadRetryCount();
    m_Owner.UpdateSizeBeforeSavingReadWriteIndex();

    auto group = std::make_shared<ResourceGroupBeingUpdated>();
    group->GroupId = groupId;
    // The same object the owner's map holds, so progress made here shows in the summaries callers
    // ask for.
    group->Summary = GetResourceGroupUpdateSummary(groupId);
    group->CallbackSet = callbackSet;
    group->CallbackContext = std::move(context);
    // Registered before the first download starts, because FindGroup accepts reports only for
    // groups in this map.
    m_ResourceGroupsBeingUpdated[groupId] = group;
    const ResourceInfoMap& remote = m_Owner.m_RemoteIndex.ResourceInfos();
    try
    {
        for (const auto& [path, size] : group->Summary->ResourcePathToSizeMap())
        {
            // One context per file, since each file counts its own retries and moves through the
            // roots on its own.
            auto downloadContext = std::make_shared<DownloadContext>();
            downloadContext->ResourceGroupId = groupId;
            downloadContext->ResourcePath = path;
            // The paths in the summary were taken from the remote index by the comparison, so the
            // lookup finds them.
            const ResourceInfo& info = *remote.at(path);
            StartDownload(*group, downloadContext, info.Crc32, info.Size);
        }
    }
    catch (...)
    {
        // Stops the downloads already started and takes the group out, so a start that failed
        // halfway leaves no half-running group.
        ForgetGroup(*group);
        throw;
    }
}

// Returns false when the group isn't being updated. No callback of the group is called for a stop,
// and files already finished stay counted.
bool AssetModule::Updater::StopUpdatingResourceGroup(int32_t groupId)
{
    CheckReadyAndAvailable(groupId);
    auto it = m_ResourceGroupsBeingUpdated.find(groupId);
    if (it == m_ResourceGroupsBeingUpdated.end())
    {
        return false;
    }
    // Holds the group while ForgetGroup erases its map entry; otherwise the reference passed in
    // could outlive the object.
    std::shared_ptr<ResourceGroupBeingUpdated> group = it->second;
    ForgetGroup(*group);
    return true;
}

void AssetModule::Updater::StopAllUpdatingResourceGroups()
{
    if (!IsReady())
    {
        throw InvalidOperationException("Not ready.");
    }
    // The map is emptied before any task is stopped, so reports that arrive from then on find no
    // group and are dropped.
    auto groups = std::move(m_ResourceGroupsBeingUpdated);
    m_ResourceGroupsBeingUpdated.clear();
    for (auto& [id, group] : groups)
    {
        for (int taskId : group->DownloadTaskIds)
        {
            m_Owner.DownloadModule()->StopDownloading(taskId, true);
        }
        group->DownloadTaskIds.clear();
    }
    // Saves once for all groups together, where stopping them one by one through ForgetGroup could
    // save after each.
    SaveUnsavedProgress();
}

// Used for first attempts and for retries. The root comes from the context, so a fail-over only
// has to raise its index before calling this again.
void AssetModule::Updater::StartDownload(ResourceGroupBeingUpdated& group,
                                         const std::shared_ptr<DownloadContext>& context, uint32_t crc32,
                                         int64_t size)
{
    // The server name carries the CRC-32 in decimal, while the device path is built from the
    // resource path alone. Path "ui/a" with CRC-32 123 gives "ui/a_123" plus the extension, and a
    // new version replaces the old file on the device.
    std::string fileName =
        context->ResourcePath + "_" + std::to_string(crc32) + Constant::ResourceFileExtension;
    std::string url = m_Owner.UpdateServerFileUrl(static_cast<size_t>(context->RootUrlIndex), fileName);
    DownloadCallbackSet callbacks;
    callbacks.OnFailure = m_OnDownloadFailure;
    callbacks.OnProgress = m_OnDownloadProgress;
    callbacks.OnSuccess = m_OnDownloadSuccess;
    DownloadTaskInfo info(url, m_Owner.ResourceFilePath(context->ResourcePath), size, crc32, callbacks,
                          context);
    // A new file is synced before the read-write index lists it (SyncAndSaveReadWriteIndex), not
    // one by one. One that replaces a file the saved index already lists is synced before its
    // rename: from the rename on, that index names its bytes.
    info.SetFlushToDisk(m_Owner.m_ReadWriteIndex.ResourceInfos().count(context->ResourcePath) != 0);
    // The id must be recorded, as FindGroup drops reports of tasks the group doesn't list.
    group.DownloadTaskIds.insert(m_Owner.DownloadModule()->StartDownloading(info));
}

// Returns null for a report that no longer matters, and sets the context only when it returns a
// group.
std::shared_ptr<AssetModule::Updater::ResourceGroupBeingUpdated> AssetModule::Updater::FindGroup(
    int taskId, const DownloadTaskInfo& taskInfo, std::shared_ptr<DownloadContext>* context) const
{
    // The pointer form of any_cast gives null for a context of another type instead of throwing.
    const auto* record = std::any_cast<std::shared_ptr<DownloadContext>>(&taskInfo.Context());
    if (!record || !*record)
    {
        return nullptr;
    }
    auto it = m_ResourceGroupsBeingUpdated.find((*record)->ResourceGroupId);
    // A report of a download the group no longer runs (stopped, or from before a restart) is dropped.
    if (it == m_ResourceGroupsBeingUpdated.end() || it->second->DownloadTaskIds.count(taskId) == 0)
    {
        return nullptr;
    }
    *context = *record;
    return it->second;
}

void AssetModule::Updater::OnDownloadProgress(int taskId, const DownloadTaskInfo& taskInfo,
                                              int64_t downloadedSize)
{
    std::shared_ptr<DownloadContext> context;
    std::shared_ptr<ResourceGroupBeingUpdated> group = FindGroup(taskId, taskInfo, &context);
    if (group && group->CallbackSet.OnSingleProgress)
    {
        group->CallbackSet.OnSingleProgress(context->ResourcePath, downloadedSize, taskInfo.Size(),
                                            group->CallbackContext);
    }
}

// Books the finished file, saves the index when due, then reports the file and, if it was the
// last, the group. The file's callback comes after the save, so a failed save is reported as a
// failure of that file instead.
void AssetModule::Updater::OnDownloadSuccess(int taskId, const DownloadTaskInfo& taskInfo)
{
    std::shared_ptr<DownloadContext> context;
    // This shared pointer keeps the group alive to the end of the method, even if a callback stops
    // the group or it is forgotten below.
    std::shared_ptr<ResourceGroupBeingUpdated> group = FindGroup(taskId, taskInfo, &context);
    if (!group)
    {
        return;
    }
    group->DownloadTaskIds.erase(taskId);
    const std::string& path = context->ResourcePath;
    ResourceGroupUpdateSummary& summary = *group->Summary;
    summary.m_ResourcePathToSizeMap.erase(path);
    summary.m_RemainingSize -= taskInfo.Size();
    m_UpdatedBytesBeforeSavingReadWriteIndex += taskInfo.Size();
    m_ResourcesToSyncBeforeSaving.insert(path);
    auto remote = m_Owner.m_RemoteIndex.ResourceInfos().find(path);
    if (remote != m_Owner.m_RemoteIndex.ResourceInfos().end())
    {
        // Lists the file in memory only. The saved index learns of it with the next
        // SyncAndSaveReadWriteIndex, which syncs the file first.
        m_Owner.m_ReadWriteIndex.ResourceInfos()[path] = remote->second;
    }
    // The byte count runs across all groups. With a limit of 1000, files of 400, 400 and 300 bytes
    // bring it to 1100, so the third one triggers the save and the count starts again from 0.
    if (summary.m_RemainingSize <= 0 ||
        m_UpdatedBytesBeforeSavingReadWriteIndex >= m_Owner.UpdateSizeBeforeSavingReadWriteIndex())
    {
        try
        {
            SyncAndSaveReadWriteIndex();
        }
        catch (...)
        {
            FailFileAndGroup(group, path, std::current_exception(),
                             "Cannot save read-write index. Inner exception is '{0}'.");
            return;
        }
    }
    if (group->CallbackSet.OnSingleSuccess)
    {
        group->CallbackSet.OnSingleSuccess(path, taskInfo.Size(), group->CallbackContext);
    }
    if (summary.m_RemainingSize <= 0)
    {
        // Forgotten before the last callback, so that callback sees the group as up to date and
        // can start another one that had to wait for it.
        ForgetGroup(*group);
        if (group->CallbackSet.OnAllSuccess)
        {
            group->CallbackSet.OnAllSuccess(group->CallbackContext);
        }
    }
}

// Repeats the file at its root until the retry count is used up, then goes to the next root. With
// a retry count of 1 and three roots, a file gets six attempts before its group fails.
void AssetModule::Updater::OnDownloadFailure(int taskId, const DownloadTaskInfo& taskInfo,
                                             DownloadErrorCode errorCode, const std::string& errorMessage)
{
    std::shared_ptr<DownloadContext> context;
    std::shared_ptr<ResourceGroupBeingUpdated> group = FindGroup(taskId, taskInfo, &context);
    if (!group)
    {
        return;
    }
    // Each attempt has its own id, so the old one goes here and StartDownload adds the new one.
    group->DownloadTaskIds.erase(taskId);
    // The arguments view their texts, which must outlive the call.
    std::string url = Url::WithoutUserInfo(taskInfo.UrlStr());
    std::string code(ToString(errorCode));
    std::vector<FormatArg> args{context->ResourcePath, url, code, errorMessage};
    std::string message = Utility::Text::Format(
        "Download failed for '{0}' from '{1}'. Inner error code is '{2}'. Inner error message is '{3}'.",
        &args);
    if (context->RetryTimes < m_Owner.DownloadRetryCount())
    {
        ++context->RetryTimes;
    }
    else
    {
        ++context->RootUrlIndex;
        if (static_cast<size_t>(context->RootUrlIndex) >= m_Owner.m_UpdateServerRootUrls.size())
        {
            FailFileAndGroup(group, context->ResourcePath, nullptr, message);
            return;
        }
        context->RetryTimes = 0;
    }
    // Size and CRC-32 come from the failed task, so each attempt asks for the same content.
    StartDownload(*group, context, taskInfo.Crc32().value_or(0), taskInfo.Size());
}

// One failed file ends its whole group. The file's failure is reported first, then the remaining
// downloads are stopped, then the group's failure is reported.
void AssetModule::Updater::FailFileAndGroup(const std::shared_ptr<ResourceGroupBeingUpdated>& group,
                                            const std::string& path, std::exception_ptr error,
                                            const std::string& messageOrFormat)
{
    std::string message =
        error ? Utility::Text::Format(messageOrFormat, ErrorDescription(error)) : messageOrFormat;
    const ResourceGroupUpdateCallbackSet& callbacks = group->CallbackSet;
    if (!callbacks.OnSingleFailure)
    {
        // Forgotten first, so the group can be started again after the error.
        ForgetGroup(*group);
        throw InvalidOperationException(message);
    }
    // The group is still registered during this callback, so its status reads as being updated
    // until ForgetGroup runs.
    callbacks.OnSingleFailure(path, message, group->CallbackContext);
    ForgetGroup(*group);
    if (!callbacks.OnAllFailure)
    {
        if (error)
        {
            // With an error at hand it is wrapped, so the cause isn't lost; a failed download has
            // only its message.
            throw Exception("", error);
        }
        throw Exception(message);
    }
    callbacks.OnAllFailure(message, group->CallbackContext);
}

// The common end of a group, used for success, failure and stop. On success there is normally
// nothing left to stop, and the save below finds nothing to do.
void AssetModule::Updater::ForgetGroup(ResourceGroupBeingUpdated& group)
{
    for (int taskId : group.DownloadTaskIds)
    {
        m_Owner.DownloadModule()->StopDownloading(taskId, true);
    }
    group.DownloadTaskIds.clear();
    auto it = m_ResourceGroupsBeingUpdated.find(group.GroupId);
    // Compares the object and not just the id: a callback may have stopped this group and started
    // it again, and the new entry must not be erased.
    if (it != m_ResourceGroupsBeingUpdated.end() && it->second.get() == &group)
    {
        m_ResourceGroupsBeingUpdated.erase(it);
    }
    SaveUnsavedProgress();
}

// Saves what finished since the last save when a group ends early. A failure is only logged,
// because the caller may be handling another error; the pending files stay noted for the next
// save.
void AssetModule::Updater::SaveUnsavedProgress()
{
    // Both are tested because an empty file adds no bytes yet still has to be synced and listed.
    if (m_UpdatedBytesBeforeSavingReadWriteIndex <= 0 && m_ResourcesToSyncBeforeSaving.empty())
    {
        return;
    }
    try
    {
        SyncAndSaveReadWriteIndex();
    }
    catch (...)
    {
        CoreLog::WarningFormat("Cannot save read-write index. Inner exception is '{0}'.",
                               ErrorDescription(std::current_exception()));
    }
}

void AssetModule::Updater::SyncAndSaveReadWriteIndex()
{
    // The index must never list a file a crash could still lose: the files first, then the folders
    // their renames and new subfolders went into, up to the read-write folder.
    std::set<std::string> folders;
    // If a sync or the save throws, neither the set nor the byte count has been reset, so the next
    // save goes through all these files again.
    for (const std::string& resourcePath : m_ResourcesToSyncBeforeSaving)
    {
        m_SyncToDisk(m_Owner.ResourceFilePath(resourcePath));
        // Walks up the relative path until nothing is left: "a/b/c" adds "a/b" and "a", and the
        // read-write folder follows below. The set keeps a folder shared by several files from
        // being synced more than once.
        for (fs::path folder = fs::path(resourcePath).parent_path(); !folder.empty();
             folder = folder.parent_path())
        {
            folders.insert(JoinPath(m_Owner.ReadWritePath(), folder.string()));
        }
        folders.insert(m_Owner.ReadWritePath());
    }
    for (const std::string& folder : folders)
    {
        m_SyncToDisk(folder);
    }
    m_Owner.SaveReadWriteIndex();
    // Cleared only after the save has succeeded, since until then the saved index doesn't list
    // these files.
    m_ResourcesToSyncBeforeSaving.clear();
    m_UpdatedBytesBeforeSavingReadWriteIndex = 0;
}

}  // namespace VEX::Kestrel::Core::Asset
