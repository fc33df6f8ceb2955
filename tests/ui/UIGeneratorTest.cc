// The view generator: its template compiler, the file it writes for a view, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/ui/LuaTextTemplate.h"
#include "kestrel/ui/UIGenerator.h"
#include "kestrel/ui/ViewHolder.h"
#include "support/EngineTest.h"

namespace UiTesting
{

using Engine::GameObject;
using KTOV_Lumen::Slot::LuaComponmentTpl;
using KTOV_Lumen::Slot::LuaTextTemplate;
using KTOV_Lumen::Slot::UIGenerator;
using KTOV_Lumen::Slot::ViewHolder;

namespace
{

// Compiles the template to Lua source and runs that chunk, which returns a function from a table
// of variables to the finished text. setup is the body of a Lua function that returns those
// variables. Their metatable falls back to _G, so a template can read globals such as math, while
// what it assigns lands in the variables.
std::string Render(const std::string& text, const std::string& setup = "return {}")
{
    // Declared first and so destroyed last, after fn and vars, which hold values of this VM.
    Script::LuaEnv env;
    // The "@" tells Lua that the chunk name is a file name, so errors begin with "case:" and the
    // line.
    auto fn = env.DoString(LuaTextTemplate::Compile(text, "case"), "@case").at(0).As<Script::LuaFunction>();
    auto vars =
        env.DoString("local v = (function() " + setup + " end)() return setmetatable(v, {__index = _G})")
            .at(0)
            .As<Script::LuaTable>();
    return fn.Call<std::string>(vars);
}

// Opens in binary mode so that line ends arrive unchanged. A file that cannot be opened reads as
// an empty string, which then fails the comparison in the test.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(LuaTextTemplateTest, RendersTextExpressionsAndCode)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string setup;
        std::string expected;
    };
    // Template text is carried in a Lua chunk, so quotes, backslashes, long brackets and control
    // characters must survive it. In the loop case n = 2 gives two item lines, and the lines
    // holding only the for and end tags vanish with their indentation and line end. A tag that
    // shares its line with text removes only itself. A nil expression prints as "nil".
    const std::vector<Case> cases = {
        {"plain text with Lua's own quoting characters", "a \"q\" \\n [[x]] ]] \t\x01 {x} {", "return {}",
         "a \"q\" \\n [[x]] ]] \t\x01 {x} {"},
        {"expressions see the variables and the globals",
         "{{ name }}: {{ #name }} {{ math.max(2, 3) }} {{ none }}", "return {name = 'Main'}",
         "Main: 4 3 nil"},
        {"a code tag alone on its line leaves no line",
         "begin\n  {% for i = 1, n do %}\n  item {{ i }}\n  {% end %}\nend\n", "return {n = 2}",
         "begin\n  item 1\n  item 2\nend\n"},
        {"the same with CRLF lines", "a\r\n{% if yes then %}\r\nb\r\n{% end %}\r\nc", "return {yes = true}",
         "a\r\nb\r\nc"},
        {"a code tag among text keeps the line", "x{% local y = 1 %}y{{ y }}\n", "return {}", "xy1\n"},
        {"literal tag openers", "{{ '{{' }} {{ '{%' }}", "return {}", "{{ {%"},
        {"assignments stay in the variables", "{% count = 3 %}{{ count }}", "return {}", "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Render(c.text, c.setup), c.expected);
    }
}

TEST(LuaTextTemplateTest, ErrorsPointIntoTheTemplate)
{
    try
    {
        Render("line 1\n{{ 'x' }}\n{{ nil .. 'y' }}\n");
        FAIL() << "no error";
    }
    catch (const Script::LuaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("case:3:"), std::string::npos) << e.what();
    }
    // An unclosed tag is found by the template compiler itself, before any Lua runs. The message
    // names the template and the line where the tag was opened, for both kinds of tag.
    for (const char* open : {"a\n{{ x", "a\nb {% if x then"})
    {
        try
        {
            LuaTextTemplate::Compile(open, "Open");
            FAIL() << "no error for " << open;
        }
        catch (const VEX::Kestrel::Core::FormatException& e)
        {
            EXPECT_NE(std::string(e.what()).find("Template 'Open': "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("opened on line 2 is not closed."), std::string::npos)
                << e.what();
        }
    }
}

TEST(UIGeneratorNameTest, ViewNamesComeFromTheObjectName)
{
    // The object prefix for "go" and the suffix "_View" are cut: "m_go_Main_View" gives "Main".
    // "MainView" has no underscore before View and stays whole, and the "m_btn_" prefix is not
    // cut. Since the result becomes a file name, separators, "..", an empty name and a NUL
    // character give no name at all.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"m_go_Main_View", "Main"},
        {"MainView", "MainView"},
        {"m_go_ShopView", "ShopView"},
        {"m__go__Shop", "Shop"},
        {"m_btn_Close", "m_btn_Close"},
        {"m_go_a/b", std::nullopt},
        {"../Up", std::nullopt},
        {"m_go_..", std::nullopt},
        {"a..b", std::nullopt},
        {"a\\b", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, expected] : cases)
    {
        EXPECT_EQ(UIGenerator::ViewName(name), expected) << name;
    }
}

