// The lobby's mini-game components and the treasure placement test screens in a headless scene:
// chest picks through the main camera, 2D balls, the haptic tap, the placement search and its
// paging. Messages to Lua go to the Lua host's VM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/BoxCollider2D.h"
#include "kestrel/engine/physics/PhysicsEvents.h"
#include "kestrel/engine/physics/Rigidbody2D.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/Haptics.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/ui/BallMove.h"
#include "kestrel/ui/TestTreasureBorn.h"
#include "kestrel/ui/TestTreasureBornNew.h"
#include "kestrel/ui/VibrationController.h"
#include "support/ShellTest.h"
#include "support/SlotManagerScript.h"
#include "ui/ChestRig.h"

namespace UiTesting
{
namespace
{

using Engine::GameObject;
using Engine::LogType;
using Gullwing::RollingOrb::Vibration::VibrationController;
using Board = TreasureBoardScreen::Board;

// Writes a board as text, with commas inside a row and " / " between rows, so that whole boards
// can be compared as one string. SearchFromAPartlyFilledBoardKeepsTheFilledCells cuts the last row
// out at the final slash, so it depends on this separator.
std::string Rows(const Board& board)
{
    std::ostringstream out;
    for (size_t r = 0; r < board.size(); ++r)
    {
        out << (r ? " / " : "");
        for (size_t c = 0; c < board[r].size(); ++c)
        {
            out << (c ? "," : "") << board[r][c];
        }
    }
    return out.str();
}

// A placement screen with its cell template, root, texts and input field.
template <class Screen>
struct ScreenRig
{
    // The template that the screen copies for each board cell; its grey marks cells that received
    // no treasure colour.
    GameObject* cell = nullptr;
    GameObject* root = nullptr;
    Screen* screen = nullptr;
    // This and the next two fields stay null unless Screen is TestTreasureBornNew.
    Engine::Text* info = nullptr;
    Engine::Text* timeCost = nullptr;
    Engine::InputField* input = nullptr;

    // Builds the screen's surroundings and fills its fields, then activates it. Tests that look at
    // the board run a frame first, since the cell copies are made by the screen and not here.
    ScreenRig()
    {
        root = GameObject::Create("Root");
        root->AddComponent<Engine::RectTransform>();
        cell = GameObject::Create("Cell");
        cell->AddComponent<Engine::RectTransform>();
        cell->AddComponent<Engine::Image>()->SetColor({0.5f, 0.5f, 0.5f, 1});
        GameObject* go = GameObject::Create("Screen");
        // Kept inactive while the fields are filled, so the screen does not come alive without its
        // template and root.
        go->SetActive(false);
        screen = go->AddComponent<Screen>();
        screen->block = cell;
        screen->Root = root->transform();
        // As the condition is checked at compile time, a Screen type without these text and input
        // members can still use the rig.
        if constexpr (std::is_same_v<Screen, TestTreasureBornNew>)
        {
            info = GameObject::Create("Info")->AddComponent<Engine::Text>();
            timeCost = GameObject::Create("TimeCost")->AddComponent<Engine::Text>();
            input = GameObject::Create("Goto")->AddComponent<Engine::InputField>();
            screen->txtInfo = info;
            screen->txtTimeCost = timeCost;
            screen->iptGotoNum = input;
        }
        go->SetActive(true);
    }

    // The colour of the cell copy at (row, column).
    Engine::Color ColourAt(int row, int column) const
    {
        // The key is row first, then column. A cell that has no copy makes at() throw, which fails
        // the test.
        return screen->BlockDic.at({row, column})->template GetComponent<Engine::Image>()->color();
    }

