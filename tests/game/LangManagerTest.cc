// Localisation: the language chosen at start, the lookups, fonts and images by language, broken sheets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LangTestSupport.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemLanguage.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/RefPool.h"
#include "kestrel/game/LangChangeEventArgs.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/game/ResUtils.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/platform/TMP_FontAsset.h"
#include "support/ShellTest.h"
#include "support/TempDir.h"

namespace
{

using ::Engine::LogType;
using ::Engine::PlayerPrefs;
using ::Engine::SystemLanguage;
using LangTest::LangFixture;
using testing::ElementsAre;

// These names carry the .json extension needed to write the files, whereas the error messages name
// a sheet without it.
const char* const kBaseFile = "Language/ConfigData/LangBase.json";
const char* const kTextFile = "Language/ConfigData/LangCSText.json";
const char* const kImageFile = "Language/ConfigData/LangCSImg.json";

// The languages on offer are taken from the first row, so the caller's row decides them. The
// GroupId row has only en and adds no language.
std::string BaseSheet(const std::string& firstRow)
{
    return R"({"LangBase_Default": [)" + firstRow + R"(, {"key": "GroupId", "en": "10"}]})";
}

// Device language is used only in some environments, and only if the sheet offers it; otherwise
// the choice is en.
TEST_F(LangFixture, TheLanguageComesFromTheDeviceOnNewerAndroidBuildsAndOnIos)
{
    const std::string withFrench =
        BaseSheet(R"({"key": "FullName", "en": "English", "fr": "Français", "cn": "中文"})");
    const std::string withoutFrench = BaseSheet(R"({"key": "FullName", "en": "English", "cn": "中文"})");
    struct Case
    {
        const char* platform;
        bool editor;
        int versionCode;
        SystemLanguage device;
        // Refers to one of the two strings above, which live as long as the table of cases.
        const std::string& base;
        const char* chosen;
    };
    // On Android the device language counts from version code 88, so 87 gives en. Both Chinese
    // variants map to cn. iOS has no version limit, which is why code 0 still gives cn. The editor
    // and Linux ignore the device, and Japanese or a French missing from the sheet ends in en.
    const Case cases[] = {
        {"Android", false, 88, SystemLanguage::French, withFrench, "fr"},
        {"Android", false, 88, SystemLanguage::French, withoutFrench, "en"},
        {"Android", false, 87, SystemLanguage::French, withFrench, "en"},
        {"Android", false, 88, SystemLanguage::ChineseSimplified, withFrench, "cn"},
        {"Android", true, 88, SystemLanguage::French, withFrench, "en"},
        {"IPhonePlayer", false, 0, SystemLanguage::ChineseTraditional, withFrench, "cn"},
        {"IPhonePlayer", false, 0, SystemLanguage::Japanese, withFrench, "en"},
        {"LinuxPlayer", false, 0, SystemLanguage::French, withFrench, "en"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.versionCode) + " " +
                     ::Engine::SystemLanguageName(c.device));
        NewPackage();
        WriteResource(kBaseFile, c.base);
        // A stored language takes precedence over the device, so the choice of the previous case
        // has to be erased before Initialize.
        PlayerPrefs::DeleteAll();
        ::Engine::Application::SetPlatformName(c.platform);
        ::Engine::Application::SetIsEditor(c.editor);
        ::Engine::Application::SetSystemLanguage(c.device);
        SetVersionCode(c.versionCode);

        LangManager::Initialize();
        // The stored value is checked first because GetLangType can itself store a fallback, which
        // would hide a wrong choice made by Initialize.
        EXPECT_EQ(PlayerPrefs::GetString("LangType"), c.chosen);
        EXPECT_EQ(LangManager::GetLangType(), c.chosen);
    }
}

TEST_F(LangFixture, AnUnreadableVersionCodeMeansEnglish)
{
    // No version code is set in this test, so reading it fails. The device speaks French and the
    // sheets offer fr, yet the result is en.
    WriteDefaultSheets();
    ::Engine::Application::SetPlatformName("Android");
    ::Engine::Application::SetSystemLanguage(SystemLanguage::French);
    LangManager::Initialize();
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "en");
    // Only the start of the message is compared, as the rest depends on the cause of the failure.
    EXPECT_THAT(
        Messages(LogType::Error),
        testing::Contains(testing::StartsWith("Cannot read the app's version code, using English: ")));
}

