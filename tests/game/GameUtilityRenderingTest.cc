// GameUtility's rendering half and QualitySettingUtility over the headless engine: screenshots
// and their PNG files, texture loads over frames, the path rules for texture files, colours,
// bloom, quality switches, hierarchy walks, light maps and timelines, and their Lua export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/playables/PlayableDirector.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/LightmapSettings.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/MeshRenderer.h"
#include "kestrel/engine/rendering/QualitySettings.h"
#include "kestrel/engine/rendering/RenderSettings.h"
#include "kestrel/engine/rendering/RenderTexture.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/GameUtilityLuaBindings.h"
#include "kestrel/game/QualitySettingUtility.h"
#include "kestrel/platform/Bloom.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/PostProcessVolume.h"
#include "kestrel/platform/TimelineAsset.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaManager.h"
#include "support/ShellTest.h"
#include "support/TempDir.h"

using ::testing::Contains;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
namespace Core = VEX::Kestrel::Core;
using Engine::Color32;

namespace
{

class GameUtilityRenderingTest : public ShellTest::ShellFixture
{
protected:
    fs::path DataPath() const { return Engine::Application::persistentDataPath(); }

    // The tag matters only to code that looks up the main camera by itself, as SetBloomParam does;
    // the screenshot tests pass the camera directly and keep the default.
    Engine::Camera* MakeCamera(const std::string& tag = "Untagged")
    {
        Engine::GameObject* go = Engine::GameObject::Create("Camera");
        go->SetTag(tag);
        return go->AddComponent<Engine::Camera>();
    }

    // A missing file gives an empty vector, so a failed save appears as a failed decode in the
    // tests that use this.
    std::vector<uint8_t> ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The test card after an RGB565 target: 5, 6 and 5 bits widened back to 8, opaque.
Color32 Rgb565Card(int x, int y)
{
    const Color32 c = Engine::Camera::TestCardPixel(x, y);
    // Keeps the top bits and fills the freed low bits with the highest of those kept. For 200 in 5
    // bits, kept is 25 and the result is 200 | 6 = 206; in 6 bits, kept is 50 and the result is
    // 200 | 3 = 203. Zero stays 0 and 255 stays 255.
    const auto widen = [](uint8_t v, int bits)
    {
        const int kept = v >> (8 - bits);
        return static_cast<uint8_t>((kept << (8 - bits)) | (kept >> (2 * bits - 8)));
    };
    return Color32{widen(c.r, 5), widen(c.g, 6), widen(c.b, 5), 255};
}

// ---- Screenshots ----

TEST_F(GameUtilityRenderingTest, ScreenShotReadsTheCentredBlockAndFramesItTransparent)
{
    struct Case
    {
        int width, height, offset, rtWidth, rtHeight;
        // Where the block starts in the target, half the space left over on each axis. For the
        // first row that is (1024 - 600) / 2 = 212 and (768 - 400) / 2 = 184.
        int blockX, blockY;
    };
    const Case cases[] = {
        {600, 400, 10, 1024, 768, 212, 184},
        {3, 2, 0, 8, 5, 2, 1},  // halves truncated: 5 / 2 and 3 / 2
        {64, 48, 1, 64, 48, 0, 0},
        {20, 30, 20, 100, 100, 40, 35},  // a frame as wide as the shot leaves nothing
    };
    Engine::Camera* camera = MakeCamera();
    // Some other target is active beforehand, so the test can tell restoring the old one from
    // merely clearing it.
    Engine::RenderTexture before(4, 4, 0);
    Engine::RenderTexture::SetActive(&before);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " offset " +
                     std::to_string(c.offset));
        Engine::Texture2D* shot =
            GameUtility::CreateScreenShot(camera, c.width, c.height, c.offset, c.rtWidth, c.rtHeight);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->width(), c.width);
        ASSERT_EQ(shot->height(), c.height);
        for (int y = 0; y < c.height; ++y)
        {
            for (int x = 0; x < c.width; ++x)
            {
                // The frame lies inside the shot's own size. At width 600 and offset 10 it covers
                // columns 0 to 9 and 590 to 599; at offset 0 there is none.
                const bool frame =
                    x < c.offset || y < c.offset || x >= c.width - c.offset || y >= c.height - c.offset;
                // Pixels inside the frame are not shifted by it: pixel (10, 10) of the first case
                // comes from target pixel (222, 194).
                const Color32 want = frame ? Color32{0, 0, 0, 0} : Rgb565Card(c.blockX + x, c.blockY + y);
                // A plain comparison that fails on the first wrong pixel; an expectation for each
                // of the 240,000 pixels of the first case could flood the output.
                if (shot->GetPixel(x, y) != want)
                {
                    FAIL() << "pixel (" << x << ", " << y << ")";
                }
            }
        }
        // The call must leave no trace: the camera has no target, the earlier target is active
        // again, and the temporary one has been given back.
        EXPECT_EQ(camera->targetTexture(), nullptr);
        EXPECT_EQ(Engine::RenderTexture::active(), &before);
        EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), 0);
    }
    // The target is a local of this test, so it is deactivated while it still exists.
    Engine::RenderTexture::SetActive(nullptr);
}

