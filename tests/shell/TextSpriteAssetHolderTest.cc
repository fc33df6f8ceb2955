// TextSpriteAssetHolder: placed by a scene, it registers its sprite assets with the text-rendering
// package over earlier ones of the same hash code; a package without its registries fails it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/SceneTypeRegistrar.h"
#include "engine/object/TypeRegistry.h"
#include "platform/MaterialReferenceManager.h"
#include "platform/TMP_SpriteAsset.h"
#include "shell/ShellTypes.h"
#include "shell/TextSpriteAssetHolder.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::TextSpriteAssetHolder;
using Platform::MaterialReferenceManager;
using Platform::TMP_SpriteAsset;

class TextSpriteAssetHolderTest : public EngineTesting::EngineTest
{
protected:
    void WriteResource(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::path file = root() / "package" / "Resources" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        RegisterShellTypes(scene);
    }

    static MaterialReferenceManager::SpriteAssetLookup& Sprites()
    {
        return *MaterialReferenceManager::instance().FindSpriteAssetLookup(
            MaterialReferenceManager::kSpriteAssetLookupField);
    }
    static MaterialReferenceManager::MaterialLookup& Materials()
    {
        return *MaterialReferenceManager::instance().FindMaterialLookup(
            MaterialReferenceManager::kMaterialLookupField);
    }
    static TMP_SpriteAsset* Registered(const std::string& name)
    {
        auto it = Sprites().find(TMP_SpriteAsset::HashCodeOf(name));
        return it == Sprites().end() ? nullptr : it->second.Get();
    }
};

TEST_F(TextSpriteAssetHolderTest, ASceneHolderReplacesWhatWasRegisteredUnderTheSameHashCode)
{
    // What the package had before: an older sheet of the same name. Adding alone keeps it.
    TMP_SpriteAsset older("HolderEmoji");
    TMP_SpriteAsset olderMaterial("sheet material");
    older.material = &olderMaterial;
    MaterialReferenceManager::AddSpriteAsset(&older);
    TMP_SpriteAsset sameName("HolderEmoji");
    MaterialReferenceManager::AddSpriteAsset(&sameName);
    ASSERT_EQ(Registered("HolderEmoji"), &older);

    WriteResource("Sprites/HolderEmoji.spriteasset", "sheet");
    WriteResource("Sprites/HolderCoins.spriteasset", "sheet");
    ASSERT_NE(Engine::TypeRegistry::Find("TextSpriteAssetHolder"), nullptr);
    Engine::SceneManager::LoadSceneFromText(
        R"({"name": "Lobby", "objects": [{"name": "Sprites", "components": [
          {"type": "TextSpriteAssetHolder",
           "fields": {"SpriteAssets": ["Sprites/HolderEmoji", "Sprites/HolderCoins"]}}]}]})",
        "Lobby.json");
    Frames(1);
    EXPECT_TRUE(Entries(Engine::LogType::Exception).empty());

    TMP_SpriteAsset* emoji = Registered("HolderEmoji");
    ASSERT_NE(emoji, nullptr);
    EXPECT_NE(emoji, &older);
    EXPECT_EQ(std::string(emoji->data().begin(), emoji->data().end()), "sheet");
    // The older sheet's material went with it.
    EXPECT_EQ(Materials().at(emoji->hashCode()).Get(), nullptr);
    EXPECT_NE(Registered("HolderCoins"), nullptr);

    // A later holder only adds, and replaces in its turn; empty and destroyed entries are skipped.
    TMP_SpriteAsset newest("HolderEmoji");
    TMP_SpriteAsset newestMaterial("newest material");
    newest.material = &newestMaterial;
    auto gone = std::make_unique<TMP_SpriteAsset>("HolderGone");
    Engine::GameObject* go = Engine::GameObject::Create("More");
    go->SetActive(false);
    auto* holder = go->AddComponent<TextSpriteAssetHolder>();
    holder->SpriteAssets = {nullptr, gone.get(), &newest};
    gone.reset();
    go->SetActive(true);
    EXPECT_EQ(Registered("HolderEmoji"), &newest);
    EXPECT_EQ(Materials().at(newest.hashCode()).Get(), &newestMaterial);
    EXPECT_EQ(Registered("HolderGone"), nullptr);
    EXPECT_TRUE(Entries(Engine::LogType::Exception).empty());
    Sprites().clear();
    Materials().clear();
}

// The registries are looked up once per run, by the first holder: each case runs in a process of
// its own, as at the start of a run.
TEST_F(TextSpriteAssetHolderTest, APackageWithoutARegistryFailsTheFirstHolderNamingTheField)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* field :
         {MaterialReferenceManager::kSpriteAssetLookupField, MaterialReferenceManager::kMaterialLookupField})
    {
        SCOPED_TRACE(field);
        EXPECT_EXIT(
            {
                MaterialReferenceManager& manager = MaterialReferenceManager::instance();
                const auto* sprites =
                    manager.FindSpriteAssetLookup(MaterialReferenceManager::kSpriteAssetLookupField);
                manager.RemoveField(field);
                TMP_SpriteAsset asset("HolderOrphan");
                Engine::GameObject* go = Engine::GameObject::Create("Sprites");
                go->SetActive(false);
                go->AddComponent<TextSpriteAssetHolder>()->SpriteAssets = {&asset};
                go->SetActive(true);
                const auto failures = Messages(Engine::LogType::Exception);
                const bool named =
                    failures.size() == 1 &&
                    failures[0].find("Cannot find field [" + std::string(field) + "].") != std::string::npos;
                // The sprite-asset registry is tried first; either way nothing was added.
                std::exit(named && sprites->count(asset.hashCode()) == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
