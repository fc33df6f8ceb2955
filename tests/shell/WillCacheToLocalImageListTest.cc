// WillCacheToLocalImageList over real files in the test's cache folder: runs with and without force,
// which files are reported, names that could leave the folder, failed loads, and the Lua export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeAssetManager.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/shell/WillCacheToLocalImageList.h"
#include "support/ShellTest.h"

namespace ShellTest
{
namespace
{

namespace fs = std::filesystem;
using KTOV_Lumen::Slot::AssetExtension;
using KTOV_Lumen::Slot::WillCacheToLocalImageList;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VEX::Kestrel::Engine::Asset::AssetObjectHandle;
using AccessorPtr = std::shared_ptr<Asset::IAssetAccessor>;
using Bytes = std::vector<uint8_t>;
using ImageMap = WillCacheToLocalImageList::ImageMap;

// Assets listed in the read-write index answer loads when Deliver runs, as the loader's tick would.
class TextureAssets : public AssetManagerStub
{
public:
    struct Pending
    {
        std::string path;
        Asset::LoadAssetCallbackSet callbacks;
        std::shared_ptr<FakeAccessor> accessor;
    };

    AccessorPtr LoadAsset(const std::string& path, const Asset::LoadAssetCallbackSet& callbacks,
                          std::any context) override
    {
        EXPECT_FALSE(context.has_value());
        auto accessor = std::make_shared<FakeAccessor>();
        accessor->path = path;
        pending.push_back({path, callbacks, accessor});
        requested.push_back(path);
        return accessor;
    }
    void UnloadAsset(const AccessorPtr& accessor) override { unloaded.push_back(accessor->AssetPath()); }
    int32_t GetAssetResourceGroupId(const std::string& path) override
    {
        return objects.count(path) || failures.count(path) ? 0 : -1;
    }

    void Deliver()
    {
        std::vector<Pending> now = std::move(pending);
        pending.clear();
        for (Pending& p : now)
        {
            auto failure = failures.find(p.path);
            if (failure != failures.end())
            {
                p.callbacks.OnFailure(p.accessor, failure->second, {});
                continue;
            }
            p.accessor->object = AssetObjectHandle::Wrap(objects.at(p.path));
            p.accessor->status = Asset::AssetAccessorStatus::Ready;
            p.callbacks.OnSuccess(p.accessor, {});
        }
    }

    std::map<std::string, Engine::Object*> objects;
    std::map<std::string, std::string> failures;
    std::vector<Pending> pending;
    std::vector<std::string> requested;
    std::vector<std::string> unloaded;
};

class WillCacheToLocalImageListTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        coin = Texture("coin", 3, 2, 10);
        gem = Texture("gem", 2, 2, 90);
        assets.objects = {{"Assets/UI/coin.png", coin}, {"Assets/UI/gem.png", gem}};
        WillCacheToLocalImageList::SetAssetExtensionSource([this] { return &extension; });
        cache = Engine::GameObject::Create("Cache")->AddComponent<WillCacheToLocalImageList>();
        folder = root() / "cache" / "CacheImage";
    }

    void TearDown() override
    {
        WillCacheToLocalImageList::SetAssetExtensionSource(nullptr);
        ShellFixture::TearDown();
    }

    Engine::Texture2D* Texture(const std::string& name, int w, int h, uint8_t seed)
    {
        textures.push_back(std::make_unique<Engine::Texture2D>(w, h, name));
        Recolour(*textures.back(), seed);
        return textures.back().get();
    }

    static void Recolour(Engine::Texture2D& tex, uint8_t seed)
    {
        auto data = tex.rawData();
        for (size_t i = 0; i < data.size(); ++i)
        {
            data[i] = static_cast<uint8_t>(seed + i * 7);
        }
    }