TEST_F(GameUtilityRenderingTest, ScreenShotSizesAndOffsetAreCheckedAgainstTheTargetFirst)
{
    struct Case
    {
        int width, height, offset, rtWidth, rtHeight;
        const char* param;
    };
    // Each row breaks a rule and names the parameter that must be blamed. An offset of 11 is more
    // than the shorter side of 10, whichever side that is; the offset of 20 on a shot 20 wide in
    // the test above is still allowed. In the last row the width is also larger than the target,
    // yet DefRTWidth is named, so the target sizes are checked before the shot's.
    const Case cases[] = {
        {0, 10, 0, 64, 64, "width"},         {65, 10, 0, 64, 64, "width"},
        {10, -1, 0, 64, 64, "height"},       {10, 65, 0, 64, 64, "height"},
        {10, 20, 11, 64, 64, "offset"},      {20, 10, 11, 64, 64, "offset"},
        {10, 10, 0, 0, 64, "DefRTWidth"},    {10, 10, 0, 64, 16385, "DefRTHeight"},
        {10, 10, 0, -64, -64, "DefRTWidth"},
    };
    Engine::Camera* camera = MakeCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        try
        {
            GameUtility::CreateScreenShot(camera, c.width, c.height, c.offset, c.rtWidth, c.rtHeight);
            // A non-fatal failure, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        }
        catch (const Core::ArgumentOutOfRangeException& e)
        {
            EXPECT_EQ(e.ParamName(), c.param);
        }
        // The refusal comes before the camera is given a target or a temporary one is taken, so
        // there is nothing to undo.
        EXPECT_EQ(camera->targetTexture(), nullptr);
        EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), 0);
    }
    EXPECT_THROW(GameUtility::CreateScreenShot(nullptr, 10, 10, 0, 64, 64), Core::NullReferenceException);
}

TEST_F(GameUtilityRenderingTest, ScreenShotsAreTheEnginesUntilDestroyed)
{
    // Ref turns false once its object has been destroyed, which a raw pointer could not show. The
    // first frame proves that the shot outlives the frame it was made in.
    Engine::Ref<Engine::Texture2D> shot(GameUtility::CreateScreenShot(MakeCamera(), 4, 4, 0, 8, 8));
    Frames(1);
    ASSERT_TRUE(shot);
    // Destroy takes effect with the frame that follows, not at once, so the check needs another
    // frame.
    Engine::Object::Destroy(shot.Get());
    Frames(1);
    EXPECT_FALSE(shot);
}

TEST_F(GameUtilityRenderingTest, ScreenShotPixelsSurviveAPngFileAndALoadIntoARawImage)
{
    Engine::Texture2D* shot = GameUtility::CreateScreenShot(MakeCamera(), 60, 40, 3, 128, 96);
    // Saving does not create folders, so this one has to exist first.
    fs::create_directory(DataPath() / "shots");
    GameUtility::SaveTextureToLocalFile(shot, "shots/car.png");

    // Starts at 0 by 0, so the sizes checked below can only come from the file.
    Engine::Texture2D decoded(0, 0);
    ASSERT_TRUE(Engine::ImageConversion::LoadImage(decoded, ReadFile(DataPath() / "shots" / "car.png")));
    EXPECT_EQ(decoded.width(), 60);
    EXPECT_EQ(decoded.height(), 40);
    // PNG is lossless, so the raw bytes must match exactly, transparent frame and row order
    // included.
    EXPECT_EQ(decoded.GetRawTextureData(), shot->GetRawTextureData());
    EXPECT_TRUE(GameUtility::IsExsitLocalFile("shots/car.png", ""));

    Engine::GameObject* ui = Engine::GameObject::Create("Photo");
    ui->AddComponent<Engine::RectTransform>();
    auto* image = ui->AddComponent<Engine::RawImage>();
    // With true as the last argument, the rectangle takes the texture's size, 60 by 40, once the
    // load is done.
    GameUtility::LoadLocalTextureToRawImage("shots/car.png", image, true);
    // The load is spread over frames, so nothing has been assigned when the call returns.
    EXPECT_EQ(image->texture(), nullptr);
    Frames(2);
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->texture()->GetRawTextureData(), shot->GetRawTextureData());
    EXPECT_EQ(image->rectTransform()->sizeDelta().x, 60);
    EXPECT_EQ(image->rectTransform()->sizeDelta().y, 40);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