TEST_F(LangFixture, AStoredLanguageWinsUncheckedUntilGetLangTypeFallsBack)
{
    WriteDefaultSheets();
    // pt is not among the languages of the sheets, so it shows where a stored value is checked and
    // where it is used as it stands.
    PlayerPrefs::SetString("LangType", "pt");
    ::Engine::Application::SetPlatformName("Android");
    ::Engine::Application::SetSystemLanguage(SystemLanguage::French);
    SetVersionCode(88);

    LangManager::Initialize();
    EXPECT_TRUE(Platform::JavaBridge::Calls().empty()) << "the device is not asked";
    ClearLog();
    // The lookup uses pt directly, misses and logs, but leaves the stored value alone.
    EXPECT_EQ(LangManager::GetCurText("1001"), std::nullopt);
    EXPECT_THAT(Messages(LogType::Error),
                ElementsAre("多语言配置错误，未找到相关信息：关键字（1001）语言（pt）类型（Text）"));
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "pt");

    // GetLangType is more than a getter: it finds pt missing from the list, stores en and returns
    // it. From then on the same lookup succeeds.
    EXPECT_EQ(LangManager::GetLangType(), "en");
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "en");
    EXPECT_EQ(LangManager::GetCurText("1001"), "Hello");
}

TEST_F(LangFixture, TheListsFollowTheFirstBaseRowAndASecondStartRebuildsThem)
{
    WriteDefaultSheets();
    LangManager::Initialize();
    std::vector<std::string>& types = LangManager::GetLangTypeList();
    EXPECT_THAT(types, ElementsAre("en", "fr", "cn", "de"));
    // A language without a full name keeps an empty slot, so position 3 means de in both lists.
    // The gap is logged as a missing base entry.
    EXPECT_THAT(LangManager::GetLangFullNameList(), ElementsAre("English", "Français", "中文", std::nullopt));
    EXPECT_THAT(Messages(LogType::Error),
                ElementsAre("多语言配置错误，未找到基础配置：关键字（FullName）语言（de）"));

    LangManager::Initialize();
    // A second start clears and refills the same vector, so the reference taken earlier stays
    // valid and the size is 4, not 8.
    EXPECT_EQ(&LangManager::GetLangTypeList(), &types);
    EXPECT_EQ(types.size(), 4u);
    EXPECT_EQ(LangManager::GetLangFullNameList().size(), 4u);
}

TEST_F(LangFixture, SettingTheLanguageStoresItAndIgnoresIndexesOutsideTheList)
{
    WriteDefaultSheets();
    LangManager::Initialize();

    struct Case
    {
        std::optional<std::string> set;
        const char* current;
    };
    // An empty string and no value both become en, while xx is stored although the sheets do not
    // offer it.
    const Case cases[] = {{"fr", "fr"}, {"", "en"}, {"cn", "cn"}, {std::nullopt, "en"}, {"xx", "xx"}};
    for (const Case& c : cases)
    {
        LangManager::SetLangType(c.set);
        // Read from the preferences, because GetLangType would replace xx with a fallback.
        EXPECT_EQ(PlayerPrefs::GetString("LangType"), c.current) << c.set.value_or("(none)");
    }

    LangManager::SetLangType("fr");
    // The list holds four languages, so 0 to 3 are valid. Both 4 and -1 leave fr in place without
    // an exception.
    LangManager::SetLangTypeByIndex(4);
    LangManager::SetLangTypeByIndex(-1);
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "fr");
    EXPECT_EQ(LangManager::GetCurLangTypeIndex(), 1);
    LangManager::SetLangTypeByIndex(2);
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "cn");
    EXPECT_EQ(LangManager::GetCurLangTypeIndex(), 2);

    // An unknown language gives 0, the same answer as en, so the index alone cannot tell whether a
    // language exists.
    EXPECT_EQ(LangManager::GetLangTypeIndex("xx"), 0);
    EXPECT_EQ(LangManager::GetLangTypeIndex("en"), 0);
    EXPECT_EQ(LangManager::GetLangTypeIndex("de"), 3);
}

