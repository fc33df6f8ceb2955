// AssetLoaderTestSupport: scripted engine tasks for the loader, an index builder and a rig that
// brings an asset module to a successful update check with those tasks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/IObjectDestroyer.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "support/ErrorOf.h"

namespace AssetLoaderTest
{

using namespace AssetModuleTest;

// What the loader's engine tasks do, as the test tells them. Objects are strings in the std::any:
// "bundle:<resource path>" and "asset:<asset path>".
class FakeEngine
{
public:
    // State shared by a test and one fake task. It lives inside the task object and the engine
    // points to it, so what a test writes here is what the loader reads at its next tick.
    struct Task
    {
        std::string path;  // asset or resource path
        std::string folder;
        bool started = false;
        bool done = false;
        float progress = 0;
        std::string error;
        std::any object;
    };

    // Every started task ends in the next tick, with its object.
    bool instant = false;
    // Asset paths the instant mode fails, with the message.
    std::map<std::string, std::string> instantFailures;
    // Counts starts over the whole test and never goes down, unlike RunningAssets. Tests use it to
    // prove that a cache was shared and not loaded again.
    int assetStarts = 0;
    int resourceStarts = 0;
    // OnStart throws this when set (a task that cannot start).
    std::string startError;
    std::vector<std::string> destroyed;
    // Not owned. A task adds its state when constructed and removes it when destroyed, so idle
    // tasks are listed too and readers must look at started.
    std::vector<Task*> assetTasks;
    std::vector<Task*> resourceTasks;

    static std::string BundleObject(const std::any& object) { return std::any_cast<std::string>(object); }

    // Finds the first started task for the path, or null. Idle tasks are passed over, while a
    // finished or failed one still matches until it is reset.
    Task* Running(std::vector<Task*>& tasks, const std::string& path)
    {
        for (Task* task : tasks)
        {
            if (task->started && task->path == path)
            {
                return task;
            }
        }
        return nullptr;
    }
    // Throws instead of returning null, so a test that completes or fails an asset before it has
    // its slot stops with the path in the message.
    Task& Asset(const std::string& path)
    {
        Task* task = Running(assetTasks, path);
        if (!task)
        {
            throw std::runtime_error("no running asset task for " + path);
        }
        return *task;
    }
    Task& Resource(const std::string& path)
    {
        Task* task = Running(resourceTasks, path);
        if (!task)
        {
            throw std::runtime_error("no running resource task for " + path);
        }
        return *task;
    }
    bool AssetRunning(const std::string& path) { return Running(assetTasks, path) != nullptr; }
    bool ResourceRunning(const std::string& path) { return Running(resourceTasks, path) != nullptr; }
    // Includes tasks that are done but not yet reset, so a completed load still counts until the
    // loader has dealt with it in a tick.
    int RunningAssets() const { return CountStarted(assetTasks); }
    int RunningResources() const { return CountStarted(resourceTasks); }

    // Makes the task look finished but calls nothing in the loader, which notices at its next
    // tick. The asset must have been started or Asset throws.
    void CompleteAsset(const std::string& path)
    {
        Task& task = Asset(path);
        task.object = std::string("asset:" + path);
        task.done = true;
        task.progress = 1;
    }
    // Only the error is set: done stays false and the object empty, so the loader has to look at
    // the error to end this load.
    void FailAsset(const std::string& path, const std::string& message) { Asset(path).error = message; }
    void CompleteResource(const std::string& path)
    {
        Task& task = Resource(path);
        task.object = std::string("bundle:" + path);
        task.done = true;
        task.progress = 1;
    }
    void FailResource(const std::string& path, const std::string& message) { Resource(path).error = message; }

private:
    static int CountStarted(const std::vector<Task*>& tasks)
    {
        return static_cast<int>(
            std::count_if(tasks.begin(), tasks.end(), [](const Task* t) { return t->started; }));
    }
};

// Keeps all the state a test may steer in m_Task and the bundle object beside it. Setters fill in
// the path first, then OnStart marks the task as running.
class FakeAssetTask final : public IAssetLoadingTaskImpl
{
public:
    // Registers the address of a member, so the task must stay where it was made. The factory
    // creates it on the heap, which keeps the address fixed.
    explicit FakeAssetTask(FakeEngine& engine) : m_Engine(engine) { m_Engine.assetTasks.push_back(&m_Task); }
    // Reaches into the engine, which therefore has to outlive every task made for it.
    ~FakeAssetTask() override { std::erase(m_Engine.assetTasks, &m_Task); }

