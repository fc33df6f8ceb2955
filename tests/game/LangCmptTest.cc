// The localised components: text with markers and parameters, keys, restore, images, language
// switches while enabled and disabled, and the Lua-driven component's ids and moments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LangTestSupport.h"
#include "StartedLuaGame.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/EventManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/LangChangeEventArgs.h"
#include "kestrel/game/LangCmpt.h"
#include "kestrel/game/LangLuaCmpt.h"
#include "kestrel/game/LangManager.h"

namespace
{

// Key 1001 doubles as the fallback for an empty key. Key 2001 has two markers so that too few,
// enough and too many parameters can be tried, and the plain row holds literal braces that would
// not survive formatting.
const char* const kText = R"({"LangCSText_Default": [
    {"key": "1001", "en": "Hello", "fr": "Salut"},
    {"key": "1003", "en": "Win %s coins", "fr": "Gagnez %s pièces"},
    {"key": "2001", "en": "%s of %s"},
    {"key": "plain", "en": "No {markers} here"}
]})";

// Adds an event bus to the language fixture, so a language switch reaches components the way it
// does in the game: the language is stored first, then the change event is sent.
class LangCmptTest : public LangTest::LangFixture
{
protected:
    void SetUp() override
    {
        LangFixture::SetUp();
        // The sheets must be on disk before LangManager::Initialize, which reads them.
        WriteResource("Language/ConfigData/LangBase.json", LangTest::kDefaultBase);
        WriteResource("Language/ConfigData/LangCSText.json", kText);
        WriteResource("Language/ConfigData/LangCSImg.json", LangTest::kDefaultImage);
        WritePng("Images/BannerA.png", 2, 1);
        WritePng("Images/BannerB.png", 3, 4);
        LangManager::Initialize();
        Engine::GameObject* go = Engine::GameObject::Create("GameEntry");
        // The entry's object stays inactive until the bus is assigned, so nothing on it is
        // activated while eventManager is still unset. The entry itself is disabled because it
        // serves here only as the holder of the bus.
        go->SetActive(false);
        auto* entry = go->AddComponent<KTOV_Lumen::Slot::GameEntry>();
        entry->SetEnabled(false);
        events = Engine::GameObject::Create("Events")->AddComponent<VEX::Kestrel::Engine::EventManager>();
        events->Init();
        entry->eventManager = events;
        go->SetActive(true);
    }

    // A started component on a new object with a UI text.
    LangCmpt* MakeText(const std::string& key, std::vector<std::string> params = {})
    {
        Engine::GameObject* go = Engine::GameObject::Create("Label");
        // Key and parameters are set while the object is inactive; the single frame after
        // activation lets the component start with them and write its first text.
        go->SetActive(false);
        // Each call replaces this pointer, so the expectations look at the label made last.
        text = go->AddComponent<Engine::Text>();
        auto* cmpt = go->AddComponent<LangCmpt>();
        cmpt->CurrentKey = key;
        cmpt->CurrentParams = std::move(params);
        go->SetActive(true);
        Frames(1);
        return cmpt;
    }

    void SwitchTo(const std::string& lang)
    {
        // Storing the language does not by itself refresh a label. The event does, and it is
        // delivered within the call, so tests can check the text without running a frame.
        LangManager::SetLangType(lang);
        events->SendEventNow({}, std::make_unique<LangChangeEventArgs>());
    }

    VEX::Kestrel::Engine::EventManager* events = nullptr;
    Engine::Text* text = nullptr;
};

// Markers are numbered from zero in reading order, so the second %s becomes {1}, whether or not
// anything stands between them.
TEST_F(LangCmptTest, MarkersBecomeFormatItems)
{
    EXPECT_EQ(LangCmpt::RewriteMarkers("Win %s coins in %s"), "Win {0} coins in {1}");
    EXPECT_EQ(LangCmpt::RewriteMarkers("%s%s"), "{0}{1}");
    EXPECT_EQ(LangCmpt::RewriteMarkers("plain"), "plain");
}

