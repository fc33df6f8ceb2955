// The asset loader's failures: nested messages along the dependency chain, failures and callback
// errors inside the tick, index references checked before any cache, cycles, gates and groups.
#include <gtest/gtest.h>

#include "AssetLoaderTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"
#include "kestrel/framework/asset/IResourceUpdater.h"

namespace AssetLoaderTest
{
namespace
{

using Strings = std::vector<std::string>;

// Main depends on Mat, which depends on Shader, and only Shader's bundle fails. Each step up wraps
// the message it received, so the text at the top spells out the path down to the cause.
TEST(AssetLoaderFailureTest, FailureMessagesNestOneLevelPerStepOfTheDependencyChain)
{
    LoaderRig rig;
    rig.Bundle("shaders");
    rig.Bundle("ui", 0, {"shaders"});
    rig.AssetIn("Assets/Shader.shader", "shaders");
    rig.AssetIn("Assets/Mat.mat", "ui", {"Assets/Shader.shader"});
    rig.AssetIn("Assets/Main.prefab", "ui", {"Assets/Mat.mat"});
    rig.Start();
    auto main = rig.Load("Assets/Main.prefab", "main");
    auto shader = rig.Load("Assets/Shader.shader", "shader");
    rig.Tick();
    rig.engine.FailResource("shaders", "Failed to create asset bundle from path 'pkg/shaders'.");
    rig.Tick();
    const std::string shaderError =
        "Load resource failure. Resource path: 'shaders'. Inner error: [Failed to create asset bundle from "
        "path "
        "'pkg/shaders'.].";
    // The wrapper for a dependency names the asset that failed, not a bundle, although the text
    // says "Resource path". The inner message keeps its own full stop, which is why the text ends
    // in "].].".
    const std::string matError =
        "Load dependency asset failure. Resource path: 'Assets/Shader.shader'. Inner error: [" + shaderError +
        "].";
    const std::string mainError =
        "Load dependency asset failure. Resource path: 'Assets/Mat.mat'. Inner error: [" + matError + "].";
    // Dependants hear before the accessors of the failed cache.
    EXPECT_EQ(rig.reports.Take(), (Strings{"fail:main:" + mainError, "fail:shader:" + shaderError}));
    EXPECT_EQ(main->Status(), AssetAccessorStatus::Failure);
    // Mat was never requested directly and has no accessor, so its message can only be seen
    // through the cache query. It must sit exactly one level below Main's.
    EXPECT_EQ(rig.Module().GetAssetCacheQueries().at("Assets/Mat.mat").ErrorMessage, matError);
    // ui still loads; nothing more reaches the accessors.
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    EXPECT_TRUE(rig.reports.events.empty());
    // No asset task may start at all: Shader lost its bundle, and the other two lost a dependency
    // before their own loading could begin.
    EXPECT_EQ(rig.engine.assetStarts, 0);
}

TEST(AssetLoaderFailureTest, AFailureWithoutOnFailureIsRaisedFromTheTickAfterEveryoneElseHeard)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.Bundle("other");
    rig.AssetIn("a", "ui");
    rig.AssetIn("b", "other");
    AssetModule& m = rig.Start();
    // This load passes no callbacks, so nobody would hear of its failure. The loader therefore
    // throws the message out of the tick. The next load shares the same asset but has a listener.
    auto quiet = m.LoadAsset("a", {}, {});
    auto loud = rig.Load("a", "loud");
    auto unrelated = rig.Load("b", "b");
    rig.Tick();
    rig.engine.FailResource("ui", "broken");
    rig.engine.CompleteResource("other");
    // Both bundles finish in this one tick, one failing and one succeeding. The exception must
    // wait until the whole tick has been processed, or "loud" and the unrelated bundle would be
    // left behind.
    EXPECT_EQ(ErrorOf([&] { rig.Tick(); }),
              "Load resource failure. Resource path: 'ui'. Inner error: [broken].");
    EXPECT_EQ(rig.reports.Take(),
              Strings{"fail:loud:Load resource failure. Resource path: 'ui'. Inner error: [broken]."});
    EXPECT_EQ(quiet->Status(), AssetAccessorStatus::Failure);
    // The rest of the tick ran: the other bundle is Ready and its asset moves on.
    rig.Tick();
    EXPECT_TRUE(rig.engine.AssetRunning("b"));
    // Nothing is raised again.
    rig.Tick();
}

TEST(AssetLoaderFailureTest, ACallbackThatThrowsDoesNotKeepTheOthersWaitingAndHearsNothingMore)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.Start();
    // One counter serves both callbacks of the throwing listener, so a later value of 1 rules out
    // a repeated success as well as any progress call.
    int thrower = 0;
    LoadAssetCallbackSet throwing;
    throwing.OnSuccess = [&](const std::shared_ptr<IAssetAccessor>&, const std::any&)
    {
        ++thrower;
        throw std::runtime_error("listener failed");
    };
    throwing.OnProgress = [&](const std::shared_ptr<IAssetAccessor>&, float, const std::any&) { ++thrower; };
    auto first = m.LoadAsset("a", throwing, {});
    auto second = rig.Load("a", "second");
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    rig.Tick();
    rig.engine.CompleteAsset("a");
    // The exception leaves the tick only after the second listener got its success, which the
    // report below confirms for this same tick.
    EXPECT_EQ(ErrorOf([&] { rig.Tick(); }), "listener failed");
    EXPECT_EQ(thrower, 1);
    EXPECT_EQ(rig.reports.Take(), Strings{"ok:second"});
    rig.Tick();
    EXPECT_EQ(thrower, 1);
}

