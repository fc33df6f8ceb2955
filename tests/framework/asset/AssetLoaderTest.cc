// The asset loader's main paths: a load through bundle, slot and engine; answers of Ready and
// failed caches inside the load call; shared caches; scenes; progress; slots; group lookups.
#include <gtest/gtest.h>

#include "AssetLoaderTestSupport.h"

namespace AssetLoaderTest
{
namespace
{

using Strings = std::vector<std::string>;

// Brings a load of an asset without dependencies to Ready: bundle slot, bundle, asset slot, asset.
void LoadThrough(LoaderRig& rig, const std::string& bundle, const std::string& asset)
{
    // The first tick gives the bundle its slot. CompleteResource throws for a bundle whose task
    // has not started, so it cannot come earlier.
    rig.Tick();
    rig.engine.CompleteResource(bundle);
    rig.Tick();
    // The tick before this one only moves the asset to waiting for a slot. This one starts its
    // task, which CompleteAsset needs to find.
    rig.Tick();
    rig.engine.CompleteAsset(asset);
    rig.Tick();
}

TEST(AssetLoaderTest, ALoadGoesThroughBundleSlotAndAssetSlotAndAnswersOnce)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("Assets/UI/main.prefab", "ui");
    AssetModule& m = rig.Start();

    auto accessor = rig.Load("Assets/UI/main.prefab", "first");
    EXPECT_EQ(accessor->Status(), AssetAccessorStatus::Loading);
    EXPECT_EQ(accessor->AssetPath(), "Assets/UI/main.prefab");
    EXPECT_FALSE(accessor->AssetObject().has_value());
    EXPECT_TRUE(m.IsLoadingAnyAsset());
    EXPECT_EQ(rig.engine.resourceStarts, 0);  // nothing starts inside the call

    rig.Tick();
    ASSERT_TRUE(rig.engine.ResourceRunning("ui"));
    EXPECT_EQ(rig.engine.Resource("ui").folder, rig.rig.InstallerPath());
    rig.engine.CompleteResource("ui");
    rig.Tick();
    // The asset began waiting for a slot in this tick; it takes one in the next.
    EXPECT_FALSE(rig.engine.AssetRunning("Assets/UI/main.prefab"));
    rig.Tick();
    ASSERT_TRUE(rig.engine.AssetRunning("Assets/UI/main.prefab"));
    // A finished bundle alone is no answer: the callback waits for the asset's own task.
    EXPECT_TRUE(rig.reports.events.empty());
    rig.engine.CompleteAsset("Assets/UI/main.prefab");
    rig.Tick();

    EXPECT_EQ(rig.reports.Take(), Strings{"ok:first"});
    // The rig writes a hook call as path, bar, object. Nothing stands before the bar, so the hook
    // is given an empty path here.
    EXPECT_EQ(rig.hooks, Strings{"|asset:Assets/UI/main.prefab"});
    EXPECT_EQ(std::any_cast<std::string>(rig.reports.lastContext), "first");
    EXPECT_EQ(rig.reports.last, accessor);
    EXPECT_EQ(accessor->Status(), AssetAccessorStatus::Ready);
    EXPECT_EQ(std::any_cast<std::string>(accessor->AssetObject()), "asset:Assets/UI/main.prefab");
    EXPECT_FALSE(m.IsLoadingAnyAsset());
    EXPECT_EQ(rig.engine.RunningAssets(), 0);
    EXPECT_EQ(rig.engine.RunningResources(), 0);
    // Take emptied the list above, so a repeated answer in these further ticks would show up as a
    // new event.
    for (int i = 0; i < 3; ++i)
    {
        rig.Tick();
    }
    EXPECT_TRUE(rig.reports.events.empty());
}

TEST(AssetLoaderTest, AReadyCacheAnswersInsideTheLoadCallWithTheHookFirst)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.Start();
    auto first = rig.Load("a", "first");
    LoadThrough(rig, "ui", "a");
    // Drops the first load's report and hook entry, so that what is recorded from here on belongs
    // to the second load.
    rig.reports.Take();
    rig.hooks.clear();

