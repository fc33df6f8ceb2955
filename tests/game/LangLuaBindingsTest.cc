// Localisation, resources, tables and texts as Lua sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "LangTestSupport.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/game/GameLuaBindingsLang.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"

namespace
{

// Binds the engine, platform, language and shell types into one Lua environment, so the scripts
// can pass objects from one group to functions of another.
class LangLuaTest : public LangTest::LangFixture
{
protected:
    void SetUp() override
    {
        LangFixture::SetUp();
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Platform::RegisterPlatformTypes(lua);
        GameLuaBindingsLang::Register(env);
        RegisterShellTypes(lua);
    }

    // Hands back only the first return value, so a script has to end by returning a string;
    // several results are joined in Lua beforehand.
    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    Script::LuaEnv env;
};

TEST_F(LangLuaTest, TheManagerWithItsConstantsListsAndLookups)
{
    WriteDefaultSheets();
    EXPECT_EQ(
        Run("local M = CS.LangManager\n"
            "return table.concat({M.LANG_TYPE_KEY, M.CONFIG_BASE_FILE, M.CONFIG_CS_TEXT_FILE, "
            "M.CONFIG_CS_IMG_FILE,"
            " M.BASE_SHEET_NAME, M.CS_TEXT_SHEET_NAME, M.CS_IMG_SHEET_NAME}, ' ')"),
        "LangType Language/ConfigData/LangBase Language/ConfigData/LangCSText Language/ConfigData/LangCSImg "
        "LangBase_Default LangCSText_Default LangCSImg_Default");
    // Indexes keep their C++ base of zero, so 1 selects fr, while the lists arrive as ordinary Lua
    // tables that table.concat can join. The missing full name of de becomes an empty string,
    // which explains the comma before the bar, and a lookup without a result becomes nil.
    EXPECT_EQ(Run("local M = CS.LangManager\n"
                  "M.Initialize()\n"
                  "M.SetLangTypeByIndex(1)\n"
                  "return table.concat(M.GetLangTypeList(), ',') .. '|' .. "
                  "table.concat(M.GetLangFullNameList(), ',')"
                  " .. '|' .. M.GetLangType() .. M.GetCurLangTypeIndex() .. '|' .. M.GetCurText('1001')"
                  " .. '|' .. tostring(M.GetText('1003', 'de'))"),
              "en,fr,cn,de|English,Français,中文,|fr1|Salut|nil");
    // nil stands for no language and selects en, as a missing value does in C++.
    EXPECT_EQ(Run("local M = CS.LangManager M.SetLangType(nil) return M.GetLangType()"), "en");
}

TEST_F(LangLuaTest, LuaFunctionsServeAsCallbacks)
{
    WriteDefaultSheets();
    WritePng("Images/BannerA.png", 2, 1);
    WritePng("Images/BannerB.png", 3, 1);
    WriteResource("Fonts/Lato.ttf", "ttf");
    LangManager::Initialize();
    // The list is read as soon as the calls return, so the callbacks must run inside them. Each
    // banner request yields two entries, one per matching row: two sprite names, then the widths 2
    // and 3. The switch to fr comes before the font request because Font1 leads to Lato in that
    // language.
    EXPECT_EQ(Run("local M = CS.LangManager\n"
                  "local seen = {}\n"
                  "M.GetSprite('banner', 'en', function(s) seen[#seen + 1] = s.name end, nil)\n"
                  "M.GetCurTexture('banner', function(t) seen[#seen + 1] = tostring(t.width) end)\n"
                  "M.GetCurSprite('gone', nil, function() seen[#seen + 1] = 'failed' end)\n"
                  "M.SetLangType('fr')\n"
                  "M.GetLegacyFont('Font1', function(f) seen[#seen + 1] = f.name end, nil)\n"
                  "return table.concat(seen, ',')"),
              "BannerA,BannerB,2,3,failed,Lato");
    // An error raised in a Lua callback travels through the C++ lookup and comes out of DoString
    // as a LuaException that keeps its message. The failure callback may be left out altogether.
    EXPECT_THAT([&]
                { env.DoString("CS.LangManager.GetSprite('banner', 'en', function() error('boom') end)"); },
                testing::ThrowsMessage<Script::LuaException>(testing::HasSubstr("boom")));
}

TEST_F(LangLuaTest, ResourcesByTheirClassOrItsName)
{
    WritePng("Images/BannerA.png", 2, 1);
    WriteResource("Tables/note.txt", "a note");
    // The second request names another type but gets the very same sprite, since the path was
    // already loaded; rawequal proves it is one Lua object. A path without a resource gives nil.
    EXPECT_EQ(Run("local R = CS.ResUtils\n"
                  "local s = R.GetResource('Images/BannerA', CS.Engine.Sprite)\n"
                  "local again = R.GetResource('Images/BannerA', 'Engine.TextAsset')\n"
                  "local t = R.GetResource('Tables/note', 'Engine.TextAsset')\n"
                  "return s.name .. ' ' .. tostring(rawequal(s, again)) .. ' ' .. t.text .. ' '"
                  " .. tostring(R.GetResource('Nothing/Here', CS.Engine.Font))"),
              "BannerA true a note nil");
    // Vector2 is not a type that resources can be loaded as, so the name is refused with a Lua
    // error before the path matters.
    EXPECT_EQ(Run("local ok, e = pcall(CS.ResUtils.GetResource, 'x', 'Engine.Vector2') return e"),
              "Unknown resource type 'Engine.Vector2'.");
}

TEST_F(LangLuaTest, TablesAndTextsByIdFromLua)
{
    TableManager* tables = Engine::GameObject::Create("Tables")->AddComponent<TableManager>();
    rawdata::text row;
    row.set_id(7);
    row.set_content("Spin!");
    (*tables->GetTable<rawdata::text_conf>().mutable_texts())[7] = row;
    env.SetGlobal("tables", tables);
    ::Platform::TextMeshProUGUI* pro =
        Engine::GameObject::Create("Pro")->AddComponent<::Platform::TextMeshProUGUI>();
    env.SetGlobal("pro", pro);

    // Id 7 exists and id 8 does not; a missing id yields a placeholder that contains the id
    // instead of an error or nil.
    EXPECT_EQ(Run("local texts = CS.TextManager(tables)\n"
                  "texts:SetTextById(pro, 7)\n"
                  "return texts:GetText(7) .. ' ' .. texts:GetText(8) .. ' ' .. pro.text"),
              "Spin! <NO TEXT 8> Spin!");
    EXPECT_EQ(pro->text(), "Spin!");

    // Lua strings can hold arbitrary bytes, so the serialised table compares exactly. With a
    // single map entry there is no entry order that could vary.
    std::string bytes = tables->GetTable("text_conf").SerializeAsString();
    EXPECT_EQ(Run("return tables:GetTable('text_conf'):ToByteArray()"), bytes);
    // An unknown table name raises a Lua error that contains the name, so pcall returns it as the
    // second value.
    EXPECT_THAT(Run("local ok, e = pcall(tables.GetTable, tables, 'machine_conf') return e"),
                testing::HasSubstr("machine_conf"));
    EXPECT_EQ(Run("return tables.AssetRootDir"), "");
}

TEST_F(LangLuaTest, SetTextByIdTakesTheEngineUiTextToo)
{
    // Binds the UI text class with Object as its base, so the label can be handed to Lua as a
    // typed object.
    Script::ClassBinder<::Engine::Text>(env).Base<::Engine::Object>();
    TableManager* tables = Engine::GameObject::Create("Tables")->AddComponent<TableManager>();
    ::Engine::Text* text = Engine::GameObject::Create("Label")->AddComponent<::Engine::Text>();
    env.SetGlobal("tables", tables);
    env.SetGlobal("label", text);
    // No row 3 exists, so the placeholder is what gets written to the label.
    env.DoString("CS.TextManager(tables):SetTextById(label, 3)");
    EXPECT_EQ(text->text(), "<NO TEXT 3>");
    // A TableManager is neither kind of text; the error names the TextMeshProUGUI type that the
    // argument should have had.
    EXPECT_THAT(
        Run("local ok, e = pcall(function() CS.TextManager(tables):SetTextById(tables, 3) end) return e"),
        testing::HasSubstr("Platform.TextMeshProUGUI"));
}

}  // namespace
