// Counts heap allocations made by the asset module's tick: none while nothing is loading, with
// assets held or everything released, at a bundle release included.
#include <gtest/gtest.h>

#include <unistd.h>
#include <any>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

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
#include "support/counting/CountingAllocator.h"

using KestrelTest::AllocationsDuring;

namespace
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// Engine tasks that finish when started.
using namespace AssetTest;

// Builds a small asset index in memory, loads all its assets through an AssetModule whose engine
// tasks finish at once, and counts heap allocations over idle ticks. The index is serialised and
// handed to the module as bytes, so loading follows the normal order of Init, Prepare,
// CheckUpdate, LoadAsset and Update. Counting happens twice: once while every accessor is held,
// and once after all were returned and the bundles destroyed. Setup, loading and the real release
// stay outside the counted sections.
TEST(AssetLoaderAllocationTest, ATickWithNothingLoadingAllocatesNothing)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("kestrel-asset-allocation-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    AssetIndexForInstaller index;
    auto group = std::make_shared<ResourceGroupInfo>();
    index.ResourceGroupInfos().push_back(group);
    for (int b = 0; b < 4; ++b)
    {
        auto resource = std::make_shared<ResourceInfo>();
        resource->Path = "b" + std::to_string(b);
        index.ResourceInfos()[resource->Path] = resource;
        auto basic = std::make_shared<ResourceBasicInfo>();
        basic->Path = resource->Path;
        index.ResourceBasicInfos()[basic->Path] = basic;
        group->ResourcePaths().insert(resource->Path);
    }
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
    {
        auto info = std::make_shared<AssetInfo>();
        info->SetPath("a" + std::to_string(i));
        // Assets are dealt round the four bundles, so each gets ten: a0, a4, a8 and so on up to
        // a36 are in b0.
        info->SetResourcePath("b" + std::to_string(i % 4));
        if (i >= 4)
        {
            // The dependency is in the same bundle as its dependant: a5 is in b1 and needs a1,
            // also in b1. The first four assets have none, so there are no cycles.
            info->DependencyAssetPaths().insert("a" + std::to_string(i % 4));
        }
        index.AssetInfos()[info->Path()] = info;
        paths.push_back(info->Path());
    }
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.InternalToBinary(writer);

    // Declared before the module, so the module is destroyed first and the pools outlive it.
    RefPoolModule pools;
    pools.Init();
    AssetModule module;
    auto destroyer = std::make_shared<CountingDestroyer>();
    ConfigureInstantModule(module, pools, folder, stream.ToArray(), destroyer);
    module.Init();
    module.Prepare({}, {});
    module.CheckUpdate(nullptr, {}, {});

    float clock = 0;
    auto tick = [&](float dt = 0.1f)
    {
        clock += dt;
        module.Update(TimeStruct(dt, dt, clock, clock));
    };
    int ready = 0;
    LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = [&ready](const std::shared_ptr<IAssetAccessor>&, const std::any&) { ++ready; };
    std::vector<std::shared_ptr<IAssetAccessor>> accessors;
    for (const std::string& path : paths)
    {
        accessors.push_back(module.LoadAsset(path, callbacks, {}));
    }
    // Capped at 100 ticks, so a load that never completes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 100 && ready < static_cast<int>(paths.size()); ++i)
    {
        tick();
    }
    ASSERT_EQ(ready, static_cast<int>(paths.size()));
    ASSERT_FALSE(module.IsLoadingAnyAsset());

    // Everything held: idle ticks, one of them past the release interval.
    EXPECT_EQ(AllocationsDuring(
                  [&]
                  {
                      for (int i = 0; i < 50; ++i)
                      {
                          tick();
                      }
                  }),
              0);

    // Everything given back and released; then idle again, also at a requested release.
    for (const auto& accessor : accessors)
    {
        module.UnloadAsset(accessor);
    }
    accessors.clear();
    module.RequestUnloadUnusedResources();
    tick();
    // One tick after the request is enough to destroy all four bundles, each once.
    EXPECT_EQ(destroyer->destroyed, 4);
    EXPECT_TRUE(module.GetResourceCacheQueries().empty());
    EXPECT_EQ(AllocationsDuring(
                  [&]
                  {
                      // Requested inside the counted section, so a release pass that finds nothing
                      // to release is measured too.
                      module.RequestUnloadUnusedResources();
                      for (int i = 0; i < 50; ++i)
                      {
                          tick();
                      }
                  }),
              0);
    std::filesystem::remove_all(folder);
}

}  // namespace