    // The board shown, read back from the copies' colours and the screen's id list.
    Board Shown() const
    {
        // Starts as zeros, and each copy overwrites its own cell. A cell without a copy would
        // therefore read 0, which differs from -1 for an empty cell.
        Board board{};
        for (auto& [cell, copy] : screen->BlockDic)
        {
            const Engine::Color colour = copy->template GetComponent<Engine::Image>()->color();
            // Stays -1 when no listed colour matches, the value that the solver's boards hold for
            // an empty cell.
            int id = -1;
            // The two lists run in parallel: the id at place i is drawn in the colour at place i.
            // With ids 1001, 1005, ... a red cell matches place 1 and reads as 1005. The id list
            // must not be longer than the colour list while this runs.
            for (size_t i = 0; i < screen->HasTreasureIdList.size(); ++i)
            {
                if (screen->ClolorList[i] == colour)
                {
                    id = screen->HasTreasureIdList[i];
                }
            }
            board[cell.first][cell.second] = id;
        }
        return board;
    }
};

// Fixture for the lobby components. Tests that check messages to Lua load kSlotManagerScript into
// the VM first and then read the recorded calls through TakeCalls.
class LobbyTest : public ShellTest::ShellFixture
{
protected:
    // Looked up on each use and not cached, so it follows the current LuaManager after
    // RestartPlayer.
    Script::LuaEnv& Vm() { return *LuaManager::Instance()->luaEnv; }
    // The view messages Lua received since the last call.
    std::string TakeCalls()
    {
        // Needs the global calls to be a table, so the script that records calls must have been
        // run in this VM.
        const std::string calls = Vm().DoString("return table.concat(calls, '|')").at(0).As<std::string>();
        // Emptied after reading, so the next check sees just the messages sent in between.
        Vm().DoString("calls = {}");
        return calls;
    }
};

// ---- The table of the lobby's outcomes ----

TEST_F(LobbyTest, EachScenarioEndsAsExpected)
{
    // One scenario: run does its own setup and folds the outcome into a single string, which is
    // compared with expect. The scenario text is used as a label when a row fails.
    struct Row
    {
        const char* scenario;
        std::function<std::string()> run;
        const char* expect;
    };
    const std::vector<Row> rows = {
        {"solver",
         [&]
         {
             ScreenRig<TestTreasureBornNew> rig;
             Frames(1);
             // Counts how often each board occurs in the result list, which holds duplicates.
             std::map<Board, int> seen;
             for (const Board& board : rig.screen->ResultList)
             {
                 ++seen[board];
             }
             // A board is found once for each order in which its five treasures can be placed, 5!
             // = 120 times, and 36 distinct boards x 120 gives the 4320 results.
             const bool even =
                 std::all_of(seen.begin(), seen.end(), [](const auto& e) { return e.second == 120; });
             return std::to_string(rig.screen->ResultList.size()) + " boards, " +
                    std::to_string(seen.size()) + " distinct, " + (even ? "120 each" : "uneven") + "; " +
                    Rows(rig.Shown()) + "; " + rig.info->text();
         },
         "4320 boards, 36 distinct, 120 each; "
         "1001,1001,1005,1005,1005,1005 / 1001,1001,1005,1005,1005,1005 / 1002,1002,-1,1003,1003,1003 / "
         "1004,1004,1004,1003,1003,1003 / 1004,1004,1004,1003,1003,1003 / 1004,1004,1004,1003,1003,1003; "
         "当前是第1个解决方案，共4320个"},
        {"GotoSolution \"4320\", \"0\", \"-3\", \"abc\"",
         [&]
         {
             ScreenRig<TestTreasureBornNew> rig;
             Frames(1);
             std::string out;
             for (const char* typed : {"4320", "0", "-3", "abc"})
             {
                 // Reset before each input, so that text which picks nothing shows up as an
                 // unchanged 7 and not as a leftover of the previous input.
                 rig.screen->solutionIndex = 7;
                 rig.input->SetText(typed);
                 // Typed numbers count from 1 and the index from 0: "4320" gives 4319. "0" and
                 // "-3" would fall below the first solution and end at index 0.
                 rig.screen->GotoSolution();
                 out += std::to_string(rig.screen->solutionIndex) + " ";
             }
             return out + "| " + rig.info->text() + " | " + std::to_string(Messages(LogType::Warning).size());
         },
         // "abc" leaves the index and the text of the last shown solution alone, with a warning.
         "4319 0 0 7 | 当前是第1个解决方案，共4320个 | 1"},
        {"chest tap while TRUE; after FALSE; again",
         [&]
         {
             Vm().DoString(ShellTest::kSlotManagerScript);
             ChestRig rig({"Chest0", "Chest1", "Chest2"});
             Frames(1);
             std::string out;
             Platform::Messenger::Broadcast("MSG_L2C_STEALSTATES_TRUE");
             // While the state is TRUE a tap sends nothing and also leaves the chest pickable, as
             // the same tap after FALSE sends index 1.
             ChestRig::Tap(player(), rig.ScreenPointOf(1));
             out += "[" + TakeCalls() + "] ";
             Platform::Messenger::Broadcast("MSG_L2C_STEALSTATES_FALSE");
             ChestRig::Tap(player(), rig.ScreenPointOf(1));
             out += "[" + TakeCalls() + "] ";
             // The pick before this one switched off the chest's collider, so the same point no
             // longer hits anything.
             ChestRig::Tap(player(), rig.ScreenPointOf(1));
             out += "[" + TakeCalls() + "]";
             return out;
         },
         "[] [true:MSG_C2L_STEALINDEX:integer:1] []"},
        {"OnAddForceBall(0, 5); Impact() off",
         [&]
         {
             GameObject* go = GameObject::Create("Ball");
             auto* body = go->AddComponent<Engine::Rigidbody2D>();
             auto* ball = go->AddComponent<KTOV_Lumen::Slot::BallMove>();
             auto* vibration = GameObject::Create("Vibration")->AddComponent<VibrationController>();
             // The body's mass is left at its default, and an impulse of 5 gives a speed of 5.
             ball->OnAddForceBall(0, 5);
             std::ostringstream out;
             out << body->velocity().x << "," << body->velocity().y << " | ";
             // Vibration was never switched on, so the call list holds the initialisation alone.
             vibration->Impact();
             for (const std::string& call : Platform::Haptics::Calls())
             {
                 out << call << " ";
             }
             return out.str();
         },
         "0,5 | iOSInitializeHaptics "},
    };
    for (const Row& row : rows)
    {
        // Scenarios share one test body, so the player, the log and the messenger are reset
        // between them. The warning count in the GotoSolution row would otherwise include earlier
        // rows, and listeners of an earlier rig could still be registered.
        RestartPlayer();
        ClearLog();
        Platform::Messenger::Cleanup();
        EXPECT_EQ(row.run(), row.expect) << row.scenario;
    }
}

// ---- Chests ----

TEST_F(LobbyTest, ChestPickSendsEveryChildOfTheHitNameOnceAndNothingForEmptySpace)
{
    Vm().DoString(ShellTest::kSlotManagerScript);
    // Two children share a name on purpose: picks are matched by name, and the index sent is the
    // child's position, here 1 and 3.
    ChestRig rig({"Chest0", "Twin", "Chest2", "Twin"});
    Frames(1);

    // No chest lies under this corner point, so the tap hits nothing.
    ChestRig::Tap(player(), {1, 1});
    EXPECT_EQ(TakeCalls(), "");
    // Both children named as the hit object are handled, and both lose their colliders.
    ChestRig::Tap(player(), rig.ScreenPointOf(3));
    EXPECT_EQ(TakeCalls(), "true:MSG_C2L_STEALINDEX:integer:1|true:MSG_C2L_STEALINDEX:integer:3");
    EXPECT_FALSE(rig.ColliderAt(1)->enabled());
    EXPECT_FALSE(rig.ColliderAt(3)->enabled());
    EXPECT_TRUE(rig.ColliderAt(0)->enabled());
    // This chest was never tapped itself, but its collider went off with its namesake's.
    ChestRig::Tap(player(), rig.ScreenPointOf(1));
    EXPECT_EQ(TakeCalls(), "");

    // The component's own switches do what the messages do.
    rig.click->SetBoxStateTrue();
    // Chest 0 still has its collider, so the silence here comes from the switch and not from an
    // earlier pick.
    ChestRig::Tap(player(), rig.ScreenPointOf(0));
    EXPECT_EQ(TakeCalls(), "");
    rig.click->SetBoxStateFalse();
    ChestRig::Tap(player(), rig.ScreenPointOf(0));
    EXPECT_EQ(TakeCalls(), "true:MSG_C2L_STEALINDEX:integer:0");

    // A held finger is one tap, not one per frame.
    player().AddTouches({Engine::Touch{0, rig.ScreenPointOf(2), {}, Engine::TouchPhase::Began, 1}});
    Frames(1);
    player().AddTouches({Engine::Touch{0, rig.ScreenPointOf(2), {}, Engine::TouchPhase::Stationary, 1}});
    // The pick turned the collider off, which alone would stop a second message. Turning it on
    // again means that only the touch phase can keep the held finger from picking twice.
    rig.ColliderAt(2)->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(TakeCalls(), "true:MSG_C2L_STEALINDEX:integer:2");
}

TEST_F(LobbyTest, DestroyedChestSetStopsListeningAndNoMainCameraIsASceneFault)
{
    ChestRig rig({"Chest0"});
    Frames(1);
    EXPECT_TRUE(Platform::Messenger::HasListeners("MSG_L2C_STEALSTATES_TRUE"));
    // Destroys the component alone, so its chests and the camera stay in the scene.
    Engine::Object::DestroyImmediate(rig.click);
    EXPECT_FALSE(Platform::Messenger::HasListeners("MSG_L2C_STEALSTATES_TRUE"));
    EXPECT_FALSE(Platform::Messenger::HasListeners("MSG_L2C_STEALSTATES_FALSE"));
    EXPECT_NO_THROW(Platform::Messenger::Broadcast("MSG_L2C_STEALSTATES_TRUE"));

    GameObject::Create("Lone")->AddComponent<TreasureChestClick>();
    // The main camera is found by its tag, so retagging takes it away without destroying the
    // camera. The lone component then meets the tap with no camera to cast from.
    rig.camera->gameObject()->SetTag("Untagged");
    ChestRig::Tap(player(), {1, 1});
    // Asserted, not just expected, because the next line reads entry 0.
    ASSERT_EQ(Entries(LogType::Exception).size(), 1u);
    EXPECT_THAT(Entries(LogType::Exception)[0].condition, testing::HasSubstr("main camera"));
}

// ---- Balls ----

TEST_F(LobbyTest, BallMoveDrivesItsBodyAndReportsContactsByTheOtherName)
{
    GameObject* go = GameObject::Create("Ball");
    auto* collider = go->AddComponent<Engine::BoxCollider2D>();
    auto* body = go->AddComponent<Engine::Rigidbody2D>();
    body->SetMass(2);
    auto* ball = go->AddComponent<KTOV_Lumen::Slot::BallMove>();
    auto* pocket = GameObject::Create("Pocket")->AddComponent<Engine::BoxCollider2D>();
    Frames(1);

    // An impulse scales with the mass and adds to the motion.
    ball->OnAddForceBall(3, 4);
    // With mass 2, the impulses (3, 4) and (1, 0) add up to (4, 4), which gives the velocity (2,
    // 2).
    ball->OnAddForceBall(1, 0);
    EXPECT_EQ(body->velocity(), (Engine::Vector2{2, 2}));
    ball->OnSleepBall();
    EXPECT_TRUE(body->IsSleeping());
    // Sets the body moving again, so the zero velocity checked below results from the sleep and
    // wake that follow.
    ball->OnAddForceBall(0, 2);
    body->Sleep();
    ball->OnActiveBall();
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->velocity(), (Engine::Vector2{0, 0}));