    bool IsDone() const override { return m_Task.done; }
    float Progress() const override { return m_Task.progress; }
    const std::string& ErrorMessage() const override { return m_Task.error; }
    void OnReset() override
    {
        // Assigns over the state in place. The path, flags, error and object go, while the address
        // held by the engine stays valid for the next use.
        m_Task = FakeEngine::Task{};
        m_ResourceObject.reset();
    }
    void OnStart() override
    {
        // Throws before started and the counter change, so a task that could not start is neither
        // running nor counted.
        if (!m_Engine.startError.empty())
        {
            throw std::runtime_error(m_Engine.startError);
        }
        m_Task.started = true;
        ++m_Engine.assetStarts;
        // Finishes inside the start, so the loader needs no help from the test to see the result.
        // Progress stays 0 here, unlike in CompleteAsset.
        if (m_Engine.instant)
        {
            auto failure = m_Engine.instantFailures.find(m_Task.path);
            if (failure != m_Engine.instantFailures.end())
            {
                // Ends like FailAsset: an error without done and without an object.
                m_Task.error = failure->second;
                return;
            }
            m_Task.object = std::string("asset:" + m_Task.path);
            m_Task.done = true;
        }
    }
    // Nothing moves by itself with time; apart from instant mode, a test decides when a load
    // advances.
    void OnUpdate(TimeStruct) override {}
    const std::any& ResourceObject() const override { return m_ResourceObject; }
    // The bundle object the asset is loaded from. It is held outside m_Task, so it does not show
    // in the engine's lists.
    void SetResourceObject(std::any value) override { m_ResourceObject = std::move(value); }
    const std::string& AssetPath() const override { return m_Task.path; }
    void SetAssetPath(std::string value) override { m_Task.path = std::move(value); }
    const std::any& AssetObject() const override { return m_Task.object; }

    const FakeEngine::Task& State() const { return m_Task; }

private:
    FakeEngine& m_Engine;
    FakeEngine::Task m_Task;
    std::any m_ResourceObject;
};

// The bundle counterpart of the asset task. Its object is the loaded bundle itself, so there is no
// separate input object, but it has a folder beside its path.
class FakeResourceTask final : public IResourceLoadingTaskImpl
{
public:
    explicit FakeResourceTask(FakeEngine& engine) : m_Engine(engine)
    {
        m_Engine.resourceTasks.push_back(&m_Task);
    }
    ~FakeResourceTask() override { std::erase(m_Engine.resourceTasks, &m_Task); }

    bool IsDone() const override { return m_Task.done; }
    float Progress() const override { return m_Task.progress; }
    const std::string& ErrorMessage() const override { return m_Task.error; }
    void OnReset() override { m_Task = FakeEngine::Task{}; }
    void OnStart() override
    {
        m_Task.started = true;
        ++m_Engine.resourceStarts;
        // Neither startError nor instantFailures is looked at here, so in instant mode every
        // bundle load succeeds.
        if (m_Engine.instant)
        {
            m_Task.object = std::string("bundle:" + m_Task.path);
            m_Task.done = true;
        }
    }
    void OnUpdate(TimeStruct) override {}
    const std::string& ResourcePath() const override { return m_Task.path; }
    void SetResourcePath(std::string value) override { m_Task.path = std::move(value); }
    const std::string& ResourceParentDir() const override { return m_Task.folder; }
    void SetResourceParentDir(std::string value) override { m_Task.folder = std::move(value); }
    const std::any& ResourceObject() const override { return m_Task.object; }

private:
    FakeEngine& m_Engine;
    FakeEngine::Task m_Task;
};

class FakeAssetTaskFactory final : public ISimpleFactory<IAssetLoadingTaskImpl>
{
public:
    explicit FakeAssetTaskFactory(FakeEngine& engine) : m_Engine(engine) {}
    std::unique_ptr<IAssetLoadingTaskImpl> Get() override
    {
        // Counts task objects built, not loads. A task that is reset and used again raises
        // assetStarts but not this.
        ++made;
        return std::make_unique<FakeAssetTask>(m_Engine);
    }
    int made = 0;

private:
    FakeEngine& m_Engine;
};

class FakeResourceTaskFactory final : public ISimpleFactory<IResourceLoadingTaskImpl>
{
public:
    explicit FakeResourceTaskFactory(FakeEngine& engine) : m_Engine(engine) {}
    std::unique_ptr<IResourceLoadingTaskImpl> Get() override
    {
        ++made;
        return std::make_unique<FakeResourceTask>(m_Engine);
    }
    int made = 0;

private:
    FakeEngine& m_Engine;
};

class FakeDestroyer final : public IObjectDestroyer<std::any>
{
public:
    explicit FakeDestroyer(FakeEngine& engine) : m_Engine(engine) {}
    void Destroy(const std::any& obj) override
    {
        // Stores the object's string, such as "bundle:ui", in the order of destruction. An object
        // that holds no string makes any_cast throw.
        m_Engine.destroyed.push_back(std::any_cast<std::string>(obj));
    }

private:
    FakeEngine& m_Engine;
};

// Records the reports of the accessors it makes callbacks for, in the order they came.
class Reports
{
public:
    std::vector<std::string> events;

