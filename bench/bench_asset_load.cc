// The asset loader's own bookkeeping: 2,000 small assets from 200 bundles loaded with 16 asset
// and 4 bundle slots and released again, over engine tasks that finish at once, against a plain
// loop that finds each asset's record, makes a handle and calls its callback.

#include <unistd.h>
#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/IAssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/IObjectDestroyer.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/InstantLoadingTasks.h"

namespace
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// Harness writes an index of made-up assets and bundles, feeds it to an AssetModule as bytes and
// brings the module through preparation and update check. One Cycle then loads everything, ticks
// until the callbacks have all come, and unloads it again. The benchmark times whole cycles in
// turn with a bare lookup loop over the same index, and at the end checks the count of destroyed
// bundles, so a cycle that left bundles loaded cannot pass as a fast one.
constexpr int kAssets = 2000;
constexpr int kBundles = 200;

using namespace AssetTest;

std::string AssetPath(int i)
{
    return "Assets/Bench/Asset" + std::to_string(i) + ".bytes";
}

// A module past its update check (updates off) whose index holds the assets and bundles.
struct Harness
{
    Harness()
    {
        // The process id keeps runners working at the same time apart; the removal below clears
        // what an earlier process with the same id may have left.
        folder =
            std::filesystem::temp_directory_path() / ("kestrel-bench-assets-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        AssetIndexForInstaller index;
        auto group = std::make_shared<ResourceGroupInfo>();
        index.ResourceGroupInfos().push_back(group);
        for (int b = 0; b < kBundles; ++b)
        {
            auto resource = std::make_shared<ResourceInfo>();
            resource->Path = "bundles/b" + std::to_string(b);
            resource->Size = 100;
            // The bundle's path is the key that ties its entries together: both maps, the group's
            // set and the assets' resource paths must use the same string.
            index.ResourceInfos()[resource->Path] = resource;
            auto basic = std::make_shared<ResourceBasicInfo>();
            basic->Path = resource->Path;
            index.ResourceBasicInfos()[basic->Path] = basic;
            group->ResourcePaths().insert(resource->Path);
        }
        for (int i = 0; i < kAssets; ++i)
        {
            auto info = std::make_shared<AssetInfo>();
            info->SetPath(AssetPath(i));
            // Assets are dealt out in turn, ten to a bundle: assets 3, 203, 403 and so on up to
            // 1803 share bundles/b3. Loading in index order therefore moves to another bundle with
            // each asset.
            info->SetResourcePath("bundles/b" + std::to_string(i % kBundles));
            index.AssetInfos()[info->Path()] = info;
        }
        MemoryStream stream;
        BinaryWriter writer(stream);
        // The module gets the index as bytes, not as this object, which is gone when the
        // constructor ends.
        index.InternalToBinary(writer);

        pools.Init();
        ConfigureInstantModule(module, pools, folder, stream.ToArray(), destroyer);
        module.Init();
        // No tick runs between these calls and the test of the flags, so both callbacks have to
        // arrive inside Prepare and CheckUpdate themselves.
        bool ok = false;
        AssetModulePrepareCallbackSet prepare;
        prepare.OnSuccess = [&](const std::any&) { ok = true; };
        module.Prepare(prepare, {});
        UpdateCheckCallbackSet check;
        bool checked = false;
        check.OnSuccess = [&](const std::any&) { checked = true; };
        module.CheckUpdate(nullptr, check, {});
        if (!ok || !checked)
        {
            throw std::runtime_error("asset_load: the module did not get ready");
        }
        // The path strings are built ahead, so neither timed side pays for making them.
        for (int i = 0; i < kAssets; ++i)
        {
            paths.push_back(AssetPath(i));
        }
        accessors.reserve(kAssets);
    }
    ~Harness()
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    void Tick()
    {
        // A fixed step in place of real time gives each run the same sequence of frames, whatever
        // the machine's speed.
        clock += 0.016f;
        module.Update(TimeStruct(0.016f, 0.016f, clock, clock));
    }

    // Loads every asset, ticks until all are Ready, unloads them and releases their bundles.
    void Cycle()
    {
        int ready = 0;
        LoadAssetCallbackSet callbacks;
        // The callback refers to the local counter, which is still alive because the loop below
        // does not leave before all 2,000 calls have come.
        callbacks.OnSuccess = [&ready](const std::shared_ptr<IAssetAccessor>&, const std::any&) { ++ready; };
        for (const std::string& path : paths)
        {
            accessors.push_back(module.LoadAsset(path, callbacks, {}));
        }
        while (ready < kAssets)
        {
            Tick();
        }
        for (const auto& accessor : accessors)
        {
            module.UnloadAsset(accessor);
        }
        // Drops the bench's own references but keeps the vector's capacity, so later cycles do not
        // grow it again.
        accessors.clear();
        module.RequestUnloadUnusedResources();
        // The requested unloading has to be done by the end of this tick: the next cycle must load
        // the bundles afresh for the final count to come out.
        Tick();
    }

    std::filesystem::path folder;
    RefPoolModule pools;
    AssetModule module;
    std::shared_ptr<CountingDestroyer> destroyer = std::make_shared<CountingDestroyer>();
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<IAssetAccessor>> accessors;
    float clock = 0;
};

}  // namespace

KESTREL_BENCHMARK("asset_load",
                  []
                  {
                      Harness harness;
                      // The baseline: per asset a record lookup, a handle and one callback, no caches.
                      const AssetInfoMap& infos = harness.module.ReadWriteIndex().AssetInfos();
                      std::vector<std::shared_ptr<std::string>> handles;
                      // Reserved like the accessors, so neither side's time includes growing its
                      // vector.
                      handles.reserve(kAssets);
                      int ready = 0;
                      std::function<void(const std::shared_ptr<std::string>&)> onSuccess =
                          [&ready](const std::shared_ptr<std::string>&) { ++ready; };
                      auto [ours, base] = KestrelBench::Alternate(
                          15, [&] { harness.Cycle(); },
                          [&]
                          {
                              for (const std::string& path : harness.paths)
                              {
                                  // The lookup is not checked because the paths and the index come
                                  // from the same loop bounds.
                                  auto handle =
                                      std::make_shared<std::string>(infos.find(path)->second->ResourcePath());
                                  onSuccess(handle);
                                  handles.push_back(std::move(handle));
                              }
                              // Releasing the handles is timed, as unloading is on the other side.
                              handles.clear();
                          });
                      // One warm-up and 15 timed cycles, each destroying 200 bundles, make 3,200.
                      // A bundle kept from one cycle to the next would leave the count short.
                      if (harness.destroyer->destroyed != kBundles * 16)
                      {
                          throw std::runtime_error("asset_load: not every bundle was released");
                      }
                      KestrelBench::DoNotOptimize(ready);
                      // Seconds per cycle to microseconds per asset: a cycle of 0.004 s is 2 us.
                      auto perAsset = [](double seconds) { return seconds * 1e6 / kAssets; };
                      return KestrelBench::Compare(
                          "us/asset", "map_lookup_handle_callback", KestrelBench::Better::Lower,
                          KestrelBench::Map(ours, perAsset), KestrelBench::Map(base, perAsset));
                  });