TEST_F(GameUtilityRenderingTest, TextureLoadFailuresAreLoggedAndLeaveTheImageAlone)
{
    Engine::Texture2D old(2, 2, "old");
    std::ofstream(DataPath() / "notpng.png") << "not an image";
    for (const char* name : {"missing.png", "notpng.png"})
    {
        SCOPED_TRACE(name);
        // Cleared for each name, so exactly one error can be expected from each load.
        ClearLog();
        auto* image = Engine::GameObject::Create("Photo")->AddComponent<Engine::RawImage>();
        // The image starts with a texture of its own, so a failed load that cleared it would be
        // noticed.
        image->SetTexture(&old);
        GameUtility::LoadLocalTextureToRawImage(name, image, true);
        Frames(2);
        EXPECT_EQ(image->texture(), &old);
        const auto errors = Messages(Engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], testing::StartsWith("LoadTextureFile: "));
        // The prefix alone is not enough; a reason has to follow it.
        EXPECT_GT(errors[0].size(), std::string("LoadTextureFile: ").size());
    }
    // A target destroyed before the load ends is skipped quietly.
    ClearLog();
    Engine::GameObject* gone = Engine::GameObject::Create("Gone");
    auto* image = gone->AddComponent<Engine::RawImage>();
    // This file is a valid picture, so the destroyed image is the only thing out of the ordinary
    // in this load.
    GameUtility::SaveTextureToLocalFile(GameUtility::CreateScreenShot(MakeCamera(), 4, 4, 0, 4, 4), "a.png");
    GameUtility::LoadLocalTextureToRawImage("a.png", image, false);
    // Destroyed at once, between the start of the load and the frames that finish it. The load
    // must notice this before it assigns the texture.
    Engine::Object::DestroyImmediate(gone);
    Frames(2);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

// ---- Texture file names ----

TEST_F(GameUtilityRenderingTest, TextureFileNamesMustBePlainNamesInsideTheDataFolder)
{
    KestrelTest::TempDir outside("kestrel-texture-outside");
    fs::create_directory_symlink(outside.Path(), DataPath() / "linked");
    // The target does not exist, so a save that followed this link would create it in the outside
    // folder, where the is_empty check would find it.
    fs::create_symlink(fs::path(outside.Path()) / "victim.png", DataPath() / "alias.png");
    Engine::Texture2D texture(2, 2, "t");
    auto* image = Engine::GameObject::Create("Photo")->AddComponent<Engine::RawImage>();
    for (const std::string& name :
         {std::string(""), std::string("../escape.png"), std::string("/tmp/abs.png"), std::string("a\\b.png"),
          std::string("a//b.png"), std::string("./a.png"), std::string("shots/../a.png"),
          std::string("linked/x.png"), std::string("alias.png"), std::string("a\0b", 3)})
    {
        // The names cover an empty name, climbing, an absolute path, a backslash, an empty part, a
        // dot part, both links and an embedded NUL, which needs its explicit length.
        // "shots/../a.png" is refused although it would end up back inside the data folder: the
        // form of the name counts, not only where it leads.
        SCOPED_TRACE(name);
        // Two saves, the load and the existence test must refuse the same names. Texture and image
        // are valid, so only the name can be the cause, and the load throws at the call instead of
        // logging in a later frame.
        EXPECT_THROW(GameUtility::SaveTextureToLocalFile(&texture, name), Core::ArgumentException);
        EXPECT_THROW(GameUtility::SaveTextureToFile(&texture, name), Core::ArgumentException);
        EXPECT_THROW(GameUtility::LoadLocalTextureToRawImage(name, image, false), Core::ArgumentException);
        EXPECT_THROW(GameUtility::IsExsitLocalFile(name, ""), Core::ArgumentException);
    }
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    // The root may be the cache folder, or below either folder; never elsewhere.
    std::ofstream(fs::path(Engine::Application::temporaryCachePath()) / "c.png") << "x";
    EXPECT_TRUE(GameUtility::IsExsitLocalFile("c.png", Engine::Application::temporaryCachePath()));
    // The file is only in the cache folder, and an empty root means the data folder. A valid name
    // that is not there gives false and no exception.
    EXPECT_FALSE(GameUtility::IsExsitLocalFile("c.png", ""));
    EXPECT_THROW(GameUtility::IsExsitLocalFile("keep.txt", outside.Path()), Core::ArgumentException);
    // A sub-folder must already exist.
    EXPECT_THROW(GameUtility::SaveTextureToLocalFile(&texture, "nofolder/a.png"), Core::IOException);
}