// Each asset here has a gap somewhere in the index. The whole dependency tree has to be checked
// before the first cache is created, or a refused load would leave retained entries that nobody
// can release.
TEST(AssetLoaderFailureTest, MissingIndexRecordsFailTheLoadBeforeAnyCacheIsMade)
{
    LoaderRig rig;
    rig.Bundle("ui");
    // The final false leaves the bundle without a resource info record, as the expected errors
    // show. "unlisted" further down is never declared at all and so fails at an earlier lookup,
    // with a different message.
    rig.Bundle("ghost", 0, {}, false);
    rig.Bundle("walked", 0, {}, false);
    rig.Bundle("top", 0, {"walked"});
    rig.AssetIn("dep", "ui");
    // The valid dependency comes first on purpose: checking and creating in one pass would already
    // have made a cache for "dep" before "nowhere" is found missing.
    rig.AssetIn("missingDependency", "ui", {"dep", "nowhere"});
    rig.AssetIn("inGhostBundle", "ghost");
    rig.AssetIn("dependsOnGhost", "ui", {"inGhostBundle"});
    rig.AssetIn("noBasicInfo", "unlisted");
    rig.AssetIn("walksToAGhost", "top", {"dep"});
    AssetModule& m = rig.Start();

    struct Case
    {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"missingDependency", "Asset info for path 'nowhere' not found."},
        {"inGhostBundle", "Resource info for path 'ghost' not found."},
        {"dependsOnGhost", "Resource info for path 'ghost' not found."},
        {"noBasicInfo", "The given key 'unlisted' was not present in the dictionary."},
        {"walksToAGhost", "Resource info for path 'walked' not found."},
    };
    for (const Case& c : cases)
    {
        rig.reports.Take();
        EXPECT_EQ(ErrorOf([&] { rig.Load(c.path, c.path); }), c.error) << c.path;
        EXPECT_TRUE(rig.LiveAssets().empty()) << c.path;
        EXPECT_TRUE(rig.LiveBundles().empty()) << c.path;
        // The error is thrown from the load call itself, so the failure callback must stay silent.
        // Otherwise a caller would handle the same failure twice.
        EXPECT_TRUE(rig.reports.events.empty()) << c.path;
        // Refused the same way again: nothing half made waits for it.
        EXPECT_EQ(ErrorOf([&] { rig.Load(c.path, c.path); }), c.error) << c.path;
    }
    EXPECT_FALSE(m.IsLoadingAnyAsset());
    try
    {
        m.LoadAsset("not in the index", {}, {});
        FAIL();
    }
    catch (const ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Asset info for path 'not in the index' not found.");
    }
    // An empty path is refused by its own argument check, before the index lookup that produces
    // the "not found" text.
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("", {}, {}); }), "Shouldn't be null or empty.");
}