TEST_F(LangFixture, LookupsTakeTheFirstRowWithTheKeyThatHasTheLanguage)
{
    WriteDefaultSheets();
    LangManager::Initialize();
    ClearLog();

    EXPECT_EQ(LangManager::GetBaseData("GroupId", "fr"), "11");
    // The search does not stop at the first row with the key: a row lacking the language is passed
    // over for a later one.
    EXPECT_EQ(LangManager::GetText("1001", "fr"), "Salut") << "the first 1001 row has no fr";
    EXPECT_EQ(LangManager::GetText("1001", "en"), "Hello");
    EXPECT_EQ(LangManager::GetText("1003", "en"), "Win %s coins");
    EXPECT_TRUE(Messages(LogType::Error).empty());

    // The value must be a JSON string; a number is treated, and logged, like a missing entry.
    EXPECT_EQ(LangManager::GetText("1002", "en"), std::nullopt) << "a number is no text";
    EXPECT_EQ(LangManager::GetBaseData("GroupId", "de"), std::nullopt);
    EXPECT_EQ(LangManager::GetText("nope", "en"), std::nullopt);
    // Each miss logs exactly one error, in call order. Base lookups use their own wording, while
    // text lookups also name the type.
    EXPECT_THAT(Messages(LogType::Error),
                ElementsAre("多语言配置错误，未找到相关信息：关键字（1002）语言（en）类型（Text）",
                            "多语言配置错误，未找到基础配置：关键字（GroupId）语言（de）",
                            "多语言配置错误，未找到相关信息：关键字（nope）语言（en）类型（Text）"));
}

// What a font request ended in: the loaded object's name, "failed", or nothing.
struct FontOutcome
{
    // One entry per callback, in call order, so a request that calls nothing leaves it empty.
    std::vector<std::string> calls;

    std::function<void(::Engine::Font*)> Legacy()
    {
        // The callbacks capture this, so the outcome must stay in place until the request has
        // finished.
        return [this](::Engine::Font* font) { calls.push_back("font " + font->name()); };
    }
    std::function<void(Platform::TMP_FontAsset*)> Pro()
    {
        return [this](Platform::TMP_FontAsset* font) { calls.push_back("asset " + font->name()); };
    }
    LangManager::OnFailed Failed()
    {
        return [this] { calls.push_back("failed"); };
    }
};

TEST_F(LangFixture, FontsByLanguage)
{
    WriteDefaultSheets();
    WriteResource("Fonts/Lato.ttf", "ttf");
    WriteResource("Fonts/Noto.fontasset", "sdf");
    LangManager::Initialize();
    ClearLog();

    struct Case
    {
        const char* lang;
        bool pro;
        const char* fontKey;
        std::vector<std::string> calls;
        std::vector<std::string> errors;
    };
    // Font1 in en calls nothing and logs nothing, so a caller cannot count on getting one callback
    // or the other. The failures differ in their cause: a file that cannot be loaded, a path
    // without an extension, and a key missing from the base sheet. Each calls the failure callback
    // once and logs one error.
    const Case cases[] = {
        {"en", false, "Font1", {}, {}},
        {"en", true, "Font1", {}, {}},
        {"fr", false, "Font1", {"font Lato"}, {}},
        {"cn", true, "Font1", {"asset Noto"}, {}},
        {"fr", false, "Font3", {"failed"}, {"Load Font3 Failed For Fonts/Missing"}},
        {"de", false, "Font1", {"failed"}, {"Language value of Font1 has no file extension: Fonts/NoExt"}},
        {"en", true, "Font9", {"failed"}, {"多语言配置错误，未找到基础配置：关键字（Font9）语言（en）"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.lang) + " " + c.fontKey + (c.pro ? " pro" : " legacy"));
        LangManager::SetLangType(c.lang);
        // Cleared after the language is set, so that only the font request's own messages are
        // compared.
        ClearLog();
        FontOutcome outcome;
        if (c.pro)
        {
            LangManager::GetProFont(c.fontKey, outcome.Pro(), outcome.Failed());
        }
        else
        {
            LangManager::GetLegacyFont(c.fontKey, outcome.Legacy(), outcome.Failed());
        }
        EXPECT_EQ(outcome.calls, c.calls);
        EXPECT_EQ(Messages(LogType::Error), c.errors);
    }

    // Both callbacks are optional, on the failing path (Font3) as well as the successful one
    // (Font1).
    LangManager::SetLangType("fr");
    LangManager::GetLegacyFont("Font3", nullptr, nullptr);
    LangManager::GetLegacyFont("Font1", nullptr, nullptr);
}