TEST_F(GameUtilityRenderingTest, SavingCopiesUnreadableTexturesAndRefusesThemDirectly)
{
    Engine::Texture2D texture(3, 2, "packed");
    // The pixel is set while the texture can still be accessed; it is locked afterwards.
    texture.SetPixel(2, 1, Color32{10, 20, 30, 40});
    texture.SetReadable(false);
    // The direct save needs readable pixels and must fail before it leaves a file behind.
    EXPECT_THROW(GameUtility::SaveTextureToLocalFile(&texture, "direct.png"), std::exception);
    EXPECT_FALSE(fs::exists(DataPath() / "direct.png"));

    // Accepts the same locked texture by saving a readable copy of it, and the pixel keeps all
    // four channels, alpha included.
    GameUtility::SaveTextureToFile(&texture, "copy.png");
    Engine::Texture2D decoded(0, 0);
    ASSERT_TRUE(Engine::ImageConversion::LoadImage(decoded, ReadFile(DataPath() / "copy.png")));
    EXPECT_EQ(decoded.GetPixel(2, 1), (Color32{10, 20, 30, 40}));

    // Returns a readable texture with the same bytes. The temporary target used on the way must
    // have been released, which the count of zero confirms.
    Engine::Texture2D* readable = GameUtility::DeCompress(&texture);
    EXPECT_TRUE(readable->isReadable());
    EXPECT_EQ(readable->GetRawTextureData(), texture.GetRawTextureData());
    EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), 0);

    // A sprite is accepted by the compiler as an argument, so the wrong kind of object is only
    // found at run time, by a cast that throws.
    Engine::Sprite sprite(&texture, {0, 0, 1, 1});
    EXPECT_THROW(GameUtility::SaveTextureToFile(&sprite, "sprite.png"), Core::InvalidCastException);
}

TEST_F(GameUtilityRenderingTest, TextureCovertSpriteKeepsSpritesAndWrapsTextures)
{
    Engine::Texture2D texture(8, 4, "t");
    Engine::Sprite sprite(&texture, {0, 0, 2, 2});
    // An object that already is a sprite comes back as the same pointer, not as a copy.
    EXPECT_EQ(GameUtility::TextureCovertSprite(&sprite), &sprite);
    // A texture is wrapped whole: the rectangle covers all 8 by 4 pixels and the pivot sits at the
    // origin.
    Engine::Sprite* made = GameUtility::TextureCovertSprite(&texture);
    EXPECT_EQ(made->texture(), &texture);
    EXPECT_EQ(made->rect().width, 8);
    EXPECT_EQ(made->rect().height, 4);
    EXPECT_EQ(made->pivot().x, 0);
    EXPECT_EQ(made->pivot().y, 0);
    Engine::Material material("m");
    EXPECT_THROW(GameUtility::TextureCovertSprite(&material), Core::InvalidCastException);
}

// ---- Colours, bloom and quality ----

