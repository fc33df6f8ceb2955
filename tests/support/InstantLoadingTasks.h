// Loader test doubles that finish at once: engine tasks done as soon as they start, their
// factories, a destroyer that only counts, an installer index served from memory, and the module
// settings that use them. Shared by the no-allocation test and the loader benchmark.
#pragma once

#include <any>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/asset/IAssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/IObjectDestroyer.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/asset/MemoryPreferenceStore.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"

namespace AssetTest
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// Stands in for the engine side of asset loading, so that the loader's own work can be run without
// real files or waiting. A task turns done inside OnStart and returns to its idle state in
// OnReset, which makes one object reusable for many loads. The factories create these tasks for
// the module, the installer loader hands it an index from memory, and the destroyer counts
// released objects. ConfigureInstantModule plugs the pieces into an AssetModule, and the caller
// then runs Init.
class InstantAssetTask final : public IAssetLoadingTaskImpl
{
public:
    bool IsDone() const override { return m_Done; }
    float Progress() const override { return m_Done ? 1.0f : 0.0f; }
    const std::string& ErrorMessage() const override { return m_Error; }
    // Drops the results and the done flag but leaves the path, which the next SetAssetPath
    // overwrites.
    void OnReset() override
    {
        m_Done = false;
        m_Object.reset();
        m_Bundle.reset();
    }
    void OnStart() override
    {
        m_Done = true;
        // A placeholder that makes the any non-empty. An int is small enough for std::any to hold
        // in place in the common standard libraries, so starting a task needs no heap memory.
        m_Object = 1;
    }
    // Nothing is left to advance, because OnStart has already finished the work.
    void OnUpdate(TimeStruct) override {}
    const std::any& ResourceObject() const override { return m_Bundle; }
    void SetResourceObject(std::any value) override { m_Bundle = std::move(value); }
    const std::string& AssetPath() const override { return m_Path; }
    void SetAssetPath(std::string value) override { m_Path = std::move(value); }
    const std::any& AssetObject() const override { return m_Object; }

private:
    bool m_Done = false;
    // Never written, so ErrorMessage is always empty and the task does not report a failure.
    std::string m_Error;
    std::string m_Path;
    std::any m_Bundle;
    std::any m_Object;
};

// The resource counterpart of the asset task, with the same start and reset cycle. It produces its
// own object, whereas the asset task is given its resource through SetResourceObject.
class InstantResourceTask final : public IResourceLoadingTaskImpl
{
public:
    bool IsDone() const override { return m_Done; }
    float Progress() const override { return m_Done ? 1.0f : 0.0f; }
    const std::string& ErrorMessage() const override { return m_Error; }
    void OnReset() override
    {
        m_Done = false;
        m_Object.reset();
    }
    void OnStart() override
    {
        m_Done = true;
        // Differs from the asset task's 1, so the two kinds of placeholder can be told apart.
        m_Object = 2;
    }
    void OnUpdate(TimeStruct) override {}
    const std::string& ResourcePath() const override { return m_Path; }
    void SetResourcePath(std::string value) override { m_Path = std::move(value); }
    const std::string& ResourceParentDir() const override { return m_Dir; }
    void SetResourceParentDir(std::string value) override { m_Dir = std::move(value); }
    const std::any& ResourceObject() const override { return m_Object; }

private:
    bool m_Done = false;
    std::string m_Error;
    std::string m_Path;
    std::string m_Dir;
    std::any m_Object;
};

template <class I, class T>
class Factory final : public ISimpleFactory<I>
{
public:
    std::unique_ptr<I> Get() override { return std::make_unique<T>(); }
};

// The placeholders own nothing that needs freeing, so counting the calls is enough. A caller that
// keeps its own shared_ptr to this object can read the count after the module has used it.
class CountingDestroyer final : public IObjectDestroyer<std::any>
{
public:
    void Destroy(const std::any&) override { ++destroyed; }
    int destroyed = 0;
};

// Ignores the requested path and serves the same bytes on each Load, so it can be called
// repeatedly.
class MemoryInstallerLoader final : public IAssetIndexForInstallerLoader
{
public:
    explicit MemoryInstallerLoader(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    void Load(const std::string&, const LoadAssetIndexForInstallerCallbackSet& callbackSet,
              std::any context) override
    {
        // The stream is a local and OnSuccess runs before Load returns, so the receiver has to
        // finish reading inside the callback and must not keep a reference to the stream.
        MemoryStream stream{std::span<const uint8_t>(m_Bytes)};
        callbackSet.OnSuccess(stream, context);
    }

private:
    std::vector<uint8_t> m_Bytes;
};

// Settings of a module that loads from the installer index `index` (serialised, gzipped here)
// with the instant tasks and no update, its files under `folder`; Init is the caller's.
inline void ConfigureInstantModule(AssetModule& module, RefPoolModule& pools,
                                   const std::filesystem::path& folder, std::span<const uint8_t> index,
                                   std::shared_ptr<IObjectDestroyer<std::any>> destroyer)
{
    // Passed by address: the caller keeps ownership of the pools.
    module.SetRefPoolModule(&pools);
    module.SetConcurrentAssetLoaderCount(16);
    module.SetConcurrentResourceLoaderCount(4);
    module.SetAssetCachePoolCapacity(1024);
    module.SetResourceCachePoolCapacity(128);
    module.SetAssetAccessorPoolCapacity(1024);
    module.SetDownloadRetryCount(2);
    module.SetReleaseResourceInterval(3);
    module.SetUpdateSizeBeforeSavingReadWriteIndex(1048576);
    module.SetUpdateIsEnabled(false);
    module.SetUpdateRelativePathFormat("{0}/");
    module.SetBundleVersion("1.0.0");
    module.SetRunningPlatform("Android");
    // Only the path strings are built here; neither folder is created.
    module.SetReadWritePath((folder / "rw").string());
    module.SetInstallerPath((folder / "installer").string());
    module.SetPreferenceStore(std::make_shared<MemoryPreferenceStore>());
    // The index is compressed at this point, so callers pass plain serialised bytes. Passing
    // gzipped bytes would wrap them twice.
    module.SetIndexForInstallerLoader(std::make_shared<MemoryInstallerLoader>(Gzip::Compress(index)));
    module.SetAssetLoadingTaskImplFactory(
        std::make_shared<Factory<IAssetLoadingTaskImpl, InstantAssetTask>>());
    module.SetResourceLoadingTaskImplFactory(
        std::make_shared<Factory<IResourceLoadingTaskImpl, InstantResourceTask>>());
    module.SetResourceDestroyer(std::move(destroyer));
}

}  // namespace AssetTest