    // The pixels of a cached file, decoded again.
    Bytes FilePixels(const std::string& name)
    {
        std::ifstream in(folder / name, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Engine::Texture2D tex(1, 1);
        EXPECT_TRUE(Engine::ImageConversion::LoadImage(tex, file)) << name;
        auto data = tex.GetRawTextureData();
        return Bytes(data.begin(), data.end());
    }

    static Bytes PixelsOf(const Engine::Texture2D& tex)
    {
        auto data = tex.GetRawTextureData();
        return Bytes(data.begin(), data.end());
    }

    std::vector<std::string> FilesInFolder()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::unique_ptr<Engine::Texture2D>> textures;
    Engine::Texture2D* coin = nullptr;
    Engine::Texture2D* gem = nullptr;
    TextureAssets assets;
    AssetExtension extension{&assets};
    WillCacheToLocalImageList* cache = nullptr;
    fs::path folder;
};

TEST_F(WillCacheToLocalImageListTest, FilesAreWrittenOnceAndRewrittenOnlyWithForce)
{
    EXPECT_EQ(cache->GetImageCacheFolderPath(), folder.string());
    EXPECT_FALSE(cache->GetHaveCacheImagePathMap().has_value());
    const ImageMap images{{"coin", "Assets/UI/coin.png"},
                          {"gem", "Assets/UI/gem.png"},
                          {"lost", "Assets/UI/lost.png"},
                          {"blank", ""}};

    cache->CacheImagesLocal(images, false);
    EXPECT_THAT(assets.requested, ElementsAre("Assets/UI/coin.png", "Assets/UI/gem.png"));
    EXPECT_THAT(Messages(Engine::LogType::Warning),
                ElementsAre("[CacheImagesLocal] Cant find sprite for Assets/UI/lost.png"));
    // Nothing is written before the assets arrive.
    EXPECT_THAT(FilesInFolder(), IsEmpty());
    assets.Deliver();
    EXPECT_THAT(FilesInFolder(), ElementsAre("coin.png", "gem.png"));
    EXPECT_EQ(FilePixels("coin.png"), PixelsOf(*coin));
    EXPECT_EQ(FilePixels("gem.png"), PixelsOf(*gem));
    EXPECT_THAT(assets.unloaded, ElementsAre("Assets/UI/coin.png", "Assets/UI/gem.png"));

    // Again without force: the images with files load nothing.
    assets.requested.clear();
    Recolour(*coin, 200);
    cache->CacheImagesLocal(images, false);
    EXPECT_THAT(assets.requested, ElementsAre());
    EXPECT_NE(FilePixels("coin.png"), PixelsOf(*coin));

    // With force the old files go at once and come back with the assets.
    cache->CacheImagesLocal(images, true);
    EXPECT_THAT(assets.requested, ElementsAre("Assets/UI/coin.png", "Assets/UI/gem.png"));
    EXPECT_THAT(FilesInFolder(), IsEmpty());
    assets.Deliver();
    EXPECT_EQ(FilePixels("coin.png"), PixelsOf(*coin));
    EXPECT_THAT(FilesInFolder(), ElementsAre("coin.png", "gem.png"));
    EXPECT_THAT(Messages(Engine::LogType::Error), IsEmpty());
}

TEST_F(WillCacheToLocalImageListTest, OnlyPngFilesNamedByTheLastMapAreReported)
{
    cache->CacheImagesLocal(ImageMap{{"coin", "Assets/UI/coin.png"}, {"gem", "Assets/UI/gem.png"}}, false);
    assets.Deliver();
    // Files the map does not name, or that are not PNG files directly in the folder.
    for (const char* name : {"old.png", "coin.txt", ".png", "gem.png.tmp"})
    {
        std::ofstream(folder / name) << "x";
    }
    fs::create_directories(folder / "sub.png");
    std::ofstream(folder / "sub.png" / "gem.png") << "x";

    auto found = cache->GetHaveCacheImagePathMap();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (ImageMap{{"coin", fs::absolute(folder / "coin.png").string()},
                                {"gem", fs::absolute(folder / "gem.png").string()}}));

    // A later map decides alone: the gem file stays on disk but is no longer reported.
    cache->CacheImagesLocal(ImageMap{{"coin", "Assets/UI/coin.png"}, {"old", "Assets/UI/old.png"}}, false);
    found = cache->GetHaveCacheImagePathMap();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (ImageMap{{"coin", fs::absolute(folder / "coin.png").string()},
                                {"old", fs::absolute(folder / "old.png").string()}}));

    // A fresh component (no map yet) over a folder with files reports none of them.
    auto* fresh = Engine::GameObject::Create("Fresh")->AddComponent<WillCacheToLocalImageList>();
    ASSERT_TRUE(fresh->GetHaveCacheImagePathMap().has_value());
    EXPECT_THAT(*fresh->GetHaveCacheImagePathMap(), IsEmpty());
}

