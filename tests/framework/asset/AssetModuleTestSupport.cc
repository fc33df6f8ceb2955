// AssetModuleTestSupport: the fakes and builders the asset-module tests share.
#include "AssetModuleTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrel/framework/asset/AssetModule.Preparer.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"

namespace AssetModuleTest
{

int FakeDownloadModule::StartDownloading(const DownloadTaskInfo& downloadTaskInfo)
{
    int id = ++m_NextId;
    m_Running.emplace(id, downloadTaskInfo);
    started.push_back({id, downloadTaskInfo.UrlStr(), downloadTaskInfo.SavePath()});
    return id;
}

bool FakeDownloadModule::StopDownloading(int taskId, bool quiet)
{
    auto it = m_Running.find(taskId);
    if (it == m_Running.end())
    {
        return false;
    }
    DownloadTaskInfo info = it->second;
    m_Running.erase(it);
    stopped.emplace_back(taskId, quiet);
    if (!quiet && info.CallbackSet().OnFailure)
    {
        info.CallbackSet().OnFailure(taskId, info, DownloadErrorCode::StoppedByUser, "Stopped by user.");
    }
    return true;
}

std::vector<int> FakeDownloadModule::RunningIds() const
{
    std::vector<int> ids;
    for (const auto& [id, info] : m_Running)
    {
        ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> FakeDownloadModule::StartedUrls() const
{
    std::vector<std::string> urls;
    for (const Started& s : started)
    {
        urls.push_back(s.url);
    }
    return urls;
}

void FakeDownloadModule::Succeed(int id, const std::optional<Bytes>& bytes)
{
    DownloadTaskInfo info = m_Running.at(id);
    m_Running.erase(id);
    if (bytes)
    {
        WriteFile(info.SavePath(), *bytes);
    }
    if (info.CallbackSet().OnSuccess)
    {
        info.CallbackSet().OnSuccess(id, info);
    }
}

void FakeDownloadModule::Fail(int id, DownloadErrorCode code, const std::string& message)
{
    DownloadTaskInfo info = m_Running.at(id);
    m_Running.erase(id);
    if (info.CallbackSet().OnFailure)
    {
        info.CallbackSet().OnFailure(id, info, code, message);
    }
}

void FakeDownloadModule::Progress(int id, int64_t downloadedSize)
{
    const DownloadTaskInfo& info = m_Running.at(id);
    if (info.CallbackSet().OnProgress)
    {
        DownloadTaskInfo copy = info;
        copy.CallbackSet().OnProgress(id, copy, downloadedSize);
    }
}

void FakeDownloadModule::LateSuccess(const Started& download, const DownloadTaskInfo& info)
{
    if (info.CallbackSet().OnSuccess)
    {
        info.CallbackSet().OnSuccess(download.id, info);
    }
}

bool FakeDownloadModule::ServeOne()
{
    if (m_Running.empty())
    {
        return false;
    }
    int id = m_Running.begin()->first;
    const DownloadTaskInfo& info = m_Running.begin()->second;
    auto fault = faults.find(info.UrlStr());
    if (fault != faults.end() && !fault->second.empty())
    {
        DownloadErrorCode code = fault->second.front();
        fault->second.pop_front();
        Fail(id, code, "scripted fault");
        return true;
    }
    auto file = files.find(info.UrlStr());
    if (file == files.end())
    {
        Fail(id, DownloadErrorCode::Web, "HTTP 404");
        return true;
    }
    if (info.Size() > 0 && static_cast<int64_t>(file->second.size()) != info.Size())
    {
        Fail(id, DownloadErrorCode::WrongSize, "wrong size");
        return true;
    }
    if (info.Crc32() && *info.Crc32() != Crc(file->second))
    {
        Fail(id, DownloadErrorCode::WrongChecksum, "wrong checksum");
        return true;
    }
    Succeed(id, file->second);
    return true;
}

void FakeDownloadModule::ServeAll()
{
    for (int guard = 0; guard < 100000 && ServeOne(); ++guard)
    {
    }
}

void FakeInstallerLoader::Load(const std::string& path,
                               const LoadAssetIndexForInstallerCallbackSet& callbackSet, std::any context)
{
    ++loads;
    if (deferred)
    {
        m_Held.emplace_back(path, callbackSet, std::move(context));
        return;
    }
    Deliver(path, callbackSet, context);
}

void FakeInstallerLoader::Release()
{
    auto held = std::move(m_Held);
    m_Held.clear();
    for (auto& [path, callbacks, context] : held)
    {
        Deliver(path, callbacks, context);
    }
}

void FakeInstallerLoader::Deliver(const std::string& path,
                                  const LoadAssetIndexForInstallerCallbackSet& callbackSet,
                                  const std::any& context)
{
    if (!FileExists(path))
    {
        callbackSet.OnFailure(context);
        return;
    }
    Bytes bytes = ReadFile(path);
    MemoryStream stream{std::span<const uint8_t>(bytes)};
    callbackSet.OnSuccess(stream, context);
}

std::shared_ptr<LogCapture> LogCapture::Install()
{
    auto capture = std::make_shared<LogCapture>();
    CoreLog::SetLogger(capture);
    return capture;
}

LogCapture::~LogCapture() = default;

void LogCapture::WriteLog(LogLevel level, const FormatArg& message)
{
    lines.emplace_back(level, Utility::Text::Format("{0}", message));
}

Rig::Rig()
{
    refPools->Init();
}

Rig::~Rig()
{
    CoreLog::SetLogger(nullptr);
}

void Rig::WriteInstallerIndex(const AssetIndexForInstaller& index)
{
    WriteFile(InstallerPath() + "/index.dat", VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(index)));
}

AssetIndexRemoteFileInfo Rig::PublishRemoteIndex(const AssetIndexForRemote& index,
                                                 const std::vector<std::string>& rootTexts)
{
    remoteIndexBytes = VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(index));
    uint32_t crc = Crc(remoteIndexBytes);
    for (const std::string& root : rootTexts)
    {
        downloads.files[root + "index_" + std::to_string(crc) + ".dat"] = remoteIndexBytes;
    }
    return AssetIndexRemoteFileInfo(1, crc, static_cast<int64_t>(remoteIndexBytes.size()));
}

void Rig::PublishResources(const std::vector<TestResource>& resources,
                           const std::vector<std::string>& rootTexts)
{
    for (const TestResource& resource : resources)
    {
        for (const std::string& root : rootTexts)
        {
            downloads.files[ResourceUrl(root, resource)] = ContentOf(resource);
        }
    }
}

AssetModule& Rig::NewModule(const std::function<void(AssetModule&)>& configure)
{
    module.reset();
    refPools = std::make_unique<RefPoolModule>();
    refPools->Init();
    module = std::make_unique<AssetModule>();
    AssetModule& m = *module;
    m.SetDownloadModule(&downloads);
    m.SetRefPoolModule(refPools.get());
    m.SetConcurrentAssetLoaderCount(16);
    m.SetConcurrentResourceLoaderCount(4);
    m.SetAssetCachePoolCapacity(1024);
    m.SetResourceCachePoolCapacity(128);
    m.SetAssetAccessorPoolCapacity(1024);
    m.SetReleaseResourceInterval(3);
    m.SetIndexForInstallerLoader(installerLoader);
    m.SetPreferenceStore(prefs);
    m.SetInstallerPath(InstallerPath());
    m.SetReadWritePath(ReadWritePath());
    for (const std::string& root : rootUrls)
    {
        m.AddUpdateServerRootUrl(root);
    }
    if (configure)
    {
        configure(m);
    }
    // Settings the test's configure did not give take the manager's defaults.
    auto orDefault = [](auto read, auto write)
    {
        try
        {
            read();
        }
        catch (const InvalidOperationException&)
        {
            write();
        }
    };
    orDefault([&] { m.DownloadRetryCount(); }, [&] { m.SetDownloadRetryCount(2); });
    orDefault([&] { m.UpdateSizeBeforeSavingReadWriteIndex(); },
              [&] { m.SetUpdateSizeBeforeSavingReadWriteIndex(1048576); });
    orDefault([&] { m.UpdateIsEnabled(); }, [&] { m.SetUpdateIsEnabled(true); });
    orDefault([&] { m.UpdateRelativePathFormat(); }, [&] { m.SetUpdateRelativePathFormat("{0}/"); });
    orDefault([&] { m.RunningPlatform(); }, [&] { m.SetRunningPlatform("Android"); });
    orDefault([&] { m.BundleVersion(); }, [&] { m.SetBundleVersion("1.4.2"); });
    m.Init();
    return m;
}

std::string Rig::Prepare()
{
    // Shared with the callbacks, which the module keeps.
    auto result = std::make_shared<std::string>("pending");
    AssetModulePrepareCallbackSet callbacks;
    callbacks.OnSuccess = [result](const std::any&) { result->clear(); };
    callbacks.OnFailure = [result](const std::string& message, const std::any&) { *result = message; };
    module->Prepare(callbacks, {});
    return *result;
}

std::string Rig::CheckUpdate(const std::optional<AssetIndexRemoteFileInfo>& info)
{
    auto result = std::make_shared<std::string>("pending");
    UpdateCheckCallbackSet callbacks;
    callbacks.OnSuccess = [result](const std::any&) { result->clear(); };
    callbacks.OnFailure = [result](const std::string& message, const std::any&) { *result = message; };
    module->CheckUpdate(info ? &*info : nullptr, callbacks, {});
    downloads.ServeAll();
    return *result;
}

AssetIndexForReadWrite SavedReadWriteIndex(const Rig& rig)
{
    AssetIndexForReadWrite index;
    FileStream stream(rig.InReadWrite("index.dat"), FileMode::Open, FileAccess::Read);
    BinaryReader reader(stream);
    index.InternalFromBinary(reader);
    return index;
}

}  // namespace AssetModuleTest