// Loaded resources are remembered by path without extension, so Both.ttf and Both.fontasset share
// one entry. The first request fills it with a Font, and the later request for a font asset finds
// the wrong type and fails, although its file exists.
TEST_F(LangFixture, APathLoadedAsAFontIsNoFontAssetLater)
{
    WriteDefaultSheets();
    WriteResource("Fonts/Both.ttf", "ttf");
    WriteResource("Fonts/Both.fontasset", "sdf");
    LangManager::Initialize();
    LangManager::SetLangType("fr");
    ClearLog();

    FontOutcome outcome;
    LangManager::GetLegacyFont("Font4", outcome.Legacy(), outcome.Failed());
    LangManager::GetProFont("Font5", outcome.Pro(), outcome.Failed());
    EXPECT_THAT(outcome.calls, ElementsAre("font Both", "failed"));
    EXPECT_THAT(Messages(LogType::Error), ElementsAre("Load Font5 Failed For Fonts/Both"));
}

TEST_F(LangFixture, ImagesRunTheCallbacksOncePerMatchingRow)
{
    WriteDefaultSheets();
    // The widths differ so that a texture can be told apart by its size.
    WritePng("Images/BannerA.png", 2, 1);
    WritePng("Images/BannerB.png", 3, 1);
    LangManager::Initialize();
    ClearLog();

    std::vector<std::string> calls;
    auto sprite = [&](::Engine::Sprite* s) { calls.push_back("sprite " + s->name()); };
    auto texture = [&](::Engine::Texture2D* t) { calls.push_back("texture " + std::to_string(t->width())); };
    auto failed = [&] { calls.push_back("failed"); };

    // Each of the two matching rows triggers the callback once, in sheet order. The texture
    // request afterwards still succeeds for the same paths, although they were first loaded as
    // sprites.
    LangManager::GetSprite("banner", "en", sprite, failed);
    LangManager::GetCurTexture("banner", texture, failed);
    EXPECT_THAT(calls, ElementsAre("sprite BannerA", "sprite BannerB", "texture 2", "texture 3"));
    EXPECT_TRUE(Messages(LogType::Error).empty());

    calls.clear();
    // When no row has both the key and the language, neither callback runs, so a caller waiting
    // for the failure callback would wait in vain.
    LangManager::GetSprite("nothing", "en", sprite, failed);
    LangManager::GetSprite("banner", "de", sprite, failed);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Messages(LogType::Error).empty()) << "a missing image key is not logged";

    // Here a row does exist but its image cannot be loaded, or its path has no extension. That
    // counts as a failure, with one callback and one error per row.
    LangManager::GetCurSprite("gone", sprite, failed);
    LangManager::GetTexture("gone", "en", texture, failed);
    LangManager::GetSprite("noext", "en", sprite, failed);
    EXPECT_THAT(calls, ElementsAre("failed", "failed", "failed"));
    EXPECT_THAT(Messages(LogType::Error),
                ElementsAre("Load Sprite Failed For Images/Gone", "Load Texture Failed For Images/Gone",
                            "Language value of noext has no file extension: Images/Banner"));
}