TEST_F(LangCmptTest, TextWithAndWithoutParameters)
{
    // No parameters means no formatting step: the marker is rewritten to {0} and then shown
    // unfilled.
    LangCmpt* cmpt = MakeText("1003");
    EXPECT_EQ(text->text(), "Win {0} coins");
    cmpt->ChangeParams(std::vector<std::string>{"5"});
    EXPECT_EQ(text->text(), "Win 5 coins");
    // An empty key is replaced by 1001, and CurrentKey reports the replacement rather than the
    // empty string.
    cmpt->ChangeKey("");
    EXPECT_EQ(cmpt->CurrentKey, "1001");
    EXPECT_EQ(text->text(), "Hello");
    // Without parameters a brace text shows as it is; fewer parameters than markers fail and
    // leave the text.
    cmpt->ChangeKeyAndParams("plain", std::nullopt);
    EXPECT_EQ(text->text(), "No {markers} here");
    // The text becomes "{0} of {1}" and one parameter leaves {1} without a value. The exception
    // comes before the label is written, so the former text stays.
    EXPECT_THROW(cmpt->ChangeKeyAndParams("2001", std::vector<std::string>{"1"}),
                 VEX::Kestrel::Core::FormatException);
    EXPECT_EQ(text->text(), "No {markers} here");
    // Surplus parameters are ignored: "1" and "3" fill the two items and "extra" is dropped.
    cmpt->ChangeKeyAndParams("2001", std::vector<std::string>{"1", "3", "extra"});
    EXPECT_EQ(text->text(), "1 of 3");
    // Restore returns to what the component started with, key 1003 and no parameters, so the
    // unfilled {0} is back.
    cmpt->Restore();
    EXPECT_EQ(text->text(), "Win {0} coins");
}

TEST_F(LangCmptTest, LanguageChangesApplyAtOnceOrWhenEnabledAgain)
{
    LangCmpt* cmpt = MakeText("1001");
    EXPECT_EQ(text->text(), "Hello");
    SwitchTo("fr");
    EXPECT_EQ(text->text(), "Salut");

    // A disabled component does not react to the event, so the label stays French; enabling it
    // notices that the language differs from the one last applied and refreshes.
    cmpt->SetEnabled(false);
    SwitchTo("en");
    EXPECT_EQ(text->text(), "Salut");
    cmpt->SetEnabled(true);
    EXPECT_EQ(text->text(), "Hello");

    // Disabled through two switches that end where it started: nothing to catch up.
    cmpt->SetEnabled(false);
    SwitchTo("fr");
    SwitchTo("en");
    // A sentinel: if enabling refreshed the label although the language is en again, "Hello" would
    // replace it.
    text->SetText("untouched");
    cmpt->SetEnabled(true);
    EXPECT_EQ(text->text(), "untouched");
}

// The banner key has two English rows. Both are applied in sheet order, so the second image, 3 by
// 4, decides the final size.
TEST_F(LangCmptTest, ImagesTakeEveryMatchingRowAndTheNativeSize)
{
    Engine::GameObject* go = Engine::GameObject::Create("Banner");
    go->SetActive(false);
    // sizeDelta belongs to RectTransform, so the object needs one for the size check and its cast.
    go->AddComponent<Engine::RectTransform>();
    auto* image = go->AddComponent<Engine::Image>();
    auto* cmpt = go->AddComponent<LangCmpt>();
    cmpt->CurrentKey = "banner";
    cmpt->UseNativeSize = true;
    go->SetActive(true);
    Frames(1);
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(cmpt->CurrentResType, "Image");
    EXPECT_EQ(dynamic_cast<Engine::RectTransform*>(go->transform())->sizeDelta(), (Engine::Vector2{3, 4}));
}