    // No callbacks set: contacts are ignored.
    Engine::PhysicsEvents::ReportTrigger2D(collider, pocket, Engine::PhysicsEvents::Phase::Enter);
    // Contacts are delivered during a frame. Running it before the callbacks are set lets this
    // contact pass unheard, so it cannot appear in seen later.
    Frames(1);
    std::vector<std::string> seen;
    ball->SetOnLuaTriggerEnter2D([&](const std::string& name) { seen.push_back("trigger:" + name); });
    ball->SetOnLuaCollisionEnter2D([&](const std::string& name) { seen.push_back("collision:" + name); });
    // The pocket comes first in these reports, yet the ball hears the pocket's name and not its
    // own; the order of the two colliders does not matter.
    Engine::PhysicsEvents::ReportCollision2D(pocket, collider, Engine::PhysicsEvents::Phase::Enter, {}, {});
    Engine::PhysicsEvents::ReportTrigger2D(pocket, collider, Engine::PhysicsEvents::Phase::Enter);
    // Stays and exits are not reported.
    Engine::PhysicsEvents::ReportTrigger2D(pocket, collider, Engine::PhysicsEvents::Phase::Exit);
    Engine::PhysicsEvents::ReportCollision2D(pocket, collider, Engine::PhysicsEvents::Phase::Stay, {}, {});
    Frames(1);
    // The collision was reported first, but the trigger is heard first, since a frame delivers
    // triggers before collisions.
    EXPECT_THAT(seen, testing::ElementsAre("trigger:Pocket", "collision:Pocket"));
    EXPECT_TRUE(Entries(LogType::Exception).empty());

