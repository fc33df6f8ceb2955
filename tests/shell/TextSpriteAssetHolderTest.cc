// TextSpriteAssetHolder: placed by a scene, it registers its sprite assets with the text-rendering
// package over earlier ones of the same hash code; a package without its registries fails it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/platform/MaterialReferenceManager.h"
#include "kestrel/platform/TMP_SpriteAsset.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/shell/TextSpriteAssetHolder.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::TextSpriteAssetHolder;
using Platform::MaterialReferenceManager;
using Platform::TMP_SpriteAsset;

class TextSpriteAssetHolderTest : public EngineTesting::EngineTest
{
protected:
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
    // A new run of the app: every object gone, the process-wide state as at start.
    void RestartRun()
    {
        EndPlayer();
        Engine::GlobalState::Reset();
        Engine::Debug::SetEcho(Engine::LogEcho::None);
        ClearLog();
        RestartPlayer();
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
}

// The registries are looked up once per run, by the first holder; each case is a run of its own.
TEST_F(TextSpriteAssetHolderTest, APackageWithoutARegistryFailsTheFirstHolderNamingTheField)
{
    for (const char* field :
         {MaterialReferenceManager::kSpriteAssetLookupField, MaterialReferenceManager::kMaterialLookupField})
    {
        SCOPED_TRACE(field);
        RestartRun();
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
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("Cannot find field [" + std::string(field) + "]."), std::string::npos)
            << failures[0];
        // The sprite-asset registry is tried first; either way nothing was added.
        EXPECT_EQ(sprites->count(asset.hashCode()), 0u);
    }
}

}  // namespace