// A failed load is remembered too, so a file that appears later is not noticed.
TEST_F(LangFixture, AMissingResourceIsLookedUpOnce)
{
    WriteDefaultSheets();
    LangManager::Initialize();
    int failures = 0;
    LangManager::GetSprite("gone", "en", nullptr, [&] { ++failures; });
    // The file now exists, yet the next request fails again because the empty entry for its path
    // is found first.
    WritePng("Images/Gone.png", 1, 1);
    LangManager::GetSprite("gone", "en", nullptr, [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    // Checked with ASSERT because at() in the following line would throw without the entry.
    ASSERT_EQ(ResUtils::ResDict().count("Images/Gone"), 1u);
    EXPECT_EQ(ResUtils::ResDict().at("Images/Gone").Get(), nullptr);
    EXPECT_EQ(ResUtils::GetResource<::Engine::Sprite>("Images/Gone"), nullptr);
}

TEST_F(LangFixture, ABrokenSheetIsReportedAndReadsAsEmpty)
{
    struct Case
    {
        const char* file;
        const char* text;  // null: no file
        std::string error;
    };
    // Each case fails at a later step of reading a sheet: finding the file, parsing it, expecting
    // an object, finding the named array, and finding rows in it. An object under the right name
    // is reported just like a missing array.
    const Case cases[] = {
        {kTextFile, nullptr, "Language sheet 'Language/ConfigData/LangCSText' is missing."},
        {kBaseFile, R"({"LangBase_Default": [)",
         "Language sheet 'Language/ConfigData/LangBase' does not parse: "},
        {kBaseFile, R"([1, 2])", "Language sheet 'Language/ConfigData/LangBase' is not a JSON object."},
        {kImageFile, R"({"LangCSImg": []})",
         "Language sheet 'Language/ConfigData/LangCSImg' has no array 'LangCSImg_Default'."},
        {kImageFile, R"({"LangCSImg_Default": {}})",
         "Language sheet 'Language/ConfigData/LangCSImg' has no array 'LangCSImg_Default'."},
        {kBaseFile, R"({"LangBase_Default": []})",
         "Language sheet 'Language/ConfigData/LangBase' has no rows."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        NewPackage();
        // All sheets start out intact and one is then replaced or removed, so the first error must
        // come from that one.
        WriteDefaultSheets();
        std::filesystem::remove(ResourceFile(c.file));
        if (c.text != nullptr)
        {
            WriteResource(c.file, c.text);
        }
        // A language stored by the previous case would otherwise be taken over by Initialize.
        PlayerPrefs::DeleteAll();
        ClearLog();

        LangManager::Initialize();
        std::vector<std::string> errors = Messages(LogType::Error);
        ASSERT_FALSE(errors.empty());
        // Only the beginning is compared, since the parser's own text may follow. Later errors are
        // allowed, because a broken base sheet can cause further misses.
        EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << errors[0];
        // Even without a usable base sheet the language is en rather than empty.
        EXPECT_EQ(LangManager::GetLangType(), "en");
    }
    // With no base rows there are no languages; every lookup then misses.
    EXPECT_TRUE(LangManager::GetLangTypeList().empty());
    ClearLog();
    // This relies on the state left by the last case, the base sheet without rows, so that case
    // has to stay at the end of the table.
    EXPECT_EQ(LangManager::GetCurBaseData("GroupId"), std::nullopt);
    EXPECT_EQ(Messages(LogType::Error).size(), 1u);
}

// Needs no language fixture, as the event touches neither sheets nor preferences.
TEST(LangChangeEventArgsTest, IsPooledAndHasTheBusIdOfItsClass)
{
    // Checked at compile time: a class that no longer meets the pool's requirements would stop the
    // build.
    static_assert(VEX::Kestrel::Core::RefPoolable<LangChangeEventArgs>);
    LangChangeEventArgs args;
    // The id must agree whether asked of an instance, of the class or of the type map; otherwise a
    // handler subscribed by one id would miss events sent with another.
    EXPECT_EQ(args.EventId(), LangChangeEventArgs::TheEventId());
    EXPECT_EQ(VEX::Kestrel::Core::EventIdToTypeMap::GetEventId<LangChangeEventArgs>(), args.EventId());
}

}  // namespace