    std::vector<std::string> order;
    LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = [&](const std::shared_ptr<IAssetAccessor>& a, const std::any&)
    {
        order.push_back("success:" + a->AssetPath());
        EXPECT_EQ(a->Status(), AssetAccessorStatus::Ready);
    };
    m.OnPostprocessAsset = nullptr;  // the loader keeps the copy it took at Init
    auto second = m.LoadAsset("a", callbacks, {});
    order.insert(order.begin(), rig.hooks.begin(), rig.hooks.end());
    EXPECT_EQ(order, (Strings{"|asset:a", "success:a"}));
    EXPECT_EQ(second->Status(), AssetAccessorStatus::Ready);
    EXPECT_NE(second, first);
    // Two accessors now hold the same cache, and the engine was asked for the asset once.
    EXPECT_EQ(rig.AssetRetain("a"), 2);
    EXPECT_EQ(rig.engine.assetStarts, 1);
    // The callbacks were cleared: nothing comes again.
    rig.Tick();
    EXPECT_EQ(order.size(), 2u);
}

TEST(AssetLoaderTest, TwoWaitingLoadsShareOneCacheAndAreAnsweredInOrderEachAfterTheHook)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.Start();
    std::vector<std::string> order;
    auto callbacks = [&](const std::string& name)
    {
        LoadAssetCallbackSet set;
        set.OnSuccess = [&order, name](const std::shared_ptr<IAssetAccessor>&, const std::any&)
        { order.push_back(name); };
        return set;
    };
    // Both calls come before any tick, so the second finds the cache of the first still loading
    // and joins it instead of starting its own.
    auto one = m.LoadAsset("a", callbacks("one"), {});
    auto two = m.LoadAsset("a", callbacks("two"), {});
    EXPECT_EQ(rig.AssetRetain("a"), 2);
    // The bundle is retained by the asset cache, not by each accessor: two loads of "a" make 2 on
    // the asset but 1 on "ui".
    EXPECT_EQ(rig.ResourceRetain("ui"), 1);
    LoadThrough(rig, "ui", "a");
    EXPECT_EQ(order, (Strings{"one", "two"}));
    // The hook runs once for each answered load, not once for each engine load: two entries for
    // one asset start.
    EXPECT_EQ(rig.hooks, (Strings{"|asset:a", "|asset:a"}));
    EXPECT_EQ(rig.engine.assetStarts, 1);
    EXPECT_EQ(rig.engine.resourceStarts, 1);
}

TEST(AssetLoaderTest, AFailedCacheAnswersLaterLoadsAtOnceWithItsStoredMessage)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.Start();
    auto first = rig.Load("a", "first");
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    // This sets only the task's error and leaves it not done. The loader picks the error up in the
    // following tick and stores it in the cache.
    rig.engine.FailAsset("a", "engine says no");
    rig.Tick();
    EXPECT_EQ(rig.reports.Take(), Strings{"fail:first:engine says no"});
    EXPECT_EQ(first->Status(), AssetAccessorStatus::Failure);
    EXPECT_FALSE(m.IsLoadingAnyAsset());  // a failed cache is not loading

    // Still retained by the first accessor: a new load gets the stored failure, no new attempt.
    auto second = rig.Load("a", "second");
    EXPECT_EQ(rig.reports.Take(), Strings{"fail:second:engine says no"});
    EXPECT_EQ(second->Status(), AssetAccessorStatus::Failure);
    // With no failure callback to take the message, a load of a failed cache raises it out of the
    // call.
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("a", {}, {}); }), "engine says no");
    EXPECT_EQ(rig.engine.assetStarts, 1);

    // The load call that raised kept no hold: once the others go, the cache goes.
    EXPECT_EQ(rig.AssetRetain("a"), 3);
    // Three holds are counted before this tick: first, second and the call that raised. The last
    // is dropped here, which leaves 2.
    rig.Tick();
    EXPECT_EQ(rig.AssetRetain("a"), 2);
    m.UnloadAsset(first);
    m.UnloadAsset(second);
    rig.Tick();
    // The rig answers -1 when no cache is listed for the path, so this means gone and not merely
    // unretained.
    EXPECT_EQ(rig.AssetRetain("a"), -1);
    // The next load starts from scratch.
    auto third = rig.Load("a", "third");
    // "ui" is not completed a second time: its bundle lost its last holder but is still loaded, so
    // the asset goes on to its own slot.
    rig.Tick();
    rig.Tick();
    EXPECT_TRUE(rig.engine.AssetRunning("a"));
}

