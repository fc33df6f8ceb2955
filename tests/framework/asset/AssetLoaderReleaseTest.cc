// The asset loader's reference counts: what a load retains over the bundle graph, when asset
// caches and bundles are released, and what a new load finds in between.
#include <gtest/gtest.h>

#include "AssetLoaderTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"

namespace AssetLoaderTest
{
namespace
{

using Strings = std::vector<std::string>;

class AssetLoaderReleaseTest : public ::testing::Test
{
protected:
    // "a" in bundle "ui", loaded to Ready at time 1.
    void LoadReady()
    {
        rig.Bundle("ui");
        rig.AssetIn("a", "ui");
        rig.Start();
        accessor = rig.Load("a", "a");
        rig.Tick(0.25f);
        rig.engine.CompleteResource("ui");
        rig.Tick(0.25f);
        rig.Tick(0.25f);
        rig.engine.CompleteAsset("a");
        rig.Tick(0.25f);
        ASSERT_EQ(accessor->Status(), AssetAccessorStatus::Ready);
        ASSERT_FLOAT_EQ(rig.clock, 1.0f);
    }

    LoaderRig rig;
    std::shared_ptr<IAssetAccessor> accessor;
};

TEST_F(AssetLoaderReleaseTest, TheAssetCacheGoesAtTheNextTickAndItsBundleAtTheFirstReleaseAfterTheInterval)
{
    LoadReady();
    rig.Module().UnloadAsset(accessor);
    // Nothing changes until the tick.
    EXPECT_EQ(accessor->Status(), AssetAccessorStatus::Ready);
    EXPECT_EQ(rig.AssetRetain("a"), 1);
    rig.Tick(1.0f);  // t = 2
    EXPECT_EQ(rig.LiveAssets(), Strings{});
    EXPECT_EQ(rig.ResourceRetain("ui"), 0);
    EXPECT_TRUE(rig.engine.destroyed.empty());
    rig.Tick(1.0f);  // t = 3: not more than 3 seconds after the start
    EXPECT_TRUE(rig.engine.destroyed.empty());
    EXPECT_EQ(rig.LiveBundles(), Strings{"ui"});
    rig.Tick(0.5f);  // t = 3.5
    EXPECT_EQ(rig.engine.destroyed, Strings{"bundle:ui"});
    EXPECT_EQ(rig.LiveBundles(), Strings{});
    // The released accessor reads as not in use and cannot be unloaded again.
    EXPECT_EQ(accessor->AssetPath(), "");
    EXPECT_EQ(accessor->Status(), AssetAccessorStatus::None);
    EXPECT_FALSE(accessor->AssetObject().has_value());
    EXPECT_EQ(ErrorOf([&] { rig.Module().UnloadAsset(accessor); }), "Asset info for path '' not found.");
}

TEST_F(AssetLoaderReleaseTest, PeriodicReleasesComeAtTheFirstTickMoreThanTheIntervalAfterTheLast)
{
    LoadReady();
    auto tickUntilDestroyed = [&]
    {
        const size_t before = rig.engine.destroyed.size();
        for (int i = 0; i < 100 && rig.engine.destroyed.size() == before; ++i)
        {
            rig.Tick(0.25f);
        }
        return rig.clock;
    };
    rig.Module().UnloadAsset(accessor);
    // Quarter seconds add up exactly: 3.0 is not past the interval, 3.25 is.
    const float first = tickUntilDestroyed();
    EXPECT_EQ(first, 3.25f);

    auto again = rig.Load("a", "again");
    rig.Tick(0.25f);
    rig.engine.CompleteResource("ui");
    rig.Tick(0.25f);
    rig.Tick(0.25f);
    rig.engine.CompleteAsset("a");
    rig.Tick(0.25f);
    rig.Module().UnloadAsset(again);
    EXPECT_EQ(tickUntilDestroyed(), 6.5f);
}

TEST_F(AssetLoaderReleaseTest, ARequestedReleaseComesAtTheNextTickAndRestartsTheInterval)
{
    LoadReady();
    rig.Module().UnloadAsset(accessor);
    rig.Tick(0.25f);
    EXPECT_EQ(rig.ResourceRetain("ui"), 0);
    rig.Module().RequestUnloadUnusedResources();
    EXPECT_TRUE(rig.Loader().ForceUnloadUnusedResources());
    rig.Tick(0.25f);  // t = 1.5
    EXPECT_FALSE(rig.Loader().ForceUnloadUnusedResources());
    EXPECT_EQ(rig.engine.destroyed, Strings{"bundle:ui"});

    // The interval now counts from 1.5.
    auto again = rig.Load("a", "again");
    rig.Tick(0.25f);
    rig.engine.CompleteResource("ui");
    rig.Tick(0.25f);
    rig.Tick(0.25f);
    rig.engine.CompleteAsset("a");
    rig.Tick(0.25f);
    rig.Module().UnloadAsset(again);
    rig.Tick(0.25f);  // t = 2.75
    rig.Tick(1.75f);  // t = 4.5: 3 s after 1.5, not more
    EXPECT_EQ(rig.engine.destroyed.size(), 1u);
    rig.Tick(0.25f);
    EXPECT_EQ(rig.engine.destroyed.size(), 2u);
}

TEST_F(AssetLoaderReleaseTest, UnloadThenLoadBeforeTheTickKeepsTheCacheAndItsObject)
{
    LoadReady();
    rig.Module().UnloadAsset(accessor);
    auto again = rig.Load("a", "again");
    EXPECT_EQ(rig.reports.Take(), (Strings{"ok:a", "ok:again"}));
    rig.Tick(0.1f);
    EXPECT_EQ(rig.AssetRetain("a"), 1);
    EXPECT_EQ(again->Status(), AssetAccessorStatus::Ready);
    EXPECT_EQ(std::any_cast<std::string>(again->AssetObject()), "asset:a");
    EXPECT_EQ(rig.engine.assetStarts, 1);
    EXPECT_EQ(rig.engine.resourceStarts, 1);
}

TEST_F(AssetLoaderReleaseTest, ALoadBetweenTheAssetReleaseAndTheBundleReleaseReusesTheBundle)
{
    LoadReady();
    rig.Module().UnloadAsset(accessor);
    rig.Tick(0.1f);
    EXPECT_EQ(rig.LiveAssets(), Strings{});
    auto again = rig.Load("a", "again");
    EXPECT_EQ(rig.ResourceRetain("ui"), 1);  // saved from the coming release
    rig.Tick(0.1f);
    rig.engine.CompleteAsset("a");
    rig.Tick(0.1f);
    EXPECT_EQ(again->Status(), AssetAccessorStatus::Ready);
    EXPECT_EQ(rig.engine.resourceStarts, 1);
    EXPECT_EQ(rig.engine.assetStarts, 2);
    rig.Tick(5.0f);
    EXPECT_TRUE(rig.engine.destroyed.empty());
}

TEST_F(AssetLoaderReleaseTest, AnAccessorUnloadedTwiceIsRefusedAndChangesNoCount)
{
    LoadReady();
    auto other = rig.Load("a", "other");
    rig.Module().UnloadAsset(accessor);
    EXPECT_EQ(ErrorOf([&] { rig.Module().UnloadAsset(accessor); }),
              "The asset accessor of 'a' has been unloaded already.");
    rig.Tick(0.1f);
    EXPECT_EQ(rig.AssetRetain("a"), 1);
    EXPECT_EQ(other->Status(), AssetAccessorStatus::Ready);
    EXPECT_EQ(ErrorOf([&] { rig.Module().UnloadAsset(nullptr); }), "Value cannot be null.");
}

TEST_F(AssetLoaderReleaseTest, AReleasedAccessorIsReusedOnlyOnceNobodyHoldsIt)
{
    LoadReady();
    IAssetAccessor* raw = accessor.get();
    rig.Module().UnloadAsset(accessor);
    rig.Tick(0.1f);
    // Still held here: a new load gets another object.
    auto second = rig.Load("a", "second");
    EXPECT_NE(second.get(), raw);
    accessor.reset();
    rig.reports.last.reset();
    rig.Module().UnloadAsset(second);
    rig.Tick(0.1f);
    IAssetAccessor* secondRaw = second.get();
    second.reset();
    rig.reports.last.reset();
    auto third = rig.Load("a", "third");
    // The last one given back is the first handed out again.
    EXPECT_EQ(third.get(), secondRaw);
    EXPECT_EQ(third->AssetPath(), "a");
}

TEST_F(AssetLoaderReleaseTest, AnAccessorKeptPastItsModuleReadsAsNotInUse)
{
    LoadReady();
    rig.rig.module.reset();
    EXPECT_EQ(accessor->AssetPath(), "");
    EXPECT_EQ(accessor->Status(), AssetAccessorStatus::None);
    EXPECT_FALSE(accessor->AssetObject().has_value());
}

// Bundles: top -> left, right; left -> base; right -> base; other -> base.
// Assets: "x" in top with dependency "y" in left; "z" in top without dependencies.
class AssetLoaderClosureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.Bundle("base");
        rig.Bundle("left", 0, {"base"});
        rig.Bundle("right", 0, {"base"});
        rig.Bundle("top", 0, {"left", "right"});
        rig.Bundle("other", 0, {"base"});
        rig.AssetIn("x", "top", {"y"});
        rig.AssetIn("y", "left");
        rig.AssetIn("z", "top");
        rig.Start();
    }