// Runs the generator inside a project folder under root(), with a small template and a Lua module
// that the template requires. The tests compare the files written under kLuaOutputPath and the log
// lines.
class UIGeneratorTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The current directory belongs to the whole process, so it is kept here and put back in
        // TearDown, which runs even when a test has failed.
        m_Before = std::filesystem::current_path();
        std::filesystem::create_directories(root() / "project");
        std::filesystem::current_path(root() / "project");
        // Maps the number of a widget type to the holder's list of that type; a number without an
        // entry is printed as it is.
        WriteResource("UIGenerator/UILuaTemplateCommon.txt", R"(
local M = {}
local kinds = {[0] = 'SceneObjects', [2] = 'Texts', [4] = 'Buttons'}
function M.List(ctype) return kinds[ctype] or tostring(ctype) end
return M
)");
        // The base template loads the module above by its bare name. It then writes one line for
        // each widget, built from its name, its list and its index there.
        WriteResource("UIGenerator/UIBaseTpl.txt",
                      "{% local common = require('UILuaTemplateCommon') %}\n"
                      "-- {{ uiSceneObject.name }}\n"
                      "local Gen = {}\n"
                      "function Gen.Bind(h)\n"
                      "    {% for _, d in ipairs(widgetDatas) do %}\n"
                      "    Gen.{{ d.CName }} = h.{{ common.List(d.CType) }}:get_Item({{ d.CIndex }})\n"
                      "    {% end %}\n"
                      "end\n"
                      "return Gen\n");
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_Before);
        EngineTest::TearDown();
    }

    // Takes the view name, not the object name: "m_go_Main_View" is written to Main_gen.lua.
    static std::filesystem::path Output(const std::string& name)
    {
        return std::filesystem::path(UIGenerator::kLuaOutputPath) / (name + "_gen.lua");
    }

    std::filesystem::path m_Before;
};