TEST(AssetLoaderTest, ALoadCallWhoseImmediateSuccessCallbackThrowsRaisesAndHoldsNothing)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.Start();
    // This accessor keeps the cache Ready and retained, so the throwing load below is answered
    // inside its call and a count of 1 is left at the end.
    auto first = rig.Load("a", "first");
    LoadThrough(rig, "ui", "a");
    LoadAssetCallbackSet throwing;
    throwing.OnSuccess = [](const std::shared_ptr<IAssetAccessor>&, const std::any&)
    { throw std::runtime_error("caller broke"); };
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("a", throwing, {}); }), "caller broke");
    // The hold of the failed call is still counted directly after the throw. It goes at the next
    // tick: 2, then 1 for the first accessor.
    EXPECT_EQ(rig.AssetRetain("a"), 2);
    rig.Tick();
    EXPECT_EQ(rig.AssetRetain("a"), 1);
}

// An immediate answer whose callback unloads its accessor and raises, in either order: the load
// call raises, and the accessor is released once at the next tick.
TEST(AssetLoaderTest, AnAccessorUnloadedByAThrowingImmediateCallbackIsReleasedOnce)
{
    struct Case
    {
        const char* name;
        bool failed;        // the cache has failed: the answer is OnFailure
        bool unloadInside;  // the callback unloads before it raises; else the caller after
    };
    // The four cases cross the kind of answer with the moment of the unload. Each builds its own
    // rig, so no count carries over from one to the next.
    for (const Case& c :
         {Case{"success, unload then raise", false, true}, Case{"failure, unload then raise", true, true},
          Case{"success, raise then unload", false, false}, Case{"failure, raise then unload", true, false}})
    {
        SCOPED_TRACE(c.name);
        LoaderRig rig;
        rig.Bundle("ui");
        rig.AssetIn("a", "ui");
        AssetModule& m = rig.Start();
        auto first = rig.Load("a", "first");
        rig.Tick();
        if (c.failed)
        {
            // The asset cache fails through its bundle here, before any asset task has started.
            // Later loads of "a" then get OnFailure at once.
            rig.engine.FailResource("ui", "broken");
            rig.Tick();
        }
        else
        {
            // "ui" is already running from the tick above, so the tick that LoadThrough begins
            // with finds nothing finished and changes nothing.
            LoadThrough(rig, "ui", "a");
        }
        // The load call raises and so returns no accessor. The callback's argument is the one way
        // for the test to get hold of it.
        std::shared_ptr<IAssetAccessor> seen;
        auto answer = [&](const std::shared_ptr<IAssetAccessor>& accessor)
        {
            seen = accessor;
            if (c.unloadInside)
            {
                m.UnloadAsset(accessor);
            }
            throw std::runtime_error("caller broke");
        };
        LoadAssetCallbackSet set;
        set.OnSuccess = [&](const std::shared_ptr<IAssetAccessor>& a, const std::any&) { answer(a); };
        set.OnFailure = [&](const std::shared_ptr<IAssetAccessor>& a, const std::string&, const std::any&)
        { answer(a); };
        EXPECT_EQ(ErrorOf([&] { m.LoadAsset("a", set, {}); }), "caller broke");
        if (!c.unloadInside)
        {
            // Unloading after the raise must be accepted without an error, although the loader
            // lets go of the same accessor itself.
            m.UnloadAsset(seen);
        }
        // Counts first and seen. One tick later it must be 1: a double release would take away the
        // hold of first as well and give 0.
        EXPECT_EQ(rig.AssetRetain("a"), 2);
        rig.Tick();
        EXPECT_EQ(rig.AssetRetain("a"), 1);
        EXPECT_EQ(seen->Status(), AssetAccessorStatus::None);
        // The released accessor is whole again: a new load takes it and the next tick is quiet.
        seen.reset();
        // The test let go of seen just before, because a released accessor is handed out again
        // only when nobody else holds it.
        auto again = rig.Load("a", "again");
        EXPECT_EQ(rig.AssetRetain("a"), 2);
        rig.Tick();
        EXPECT_EQ(again->AssetPath(), "a");
    }
}