    // name: a label for the load in the events ("ok:<name>", "fail:<name>:<message>",
    // "progress:<name>:<value>").
    LoadAssetCallbackSet For(const std::string& name, bool withFailure = true)
    {
        LoadAssetCallbackSet set;
        // The callbacks capture this object by pointer, so it must outlive the loads they are
        // given to. The name is copied.
        set.OnSuccess = [this, name](const std::shared_ptr<IAssetAccessor>& a, const std::any& context)
        {
            events.push_back("ok:" + name);
            // Keeps a hold on the accessor. A test that wants a released accessor to be reused
            // must reset this as well as its own pointer.
            last = a;
            lastContext = context;
        };
        // Without a failure callback the loader has nobody to tell, and a load of an already
        // failed cache raises instead.
        if (withFailure)
        {
            set.OnFailure = [this, name](const std::shared_ptr<IAssetAccessor>& a, const std::string& message,
                                         const std::any&)
            {
                events.push_back("fail:" + name + ":" + message);
                last = a;
            };
        }
        // Keeps the first four characters of the printed number: 0.25 prints as "0.250000" and is
        // recorded as "0.25".
        set.OnProgress = [this, name](const std::shared_ptr<IAssetAccessor>&, float progress, const std::any&)
        { events.push_back("progress:" + name + ":" + std::to_string(progress).substr(0, 4)); };
        return set;
    }
    // Hands over the events and leaves the list empty, so each check sees only what came since the
    // one before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::shared_ptr<IAssetAccessor> last;
    std::any lastContext;
};

// One asset module with the fakes, over an installer index the test describes; updates are off,
// so every bundle is read from the installer folder and every group is up to date.
class LoaderRig
{
public:
    // A bundle in group; dependsOn: the bundles it depends on. Without a file it has its group
    // and its edges but no resource record.
    void Bundle(const std::string& path, int32_t group = 0, std::vector<std::string> dependsOn = {},
                bool withFile = true)
    {
        // Only notes the bundle. Start builds the records, so a bundle may name dependencies that
        // are described after it.
        m_Bundles.push_back({path, group, std::move(dependsOn), withFile});
    }
    void AssetIn(const std::string& path, const std::string& bundle,
                 std::vector<std::string> dependencies = {})
    {
        // Goes straight into the installer index, so it must be called before Start writes that
        // index. A second call for the same path replaces the first.
        auto info = std::make_shared<AssetInfo>();
        info->SetPath(path);
        info->SetResourcePath(bundle);
        for (const std::string& d : dependencies)
        {
            info->DependencyAssetPaths().insert(d);
        }
        installer.AssetInfos()[path] = info;
    }

