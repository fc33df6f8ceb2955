// Built-in resources: files by path and extension, each kind's loader, refused paths and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Resources;

// A type only this test registers a loader for.
class Note final : public Engine::Object
{
public:
    // In body(std::move(body)) the outer name is the member and the inner one the parameter, which
    // hides it.
    explicit Note(std::string name, std::string body) : Object(std::move(name)), body(std::move(body)) {}
    std::string body;
};

// Files are written under the package's Resources folder and loaded in the same call, so these
// tests need no frames between a load and its checks.
class ResourcesTest : public EngineTest
{
protected:
    // Missing folders are created first. The path is not checked, so a test can also place a file
    // outside the Resources folder with "../".
    void Write(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::path file = root() / "package" / "Resources" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    void Write(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }

    // Needs a width of at least 2, because the marked pixel is at x = 1. Its colour lets a test
    // tell real decoding from a blank texture of the right size.
    static std::vector<uint8_t> Png(int width, int height)
    {
        Engine::Texture2D texture(width, height);
        texture.SetPixel(1, 0, Engine::Color32{10, 20, 30, 255});
        return Engine::ImageConversion::EncodeToPNG(texture);
    }

    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }
};

TEST_F(ResourcesTest, TextAssetsComeFromTheFirstExtensionThatExists)
{
    // The txt file is written first, yet the json one wins below: the loader's order of extensions
    // decides, not the age of the files.
    Write("Language/Sheet.txt", "from txt");
    Write("Language/Sheet.json", "{\"from\": \"json\"}");
    Write("Tables/text_conf.bytes", std::string("\x08\x01\x00\xff", 4));

    Engine::TextAsset* sheet = Resources::Load<Engine::TextAsset>("Language/Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), "{\"from\": \"json\"}");
    // The name is the file's own, without folder or extension, unlike a bundled asset, which keeps
    // its full path.
    EXPECT_EQ(sheet->name(), "Sheet");
    EXPECT_EQ(Resources::Load<Engine::TextAsset>("Language/Sheet"), sheet) << "one object per file";

    Engine::TextAsset* table = Resources::Load<Engine::TextAsset>("Tables/text_conf");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bytes(), (std::vector<uint8_t>{0x08, 0x01, 0x00, 0xff}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesTest, APngIsASpriteOverItsWholeDecodedTexture)
{
    Write("Images/Banner.png", Png(3, 2));
    Engine::Sprite* sprite = Resources::Load<Engine::Sprite>("Images/Banner");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture(), nullptr) << "the texture lives as long as the sprite";
    EXPECT_EQ(sprite->texture()->width(), 3);
    EXPECT_EQ(sprite->texture()->height(), 2);
    EXPECT_EQ(sprite->texture()->GetPixel(1, 0).g, 20);
    EXPECT_EQ(sprite->rect(), (Engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(sprite->name(), "Banner");
    // The type asked for selects the extensions to look for, so the same path can give a sprite
    // and no text.
    EXPECT_EQ(Resources::Load<Engine::TextAsset>("Images/Banner"), nullptr) << "a png is no text asset";
}

TEST_F(ResourcesTest, FontsKeepTheirFileBytes)
{
    Write("Fonts/Lato.otf", "otf bytes");
    Engine::Font* font = Resources::Load<Engine::Font>("Fonts/Lato");
    ASSERT_NE(font, nullptr);
    // These bytes are no real font, so loading must keep them as they are without parsing them.
    EXPECT_EQ(std::string(font->data().begin(), font->data().end()), "otf bytes");
    // The overload that takes the type at run time shares its objects with the template one.
    EXPECT_EQ(Resources::Load(std::string("Fonts/Lato"), typeid(Engine::Font)), font);
}

TEST_F(ResourcesTest, MissingFilesGiveNothingQuietly)
{
    Write("Fonts/Lato.ttf", "ttf");
    // A file of that name exists, but not with an extension of a sprite. That counts as missing:
    // null and no error.
    EXPECT_EQ(Resources::Load<Engine::Sprite>("Fonts/Lato"), nullptr);
    EXPECT_EQ(Resources::Load<Engine::TextAsset>("Nothing/Here"), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesTest, FilesThatDoNotDecodeAreErrors)
{
    Write("Images/Broken.png", "not a png");
    EXPECT_EQ(Resources::Load<Engine::Sprite>("Images/Broken"), nullptr);
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Images/Broken.png' is not a valid Engine::Sprite."), std::string::npos)
        << Errors()[0];
}

TEST_F(ResourcesTest, PathsThatLeaveTheResourcesFolderAreRefused)
{
    // Lands beside the Resources folder, so "../outside" names a real file and the null below
    // comes from the refusal, not from a missing file.
    Write("../outside.txt", "outside");
    Write("inside.txt", "inside");
    const char* refused[] = {"../outside", "/abs/path", "a//b", "a\\b", "", "Tables/../inside", "Tables/"};
    for (const char* path : refused)
    {
        ClearLog();
        EXPECT_EQ(Resources::Load<Engine::TextAsset>(path), nullptr) << path;
        // Comparing the whole list also proves that each refusal logs one error and nothing more.
        EXPECT_EQ(Errors(), std::vector<std::string>{"Resources.Load: refused resource path '" +
                                                     std::string(path) + "'."})
            << path;
    }
    // The 11 bytes are "inside", a NUL and ".txt". A file call that stops at the NUL would see
    // only "inside", so the path must be refused before it gets that far.
    std::string withNul("inside\0.txt", 11);
    EXPECT_EQ(Resources::Load<Engine::TextAsset>(withNul), nullptr);
    EXPECT_NE(Resources::Load<Engine::TextAsset>("inside"), nullptr);
}

TEST_F(ResourcesTest, OtherTypesNeedARegisteredLoader)
{
    Write("Notes/First.note", "hello");
    Write("Notes/Empty.note", "");
    // Without a loader the file is not the problem: the error names the type, even though
    // First.note exists.
    EXPECT_EQ(Resources::Load<Note>("Notes/First"), nullptr);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{
                  "Resources.Load: no loader for type EngineTesting::(anonymous namespace)::Note."});

    ClearLog();
    Resources::RegisterLoader<Note>(
        {".note"},
        [](const std::string& name, std::vector<uint8_t> bytes) {
            // Returning null is how a loader rejects a file; Load then logs it as not valid, as
            // the empty note shows below.
            return bytes.empty() ? nullptr
                                 : std::make_unique<Note>(name, std::string(bytes.begin(), bytes.end()));
        });
    Note* note = Resources::Load<Note>("Notes/First");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->body, "hello");
    EXPECT_EQ(Resources::Load<Note>("Notes/Empty"), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Notes/Empty.note' is not a valid"), std::string::npos) << Errors()[0];

    const std::vector<std::type_index> types = Resources::LoaderTypes();
    // At least four: the three built-in loaders, whose order is checked next, and the one for
    // Note. Further loaders would not break the test.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types[0], std::type_index(typeid(Engine::TextAsset)));
    EXPECT_EQ(types[1], std::type_index(typeid(Engine::Sprite)));
    EXPECT_EQ(types[2], std::type_index(typeid(Engine::Font)));
}

}  // namespace
}  // namespace EngineTesting