TEST_F(LangCmptTest, ObjectWithoutTextOrImageLogsTheUnknownType)
{
    // Drops whatever the set-up logged, because the expectation compares the complete list of
    // errors.
    ClearLog();
    Engine::GameObject* go = Engine::GameObject::Create("Empty");
    go->AddComponent<LangCmpt>();
    Frames(1);
    // The brackets for the type are empty because neither a text nor an image was found, and 1001
    // is the key of a component whose key was not set.
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{"多语言配置错误，采用了未知资源类型（），关键字（1001）"});
}

TEST_F(LangCmptTest, LuaDrivenComponentIdsParamsAndMoments)
{
    std::vector<std::string> moments;
    std::vector<LangLuaCmpt*> made;
    for (int i = 0; i < 3; ++i)
    {
        made.push_back(Engine::GameObject::Create("Lua")->AddComponent<LangLuaCmpt>());
    }
    // Ids count up from 1 in order of creation, and GetLangLuaCmpt returns the newest component.
    EXPECT_EQ(made[2]->GetId(), "3");
    EXPECT_EQ(LangManager::GetLangLuaCmpt(), made[2]);
    LangLuaCmpt* cmpt = made[0];
    // Splitting on the semicolon keeps empty pieces, so "a;;b" gives three parameters and joins
    // back unchanged. An empty string means no parameters at all, not one empty parameter.
    cmpt->SetParams("a;;b");
    EXPECT_EQ(cmpt->CurrentParams, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(cmpt->GetParams(), "a;;b");
    cmpt->SetParams("");
    EXPECT_EQ(cmpt->GetParams(), std::nullopt);
    cmpt->SetFuncOnDisable([&] { moments.push_back("disable"); });
    cmpt->SetFuncOnEnable([&] { moments.push_back("enable"); });
    cmpt->SetFuncOnDestroy([&](const std::string& id) { moments.push_back("destroy " + id); });
    cmpt->SetEnabled(false);
    cmpt->SetEnabled(true);
    // Destroying an enabled component runs the disable callback before the destroy callback, which
    // receives the id. The frame lets the destruction take place.
    Engine::Object::Destroy(cmpt->gameObject());
    Frames(1);
    EXPECT_EQ(moments, (std::vector<std::string>{"disable", "enable", "disable", "destroy 1"}));
    Engine::Object::Destroy(made[2]->gameObject());
    Frames(1);
    // Once the newest component is gone the getter gives null; it does not fall back to made[1],
    // which still exists.
    EXPECT_EQ(LangManager::GetLangLuaCmpt(), nullptr);
}

TEST_F(LangCmptTest, CreationAnnouncesTheComponentToTheLuaLanguageManager)
{
    // The script reaches LangManager through CS, so the types are installed before the Lua game
    // starts.
    KTOV_Lumen::Slot::AllTypes::Install();
    GameTest::StartedLuaGame game(R"(
        seen = {}
        local manager = {}
        function manager:CollectLangCmpt()
            local c = CS.LangManager.GetLangLuaCmpt()
            seen[#seen + 1] = c:GetId()
            c:SetParams('x;y')
            c:SetFuncOnDestroy(function(id) seen[#seen + 1] = 'gone ' .. id end)
        end
        LanguageManager = {GetInstance = function() return manager end}
        GameMain = {Start = function() end}
    )");
    // AddComponent itself calls CollectLangCmpt, and by then the component already has its id and
    // is the one GetLangLuaCmpt returns. The parameters set in Lua are therefore visible without a
    // frame.
    auto* cmpt = Engine::GameObject::Create("Lua")->AddComponent<LangLuaCmpt>();
    EXPECT_EQ(cmpt->CurrentParams, (std::vector<std::string>{"x", "y"}));
    // The destroy callback is a Lua function, so the game object has to outlive this destruction.
    Engine::Object::Destroy(cmpt->gameObject());
    Frames(1);
    EXPECT_EQ(game.Eval("return table.concat(seen, ',')"), "1,gone 1");
}

}  // namespace