TEST_F(UIGeneratorTest, AViewWritesItsBindingFileFromTheProjectTemplate)
{
    GameObject* view = GameObject::Create("m_go_Main_View");
    auto* holder = view->AddComponent<ViewHolder>();
    GameObject* close = GameObject::Create("m_btn_Close");
    close->transform()->SetParent(view->transform(), false);
    close->AddComponent<Engine::Button>();
    GameObject* panel = GameObject::Create("m_go_Panel");
    panel->transform()->SetParent(view->transform(), false);
    GameObject* title = GameObject::Create("m_txt_Title");
    title->transform()->SetParent(panel->transform(), false);
    title->AddComponent<Engine::Text>();
    GameObject* note = GameObject::Create("m_txt_Note");
    note->transform()->SetParent(panel->transform(), false);
    note->AddComponent<Engine::Text>();
    holder->ParseUI(view->transform());
    // The empty entry moves the title from index 0 to 1 and the note to 2. The generated code has
    // to use these positions, since it reads the same list at run time, and must write no line for
    // the empty entry.
    holder->Texts.insert(holder->Texts.begin(), nullptr);  // an empty entry keeps its position

    holder->GeneratorUI();

    // The lines do not follow the tree: m_go_Panel comes before m_btn_Close, although the button
    // is the view's first child.
    EXPECT_EQ(ReadFile(Output("Main")),
              "-- m_go_Main_View\n"
              "local Gen = {}\n"
              "function Gen.Bind(h)\n"
              "    Gen.m_go_Panel = h.SceneObjects:get_Item(0)\n"
              "    Gen.m_btn_Close = h.Buttons:get_Item(0)\n"
              "    Gen.m_txt_Title = h.Texts:get_Item(1)\n"
              "    Gen.m_txt_Note = h.Texts:get_Item(2)\n"
              "end\n"
              "return Gen\n");
    EXPECT_EQ(Messages(Engine::LogType::Log),
              (std::vector<std::string>{"enter GenOneUI", "GenOne Complete:m_go_Main_View"}));
    // Exactly one entry in the folder, so nothing else was left beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UIGenerator::kLuaOutputPath),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(UIGeneratorTest, ATemplateCompilesOnceAndAFailureKeepsTheOldFile)
{
    GameObject* main = GameObject::Create("m_go_Main_View");
    GameObject* shop = GameObject::Create("ShopView");
    const std::vector<KTOV_Lumen::Slot::UIComponmentData> none;
    // A template is a name and its text, and the name is the key under which the compiled form is
    // kept.
    UIGenerator::GeneratorUIFile(main, none, {"Short", "first {{ uiSceneObject.name }}"});
    // The same name with another text: the compiled first one serves.
    UIGenerator::GeneratorUIFile(shop, none, {"Short", "second {{ uiSceneObject.name }}"});
    EXPECT_EQ(ReadFile(Output("Main")), "first m_go_Main_View");
    EXPECT_EQ(ReadFile(Output("ShopView")), "first ShopView");

    ClearLog();
    // This one compiles and fails only while it runs, after some text was already produced. Such
    // an error is logged with its stack and not thrown.
    UIGenerator::GeneratorUIFile(main, none, {"Failing", "partial {{ uiSceneObject.name .. nil }}"});
    const auto errors = Messages(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix, because the rest of the message comes from Lua.
    EXPECT_EQ(errors[0].rfind("gen wrap file fail! err=Failing:1: attempt to concatenate", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find(", stack=stack traceback:"), std::string::npos) << errors[0];
    // Failures before the template can run are thrown: an unclosed tag by the template compiler,
    // and broken Lua inside well-formed tags by the Lua compiler.
    EXPECT_THROW(UIGenerator::GeneratorUIFile(main, none, {"Unclosed", "{{ uiSceneObject"}),
                 VEX::Kestrel::Core::FormatException);
    EXPECT_THROW(UIGenerator::GeneratorUIFile(main, none, {"BadLua", "{% if then %}"}), Script::LuaException);
    // The file of the first run is still whole after all three failures.
    EXPECT_EQ(ReadFile(Output("Main")), "first m_go_Main_View");

    ClearLog();
    // Once "m_go_" is cut, the name still holds path separators, so ViewName gives none and the
    // generator logs an error and writes nothing.
    GameObject* sneaky = GameObject::Create("m_go_../../Escape");
    UIGenerator::GeneratorUIFile(sneaky, none, {"Short", ""});
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{
                  "UIGenerator: the view name of 'm_go_../../Escape' is not a plain file name."});
    // Still only the files of Main and ShopView.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UIGenerator::kLuaOutputPath),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_FALSE(std::filesystem::exists(root() / "Escape_gen.lua"));
}

}  // namespace UiTesting