    AssetModule& Start(const std::function<void(AssetModule&)>& configure = {})
    {
        for (const BundleSpec& b : m_Bundles)
        {
            AddResource(installer, {b.path, b.group, 10});
            if (!b.withFile)
            {
                // Removes the resource record but leaves the basic info, which the loop below
                // still needs for the edges.
                installer.ResourceInfos().erase(b.path);
            }
        }
        // A second pass, because at throws for a bundle not yet added. Edges are stored the other
        // way round from dependsOn: for "left" depending on "base", "left" is added to the set
        // kept by "base".
        for (const BundleSpec& b : m_Bundles)
        {
            for (const std::string& dependency : b.dependsOn)
            {
                installer.ResourceBasicInfos().at(dependency)->DependingResourcePaths().insert(b.path);
            }
        }
        rig.WriteInstallerIndex(installer);
        AssetModule& m = rig.NewModule(
            [&](AssetModule& mod)
            {
                mod.SetUpdateIsEnabled(false);
                mod.SetAssetLoadingTaskImplFactory(assetFactory);
                mod.SetResourceLoadingTaskImplFactory(resourceFactory);
                mod.SetResourceDestroyer(destroyer);
                mod.OnPostprocessAsset = [this](const std::string& path, const std::any& object) {
                    hooks.push_back(path + "|" +
                                    (object.has_value() ? std::any_cast<std::string>(object) : "-"));
                };
                // Runs after the rig's own settings, so a test can override any of them.
                if (configure)
                {
                    configure(mod);
                }
            });
        // An empty string means success. These are expectations because a fatal gtest assertion
        // cannot be used in a function that returns a value.
        EXPECT_EQ(rig.Prepare(), "");
        EXPECT_EQ(rig.CheckUpdate(std::nullopt), "");
        return m;
    }

    // Dereferences without a check, so it is usable only after Start and until a test resets the
    // module.
    AssetModule& Module() { return *rig.module; }
    AssetModule::Loader& Loader() { return *rig.module->GetLoader(); }

    // One frame of dt seconds.
    void Tick(float dt = 0.1f)
    {
        // Moves the clock first, so the loader sees the time at the end of the frame. Steps of 0.1
        // do not add up exactly in binary; tests of exact times use quarters.
        clock += dt;
        Module().Update(TimeStruct(dt, dt, clock, clock));
    }

    std::shared_ptr<IAssetAccessor> Load(const std::string& path, const std::string& name)
    {
        // The name serves twice: as the label in the events and as the context, which comes back
        // in lastContext.
        return Module().LoadAsset(path, reports.For(name), std::any(name));
    }

    int AssetRetain(const std::string& path)
    {
        auto queries = Module().GetAssetCacheQueries();
        auto it = queries.find(path);
        // Tells two states apart: 0 is a cache that nobody holds but that still exists, -1 is no
        // cache at all.
        return it == queries.end() ? -1 : it->second.RetainCount;
    }
    int ResourceRetain(const std::string& path)
    {
        auto queries = Module().GetResourceCacheQueries();
        auto it = queries.find(path);
        return it == queries.end() ? -1 : it->second.RetainCount;
    }
    std::vector<std::string> LiveAssets()
    {
        std::vector<std::string> paths;
        for (const auto& [path, query] : Module().GetAssetCacheQueries())
        {
            paths.push_back(path);
        }
        return paths;
    }
    // Includes bundles with a count of 0 that wait for the next release, so a bundle leaves this
    // list later than it loses its last holder.
    std::vector<std::string> LiveBundles()
    {
        std::vector<std::string> paths;
        for (const auto& [path, query] : Module().GetResourceCacheQueries())
        {
            paths.push_back(path);
        }
        return paths;
    }

    // Declared first so the module (inside the rig) goes before the engine its tasks report to.
    FakeEngine engine;
    // Built from engine, so this and the members below must stay declared after it.
    std::shared_ptr<FakeAssetTaskFactory> assetFactory = std::make_shared<FakeAssetTaskFactory>(engine);
    std::shared_ptr<FakeResourceTaskFactory> resourceFactory =
        std::make_shared<FakeResourceTaskFactory>(engine);
    std::shared_ptr<FakeDestroyer> destroyer = std::make_shared<FakeDestroyer>(engine);
    Rig rig;
    AssetIndexForInstaller installer;
    Reports reports;
    std::vector<std::string> hooks;
    float clock = 0;

private:
    // What Bundle was told, kept until Start has the full list and can resolve the dependencies.
    struct BundleSpec
    {
        std::string path;
        int32_t group;
        std::vector<std::string> dependsOn;
        bool withFile;
    };
    std::vector<BundleSpec> m_Bundles;
};

using KestrelTest::ErrorOf;

}  // namespace AssetLoaderTest