TEST(AssetLoaderFailureTest, AssetCyclesFailTheLoadWithTheCycleNamed)
{
    LoaderRig rig;
    rig.Bundle("plain");
    rig.AssetIn("a", "plain", {"b"});
    rig.AssetIn("b", "plain", {"c"});
    rig.AssetIn("c", "plain", {"a"});
    rig.AssetIn("self", "plain", {"self"});
    AssetModule& m = rig.Start();
    // The message starts at the requested asset and ends when it is met again, so the same ring
    // reads differently when entered at "b". An asset that depends on itself is the shortest
    // cycle.
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("a", {}, {}); }),
              "Dependency cycle between assets: 'a' -> 'b' -> 'c' -> 'a'.");
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("b", {}, {}); }),
              "Dependency cycle between assets: 'b' -> 'c' -> 'a' -> 'b'.");
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("self", {}, {}); }),
              "Dependency cycle between assets: 'self' -> 'self'.");
    EXPECT_TRUE(rig.LiveAssets().empty());
    EXPECT_TRUE(rig.LiveBundles().empty());
}

// The bundle walk skips what it has visited, so bundles that depend on each other load, each
// retained once per walk.
TEST(AssetLoaderFailureTest, BundlesThatDependOnEachOtherLoadOnceEach)
{
    LoaderRig rig;
    // The three bundles form two loops, p with q and q with r. Starting from p the walk meets p, q
    // and r once each, and "plain" comes in through the leaf asset.
    rig.Bundle("p", 0, {"q"});
    rig.Bundle("q", 0, {"p", "r"});
    rig.Bundle("r", 0, {"q"});
    rig.Bundle("plain");
    rig.AssetIn("leaf", "plain");
    rig.AssetIn("overCycle", "p", {"leaf"});
    rig.AssetIn("fromQ", "q", {"leaf"});
    AssetModule& m = rig.Start();
    auto overCycle = rig.Load("overCycle", "overCycle");
    EXPECT_EQ(rig.LiveBundles(), (Strings{"p", "plain", "q", "r"}));
    EXPECT_EQ(rig.ResourceRetain("p"), 1);
    EXPECT_EQ(rig.ResourceRetain("q"), 1);
    EXPECT_EQ(rig.ResourceRetain("r"), 1);
    auto fromQ = rig.Load("fromQ", "fromQ");
    // The second walk starts at q but covers the same three bundles, so each count rises by
    // exactly one. Retaining once per edge would count q more than once in a walk.
    EXPECT_EQ(rig.ResourceRetain("p"), 2);
    EXPECT_EQ(rig.ResourceRetain("q"), 2);
    EXPECT_EQ(rig.ResourceRetain("r"), 2);

    rig.engine.instant = true;
    for (int i = 0; i < 8; ++i)
    {
        rig.Tick();
    }
    EXPECT_EQ(rig.reports.Take(), (Strings{"ok:overCycle", "ok:fromQ"}));
    // Four starts for four bundles: the second asset's walk only adds to the retain counts and
    // starts no further loading.
    EXPECT_EQ(rig.engine.resourceStarts, 4);

    // Giving the assets back gives every walked bundle back: all go at the next release.
    m.UnloadAsset(overCycle);
    m.UnloadAsset(fromQ);
    // The request only marks the work. The release happens in the tick that follows, so both
    // unloads must come before it.
    m.RequestUnloadUnusedResources();
    rig.Tick();
    EXPECT_TRUE(rig.LiveAssets().empty());
    EXPECT_TRUE(rig.LiveBundles().empty());
}