    LoaderRig rig;
};

TEST_F(AssetLoaderClosureTest, AnAssetWithoutDependenciesRetainsOnlyItsOwnBundle)
{
    auto z = rig.Load("z", "z");
    EXPECT_EQ(rig.LiveBundles(), Strings{"top"});
    EXPECT_EQ(rig.ResourceRetain("top"), 1);
}

TEST_F(AssetLoaderClosureTest, AnAssetWithDependenciesRetainsTheWholeClosureOfItsBundleEachOnce)
{
    auto x = rig.Load("x", "x");
    EXPECT_EQ(rig.LiveAssets(), (Strings{"x", "y"}));
    EXPECT_EQ(rig.AssetRetain("x"), 1);
    EXPECT_EQ(rig.AssetRetain("y"), 1);
    EXPECT_EQ(rig.ResourceRetain("top"), 1);
    EXPECT_EQ(rig.ResourceRetain("left"), 2);  // y's own bundle and x's walk
    EXPECT_EQ(rig.ResourceRetain("right"), 1);
    EXPECT_EQ(rig.ResourceRetain("base"), 1);  // reached twice, retained once
    EXPECT_EQ(rig.ResourceRetain("other"), -1);

    // x waits for y and its own bundle only, not for the walked bundles.
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.engine.RunningResources(), 4);
    rig.engine.CompleteResource("left");
    rig.Tick();
    rig.Tick();
    rig.engine.CompleteAsset("y");
    rig.engine.CompleteResource("top");
    rig.Tick();
    rig.Tick();
    ASSERT_TRUE(rig.engine.AssetRunning("x"));
    rig.engine.CompleteAsset("x");
    rig.Tick();
    EXPECT_EQ(rig.reports.Take(), Strings{"ok:x"});

    // Unloading x gives everything back in one tick; the bundles go at the next release.
    rig.Module().UnloadAsset(x);
    rig.Tick();
    EXPECT_EQ(rig.LiveAssets(), Strings{});
    for (const char* bundle : {"top", "left", "right", "base"})
    {
        EXPECT_EQ(rig.ResourceRetain(bundle), 0) << bundle;
    }
    rig.Module().RequestUnloadUnusedResources();
    rig.Tick();
    // right and base are still loading: not touched.
    EXPECT_EQ(rig.LiveBundles(), (Strings{"base", "right"}));
    std::sort(rig.engine.destroyed.begin(), rig.engine.destroyed.end());
    EXPECT_EQ(rig.engine.destroyed, (Strings{"bundle:left", "bundle:top"}));
    EXPECT_TRUE(rig.Module().IsLoadingAnyAsset());
    rig.engine.CompleteResource("right");
    rig.engine.CompleteResource("base");
    rig.Tick();
    rig.Module().RequestUnloadUnusedResources();
    rig.Tick();
    EXPECT_EQ(rig.LiveBundles(), Strings{});
    EXPECT_FALSE(rig.Module().IsLoadingAnyAsset());
}

}  // namespace
}  // namespace AssetLoaderTest