TEST_F(GameUtilityRenderingTest, ParseColorReadsHtmlNotationAndFallsBackToWhite)
{
    struct Case
    {
        const char* text;
        Engine::Color want;
        bool ok;
    };
    const Engine::Color white{1, 1, 1, 1};
    // After # come 3, 4, 6 or 8 digits. A short digit is doubled, so 8 becomes 0x88, and alpha is
    // full when left out. Names ignore case. "FF0000" has no # and is not a known name either, so
    // it fails like the wrong digit counts and the non-hex letters.
    const Case cases[] = {
        {"#FF000080", {1, 0, 0, 128 / 255.0f}, true},
        {"#00ff00", {0, 1, 0, 1}, true},
        {"#00f", {0, 0, 1, 1}, true},
        {"#f008", {1, 0, 0, 0x88 / 255.0f}, true},
        {"black", {0, 0, 0, 1}, true},
        {"Red", {1, 0, 0, 1}, true},
        {"", white, false},
        {"FF0000", white, false},
        {"#FF00", {1, 1, 0, 0}, true},  // four digits: #RGBA
        {"#12", white, false},
        {"#GG0000", white, false},
        {"#FF0000800", white, false},
        {"no colour", white, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ClearLog();
        const Engine::Color got = GameUtility::ParseColor(c.text);
        EXPECT_EQ(got, c.want);
        if (c.ok)
        {
            EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
        }
        else
        {
            // The whole message is compared, with the text as it was passed. For the empty string
            // it therefore ends with the space.
            EXPECT_THAT(Messages(Engine::LogType::Error), Contains(std::string("解析颜色值失败 ") + c.text));
        }
    }
}

TEST_F(GameUtilityRenderingTest, SetBloomParamAppliesAllThirteenFieldsOrNothing)
{
    // SetBloomParam takes no camera and finds its target through the main camera, so the tag is
    // required here.
    Engine::Camera* camera = MakeCamera("MainCamera");
    auto* bloom = camera->gameObject()->AddComponent<Platform::Bloom>();
    // The fields run in the order of the checks below: spread, intensity, threshold, four colour
    // channels, iterations, four more channels and blend intensity, so 3 + 4 + 1 + 4 + 1 = 13.
    GameUtility::SetBloomParam("0.5;1.25;0.75;0.1;0.2;0.3;0.4;3;0.5;0.6;0.7;0.8;2");
    EXPECT_EQ(bloom->blurSpread, 0.5f);
    EXPECT_EQ(bloom->intensity, 1.25f);
    EXPECT_EQ(bloom->threshold, 0.75f);
    EXPECT_EQ(bloom->thresholdColor, (Engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(bloom->blurIterations, 3);
    EXPECT_EQ(bloom->blendColor, (Engine::Color{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(bloom->blendIntensity, 2);

    // Twelve fields: nothing applied, the count logged.
    ClearLog();
    // Every value differs from what was set before, so even one applied field would show.
    GameUtility::SetBloomParam("9;9;9;9;9;9;9;9;9;9;9;9");
    EXPECT_EQ(bloom->blurSpread, 0.5f);
    EXPECT_EQ(bloom->blendColor, (Engine::Color{0.5f, 0.6f, 0.7f, 0.8f}));
    const auto errors = Messages(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("12 fields"));

    // A bad field: a parse error, and nothing applied before it either.
    for (const char* bad : {"9;9;9;9;9;9;9;9;9;9;9;9;2.5", "9;9;9;9;9;9;9;1.5;9;9;9;9;2",
                            "x;9;9;9;9;9;9;9;9;9;9;9;2", "9;9;9;9;9;9;9;9;9;9;9;;2"})
    {
        // The bad values sit in the 13th, 8th, 1st and 12th field. The 13th and 8th take whole
        // numbers, so 2.5 and 1.5 are errors there, and an empty field is not read as zero.
        SCOPED_TRACE(bad);
        EXPECT_THROW(GameUtility::SetBloomParam(bad), Core::FormatException);
        // The 9 in front of the bad field was valid. That it was not applied shows that all fields
        // are parsed before the first is assigned.
        EXPECT_EQ(bloom->blurSpread, 0.5f);
        EXPECT_EQ(bloom->blurIterations, 3);
    }
    // No bloom on the main camera, or no main camera: nothing.
    Engine::Object::DestroyImmediate(bloom);
    // The text is not parsed when there is nothing to apply it to, so even a malformed string does
    // not throw.
    EXPECT_NO_THROW(GameUtility::SetBloomParam("bad"));
    camera->gameObject()->SetTag("Untagged");
    EXPECT_NO_THROW(GameUtility::SetBloomParam("bad"));
}

TEST_F(GameUtilityRenderingTest, QualitySwitches)
{
    QualitySettingUtility::SetMsaa(true);
    // On means two samples and off means zero; the switch offers no other levels.
    EXPECT_EQ(Engine::QualitySettings::antiAliasing(), 2);
    QualitySettingUtility::SetMsaa(false);
    EXPECT_EQ(Engine::QualitySettings::antiAliasing(), 0);
    QualitySettingUtility::SetShadows(Engine::ShadowQuality::HardOnly);
    EXPECT_EQ(Engine::QualitySettings::shadows(), Engine::ShadowQuality::HardOnly);
    QualitySettingUtility::SetFog(true);
    EXPECT_TRUE(Engine::RenderSettings::fog());

    // Motion blur: only on the object of that name whose profile holds the settings.
    EXPECT_NO_THROW(QualitySettingUtility::SetMotionBlurActive(false, 90, 4));
    // The volume is found by this object name. Before it exists, the call above does nothing and
    // does not throw.
    Engine::GameObject* go = Engine::GameObject::Create("PostProcessVolume");
    auto* volume = go->AddComponent<Platform::PostProcessVolume>();
    Platform::PostProcessProfile profile("p");
    volume->SetProfile(&profile);
    QualitySettingUtility::SetMotionBlurActive(false, 90, 4);
    // Settings that the profile lacks are not added on the caller's behalf.
    EXPECT_EQ(profile.motionBlur(), nullptr);
    Platform::MotionBlur& blur = profile.AddMotionBlur();
    QualitySettingUtility::SetMotionBlurActive(false, 90, 4);
    // Angle and count are stored even though the effect is being switched off.
    EXPECT_FALSE(blur.active);
    EXPECT_EQ(blur.shutterAngle, 90);
    EXPECT_EQ(blur.sampleCount, 4);
}

// ---- Hierarchy, materials, light maps, physics ----

TEST_F(GameUtilityRenderingTest, FindTransInChildrenSearchesBelowAParentThatHasChildren)
{
    Engine::GameObject* root = Engine::GameObject::Create("Wheel");
    // A parent without children gives null even when its own name matches. Once it has a child,
    // the same search returns the parent itself.
    EXPECT_EQ(GameUtility::FindTransInChildren(root->transform(), "Wheel"), nullptr);
    Engine::GameObject* child = Engine::GameObject::Create("Hub");
    child->transform()->SetParent(root->transform(), false);
    Engine::GameObject* deep = Engine::GameObject::Create("Bolt");
    deep->transform()->SetParent(child->transform(), false);
    // Inactive objects must be found too, so the deepest one is switched off before the search.
    deep->SetActive(false);
    EXPECT_EQ(GameUtility::FindTransInChildren(root->transform(), "Wheel"), root->transform());
    EXPECT_EQ(GameUtility::FindTransInChildren(root->transform(), "Bolt"), deep->transform());
    EXPECT_EQ(GameUtility::FindTransInChildren(root->transform(), "bolt"), nullptr);
    EXPECT_EQ(GameUtility::FindTransInChildren(nullptr, "Bolt"), nullptr);

    // Resolves the layer name to its number, here 5, and applies it down to the inactive
    // grandchild. An unknown name throws, while a null root is simply ignored.
    GameUtility::SetLayerRecursivelyWithName(root, "UI");
    EXPECT_EQ(deep->layer(), 5);
    EXPECT_THROW(GameUtility::SetLayerRecursivelyWithName(root, "NoSuchLayer"), std::exception);
    EXPECT_NO_THROW(GameUtility::SetLayerRecursively(nullptr, 3));
}

TEST_F(GameUtilityRenderingTest, MaterialWalksChangeOnlyTheRenderersOwnCopies)
{
    Engine::Material shared("fx");
    Engine::GameObject* root = Engine::GameObject::Create("Fx");
    Engine::GameObject* child = Engine::GameObject::Create("Spark");
    child->transform()->SetParent(root->transform(), false);
    // The walk has to reach inactive children as well, or the renderer below would stay unchanged.
    child->SetActive(false);
    auto* renderer = child->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(&shared);
    GameUtility::ChangeParticleColor(root, Engine::Color{1, 0, 0, 1});
    GameUtility::SetShaderVisiable(root, 0);
    // material() gives the renderer its own copy, separate from the shared one. Changing the
    // shared material would recolour every object that uses it, which the last check rules out.
    EXPECT_EQ(renderer->material()->GetColor("_TintColor"), (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(renderer->material()->GetInt("_ZWrite"), 0);
    EXPECT_FALSE(shared.HasProperty("_TintColor"));
}

TEST_F(GameUtilityRenderingTest, LightMapsReplaceColourMapsOfTheEntriesThatExist)
{
    Engine::Texture2D a(1, 1, "a"), b(1, 1, "b"), dir(1, 1, "dir");
    auto entry = std::make_shared<Engine::LightmapData>();
    // The direction map is there to show that only the colour map is replaced.
    entry->SetLightmapDir(&dir);
    Engine::LightmapSettings::SetLightmaps({entry});
    // The new list is as long as the input. The first texture goes into the existing entry, which
    // stays the same object; the second has no entry to go into, so its slot is null. An empty
    // input clears the list.
    GameUtility::UpdateLightMapData({&a, &b});
    const auto& maps = Engine::LightmapSettings::lightmaps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0], entry);
    EXPECT_EQ(maps[0]->lightmapColor(), &a);
    EXPECT_EQ(maps[0]->lightmapDir(), &dir);
    EXPECT_EQ(maps[1], nullptr);
    GameUtility::UpdateLightMapData({});
    EXPECT_TRUE(Engine::LightmapSettings::lightmaps().empty());
}

TEST_F(GameUtilityRenderingTest, PhysicMaterialAndRaycast)
{
    Engine::PhysicMaterial shared("rubber");
    auto* box = Engine::GameObject::Create("Box")->AddComponent<Engine::BoxCollider>();
    box->SetSharedMaterial(&shared);
    // One value sets both frictions on the collider's own material. The shared one keeps the 0.6
    // it was created with, so other colliders that use it are not affected.
    GameUtility::SetTransformPhysicMaterial(box, 0.25f);
    EXPECT_EQ(box->material()->dynamicFriction, 0.25f);
    EXPECT_EQ(box->material()->staticFriction, 0.25f);
    EXPECT_EQ(shared.dynamicFriction, 0.6f);

    box->transform()->SetPosition({0, 0, 5});
    const Engine::RaycastHit hit = GameUtility::LuaCallHostRaycast({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(hit.collider, box);
    // The box is centred at z = 5 and one unit deep, so the ray meets its near face at 5 - 0.5 =
    // 4.5.
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    const Engine::RaycastHit miss = GameUtility::LuaCallHostRaycast({0, 0, 0}, {0, 1, 0});
    // A miss is recognised by the null collider; the call neither throws nor reports it in another
    // way.
    EXPECT_EQ(miss.collider, nullptr);
}

TEST_F(GameUtilityRenderingTest, CalculateLengthOfTextKeepsTheTextAndMeasuresItsWidestLine)
{
    auto* text = Engine::GameObject::Create("Label")->AddComponent<Engine::Text>();
    text->SetFontSize(20);
    // Five characters at font size 20 measure 50, so each counts 10. Measuring stores the text in
    // the label, and it stays there afterwards.
    EXPECT_EQ(GameUtility::CalculateLengthOfText(text, "Tyres"), 50);
    EXPECT_EQ(text->text(), "Tyres");
    // The longer second line decides the width: five characters, again 50. Adding up both lines
    // would give 70.
    EXPECT_EQ(GameUtility::CalculateLengthOfText(text, "ab\n轮胎轮胎x"), 50);  // code points, not bytes
    EXPECT_EQ(GameUtility::CalculateLengthOfText(text, ""), 0);
    EXPECT_THROW(GameUtility::CalculateLengthOfText(nullptr, "x"), Core::NullReferenceException);
}

// ---- Timelines and geometry ----

TEST_F(GameUtilityRenderingTest, TimelinesPlayToTheirEndAndChangeSpeed)
{
    Platform::TimelineAsset timeline("cutscene");
    timeline.CreateTrack<Platform::AudioTrack>("music", 0, 2.5);
    Platform::TrackAsset* anim = timeline.CreateTrack("anim", 1, 4);
    auto* director = Engine::GameObject::Create("Director")->AddComponent<Engine::PlayableDirector>();
    director->SetPlayableAsset(&timeline);

    EXPECT_EQ(GameUtility::ConverseToTimeLineAsset(director), &timeline);
    EXPECT_TRUE(GameUtility::ISAudioTrackType(timeline.GetRootTracks()[0]));
    EXPECT_FALSE(GameUtility::ISAudioTrackType(anim));
    EXPECT_FALSE(GameUtility::ISAudioTrackType(nullptr));

    GameUtility::SetTimeLineSpeed(director, 2);  // no graph yet: nothing
    // Evaluates the timeline at its start and then at its end, 4, where the longer track stops,
    // without playing the time between. Afterwards the graph is gone and the director is paused. A
    // null director is ignored.
    GameUtility::PlayTimelineToEnd(director);
    EXPECT_THAT(director->playableGraph().evaluatedTimes(), testing::ElementsAre(0.0, 4.0));
    EXPECT_FALSE(director->playableGraph().IsValid());
    EXPECT_EQ(director->state(), Engine::PlayState::Paused);
    EXPECT_NO_THROW(GameUtility::PlayTimelineToEnd(nullptr));

    // Playing builds the graph whose root carries the speed. Without one, as in the earlier call,
    // there is nothing to set.
    director->Play();
    GameUtility::SetTimeLineSpeed(director, 0.5);
    EXPECT_EQ(director->playableGraph().GetRootPlayable(0).speed, 0.5);

    // A playable asset of another kind, so the conversion meets a wrong type and not a missing
    // asset.
    struct OtherAsset final : Engine::PlayableAsset
    {
    } other;
    director->SetPlayableAsset(&other);
    EXPECT_THROW(GameUtility::ConverseToTimeLineAsset(director), Core::InvalidCastException);
}

TEST_F(GameUtilityRenderingTest, GeometryAboutWorldUp)
{
    // Rotations go through rounded sines and cosines, so results are compared within a small
    // tolerance on each axis.
    const auto near = [](Engine::Vector3 a, Engine::Vector3 b)
    { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f; };
    // Left-handed, y up: a quarter turn takes +x to -z.
    EXPECT_TRUE(near(GameUtility::RotateRound({2, 1, 0}, {1, 1, 0}, 90), {1, 1, -1}));
    // Takes Euler angles instead of a single angle about the y axis. The offset from the pivot is
    // (1, 0, 0), a quarter turn about z makes it (0, 1, 0), and adding the pivot gives (1, 1, 0).
    EXPECT_TRUE(near(GameUtility::RotatePointAroundPivot({2, 0, 0}, {1, 0, 0}, {0, 0, 90}), {1, 1, 0}));
    // The direction runs from the second point to the first: (0, 0, 0) - (0, 0, -3) points along
    // +z, so forward stays forward. Below, (1, 0, 0) minus the origin turns forward to +x.
    // Swapping the arguments would reverse both.
    const Engine::Quaternion q = GameUtility::FromToRotation({0, 0, 0}, {0, 0, -3});
    EXPECT_TRUE(near(q * Engine::Vector3{0, 0, 1}, {0, 0, 1}));
    const Engine::Quaternion side = GameUtility::FromToRotation({1, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(near(side * Engine::Vector3{0, 0, 1}, {1, 0, 0}));
}

TEST_F(GameUtilityRenderingTest, WorldPointsLandInTheRectsLocalCoordinates)
{
    Engine::Screen::SetSize(800, 600);
    Engine::Camera* camera = MakeCamera();
    // Without perspective, depth does not move a point on the screen, so the point at z = 40 lands
    // on the rectangle's plane at z = 10 with x and y unchanged.
    camera->SetOrthographic(true);
    Engine::GameObject* panel = Engine::GameObject::Create("Panel");
    auto* rect = panel->AddComponent<Engine::RectTransform>();
    rect->SetPosition({1, 1, 10});
    rect->SetLocalScale({2, 2, 2});
    const Engine::Vector3 local = GameUtility::CalWorldPositionToLocalRect(rect, camera, {3, 5, 40});
    // The position is subtracted and the scale divided out: (3 - 1) / 2 = 1 and (5 - 1) / 2 = 2.
    // The result lies in the plane of the rectangle, so z is 0.
    EXPECT_NEAR(local.x, 1, 1e-4f);
    EXPECT_NEAR(local.y, 2, 1e-4f);
    EXPECT_EQ(local.z, 0);
    // An overlay canvas: screen and world points are one.
    const Engine::Vector3 overlay = GameUtility::CalWorldPositionToLocalRect(rect, nullptr, {5, 7, 0});
    // The same steps with a null camera: (5 - 1) / 2 = 2 and (7 - 1) / 2 = 3.
    EXPECT_NEAR(overlay.x, 2, 1e-4f);
    EXPECT_NEAR(overlay.y, 3, 1e-4f);
}

// ---- Lua export ----

TEST_F(GameUtilityRenderingTest, LuaTakesScreenShotsParsesColoursAndSwitchesQuality)
{
    Script::LuaEnv& vm = *LuaManager::Instance()->luaEnv;
    Script::LuaTypeRegistrar lua(vm);
    Engine::RegisterEngineTypes(lua);
    Platform::RegisterPlatformTypes(lua);
    GameUtilityLuaBindings::Register(vm);
    // The script reaches the camera through this global, so it has to be set before the script
    // runs.
    vm.SetGlobal("camera", MakeCamera());

    // pcall turns an error thrown by the host into a false result with a message, so the script
    // can go on and return it. The width of 2000 is more than the target's 1024, so that call must
    // fail as it does in C++. All results come back as strings, except that the script's side
    // effects are checked on the host below.
    const auto result = vm.DoString(
        "local U, Q = CS.GameUtility, CS.QualitySettingUtility\n"
        "local shot = U.CreateScreenShot(camera, 600, 400, 10, 1024, 768)\n"
        "U.SaveTextureToLocalFile(shot, 'shot.png')\n"
        "local c = U.ParseColor('#FF000080')\n"
        "local bad = U.ParseColor('nope')\n"
        "Q.SetMsaa(true)\n"
        "Q.SetShadows(CS.Engine.ShadowQuality.HardOnly)\n"
        "local ok, err = pcall(U.SaveTextureToLocalFile, shot, '../out.png')\n"
        "local okSize = pcall(U.CreateScreenShot, camera, 2000, 10, 0, 1024, 768)\n"
        "return shot.width .. 'x' .. shot.height, tostring(U.IsExsitLocalFile('shot.png', '')),\n"
        "  string.format('%g %g %g %.4f', c.r, c.g, c.b, c.a), string.format('%g %g', bad.g, bad.a),\n"
        "  tostring(ok) .. ' ' .. tostring(okSize), tostring(err)\n");
    // Guards the indexing below: fewer than six values end the test here.
    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0].As<std::string>(), "600x400");
    EXPECT_EQ(result[1].As<std::string>(), "true");
    // The alpha byte 0x80 is 128, and 128 / 255 rounds to 0.5020.
    EXPECT_EQ(result[2].As<std::string>(), "1 0 0 0.5020");
    EXPECT_EQ(result[3].As<std::string>(), "1 1");
    EXPECT_EQ(result[4].As<std::string>(), "false false");
    // The message that reaches the script must still name the rejected path.
    EXPECT_THAT(result[5].As<std::string>(), HasSubstr("../out.png"));
    EXPECT_EQ(Engine::QualitySettings::antiAliasing(), 2);
    EXPECT_EQ(Engine::QualitySettings::shadows(), Engine::ShadowQuality::HardOnly);
    // The refused name would have landed one level above the data folder, so that is the place to
    // look.
    EXPECT_FALSE(fs::exists(DataPath().parent_path() / "out.png"));

    Engine::Texture2D decoded(0, 0);
    ASSERT_TRUE(Engine::ImageConversion::LoadImage(decoded, ReadFile(DataPath() / "shot.png")));
    // The corner lies in the frame of 10 and is transparent. Pixel (10, 10) is the first one
    // inside it and comes from target position (212 + 10, 184 + 10), so the frame and the centring
    // hold for a shot taken from Lua too.
    EXPECT_EQ(decoded.GetPixel(0, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(decoded.GetPixel(10, 10), Rgb565Card(222, 194));
}

}  // namespace