TEST(AssetLoaderFailureTest, DeepDependencyChainsNeedNoDeepStack)
{
    // Far deeper than recursive checks and Inits could go on a thread's stack.
    const int depth = 50000;
    LoaderRig rig;
    rig.Bundle("b");
    // Builds two chains. The n chain gets its last record after the loop; the m chain ends at
    // m49998, which points to a missing m49999.
    for (int i = 0; i + 1 < depth; ++i)
    {
        rig.AssetIn("n" + std::to_string(i), "b", {"n" + std::to_string(i + 1)});
        rig.AssetIn("m" + std::to_string(i), "b", {"m" + std::to_string(i + 1)});
    }
    rig.AssetIn("n" + std::to_string(depth - 1), "b");
    AssetModule& m = rig.Start();
    // The m chain's last link has no record: the whole chain is checked, then refused.
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("m0", {}, {}); }),
              "Asset info for path 'm" + std::to_string(depth - 1) + "' not found.");
    EXPECT_TRUE(rig.LiveAssets().empty());
    auto top = m.LoadAsset("n0", {}, {});
    EXPECT_EQ(rig.AssetRetain("n0"), 1);
    EXPECT_EQ(rig.AssetRetain("n" + std::to_string(depth - 1)), 1);
    // Each of the 50000 linked assets retains the shared bundle once. The exact count also shows
    // that the refused m chain added nothing to it.
    EXPECT_EQ(rig.ResourceRetain("b"), depth);
}

TEST(AssetLoaderFailureTest, AFailurePassesUpALongChainWithOneMessageLevelPerLink)
{
    const int depth = 300;
    LoaderRig rig;
    rig.Bundle("b");
    for (int i = 0; i + 1 < depth; ++i)
    {
        rig.AssetIn("n" + std::to_string(i), "b", {"n" + std::to_string(i + 1)});
    }
    rig.AssetIn("n" + std::to_string(depth - 1), "b");
    rig.Start();
    auto top = rig.Load("n0", "top");
    rig.Tick();
    rig.engine.FailResource("b", "gone");
    rig.Tick();
    // Builds the expected text from the inside out, wrapping once for n299 down to n1. n0 is the
    // listener's own asset, so its name does not appear.
    std::string expected = "Load resource failure. Resource path: 'b'. Inner error: [gone].";
    for (int i = depth - 1; i > 0; --i)
    {
        expected = "Load dependency asset failure. Resource path: 'n" + std::to_string(i) +
                   "'. Inner error: [" + expected + "].";
    }
    // All links live in the failed bundle, so n0 could have failed from it directly with a
    // single-level message. The full nesting requires the failure of the last link to travel up
    // the chain before that happens.
    EXPECT_EQ(rig.reports.Take(), Strings{"fail:top:" + expected});
    rig.Module().UnloadAsset(top);
    rig.Tick();
    EXPECT_TRUE(rig.LiveAssets().empty());
    // Only the retain count of the bundle is checked, since no unload of unused resources was
    // requested. The failed assets themselves go in the tick after the accessor is returned.
    EXPECT_EQ(rig.ResourceRetain("b"), 0);
}

TEST(AssetLoaderFailureTest, ATaskThatCannotStartFailsItsAssetAndFreesTheSlot)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    rig.Start();
    auto a = rig.Load("a", "a");
    rig.Tick();
    rig.engine.CompleteResource("ui");
    rig.Tick();
    // The error is set once the bundle is loaded, so the next tick fails while starting the asset
    // task. Its text reaches the listener without a wrapper, and the running count must return to
    // zero or the slot would stay taken.
    rig.engine.startError = "engine refused";
    rig.Tick();
    EXPECT_EQ(rig.reports.Take(), Strings{"fail:a:engine refused"});
    EXPECT_EQ(rig.Loader().RunningAssetLoadingTaskCount(), 0);
}

TEST(AssetLoaderFailureTest, TheLoadApiWaitsForASuccessfulUpdateCheck)
{
    LoaderRig rig;
    rig.Bundle("ui");
    rig.AssetIn("a", "ui");
    AssetModule& m = rig.rig.NewModule([](AssetModule& mod) { mod.SetUpdateIsEnabled(false); });
    const std::string gate = "Update checking not successfully done.";
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("a", {}, {}); }), gate);
    EXPECT_EQ(ErrorOf([&] { m.LoadSprite("a", {}, {}); }), gate);
    EXPECT_EQ(ErrorOf([&] { m.LoadMultiplySprite("a", {}, {}); }), gate);
    EXPECT_EQ(ErrorOf([&] { m.LoadSceneAsset("a", {}, {}); }), gate);
    // The null argument shows that the update check comes before argument checks: the gate message
    // is reported and not a complaint about null.
    EXPECT_EQ(ErrorOf([&] { m.UnloadAsset(nullptr); }), gate);
    EXPECT_EQ(ErrorOf([&] { m.GetAssetResourceGroupId("a"); }), gate);
    EXPECT_FALSE(m.IsLoadingAnyAsset());
    m.RequestUnloadUnusedResources();
    // Queries and the unload request don't throw while the gate is closed. The request made above
    // leaves nothing to do, so the forced unload reports false.
    EXPECT_FALSE(m.GetLoader()->ForceUnloadUnusedResources());
    EXPECT_TRUE(m.GetAssetCacheQueries().empty());

    AssetModule fresh;
    EXPECT_TRUE(fresh.GetAssetCacheQueries().empty());
    EXPECT_TRUE(fresh.GetResourceCacheQueries().empty());
}

