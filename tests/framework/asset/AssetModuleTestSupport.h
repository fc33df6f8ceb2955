// AssetModuleTestSupport: a scripted download module, an installer-index loader over the file
// system, index builders, gzip, a log capture and a rig that makes asset modules as launches do.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/IAssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/asset/MemoryPreferenceStore.h"
#include "kestrel/framework/core/ILoggerImpl.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/AssetModuleTestIndexes.h"
#include "support/TempDir.h"

namespace AssetModuleTest
{

// The transport the unit tests script: downloads are recorded, and the test (or Serve) ends them.
class FakeDownloadModule : public IDownloadModule
{
public:
    struct Started
    {
        int id;
        std::string url;
        std::string savePath;
    };

    void Init() override {}
    void Update(TimeStruct) override {}
    void ShutDown() override {}
    std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> DownloadTaskImplFactory() const override
    {
        return nullptr;
    }
    void SetDownloadTaskImplFactory(std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>>) override {}
    IRefPoolModule* RefPoolModule() const override { return nullptr; }
    void SetRefPoolModule(IRefPoolModule*) override {}
    std::shared_ptr<IDownloadTaskPool> DownloadTaskPool() const override { return nullptr; }
    void SetDownloadTaskPool(std::shared_ptr<IDownloadTaskPool>) override {}
    const std::string& TempFileExtension() const override { return m_TempFileExtension; }
    void SetTempFileExtension(const std::string& value) override { m_TempFileExtension = value; }
    int ConcurrentDownloadCountLimit() const override { return 3; }
    void SetConcurrentDownloadCountLimit(int) override {}
    int ChunkSizeToSave() const override { return 0; }
    void SetChunkSizeToSave(int) override {}
    float Timeout() const override { return -1; }
    void SetTimeout(float) override {}

    int StartDownloading(const DownloadTaskInfo& downloadTaskInfo) override;
    bool StopDownloading(int taskId, bool quiet) override;

    // Files the server holds, by URL.
    std::map<std::string, Bytes> files;
    // Failures a URL answers with before it serves (one entry per attempt).
    std::map<std::string, std::deque<DownloadErrorCode>> faults;
    std::vector<Started> started;
    std::vector<std::pair<int, bool>> stopped;  // id, quiet

    std::vector<int> RunningIds() const;
    const DownloadTaskInfo& Info(int id) const { return m_Running.at(id); }
    std::vector<std::string> StartedUrls() const;

    // Ends a running download: writes bytes to its save path and reports success.
    void Succeed(int id, const std::optional<Bytes>& bytes = std::nullopt);
    void Fail(int id, DownloadErrorCode code, const std::string& message);
    void Progress(int id, int64_t downloadedSize);
    // Reports success for a download that is no longer running (a late report).
    void LateSuccess(const Started& download, const DownloadTaskInfo& info);
    // Ends the oldest running download by the files and faults above (size and CRC-32 checked
    // as the real module does); false when nothing runs.
    bool ServeOne();
    // ServeOne until nothing runs.
    void ServeAll();

private:
    std::map<int, DownloadTaskInfo> m_Running;
    int m_NextId = 0;
    std::string m_TempFileExtension = ".tmp";
};

// Reads the installer index from the file system, at once or when the test releases it.
class FakeInstallerLoader : public IAssetIndexForInstallerLoader
{
public:
    void Load(const std::string& path, const LoadAssetIndexForInstallerCallbackSet& callbackSet,
              std::any context) override;
    // Delivers the held loads.
    void Release();

    bool deferred = false;
    int loads = 0;

private:
    void Deliver(const std::string& path, const LoadAssetIndexForInstallerCallbackSet& callbackSet,
                 const std::any& context);

    std::vector<std::tuple<std::string, LoadAssetIndexForInstallerCallbackSet, std::any>> m_Held;
};

// Collects what the core log receives while it lives.
class LogCapture : public ILoggerImpl
{
public:
    static std::shared_ptr<LogCapture> Install();
    ~LogCapture() override;

    void WriteLog(LogLevel level, const FormatArg& message) override;
    void WriteLog(LogLevel level, const FormatArg& message, const std::any&) override
    {
        WriteLog(level, message);
    }

    std::vector<std::pair<LogLevel, std::string>> lines;
};

// Makes asset modules over one installer folder, one read-write folder and one preference store,
// the way successive launches of the app would.
class Rig
{
public:
    Rig();
    ~Rig();

    std::string InstallerPath() const { return dir / "installer"; }
    std::string ReadWritePath() const { return dir / "rw"; }
    std::string InReadWrite(const std::string& relative) const { return dir / ("rw/" + relative); }

    void WriteInstallerIndex(const AssetIndexForInstaller& index);
    // Puts the gzip-compressed index on the fake server under every given root text and returns
    // what the launch would learn of it.
    AssetIndexRemoteFileInfo PublishRemoteIndex(const AssetIndexForRemote& index,
                                                const std::vector<std::string>& rootTexts);
    // Puts every resource's content on the fake server under the given root texts.
    void PublishResources(const std::vector<TestResource>& resources,
                          const std::vector<std::string>& rootTexts);

    // A new module with the engine-side manager's defaults, the given roots, then configure; Init.
    AssetModule& NewModule(const std::function<void(AssetModule&)>& configure = {});
    // Prepare; "" on success, else the failure message.
    std::string Prepare();
    // CheckUpdate, then serve downloads until nothing runs; "" on success, else the message.
    std::string CheckUpdate(const std::optional<AssetIndexRemoteFileInfo>& info);

    // The compressed remote index last published.
    Bytes remoteIndexBytes;
    KestrelTest::TempDir dir{"kestrel-hot"};
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<FakeInstallerLoader> installerLoader = std::make_shared<FakeInstallerLoader>();
    FakeDownloadModule downloads;
    // A new one per module: the loader registers its pools with it at Init.
    std::unique_ptr<RefPoolModule> refPools = std::make_unique<RefPoolModule>();
    std::vector<std::string> rootUrls{"https://cdn.example.com/res"};
    std::unique_ptr<AssetModule> module;
};

// The rewritten root of "https://cdn.example.com/res" with the rig's settings.
inline const std::string kRoot = "https://cdn.example.com/res/Android/1.4.2/";

// The read-write index as saved on disk ("index.dat" in the read-write folder).
AssetIndexForReadWrite SavedReadWriteIndex(const Rig& rig);

}  // namespace AssetModuleTest