    // Without a 2D body every operation is a scene fault.
    auto* bare = GameObject::Create("Bare")->AddComponent<KTOV_Lumen::Slot::BallMove>();
    EXPECT_THROW(bare->OnAddForceBall(0, 1), Engine::EngineException);
    EXPECT_THROW(bare->OnActiveBall(), Engine::EngineException);
    EXPECT_THROW(bare->OnSleepBall(), Engine::EngineException);
}

// ---- Haptics ----

TEST_F(LobbyTest, VibrationInstanceIsTheLastMadeUntilItGoesAndTheLastAliveReleasesTheHaptics)
{
    auto* first = GameObject::Create("First")->AddComponent<VibrationController>();
    auto* second = GameObject::Create("Second")->AddComponent<VibrationController>();
    // Creating a second controller replaces the instance; the first goes on working through its
    // own pointer.
    EXPECT_EQ(VibrationController::instance(), second);
    EXPECT_TRUE(Platform::Haptics::iOSHapticsInitialized());
    first->SetVibrate(true);
    first->Impact();
    // The vibrate switch belongs to each controller. It was set on the first one alone, so this
    // call adds nothing to the haptic calls.
    second->Impact();

    Engine::Object::DestroyImmediate(second->gameObject());
    // The older one does not take over, and the haptics stay up for it.
    EXPECT_EQ(VibrationController::instance(), nullptr);
    // The haptics are released when no controller is left alive, whichever of them is the current
    // instance.
    EXPECT_TRUE(Platform::Haptics::iOSHapticsInitialized());
    first->Impact();
    Engine::Object::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(Platform::Haptics::iOSHapticsInitialized());
    // Each controller initialises, which makes two entries; the two LightImpact calls both come
    // from the first controller; and the single release follows the destruction of the last one.
    EXPECT_THAT(Platform::Haptics::Calls(),
                testing::ElementsAre("iOSInitializeHaptics", "iOSInitializeHaptics", "Haptic(LightImpact)",
                                     "Haptic(LightImpact)", "iOSReleaseHaptics"));

    // An older one destroyed first leaves the instance alone.
    auto* third = GameObject::Create("Third")->AddComponent<VibrationController>();
    auto* fourth = GameObject::Create("Fourth")->AddComponent<VibrationController>();
    // Destroying a controller clears the instance only if it is the instance, and here that is the
    // fourth.
    Engine::Object::DestroyImmediate(third->gameObject());
    EXPECT_EQ(VibrationController::instance(), fourth);
    EXPECT_TRUE(Platform::Haptics::iOSHapticsInitialized());
}

// ---- Placement screens ----

TEST_F(LobbyTest, PagingWrapsToTheFirstAndColoursStayWithTheirIds)
{
    ScreenRig<TestTreasureBornNew> rig;
    Frames(1);
    // A reference to the screen's own list, so it becomes empty when ResultList is cleared near
    // the end of the test.
    const std::vector<Board>& results = rig.screen->ResultList;
    const int last = static_cast<int>(results.size()) - 1;
    struct Step
    {
        int from;
        bool isNext;
        int to;
    };
    // Paging back from the first solution stays at 0, while paging on from the last, 4319, wraps
    // to 0. Paging is therefore not circular in both directions.
    const Step steps[] = {
        {0, false, 0}, {0, true, 1}, {5, false, 4}, {last, true, 0}, {last, false, last - 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.from << (step.isNext ? " next" : " previous"));
        // ChangeSolution moves on from the current index, so each step sets its own start and does
        // not depend on the step before.
        rig.screen->solutionIndex = step.from;
        rig.screen->ChangeSolution(step.isNext);
        EXPECT_EQ(rig.screen->solutionIndex, step.to);
        // Compares what is drawn, read back from the colours, with the stored board, so an index
        // that moved without a redraw would fail here.
        EXPECT_EQ(rig.Shown(), results[static_cast<size_t>(step.to)]);
        EXPECT_EQ(rig.info->text(), "当前是第" + std::to_string(step.to + 1) + "个解决方案，共4320个");
    }
    // The first board met the colours green, red, blue, cyan, magenta in that order.
    EXPECT_THAT(rig.screen->HasTreasureIdList, testing::ElementsAre(1001, 1005, 1002, 1003, 1004));
    // The last step left the index at 4318, so this shows the final board, 4319.
    rig.screen->ChangeSolution(true);
    const Board& shown = results[static_cast<size_t>(rig.screen->solutionIndex)];
    for (int r = 0; r < 6; ++r)
    {
        for (int c = 0; c < 6; ++c)
        {
            // Red belongs to 1005 because it was met second in the first board. It must stay red
            // here, wherever it now lies and whichever id comes second in this board.
            if (shown[r][c] == 1005)
            {
                EXPECT_EQ(rig.ColourAt(r, c), (Engine::Color{1, 0, 0, 1})) << r << "," << c;
            }
        }
    }
    EXPECT_EQ(rig.screen->BlockDic.size(), 36u);
    // The five steps and the extra page turn redraw six times without a frame in between. Each
    // redraw leaves 36 old copies under the root beside the 36 current ones, 252 in all, while
    // BlockDic holds just the current ones.
    EXPECT_EQ(rig.root->transform()->childCount(), 36 + 36 * 6);  // destroyed copies go at the frame's end
    Frames(1);
    EXPECT_EQ(rig.root->transform()->childCount(), 36);
    // The template itself is hidden, so only its copies are seen.
    EXPECT_FALSE(rig.cell->activeSelf());
    EXPECT_TRUE(rig.timeCost->text().starts_with("计算耗时："));
    // The search writes its start and end lines at error level, so they are looked for there.
    EXPECT_THAT(Messages(LogType::Error),
                testing::ElementsAre(testing::StartsWith("开始..."), testing::StartsWith("结束...4320...")));

    // Input that picks nothing: empty text, and any text while there are no solutions.
    rig.screen->solutionIndex = 9;
    rig.input->SetText("");
    rig.screen->GotoSolution();
    // With no solutions, "2" has nothing to select and paging has nowhere to go, so the index
    // stays at 9.
    rig.screen->ResultList.clear();
    rig.input->SetText("2");
    rig.screen->GotoSolution();
    rig.screen->ChangeSolution(true);
    EXPECT_EQ(rig.screen->solutionIndex, 9);
}

TEST_F(LobbyTest, CellsAreNamedAndPlacedByRowAndColumnAndLateIdsKeepTheTemplateColour)
{
    ScreenRig<TestTreasureBorn> rig;
    Frames(1);
    ASSERT_EQ(rig.screen->BlockDic.size(), 36u);
    GameObject* corner = rig.screen->BlockDic.at({1, 4}).Get();
    // The name puts the key's second number first and counts from 1, so (1, 4) becomes 5x2. In the
    // position, the row gives x = 1 x 120 and the column gives y = -4 x 120.
    EXPECT_EQ(corner->name(), "block5x2");
    EXPECT_EQ(corner->GetComponent<Engine::RectTransform>()->anchoredPosition(),
              (Engine::Vector2{120, -480}));
    EXPECT_EQ(corner->transform()->parent(), rig.root->transform());
    EXPECT_EQ(rig.Shown(), TestTreasureBorn::FixedBoard());
    EXPECT_THAT(rig.screen->HasTreasureIdList, testing::ElementsAre(1001, 1002, 1003));
    EXPECT_EQ(rig.ColourAt(0, 1), (Engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(rig.ColourAt(2, 3), (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(rig.ColourAt(5, 0), (Engine::Color{0, 0, 1, 1}));
    // The fixed board has no treasure at (0, 0), so the copy keeps the template's grey.
    EXPECT_EQ(rig.ColourAt(0, 0), (Engine::Color{0.5f, 0.5f, 0.5f, 1}));

    // Places 3 to 6 take the last colours; the eighth id and later keep the template's.
    rig.screen->HasTreasureIdList = {1, 2, 3, 4, 5, 6, 7, 8};
    GameObject* cell = rig.screen->BlockDic.at({0, 0}).Get();
    // The second argument is an id and not a place. Id 6 is sixth in the list and takes the sixth
    // colour, and id 7 takes the seventh.
    rig.screen->SetTreasureVisual(cell, 6);
    EXPECT_EQ(cell->GetComponent<Engine::Image>()->color(), (Engine::Color{1, 0.9215686f, 0.0156863f, 1}));
    rig.screen->SetTreasureVisual(cell, 7);
    EXPECT_EQ(cell->GetComponent<Engine::Image>()->color(), (Engine::Color{0, 0, 0, 1}));
    // Id 8 is listed but has no colour left, and 99 is not listed at all. Both calls leave the
    // image as it was, so the cell still shows the black from id 7.
    rig.screen->SetTreasureVisual(cell, 8);
    rig.screen->SetTreasureVisual(cell, 99);
    EXPECT_EQ(cell->GetComponent<Engine::Image>()->color(), (Engine::Color{0, 0, 0, 1}));

    // The dictionary is emptied at once, but the copies leave the root at the end of the frame,
    // hence the frame before the child count is checked.
    rig.screen->ClearAllBlocks();
    EXPECT_TRUE(rig.screen->BlockDic.empty());
    Frames(1);
    EXPECT_EQ(rig.root->transform()->childCount(), 0);
}

TEST_F(LobbyTest, SearchFromAPartlyFilledBoardKeepsTheFilledCells)
{
    ScreenRig<TestTreasureBornNew> rig;
    // Board has no initial values here, so the loop below marks each cell free with -1 before some
    // are taken.
    Board board;
    for (auto& row : board)
    {
        row.fill(-1);
    }
    // Two 1 x 3 treasures on a board whose rows 0 to 4 are taken: only the last row is left.
    for (int r = 0; r < 5; ++r)
    {
        // Any value other than -1 counts as taken, so an id that matches no treasure will do.
        board[r].fill(7);
    }
    // Each treasure is given as id, rows, columns. The board is passed in directly, so this search
    // does not depend on the screen's own results.
    const std::vector<Board> found = rig.screen->SolveSudoku(board, {{1, 1, 3}, {2, 1, 3}});
    // Each arrangement once per placing order, as the recursion completes them.
    std::vector<std::string> lastRows;
    for (const Board& b : found)
    {
        const std::string rows = Rows(b);
        // Skips the slash and the space after it, which leaves the last row's text.
        lastRows.push_back(rows.substr(rows.rfind('/') + 2));
        EXPECT_EQ(b[4][5], 7);
    }
    // Treasure 1 goes first, on the left and then on the right, with treasure 2 in the remaining
    // gap; then treasure 2 goes first in the same way. A start in the middle leaves no gap of
    // three, so there are 2 arrangements x 2 orders = 4 boards.
    EXPECT_THAT(lastRows, testing::ElementsAre("1,1,1,2,2,2", "2,2,2,1,1,1", "2,2,2,1,1,1", "1,1,1,2,2,2"));
    // A treasure that fits nowhere gives nothing.
    EXPECT_TRUE(rig.screen->SolveSudoku(board, {{1, 2, 1}}).empty());
}

}  // namespace
}  // namespace UiTesting