TEST(AssetLoaderTest, ASceneLoadIsReadyOnceItsBundleIsAndTakesNoAssetSlot)
{
    LoaderRig rig;
    rig.Bundle("scenes");
    rig.AssetIn("Assets/Scenes/Garage.unity", "scenes");
    AssetModule& m = rig.Start();
    auto scene = m.LoadSceneAsset("Assets/Scenes/Garage.unity", rig.reports.For("scene"), {});
    rig.Tick();
    rig.engine.CompleteResource("scenes");
    rig.Tick();
    // This leaves room for the tick in which a normal asset would take its slot. The scene must be
    // answered without any asset task having started.
    rig.Tick();
    EXPECT_EQ(rig.reports.Take(), Strings{"ok:scene"});
    EXPECT_EQ(rig.engine.assetStarts, 0);
    EXPECT_EQ(scene->Status(), AssetAccessorStatus::Ready);
    EXPECT_FALSE(scene->AssetObject().has_value());
    // A scene has no object, which the rig's hook writes as "-" after the bar. The hook still runs
    // for it.
    EXPECT_EQ(rig.hooks, Strings{"|-"});
}

TEST(AssetLoaderTest, SpriteLoadsAreAssetLoads)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("s1", "ui");
    rig.AssetIn("s2", "ui");
    AssetModule& m = rig.Start();
    // Both sprites live in "ui", so the single CompleteResource below lets both go on, and both
    // get a slot in the same tick.
    auto a = m.LoadSprite("s1", rig.reports.For("s1"), {});
    auto b = m.LoadMultiplySprite("s2", rig.reports.For("s2"), {});
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    EXPECT_TRUE(rig.engine.AssetRunning("s1"));
    EXPECT_TRUE(rig.engine.AssetRunning("s2"));
}

TEST(AssetLoaderTest, ProgressComesOnlyWhileTheAssetLoadsAndOnlyWhenItChanged)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    rig.Start();
    auto accessor = rig.Load("a", "a");
    rig.Tick();
    rig.engine.Resource("ui").progress = 0.5f;  // bundle progress goes to nobody
    // The bundle's progress has gone from 0 to 0.5 by this tick, yet the events checked below are
    // still empty.
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    EXPECT_TRUE(rig.reports.events.empty());
    rig.engine.Asset("a").progress = 0.25f;
    rig.Tick();
    rig.Tick();  // unchanged: no report
    rig.engine.Asset("a").progress = 0.75f;
    rig.Tick();
    // Completing also sets the task's progress to 1, but the tick answers with success and reports
    // no "1.00" before it.
    rig.engine.CompleteAsset("a");
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.reports.Take(), (Strings{"progress:a:0.25", "progress:a:0.75", "ok:a"}));
}

TEST(AssetLoaderTest, SlotsLimitTheEngineLoadsAndWaitingCachesTakeFreedSlotsInOrder)
{
    LoaderRig rig;
    rig.Bundle("ui");
    // Eighteen assets are two more than the sixteen that may load at once, so "a16" and "a17" have
    // to wait.
    for (int i = 0; i < 18; ++i)
    {
        rig.AssetIn("a" + std::to_string(i), "ui");
    }
    rig.Start();
    for (int i = 0; i < 18; ++i)
    {
        // The returned accessor is dropped at once. The load goes on without the caller keeping
        // it.
        rig.Load("a" + std::to_string(i), "a" + std::to_string(i));
    }
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(rig.engine.RunningAssets(), 16);
    EXPECT_FALSE(rig.engine.AssetRunning("a16"));
    EXPECT_EQ(rig.Module().GetAssetCacheQueries().at("a16").Status, AssetCacheStatus::WaitingForSlot);
    // A slot freed early in the tick's list goes to a cache later in the same list.
    rig.engine.CompleteAsset("a3");
    // "a3" gives up its slot and "a16" takes it within this tick, so 16 - 1 + 1 tasks run and
    // "a17" still waits.
    rig.Tick();
    EXPECT_TRUE(rig.engine.AssetRunning("a16"));
    EXPECT_FALSE(rig.engine.AssetRunning("a17"));
    EXPECT_EQ(rig.engine.RunningAssets(), 16);
    rig.engine.CompleteAsset("a0");
    rig.engine.CompleteAsset("a1");
    // Two slots come free but only "a17" is left to take one: 16 - 2 + 1 = 15.
    rig.Tick();
    EXPECT_TRUE(rig.engine.AssetRunning("a17"));
    EXPECT_EQ(rig.engine.RunningAssets(), 15);
}

