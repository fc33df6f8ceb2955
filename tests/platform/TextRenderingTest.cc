// The text-rendering package stand-in: font assets as built-in resources, the UI text in scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/TMP_FontAsset.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "support/EngineTest.h"

namespace
{

// Runs the text-rendering types against real resource files and a live game object. The fixture
// adds the platform component types to the engine set-up, so a test can find and add a component
// by its type name. One test writes files and loads them by path and type; the other sets a
// component's text by field name and its font by setter, then reads both back.
class TextRenderingTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
    }
};

TEST_F(TextRenderingTest, AFontAssetIsItsOwnFileKind)
{
    WriteResource("Fonts/Lato.fontasset", "sdf atlas");
    WriteResource("Fonts/Noto.ttf", "ttf bytes");

    // The path carries no extension: the requested type decides which file kind answers, so the
    // same path gives null as an Engine::Font below.
    Platform::TMP_FontAsset* asset = Engine::Resources::Load<Platform::TMP_FontAsset>("Fonts/Lato");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name(), "Lato");
    EXPECT_EQ(std::string(asset->data().begin(), asset->data().end()), "sdf atlas");
    EXPECT_EQ(Engine::Resources::Load<Engine::Font>("Fonts/Lato"), nullptr);

    EXPECT_EQ(Engine::Resources::Load<Platform::TMP_FontAsset>("Fonts/Noto"), nullptr)
        << "a font file is no font asset";
    EXPECT_NE(Engine::Resources::Load<Engine::Font>("Fonts/Noto"), nullptr);
    // Asking for the wrong type is a plain miss, not a logged error.
    EXPECT_TRUE(Entries(Engine::LogType::Error).empty());
}

TEST_F(TextRenderingTest, TheUiTextIsASceneComponentWithItsTextAndFont)
{
    const Engine::ComponentType* type = Engine::TypeRegistry::Find("Platform.TextMeshProUGUI");
    ASSERT_NE(type, nullptr);
    Engine::GameObject* go = Engine::GameObject::Create("Label");
    auto* text = dynamic_cast<Platform::TextMeshProUGUI*>(go->AddComponent("Platform.TextMeshProUGUI"));
    ASSERT_NE(text, nullptr);
    Engine::TypeRegistry::SetField(*text, "m_text", std::string("Spin"));
    EXPECT_EQ(text->text(), "Spin");

    // The component is handed this local's address, so the object is destroyed before the font
    // goes out of scope.
    Platform::TMP_FontAsset font("Lato");
    text->SetFont(&font);
    EXPECT_EQ(text->font(), &font);
    Engine::Object::DestroyImmediate(go);
}

}  // namespace