TEST_F(WillCacheToLocalImageListTest, NamesThatAreNotPlainFileNamesAreSkipped)
{
    const std::vector<std::string> names{"../coin", "a/coin", "a\\coin", "co..in", std::string("co\0in", 5),
                                         ""};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ClearLog();
        cache->CacheImagesLocal(ImageMap{{name, "Assets/UI/coin.png"}}, true);
        EXPECT_THAT(Messages(Engine::LogType::Warning),
                    ElementsAre("[CacheImagesLocal] Invalid image name for Assets/UI/coin.png"));
    }
    EXPECT_THAT(assets.requested, IsEmpty());
    EXPECT_THAT(FilesInFolder(), IsEmpty());
    EXPECT_FALSE(fs::exists(root() / "cache" / "coin.png"));
}

TEST_F(WillCacheToLocalImageListTest, AFailedLoadLeavesNoFileAndTheOtherImagesGoOn)
{
    Engine::GameObject* notATexture = Engine::GameObject::Create("Prefab");
    assets.objects["Assets/Fx/prefab.png"] = notATexture;
    assets.failures["Assets/UI/broken.png"] = "Load resource failure.";
    cache->CacheImagesLocal(ImageMap{{"broken", "Assets/UI/broken.png"},
                                     {"coin", "Assets/UI/coin.png"},
                                     {"prefab", "Assets/Fx/prefab.png"}},
                            false);
    assets.Deliver();
    EXPECT_THAT(Messages(Engine::LogType::Error),
                ElementsAre("Load asset fail for Assets/UI/broken.png : Load resource failure.",
                            "Load asset fail for Assets/Fx/prefab.png : The asset is not a texture."));
    EXPECT_THAT(FilesInFolder(), ElementsAre("coin.png"));
    // Every accessor is given back, the failed ones too.
    EXPECT_THAT(assets.unloaded,
                ElementsAre("Assets/UI/broken.png", "Assets/UI/coin.png", "Assets/Fx/prefab.png"));
}

TEST_F(WillCacheToLocalImageListTest, ANullMapOrAMissingFacadeIsReported)
{
    cache->CacheImagesLocal(ImageMap{{"coin", "Assets/UI/coin.png"}}, false);
    cache->CacheImagesLocal(std::nullopt, false);
    EXPECT_THAT(Messages(Engine::LogType::Warning), ElementsAre("input cacheImageMap is invalid !"));
    assets.Deliver();
    // The null map did not replace the last one.
    EXPECT_EQ(cache->GetHaveCacheImagePathMap()->size(), 1u);

    WillCacheToLocalImageList::SetAssetExtensionSource([] { return nullptr; });
    EXPECT_THROW(cache->CacheImagesLocal(ImageMap{{"gem", "Assets/UI/gem.png"}}, false),
                 VEX::Kestrel::Core::InvalidOperationException);
}

TEST_F(WillCacheToLocalImageListTest, LuaCachesAndReadsTheMapAndResetsTheFolder)
{
    Script::LuaEnv env;
    {
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        RegisterShellTypes(lua);
    }
    env.SetGlobal("cache", cache);
    const std::string other = (root() / "other").string();
    env.SetGlobal("other", other);
    env.DoString(R"(
        cache:SetImageCacheFolderPath(other)
        cache:CacheImagesLocal({coin = "Assets/UI/coin.png"}, false)
    )");
    assets.Deliver();
    EXPECT_TRUE(fs::exists(fs::path(other) / "coin.png"));
    EXPECT_EQ(env.DoString("return cache:GetHaveCacheImagePathMap().coin").at(0).As<std::string>(),
              fs::absolute(fs::path(other) / "coin.png").string());
    env.DoString("cache:Awake()");
    EXPECT_EQ(env.DoString("return cache:GetImageCacheFolderPath()").at(0).As<std::string>(),
              folder.string());
    EXPECT_TRUE(env.DoString("return cache:GetHaveCacheImagePathMap() == nil").at(0).As<bool>());
}

}  // namespace
}  // namespace ShellTest