TEST(AssetLoaderTest, BundleSlotsLimitTheBundleLoads)
{
    LoaderRig rig;
    // One asset per bundle, so that six bundle loads compete for four slots and "b4" and "b5" are
    // left over.
    for (int i = 0; i < 6; ++i)
    {
        rig.Bundle("b" + std::to_string(i));
        rig.AssetIn("a" + std::to_string(i), "b" + std::to_string(i));
    }
    rig.Start();
    for (int i = 0; i < 6; ++i)
    {
        rig.Load("a" + std::to_string(i), "a" + std::to_string(i));
    }
    rig.Tick();
    EXPECT_EQ(rig.engine.RunningResources(), 4);
    EXPECT_FALSE(rig.engine.ResourceRunning("b4"));
    rig.engine.FailResource("b1", "bad file");
    // A failed bundle frees its slot just as a finished one does. One slot came free, so "b4"
    // starts and "b5" goes on waiting.
    rig.Tick();
    EXPECT_TRUE(rig.engine.ResourceRunning("b4"));
    EXPECT_FALSE(rig.engine.ResourceRunning("b5"));
}

TEST(AssetLoaderTest, SlotCountsOfZeroOrLessTakeTheDefaultsAndNothingIsMadeAhead)
{
    struct Case
    {
        int32_t assets;
        int32_t resources;
        int expectedAssets;
        int expectedResources;
    };
    // Zero and negative counts give 16 asset slots and 8 bundle slots, whatever the negative value
    // is. Positive counts are taken as they are, even below the defaults, as 3 and 1 show.
    const Case cases[] = {{16, 4, 16, 4}, {0, 0, 16, 8}, {-1, -5, 16, 8}, {3, 1, 3, 1}};
    for (const Case& c : cases)
    {
        // Declared before the module that is given a pointer to it, so it is destroyed after the
        // module.
        RefPoolModule pools;
        pools.Init();
        AssetModule m;
        m.SetRefPoolModule(&pools);
        m.SetConcurrentAssetLoaderCount(c.assets);
        m.SetConcurrentResourceLoaderCount(c.resources);
        m.SetAssetCachePoolCapacity(1024);
        m.SetResourceCachePoolCapacity(128);
        // A capacity of 1073741824 would be ruinous if objects were made up front. It has to act
        // as an upper bound only.
        m.SetAssetAccessorPoolCapacity(1 << 30);
        m.Init();
        EXPECT_EQ(m.GetLoader()->AssetSlotCount(), c.expectedAssets);
        EXPECT_EQ(m.GetLoader()->ResourceSlotCount(), c.expectedResources);
        // An assertion, not an expectation, because the indexes 2 to 4 below would run past the
        // end of a shorter list.
        ASSERT_EQ(pools.PoolCount(), 5);
        for (const auto& pool : pools.Pools())
        {
            EXPECT_EQ(pool->Count(), 0);
            EXPECT_EQ(pool->Statistics().CreateCount, 0);
        }
        EXPECT_EQ(pools.Pools()[2]->Capacity(), 1 << 30);
        // The last two pools follow the corrected slot counts, not the raw settings: with -1 and
        // -5 their capacities are 16 and 8.
        EXPECT_EQ(pools.Pools()[3]->Capacity(), c.expectedAssets);
        EXPECT_EQ(pools.Pools()[4]->Capacity(), c.expectedResources);
    }
}

TEST(AssetLoaderTest, GroupLookupsAnswerMinusOneForUnknownAssetsAndRefuseEmptyPaths)
{
    LoaderRig rig;
    // An asset's group is that of its bundle, so "a" must answer 0 and "b" 3. Group 0 is a real
    // group, which is why unknown assets answer -1.
    rig.Bundle("common", 0);
    rig.Bundle("lang", 3);
    rig.AssetIn("a", "common");
    rig.AssetIn("b", "lang");
    AssetModule& m = rig.Start();
    EXPECT_EQ(m.GetAssetResourceGroupId("a"), 0);
    EXPECT_EQ(m.GetAssetResourceGroupId("b"), 3);
    // Asked twice on purpose: a repeated lookup must give the same answer as the first.
    EXPECT_EQ(m.GetAssetResourceGroupId("b"), 3);
    EXPECT_EQ(m.GetAssetResourceGroupId("nothing"), -1);
    // Caught by hand instead of through ErrorOf because the parameter name is checked as well as
    // the message.
    try
    {
        m.GetAssetResourceGroupId("");
        FAIL();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Shouldn't be null or empty.");
        EXPECT_EQ(e.ParamName(), "assetPath");
    }
}

}  // namespace
}  // namespace AssetLoaderTest
