// SimpleDialog: nothing without the composition root, the network-error panel before the game
// starts, GameMain.OpenDialog with its eight arguments after, and Lua errors logged not thrown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "StartedLuaGame.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/SimpleDialog.h"
#include "support/ShellTest.h"

namespace
{

// Records every call of GameMain.OpenDialog; the actions are kept so Lua can press the buttons.
constexpr const char* kGameMain = R"(
GameMain = { calls = 0 }
function GameMain.Start() end
function GameMain.OpenDialog(mode, title, content, confirmText, cancelText, onConfirm, onCancel, clearStack)
    GameMain.calls = GameMain.calls + 1
    GameMain.last = table.concat({ math.type(mode), tostring(mode), title, content, confirmText, cancelText,
                                   type(onConfirm), type(onCancel), tostring(clearStack) }, "|")
    GameMain.onConfirm = onConfirm
    GameMain.onCancel = onCancel
end
return GameMain
)";

class SimpleDialogTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        panel = Engine::GameObject::Create("NetworkError");
        panel->SetActive(false);
    }

    // The composition root (never started) and the launch with its network-error panel.
    void MakeRootAndLaunch()
    {
        Engine::GameObject* root = Engine::GameObject::Create("GameEntry");
        root->SetActive(false);
        root->AddComponent<KTOV_Lumen::Slot::GameEntry>()->SetEnabled(false);
        root->SetActive(true);
        GameLaunch* launch = Engine::GameObject::Create("Launch")->AddComponent<GameLaunch>();
        launch->SetEnabled(false);
        launch->m_errorDialog = panel;
    }

    static SimpleDialogData Data()
    {
        SimpleDialogData data;
        data.Title = "Title 3";
        data.Content = "Content 7";
        data.Mode = SimpleDialogMode::TwoButtons;
        data.ConfirmText = "Retry";
        data.CancelText = "Quit";
        return data;
    }

    Engine::GameObject* panel = nullptr;
};

TEST_F(SimpleDialogTest, WithoutTheCompositionRootNothingHappens)
{
    GameLaunch* launch = Engine::GameObject::Create("Launch")->AddComponent<GameLaunch>();
    launch->SetEnabled(false);
    launch->m_errorDialog = panel;
    SimpleDialog::Show(Data(), false);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(SimpleDialogTest, BeforeTheGameStartsItShowsTheNetworkErrorPanelAndNeverCallsLua)
{
    MakeRootAndLaunch();
    GameTest::StartedLuaGame game(kGameMain, /*start=*/false);
    // GameMain and its OpenDialog exist; only the game has not started.
    game.host->SafeDoString(std::string(kGameMain).substr(0, std::string(kGameMain).rfind("return")));
    ASSERT_EQ(game.Eval("return type(GameMain.OpenDialog)"), "function");
    bool confirmed = false;
    SimpleDialogData data = Data();
    data.OnClickConfirmButton = [&] { confirmed = true; };

    SimpleDialog::Show(data, true);

    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(game.Eval("return tostring(GameMain.calls)"), "0");
    EXPECT_FALSE(confirmed);
}

TEST_F(SimpleDialogTest, AfterTheGameStartsLuaGetsTheEightArgumentsInOrder)
{
    MakeRootAndLaunch();
    GameTest::StartedLuaGame game(kGameMain);
    int confirmed = 0;
    SimpleDialogData data = Data();
    data.OnClickConfirmButton = [&] { ++confirmed; };

    SimpleDialog::Show(data, true);

    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(game.Eval("return GameMain.last"), "integer|2|Title 3|Content 7|Retry|Quit|function|nil|true");
    // The confirm action is a plain Lua function that runs the C++ action.
    game.host->SafeDoString("GameMain.onConfirm() GameMain.onConfirm()");
    EXPECT_EQ(confirmed, 2);

    data.Mode = SimpleDialogMode::OneConfirmButton;
    data.OnClickCancelButton = [] {};
    SimpleDialog::Show(data, false);
    EXPECT_EQ(game.Eval("return GameMain.last"),
              "integer|0|Title 3|Content 7|Retry|Quit|function|function|false");
}

TEST_F(SimpleDialogTest, AnErrorOfTheActionComesBackToLuaAsAnError)
{
    MakeRootAndLaunch();
    GameTest::StartedLuaGame game(kGameMain);
    SimpleDialogData data = Data();
    data.OnClickConfirmButton = [] { throw std::runtime_error("no retry now"); };
    SimpleDialog::Show(data, false);
    EXPECT_EQ(game.Eval("local ok, e = pcall(GameMain.onConfirm) return tostring(ok) .. ' ' .. tostring(e)"),
              "false no retry now");
}

TEST_F(SimpleDialogTest, LuaErrorsInTheDialogAreLoggedNotThrown)
{
    MakeRootAndLaunch();
    GameTest::StartedLuaGame game(R"(
GameMain = {}
function GameMain.Start() end
function GameMain.OpenDialog() error("dialog layer missing") end
return GameMain
)");
    EXPECT_NO_THROW(SimpleDialog::Show(Data(), false));
    EXPECT_THAT(Messages(Engine::LogType::Error),
                testing::Contains(testing::HasSubstr("dialog layer missing")));

    // No OpenDialog at all: the same.
    game.host->SafeDoString("GameMain.OpenDialog = nil");
    const size_t before = Messages(Engine::LogType::Error).size();
    EXPECT_NO_THROW(SimpleDialog::Show(Data(), false));
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), before + 1);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