TEST(AssetLoaderFailureTest, AGroupNotUpToDateRefusesItsAssetsAndUpdatedBundlesComeFromTheReadWriteFolder)
{
    // Declared first so that it is destroyed last: the factories, the destroyer and the module all
    // work on this engine.
    FakeEngine engine;
    auto assetFactory = std::make_shared<FakeAssetTaskFactory>(engine);
    auto resourceFactory = std::make_shared<FakeResourceTaskFactory>(engine);
    auto destroyer = std::make_shared<FakeDestroyer>(engine);
    Rig rig;
    AssetIndexForRemote remote;
    const std::vector<TestResource> resources = {{"common", 0, 10}, {"extra", 3, 10}};
    for (const TestResource& resource : resources)
    {
        AddResource(remote, resource);
    }
    for (const auto& [asset, bundle] : {std::pair{"pa", "common"}, std::pair{"pb", "extra"}})
    {
        auto info = std::make_shared<AssetInfo>();
        info->SetPath(asset);
        info->SetResourcePath(bundle);
        remote.AssetInfos()[asset] = info;
    }
    AssetIndexForInstaller installer;
    // Only "common" is listed as shipped with the installer. "extra" in group 3 exists only in the
    // remote index, so its group starts out not up to date.
    AddResource(installer, resources[0]);
    rig.WriteInstallerIndex(installer);
    AssetIndexRemoteFileInfo info = rig.PublishRemoteIndex(remote, {kRoot});
    rig.PublishResources(resources, {kRoot});
    AssetModule& m = rig.NewModule(
        [&](AssetModule& mod)
        {
            mod.SetAssetLoadingTaskImplFactory(assetFactory);
            mod.SetResourceLoadingTaskImplFactory(resourceFactory);
            mod.SetResourceDestroyer(destroyer);
        });
    ASSERT_EQ(rig.Prepare(), "");
    ASSERT_EQ(rig.CheckUpdate(info), "");

    // The general update check has passed by now, so this refusal comes from the asset's own
    // group. "pa" belongs to group 0, whose one bundle is already present, and loads at once.
    EXPECT_EQ(ErrorOf([&] { m.LoadAsset("pb", {}, {}); }),
              "Asset 'pb' cannot be used until resource group '3' is done updating.");
    auto pa = m.LoadAsset("pa", {}, {});
    // The bundle task starts only in the tick, so the folder it was given can't be inspected
    // before this call.
    m.Update(TimeStruct(0.1f, 0.1f, 0.1f, 0.1f));
    EXPECT_EQ(engine.Resource("common").folder, rig.InstallerPath());

    m.ResourceUpdater()->StartUpdatingResourceGroup(3, {}, {});
    rig.downloads.ServeAll();
    // Stops here if the download did not complete, because the load of "pb" below would then be
    // refused as before and hide the real cause.
    ASSERT_EQ(m.ResourceUpdater()->GetResourceGroupStatus(3), ResourceGroupStatus::UpToDate);
    auto pb = m.LoadAsset("pb", {}, {});
    m.Update(TimeStruct(0.1f, 0.1f, 0.2f, 0.2f));
    EXPECT_EQ(engine.Resource("extra").folder, rig.ReadWritePath());
    // Destroys the module while the fake engine is still alive and the accessors are still held.
    // The reference m must not be used after this.
    rig.module.reset();
}

}  // namespace
}  // namespace AssetLoaderTest
