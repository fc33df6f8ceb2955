// The debugger overlay: the console's cap, kinds, counts, filters and time stamps, the window tree's
// registration and path selection, the icon and full windows as drawn, the frame rate, the saved
// layout, the recent-log copy, the memory sample and the wiring by the composition root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/DefaultLogCallbackRegistrar.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/DebuggerComponent.InformationWindows.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/UIDebuggerWindow.h"
#include "support/EngineTest.h"

namespace
{

using ::Engine::GUI;
using ::Engine::GUIControl;
using ::Engine::GUIDrawn;
using ::Engine::LogType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VEX::Kestrel::Engine::DebuggerActiveWindowType;
using VEX::Kestrel::Engine::DebuggerComponent;
using VEX::Kestrel::Engine::IDebuggerWindow;
using VEX::Kestrel::Engine::IDebuggerWindowGroup;
using Console = DebuggerComponent::ConsoleWindow;
using LogNode = DebuggerComponent::LogNode;

// A window that records what the tree does to it.
class ProbeWindow final : public IDebuggerWindow
{
public:
    // Calls are kept in order of arrival, so tests can check the sequence as well as the presence
    // of a call.
    std::vector<std::string> calls;
    void Initialize(const std::vector<std::any>& args) override
    {
        // Only the number of arguments is kept: a registration with two values is recorded as
        // "Initialize 2".
        calls.push_back("Initialize " + std::to_string(args.size()));
    }
    void Shutdown() override { calls.push_back("Shutdown"); }
    void OnEnter() override { calls.push_back("OnEnter"); }
    void OnLeave() override { calls.push_back("OnLeave"); }
    // Both times are dropped, so the record stays the same whatever the frame length was.
    void OnUpdate(float, float) override { calls.push_back("OnUpdate"); }
    void OnDraw() override { calls.push_back("OnDraw"); }
};

class DebuggerTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Runs after the base set-up and before the test body, so the types are installed before
        // any test adds a component or sets a field by its path.
        KTOV_Lumen::Slot::AllTypes::Install();
    }

    // A shown overlay over a started log collection and pool module, its scene start run.
    DebuggerComponent& Make(DebuggerActiveWindowType active = DebuggerActiveWindowType::Open,
                            int poolCapacity = 512)
    {
        ::Engine::GameObject* go = ::Engine::GameObject::Create("Debugger");
        // The collection gets its registrar before Init(), and both modules are ready before the
        // overlay is handed either of them.
        logs = go->AddComponent<VEX::Kestrel::Engine::LogCollectionManager>();
        logs->SetLogCallbackRegistrar(std::make_shared<VEX::Kestrel::Engine::DefaultLogCallbackRegistrar>());
        logs->Init();
        pools = go->AddComponent<VEX::Kestrel::Engine::RefPoolManager>();
        pools->Init();
        debugger = go->AddComponent<DebuggerComponent>();
        // Set before the frame below, because the start is where the overlay takes on its mode. A
        // test that wants another mode passes it to Make() instead of changing it later.
        debugger->m_ActiveWindow = active;
        // The same pool is kept in the fixture, so tests can compare its statistics with what the
        // console holds.
        pool = pools->Add<LogNode>(poolCapacity);
        debugger->SetLogNodePool(pool);
        debugger->SetLogCollectionManager(logs);
        // One frame runs the component's start and a first GUI pass, so tests can read drawn
        // controls and register windows as soon as Make() returns.
        Frames(1);
        return *debugger;
    }

    // The pointers lead into the last pass itself. Use them before the next frame draws, and take
    // Texts() when a value must outlive it.
    static std::vector<const GUIDrawn*> Drawn(GUIControl control)
    {
        std::vector<const GUIDrawn*> found;
        for (const GUIDrawn& drawn : GUI::LastPass())
        {
            if (drawn.control == control)
            {
                found.push_back(&drawn);
            }
        }
        return found;
    }

    // Copies the strings, in drawing order, so the result stays valid after further frames.
    static std::vector<std::string> Texts(GUIControl control)
    {
        std::vector<std::string> texts;
        for (const GUIDrawn* drawn : Drawn(control))
        {
            texts.push_back(drawn->text);
        }
        return texts;
    }

    // The tool bars of the full window, top level first.
    static std::vector<std::vector<std::string>> Toolbars()
    {
        std::vector<std::vector<std::string>> bars;
        for (const GUIDrawn* drawn : Drawn(GUIControl::Toolbar))
        {
            bars.push_back(drawn->items);
        }
        return bars;
    }

    // Console rows (the toggles of the list) as drawn in the last pass.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const std::string& text : Texts(GUIControl::Toggle))
        {
            // rfind with position 0 is a prefix test. It keeps the coloured log rows and drops the
            // other toggles, such as "Info (1)" or "Lock Scroll".
            if (text.rfind("<color=", 0) == 0)
            {
                rows.push_back(text);
            }
        }
        return rows;
    }

    // Goes through the public copy call without a count, so it gives the messages of all held
    // entries, oldest first, whether or not the console is drawn.
    static std::vector<std::string> Held(const DebuggerComponent& d)
    {
        std::vector<LogNode> logs;
        d.GetRecentLogs(&logs);
        std::vector<std::string> texts;
        for (const LogNode& node : logs)
        {
            texts.push_back(node.LogMessage());
        }
        return texts;
    }

    // Needs Make() first. The closing frame matters because Rows() and Texts() read the last pass,
    // which would otherwise still show the icon.
    void ShowConsole()
    {
        debugger->SetShowFullWindow(true);
        // In a helper a failed ASSERT leaves only the helper; the test body goes on after it.
        ASSERT_TRUE(debugger->SelectDebuggerWindow("Console"));
        Frames(1);
    }

    // These are null until Make() runs, and a second Make() points them at the new objects. The
    // components belong to their game object, so the fixture does not delete them.
    VEX::Kestrel::Engine::LogCollectionManager* logs = nullptr;
    VEX::Kestrel::Engine::RefPoolManager* pools = nullptr;
    DebuggerComponent* debugger = nullptr;
    std::shared_ptr<VEX::Kestrel::Core::IRefPool<LogNode>> pool;
};

TEST_F(DebuggerTest, TheConsoleHoldsTheNewestHundredAndRecyclesTheOldestThroughThePool)
{
    DebuggerComponent& d = Make();
    ::Engine::Debug::LogWarning("first, a warning");
    // With the warning in front, 101 entries arrive for a cap of 100, so exactly one has to go and
    // it is the warning.
    for (int i = 1; i <= 100; ++i)
    {
        ::Engine::Debug::Log("info " + std::to_string(i));
    }
    Console& console = d.Console();
    ASSERT_EQ(console.LogNodes().size(), 100u);
    EXPECT_EQ(console.LogNodes().front()->LogMessage(), "info 1");
    EXPECT_EQ(console.LogNodes().back()->LogMessage(), "info 100");
    // The counts follow the held entries: the warning left with the 101st entry.
    EXPECT_EQ(console.InfoCount(), 100);
    // The count falls back from 1 to 0, so dropping an entry has to lower the counter of its own
    // kind.
    EXPECT_EQ(console.WarningCount(), 0);
    // 101 nodes were taken and one was given back, which leaves 100 in the console and one idle in
    // the pool. Count() is that idle one.
    const auto stats = pool->Statistics();
    EXPECT_EQ(stats.AcquireCount, 101);
    EXPECT_EQ(stats.ReleaseCount, 1);
    EXPECT_EQ(pool->Count(), 1);

    // The next entry reuses that node instead of making one.
    ::Engine::Debug::Log("info 101");
    // This is the 102nd entry, yet the number of nodes ever made stays at 101, because the idle
    // node is taken again. "info 1" leaves in turn, so "info 2" is now the oldest.
    EXPECT_EQ(pool->Statistics().CreateCount, 101);
    EXPECT_EQ(console.LogNodes().front()->LogMessage(), "info 2");
}

TEST_F(DebuggerTest, EachLogTypeIsCountedAsItsKindAndTheIconTakesTheMostSevereColour)
{
    struct Case
    {
        LogType type;
        // Expected running totals after the row's entry. The Assert row raises error from 0 to 1
        // and the Error row raises the same counter to 2.
        int info, warning, error, fatal;
        const char* iconColour;
    };
    // Entries accumulate row by row.
    const Case cases[] = {
        {LogType::Log, 1, 0, 0, 0, "ffffffff"},       {LogType::Warning, 1, 1, 0, 0, "ffff00ff"},
        {LogType::Assert, 1, 1, 1, 0, "ff0000ff"},    {LogType::Error, 1, 1, 2, 0, "ff0000ff"},
        {LogType::Exception, 1, 1, 2, 1, "b23333ff"},
    };
    DebuggerComponent& d = Make();
    for (const Case& c : cases)
    {
        ::Engine::Debug::WriteEntry(c.type, "entry", "stack");
        // The icon's text is made while drawing, so a new entry shows in its colour only after
        // another pass.
        Frames(1);
        EXPECT_EQ(d.Console().InfoCount(), c.info) << static_cast<int>(c.type);
        EXPECT_EQ(d.Console().WarningCount(), c.warning);
        EXPECT_EQ(d.Console().ErrorCount(), c.error);
        EXPECT_EQ(d.Console().FatalCount(), c.fatal);
        // While the full window is closed the overlay draws a single button, the icon. After the
        // last row there are 2 errors and 1 fatal entry, and the fatal colour wins.
        const std::vector<std::string> buttons = Texts(GUIControl::Button);
        ASSERT_EQ(buttons.size(), 1u);
        // Start and end are matched apart, because the frame rate between them changes from run to
        // run.
        EXPECT_THAT(buttons[0], testing::StartsWith(std::string("<color=#") + c.iconColour + "><b>FPS: "));
        EXPECT_THAT(buttons[0], testing::EndsWith("</b></color>"));
    }
    // An assertion is stored as an error.
    EXPECT_EQ(d.Console().LogNodes()[2]->LogType(), LogType::Error);
}

TEST_F(DebuggerTest, RowsAreColouredAndStampedWithTheConfiguredFormat)
{
    DebuggerComponent& d = Make();
    // The blank at the end of the pattern is copied to the output and is what parts the stamp from
    // the message in the row.
    d.Console().m_DateTimeFormat = "HH:mm ";
    ::Engine::Debug::LogError("broken");
    ShowConsole();
    // The expected stamp is built from the node's own time, not from a second clock reading, so a
    // minute that turns over during the test cannot upset the comparison.
    const LogNode& node = *d.Console().LogNodes().back();
    EXPECT_THAT(Rows(), ElementsAre("<color=#ff0000ff>" + Console::FormatLogTime("HH:mm ", node.LogTime()) +
                                    "broken</color>"));
    // The stamp is the arrival time.
    EXPECT_LE(std::chrono::system_clock::now() - node.LogTime(), std::chrono::minutes(1));
}

TEST_F(DebuggerTest, TimeStampPatternsWriteLocalTimeFields)
{
    // 2026-03-04 05:06:07.0891234 in the local zone.
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 126 and 2 stand for March 2026.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    // An afternoon hour tells the patterns apart: HH writes 17, h writes 5 and tt writes PM. With
    // a morning hour HH and h could differ only in the leading zero.
    local.tm_hour = 17;
    local.tm_min = 6;
    local.tm_sec = 7;
    // -1 lets mktime work out whether daylight saving applies, so the local hour stays 17 in any
    // zone.
    local.tm_isdst = -1;
    // mktime knows whole seconds only, so the fraction is added afterwards: 89123 microseconds and
    // 400 nanoseconds make 0.0891234 s.
    const auto time = LogNode::Clock::from_time_t(std::mktime(&local)) + std::chrono::microseconds(89123) +
                      std::chrono::nanoseconds(400);
    const std::pair<const char*, const char*> cases[] = {
        {"[HH:mm:ss.fff] ", "[17:06:07.089] "},
        {"yyyy-MM-dd HH:mm:ss", "2026-03-04 17:06:07"},
        {"yy/M/d h:m:s tt", "26/3/4 5:6:7 PM"},
        {"fffffff|f", "0891234|0"},
        {"'HH' \\m HH", "HH m 17"},
        {"<none>", "<none>"},
    };
    for (const auto& [pattern, expected] : cases)
    {
        EXPECT_EQ(Console::FormatLogTime(pattern, time), expected) << pattern;
    }
}

TEST_F(DebuggerTest, FiltersHideKindsAndEverySwitchIsSavedAndRestored)
{
    DebuggerComponent& d = Make();
    ::Engine::Debug::Log("i");
    ::Engine::Debug::LogWarning("w");
    ::Engine::Debug::LogError("e");
    ShowConsole();
    // All three rows show before a filter is touched, so the drop to two further down comes from
    // the press alone.
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_THAT(Texts(GUIControl::Toggle),
                testing::IsSupersetOf({"Info (1)", "Warning (1)", "Error (1)", "Fatal (0)"}));

    // A press is matched with the drawn caption, and that includes the count. With two warnings
    // held the name to press would be "Warning (2)".
    GUI::QueuePress("Warning (1)");
    GUI::QueuePress("Lock Scroll");
    Frames(1);
    // The first frame takes the presses in while it draws. The second gives the changed switches a
    // full update and pass before rows and saved values are read.
    Frames(1);
    EXPECT_EQ(Rows().size(), 2u);
    for (const std::string& row : Rows())
    {
        EXPECT_THAT(row, testing::Not(HasSubstr(">w<")));
    }
    EXPECT_FALSE(d.Console().m_WarningFilter);
    // The fallback is 1, so a 0 can only come from a stored value. The same reasoning serves the
    // lock switch.
    EXPECT_EQ(::Engine::PlayerPrefs::GetInt(Console::WarningFilterKey, 1), 0);
    EXPECT_EQ(::Engine::PlayerPrefs::GetInt(Console::LockScrollKey, 1), 0);
    // 7 is neither of the values a switch is saved as, so getting it back shows that the key is
    // absent.
    EXPECT_EQ(::Engine::PlayerPrefs::GetInt(Console::InfoFilterKey, 7), 7)
        << "unchanged switches are not written";

    // The next start reads each switch from its own key.
    RestartPlayer();
    ::Engine::PlayerPrefs::SetInt(Console::InfoFilterKey, 0);
    ::Engine::PlayerPrefs::SetInt(Console::LockScrollKey, 0);
    ::Engine::PlayerPrefs::SetInt(Console::WarningFilterKey, 1);
    // The values above are stored before this call because the switches are read at start. From
    // here on use again: d belonged to the run that ended.
    DebuggerComponent& again = Make();
    EXPECT_FALSE(again.Console().m_LockScroll);
    EXPECT_FALSE(again.Console().m_InfoFilter);
    // The first run saved 0 under this key. The 1 written after the restart replaces it, so the
    // filter is on again.
    EXPECT_TRUE(again.Console().m_WarningFilter);
    // This key was not written in either run, so the switch comes up with its default, on.
    EXPECT_TRUE(again.Console().m_ErrorFilter);
}

TEST_F(DebuggerTest, SelectingARowShowsItsDetailsAndCopyPutsMessageAndStackOnTheClipboard)
{
    DebuggerComponent& d = Make();
    ::Engine::Debug::WriteEntry(LogType::Warning, "careful", "at frame 1");
    ShowConsole();
    // The row is pressed by its whole drawn text, time stamp included, which is why the name is
    // read from the last pass instead of being spelled out.
    GUI::QueuePress(Rows().at(0));
    Frames(1);
    ASSERT_NE(d.Console().SelectedNode(), nullptr);
    // The bold tag tells the detail label from the list row, which has the same colour but is a
    // toggle and not bold.
    EXPECT_THAT(Texts(GUIControl::Label), testing::Contains("<color=#ffff00ff><b>careful</b></color>"));
    GUI::QueuePress("COPY");
    Frames(1);
    // The clipboard text is the message, a blank line, then the stack.
    EXPECT_EQ(::Engine::GUIUtility::systemCopyBuffer(), "careful\n\nat frame 1");

    // "Clear All" drops the entries and the selection with them.
    GUI::QueuePress("Clear All");
    Frames(1);
    EXPECT_TRUE(d.Console().LogNodes().empty());
    EXPECT_EQ(d.Console().SelectedNode(), nullptr);
    // Clearing drops the nodes without giving them back to the pool. Only an entry pushed out by
    // the cap goes back, so the release count stays at 0 here.
    EXPECT_EQ(pool->Statistics().ReleaseCount, 0);
}

TEST_F(DebuggerTest, RegistrationRefusesBadPathsAndTakenNames)
{
    DebuggerComponent& d = Make();
    // Makes the group "Game" with the window "UI" in it, which the "Game/UI" row below then
    // collides with.
    d.RegisterDebuggerWindow("Game/UI", std::make_shared<ProbeWindow>());
    struct Case
    {
        const char* path;
        bool window;
        const char* message;
    };
    // A slash at the start or the end leaves a level without a name. "Console/Below" and
    // "Settings/A/B" fail for another reason: their first name is already a window, and a window
    // cannot turn into a group to hold something below it.
    const Case cases[] = {
        {"", true, "Path is invalid."},
        {"Game/", true, "Path is invalid."},
        {"/Top", true, "Path is invalid."},
        {"Other", false, "Debugger window is invalid."},
        {"Game/UI", true, "Debugger window has been registered."},
        {"Console/Below", true, "Debugger window has been registered, can not create debugger window group."},
        {"Settings/A/B", true, "Debugger window has been registered, can not create debugger window group."},
    };
    for (const Case& c : cases)
    {
        // A try block is used instead of EXPECT_THROW so that the message can be checked, since it
        // is what tells the refusals apart.
        try
        {
            d.RegisterDebuggerWindow(c.path, c.window ? std::make_shared<ProbeWindow>() : nullptr);
            // Reached only when the registration went through. ADD_FAILURE records the failure and
            // the loop goes on with the next row.
            ADD_FAILURE() << c.path << " was registered";
        }
        catch (const std::exception& e)
        {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.path;
        }
    }
    // Names come in order of registration, the built-in four first. "Other" is absent and no
    // refused path has added an entry at the top level.
    EXPECT_THAT(d.DebuggerManager().DebuggerWindowRoot().GetDebuggerWindowNames(),
                ElementsAre("Console", "Information", "Profiler", "Settings", "Game"));
}

TEST_F(DebuggerTest, PathsSelectInEveryGroupOnTheWay)
{
    DebuggerComponent& d = Make();
    auto probe = std::make_shared<ProbeWindow>();
    // The groups "Game" and "Deep" are made on the way. The two values go to the window's
    // Initialize at once, during registration and not at the first selection.
    d.RegisterDebuggerWindow("Game/Deep/Probe", probe, {std::any(1), std::any(2)});
    EXPECT_THAT(probe->calls, ElementsAre("Initialize 2"));
    EXPECT_EQ(d.GetDebuggerWindow("Game/Deep/Probe"), probe.get());
    // A lookup that finds nothing gives null instead of throwing. The next line shows the same for
    // a path that tries to go below a plain window.
    EXPECT_EQ(d.GetDebuggerWindow("Game/Deep/None"), nullptr);
    EXPECT_EQ(d.GetDebuggerWindow("Console/Probe"), nullptr);
    // A path may end at a group as well as at a window, and the group comes back through the same
    // interface.
    EXPECT_NE(dynamic_cast<IDebuggerWindowGroup*>(d.GetDebuggerWindow("Information/Input")), nullptr);

    IDebuggerWindowGroup& root = d.DebuggerManager().DebuggerWindowRoot();
    // One call sets three selections: Information in the root, Input in Information and Touch in
    // Input. The checks below walk down that chain from the root.
    ASSERT_TRUE(d.SelectDebuggerWindow("Information/Input/Touch"));
    auto* information = dynamic_cast<IDebuggerWindowGroup*>(root.SelectedWindow());
    ASSERT_NE(information, nullptr);
    // SelectedIndex() counts in the same order as the list of names, so it can be used as an index
    // into that list.
    EXPECT_EQ(root.GetDebuggerWindowNames()[static_cast<size_t>(root.SelectedIndex())], "Information");
    auto* input = dynamic_cast<IDebuggerWindowGroup*>(information->SelectedWindow());
    ASSERT_EQ(input, d.GetDebuggerWindow("Information/Input"));
    EXPECT_EQ(input->SelectedWindow(), d.GetDebuggerWindow("Information/Input/Touch"));

    // A path that leads nowhere changes no selection.
    for (const char* missing : {"Information/Input/Nothing", "Nothing", "Console/Deeper", ""})
    {
        EXPECT_FALSE(d.SelectDebuggerWindow(missing)) << missing;
    }
    // Touch is still chosen even though "Information/Input/Nothing" shares its first two names
    // with the current path.
    EXPECT_EQ(input->SelectedWindow(), d.GetDebuggerWindow("Information/Input/Touch"));

    // Shown, the full window draws one tool bar per level and the selected window; only the selected
    // window of each level is updated.
    d.SetShowFullWindow(true);
    ASSERT_TRUE(d.SelectDebuggerWindow("Game/Deep/Probe"));
    // Drops the "Initialize 2" from registration, so only the calls of the coming frame are
    // compared.
    probe->calls.clear();
    Frames(1);
    // "Close" stands at the end of the top bar only and is no registered window: the root's list
    // of names does not have it.
    EXPECT_THAT(Toolbars(), ElementsAre(ElementsAre("<b>Console</b>", "<b>Information</b>", "<b>Profiler</b>",
                                                    "<b>Settings</b>", "<b>Game</b>", "<b>Close</b>"),
                                        ElementsAre("<b>Deep</b>"), ElementsAre("<b>Probe</b>")));
    // The update comes before the GUI pass within a frame.
    EXPECT_THAT(probe->calls, ElementsAre("OnUpdate", "OnDraw"));

    // Choosing another name leaves the old selection and enters the new one.
    probe->calls.clear();
    GUI::QueuePress("<b>Console</b>");
    Frames(1);
    // The probe is still selected when the frame updates, hence OnUpdate. The press is then taken
    // during the GUI pass before the selected window is drawn, so OnLeave follows and there is no
    // OnDraw.
    EXPECT_THAT(probe->calls, testing::ElementsAre("OnUpdate", "OnLeave"));
    EXPECT_EQ(root.SelectedWindow(), &d.Console());

    d.Shutdown();
    // The shutdown reaches the probe through two groups, so each group has to pass it on to its
    // children.
    EXPECT_EQ(probe->calls.back(), "Shutdown");
}

TEST_F(DebuggerTest, TheIconOpensTheFullWindowAndCloseGoesBack)
{
    DebuggerComponent& d = Make();
    // The overlay starts folded, with the icon as its single window.
    const auto windows = Drawn(GUIControl::Window);
    ASSERT_EQ(windows.size(), 1u);
    // The two captions differ only in case: "DEBUGGER" is the icon and "Debugger" the full window.
    EXPECT_EQ(windows[0]->text, "<b>DEBUGGER</b>");
    EXPECT_EQ(windows[0]->rect, DebuggerComponent::DefaultIconRect);
    // The icon's caption holds the current frame rate, so its name is taken from the last pass
    // right before the press.
    GUI::QueuePress(Texts(GUIControl::Button).at(0));
    Frames(1);
    EXPECT_TRUE(d.ShowFullWindow());
    // The press only changes the flag during its own pass, so the full window is looked for one
    // frame later.
    Frames(1);
    EXPECT_EQ(Drawn(GUIControl::Window).at(0)->text, "<b>Debugger</b>");
    GUI::QueuePress("<b>Close</b>");
    Frames(1);
    EXPECT_FALSE(d.ShowFullWindow());

    // Dragging the caption moves the window; the scale applies to every control.
    d.SetWindowScale(2);
    GUI::QueueDrag(0, {5, 7});
    Frames(1);
    // The drag of {5, 7} moves the rectangle by just that amount although the scale is 2: the
    // scale sits in the matrix and not in the stored rectangle.
    EXPECT_EQ(d.IconRect().x, DebuggerComponent::DefaultIconRect.x + 5);
    EXPECT_EQ(d.IconRect().y, DebuggerComponent::DefaultIconRect.y + 7);
    EXPECT_EQ(Drawn(GUIControl::Button).at(0)->matrix.m00, 2);
}

TEST_F(DebuggerTest, AnInactiveOverlayDrawsAndUpdatesNothingButStillCollects)
{
    struct Case
    {
        // Auto follows the debug build flag, while Close and Open decide alone. The last two rows
        // set the flag against the expected result to show that it has no say there.
        DebuggerActiveWindowType setting;
        bool debugBuild;
        bool active;
    };
    const Case cases[] = {
        {DebuggerActiveWindowType::Auto, false, false},
        {DebuggerActiveWindowType::Auto, true, true},
        {DebuggerActiveWindowType::Close, true, false},
        {DebuggerActiveWindowType::Open, false, true},
    };
    for (const Case& c : cases)
    {
        // Each row needs a new run, because the mode takes effect at start. The build flag is set
        // before Make() for the same reason.
        RestartPlayer();
        ::Engine::Debug::SetIsDebugBuild(c.debugBuild);
        DebuggerComponent& d = Make(c.setting);
        auto probe = std::make_shared<ProbeWindow>();
        d.RegisterDebuggerWindow("Probe", probe);
        // Windows can be registered and selected while the overlay is off.
        ASSERT_TRUE(d.SelectDebuggerWindow("Probe"));
        ::Engine::Debug::Log("seen");
        Frames(1);
        EXPECT_EQ(d.ActiveWindow(), c.active);
        // The component is switched off along with the overlay, which is how its updates stop.
        EXPECT_EQ(d.enabled(), c.active);
        EXPECT_EQ(Drawn(GUIControl::Window).size(), c.active ? 1u : 0u);
        // Selecting by path while the full window is closed adds no OnEnter, and the icon view
        // does not draw the selected window. That leaves Initialize, plus one OnUpdate when
        // active.
        EXPECT_EQ(probe->calls.size(), c.active ? 2u : 1u) << "Initialize, then OnUpdate only when active";
        // Holds in all four rows, so entries reach the console from the log collection and do not
        // depend on the overlay's updates.
        EXPECT_THAT(Held(d), ElementsAre("seen"));
    }
}

TEST_F(DebuggerTest, RecentLogsAreCopiedOldestFirstAndBadArgumentsAreRefused)
{
    DebuggerComponent& d = Make();
    for (const char* text : {"a", "b", "c"})
    {
        ::Engine::Debug::Log(text);
    }
    // Starts with five unused nodes, so the size of 2 below shows that the call replaces the
    // contents instead of adding to them.
    std::vector<LogNode> results(5);
    d.GetRecentLogs(&results, 2);
    ASSERT_EQ(results.size(), 2u);
    // With two asked for out of three, the newest two are chosen and still come oldest first: "b",
    // then "c".
    EXPECT_EQ(results[0].LogMessage(), "b");
    EXPECT_EQ(results[1].LogMessage(), "c");
    d.GetRecentLogs(&results, 10);
    // Asking for more than is held is no error; the call gives the three there are.
    EXPECT_EQ(results.size(), 3u);
    EXPECT_THAT(Held(d), ElementsAre("a", "b", "c"));

    try
    {
        d.GetRecentLogs(nullptr);
        ADD_FAILURE();
    }
    catch (const VEX::Kestrel::Core::ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "results");
    }
    // The count has to be at least 1. Zero is refused like a negative number and does not give an
    // empty result.
    for (int count : {0, -1})
    {
        try
        {
            d.GetRecentLogs(&results, count);
            ADD_FAILURE();
        }
        catch (const VEX::Kestrel::Core::ArgumentOutOfRangeException& e)
        {
            EXPECT_EQ(e.ParamName(), "count");
        }
    }
}

TEST_F(DebuggerTest, TheFrameRateIsFramesOverTheRealTimeOfEachInterval)
{
    // The interval has to be above zero, and the constructor refuses anything else.
    EXPECT_THROW(DebuggerComponent::FpsCounter(0), VEX::Kestrel::Core::ArgumentOutOfRangeException);
    EXPECT_THROW(DebuggerComponent::FpsCounter(-1), VEX::Kestrel::Core::ArgumentOutOfRangeException);
    DebuggerComponent::FpsCounter fps(0.5f);
    // Scaled time does not count; the 0.5 s interval closes on the fourth 0.125 s frame.
    for (int i = 0; i < 3; ++i)
    {
        // The first argument is the scaled time. The 10 is far above the interval, so the rate
        // would appear at once if it were counted.
        fps.Update(10, 0.125f);
        // The rate stays 0 until a first interval has closed: after three frames only 0.375 s have
        // passed.
        EXPECT_EQ(fps.CurrentFps(), 0);
    }
    fps.Update(10, 0.125f);
    // Four frames over 4 * 0.125 = 0.5 s make 8.
    EXPECT_FLOAT_EQ(fps.CurrentFps(), 8);
    // Time left carries over: one 0.75 s frame closes the next interval at once.
    fps.Update(0, 0.75f);
    // The divisor is the time that really passed, 0.75 s, and not the interval of 0.5 s: one frame
    // gives about 1.33, not 2.
    EXPECT_FLOAT_EQ(fps.CurrentFps(), 1.0f / 0.75f);
    DebuggerComponent::FpsCounter still(0.5f);
    // A frame without any time closes nothing and divides by nothing, but it is still counted. The
    // next one brings 0.5 s, so two frames over 0.5 s make 4.
    still.Update(0, 0);
    still.Update(0, 0.5f);
    EXPECT_FLOAT_EQ(still.CurrentFps(), 4);
}

TEST_F(DebuggerTest, TheLayoutIsRestoredFromPreferencesSavedWhenItChangesAndReset)
{
    ::Engine::PlayerPrefs::SetFloat(DebuggerComponent::SettingsWindow::WindowXKey, 40);
    ::Engine::PlayerPrefs::SetFloat(DebuggerComponent::SettingsWindow::WindowScaleKey, 1.5f);
    DebuggerComponent& d = Make();
    // Only the x position was stored. The other three values fall back one by one to their
    // defaults, so a partly saved layout is valid.
    EXPECT_EQ(d.WindowRect(), (::Engine::Rect{40, 10, 640, 480}));
    EXPECT_EQ(d.WindowScale(), 1.5f);
    // Neither icon key was stored, so the icon keeps its default place next to the restored
    // window.
    EXPECT_EQ(d.IconRect(), DebuggerComponent::DefaultIconRect);

    d.SetShowFullWindow(true);
    ASSERT_TRUE(d.SelectDebuggerWindow("Settings"));
    GUI::QueuePress("2.0x");
    GUI::QueuePress("+");  // the first "+" is the width's
    // The presses act in the first frame. The second gives the window an update in which the
    // changed layout can be saved.
    Frames(1);
    Frames(1);
    EXPECT_EQ(d.WindowScale(), 2.0f);
    // One press adds 1 to the default width of 640.
    EXPECT_EQ(d.WindowRect().width, 641);
    EXPECT_EQ(::Engine::PlayerPrefs::GetFloat(DebuggerComponent::SettingsWindow::WindowScaleKey), 2.0f);
    EXPECT_EQ(::Engine::PlayerPrefs::GetFloat(DebuggerComponent::SettingsWindow::WindowWidthKey), 641);

    GUI::QueuePress("Reset Layout");
    Frames(1);
    Frames(1);
    EXPECT_EQ(d.WindowRect(), DebuggerComponent::DefaultWindowRect);
    EXPECT_EQ(d.WindowScale(), DebuggerComponent::DefaultWindowScale);
    // The reset is saved as well: the stored 40 is replaced by the default 10, so the next start
    // does not bring the old place back.
    EXPECT_EQ(::Engine::PlayerPrefs::GetFloat(DebuggerComponent::SettingsWindow::WindowXKey), 10);
}

TEST_F(DebuggerTest, SettingsWithoutTheirComponentFailAsAFatalLog)
{
    // The framework log is static and gets its logger here, so that the fatal entry surfaces as an
    // exception the test can catch.
    VEX::Kestrel::Engine::Log::SetLogger(std::make_shared<VEX::Kestrel::Engine::LoggerImpl>());
    DebuggerComponent::SettingsWindow settings;
    // Two ways to lack the component: no argument at all, and a first argument of another type,
    // here an int. Both have to end in the same message.
    for (const std::vector<std::any>& args : {std::vector<std::any>{}, std::vector<std::any>{std::any(42)}})
    {
        try
        {
            settings.Initialize(args);
            ADD_FAILURE() << "initialised without its component";
        }
        catch (const std::exception& e)
        {
            EXPECT_THAT(e.what(), HasSubstr("Debugger component is invalid."));
        }
    }
    // Takes the static logger away again, so that tests which run later do not inherit it.
    VEX::Kestrel::Engine::Log::SetLogger(nullptr);
}

TEST_F(DebuggerTest, AMemorySampleListsLiveObjectsLargestFirstAndMarksLikelyDuplicates)
{
    DebuggerComponent& d = Make();
    // 64 * 64 = 4096 pixels against 64 for each twin, so "big" has to lead the list. The twins
    // share name and dimensions, which is what makes them likely duplicates.
    auto big = ::Engine::Texture2D::Create(64, 64, "big");
    auto twinA = ::Engine::Texture2D::Create(8, 8, "twin");
    auto twinB = ::Engine::Texture2D::Create(8, 8, "twin");
    // The page for one object type is found by its path. The cast also fails on null, so the
    // ASSERT covers an absent path and a wrong window type alike.
    auto* window = dynamic_cast<DebuggerComponent::RuntimeMemoryInformationWindow*>(
        d.GetDebuggerWindow("Profiler/Memory/Texture"));
    ASSERT_NE(window, nullptr);
    d.SetShowFullWindow(true);
    ASSERT_TRUE(d.SelectDebuggerWindow("Profiler/Memory/Texture"));
    // The sample is taken by the window's button, so the window must be selected and shown before
    // the press can find it.
    GUI::QueuePress("Take Sample for Texture");
    Frames(1);
    const auto& samples = window->Samples();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].Name, "big");
    EXPECT_FALSE(samples[0].Highlight);
    // Both twins are marked, while the duplicate count is 1: it counts the copies beyond the first
    // of each set.
    EXPECT_TRUE(samples[1].Highlight);
    EXPECT_TRUE(samples[2].Highlight);
    EXPECT_EQ(window->DuplicateSampleCount(), 1);
    EXPECT_THAT(Texts(GUIControl::Label), testing::Contains("<color=yellow>twin</color>"));
    EXPECT_THAT(Texts(GUIControl::Label), testing::Contains(HasSubstr("3 Textures (")));

    // Each unit starts at exactly 1024 of the one below: 1023 stays in bytes, and 1536 / 1024
    // gives 1.50 KB. TB is the last unit, so 2048 TB is not carried further. The int64_t operands
    // are needed because shifting a plain int by 30 or 40 bits would overflow.
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1024 * 1024, "1.00 MB"},
        {int64_t{3} << 30, "3.00 GB"},
        {int64_t{5} << 40, "5.00 TB"},
        {int64_t{2048} << 40, "2048.00 TB"},
    };
    for (const auto& [bytes, text] : sizes)
    {
        EXPECT_EQ(DebuggerComponent::RuntimeMemoryInformationWindow::GetByteLengthString(bytes), text);
    }
}

TEST_F(DebuggerTest, TheConsoleScenesSettingsApplyAndABadCapIsRefused)
{
    DebuggerComponent& d = Make();
    ::Engine::TypeRegistry::SetField(d, "m_ConsoleWindow.m_MaxLine", ::Engine::FieldValue(3));
    ::Engine::TypeRegistry::SetField(d, "m_ConsoleWindow.m_DateTimeFormat",
                                     ::Engine::FieldValue(std::string("")));
    // The cap has to be at least 1, and the check sits in the setting itself, so a value that
    // arrives by field name is refused like any other.
    for (int bad : {0, -5})
    {
        EXPECT_THROW(
            ::Engine::TypeRegistry::SetField(d, "m_ConsoleWindow.m_MaxLine", ::Engine::FieldValue(bad)),
            VEX::Kestrel::Core::ArgumentOutOfRangeException);
    }
    // A refused value changes nothing; the cap set before it stays in force.
    EXPECT_EQ(d.Console().m_MaxLine, 3);
    for (const char* text : {"1", "2", "3", "4"})
    {
        ::Engine::Debug::Log(text);
    }
    // Four entries against a cap of 3 push out "1". The setting came after the start and still
    // applies to the entries that follow.
    EXPECT_THAT(Held(d), ElementsAre("2", "3", "4"));
    ShowConsole();
    // The rows hold the colour and the message with no stamp between them.
    EXPECT_THAT(Rows(), ElementsAre("<color=#ffffffff>2</color>", "<color=#ffffffff>3</color>",
                                    "<color=#ffffffff>4</color>"));
}

TEST_F(DebuggerTest, EveryInformationWindowDrawsItsRowsWithoutFailing)
{
    DebuggerComponent& d = Make();
    d.SetShowFullWindow(true);
    // Paths lead to windows, not to groups, since a group's tool bar draws no labels of its own to
    // count.
    const char* paths[] = {
        "Information/System",           "Information/Environment",
        "Information/Screen",           "Information/Graphics",
        "Information/Input/Summary",    "Information/Input/Touch",
        "Information/Input/Location",   "Information/Input/Acceleration",
        "Information/Input/Gyroscope",  "Information/Input/Compass",
        "Information/Other/Scene",      "Information/Other/Path",
        "Information/Other/Time",       "Information/Other/Quality",
        "Information/Other/Web Player", "Profiler/Summary",
        "Profiler/Memory/All",          "Profiler/Memory/AudioClip",
    };
    for (const char* path : paths)
    {
        ASSERT_TRUE(d.SelectDebuggerWindow(path)) << path;
        Frames(1);
        // Two labels are the least that shows a page drew more than a heading.
        EXPECT_GE(Texts(GUIControl::Label).size(), 2u) << path;
    }
    // An exception thrown while drawing does not come out of Frames(); the engine logs it. This
    // line is therefore what shows that no page threw.
    EXPECT_TRUE(Messages(LogType::Exception).empty());
    ASSERT_TRUE(d.SelectDebuggerWindow("Information/Input/Touch"));
    // The touch is added before the frame so that this frame draws it. Position (1, 2), movement
    // (0, 1), phase Moved and one tap all return in the row; the finger id 7 is not part of that
    // text.
    player().AddTouches({::Engine::Touch{7, {1, 2}, {0, 1}, ::Engine::TouchPhase::Moved, 1}});
    Frames(1);
    EXPECT_THAT(Texts(GUIControl::Label), testing::Contains("Moved at (1, 2), moved (0, 1), taps 1"));
}

TEST_F(DebuggerTest, TheGameUiWindowsButtonsReachTheConsole)
{
    // The logger has to be in place before the presses, since the triggered error is expected to
    // travel through the log to the console.
    VEX::Kestrel::Engine::Log::SetLogger(std::make_shared<VEX::Kestrel::Engine::LoggerImpl>());
    DebuggerComponent& d = Make();
    auto ui = std::make_shared<KTOV_Lumen::Slot::UIDebuggerWindow>();
    d.RegisterDebuggerWindow("Game/UI", ui);
    d.SetShowFullWindow(true);
    ASSERT_TRUE(d.SelectDebuggerWindow("Game/UI"));
    for (const char* press :
         {"Open Simple Dialog", "Open Simple Dialog", "Trigger Error", "Trigger Exception"})
    {
        // One press per frame: each gets a GUI pass of its own, so the same button pressed twice
        // counts as two.
        GUI::QueuePress(press);
        Frames(1);
    }
    EXPECT_EQ(ui->SimpleDialogCount(), 2);
    EXPECT_THAT(Held(d), testing::Contains("This is an intentionally triggered error."));
    // The triggered exception does not add to the errors; it has its own counter, checked next.
    EXPECT_EQ(d.Console().ErrorCount(), 1);
    // The exception leaves the GUI pass; the engine reports it and the console holds it as Fatal.
    EXPECT_EQ(d.Console().FatalCount(), 1);
    // The exception was the last press, so its entry is the newest one. A substring is matched
    // because the engine may put more around the message.
    EXPECT_THAT(Held(d).back(), HasSubstr("This is an intentionally triggered exception."));
    // The exception cut the previous pass short, so a complete one is drawn before the buttons are
    // listed.
    Frames(1);
    EXPECT_THAT(Texts(GUIControl::Button),
                testing::IsSupersetOf({"Debug_CancelOne", "DumpIosNotifications"}));
    // The logger is static and would otherwise stay set for the tests that follow.
    VEX::Kestrel::Engine::Log::SetLogger(nullptr);
}

TEST_F(DebuggerTest, TheConsoleFollowsAManagerGivenAfterItsStartAndLeavesWhenDestroyed)
{
    ::Engine::GameObject* managers = ::Engine::GameObject::Create("Managers");
    auto* first = managers->AddComponent<VEX::Kestrel::Engine::LogCollectionManager>();
    auto* second = managers->AddComponent<VEX::Kestrel::Engine::LogCollectionManager>();
    // Both managers are registered and running at once, so each of them sees every engine log
    // entry from here on.
    for (auto* manager : {first, second})
    {
        manager->SetLogCallbackRegistrar(
            std::make_shared<VEX::Kestrel::Engine::DefaultLogCallbackRegistrar>());
        manager->Init();
    }
    ::Engine::GameObject* go = ::Engine::GameObject::Create("Debugger");
    // Starts with neither manager nor pool, and the start has to cope with both being null.
    auto* d = go->AddComponent<DebuggerComponent>();
    Frames(1);
    ::Engine::Debug::Log("before any manager");
    // The console joins the collection here and not at start. The entry logged before this line is
    // not delivered later, which is why it is absent from the held ones.
    d->SetLogCollectionManager(first);
    ::Engine::Debug::Log("through the first");
    // The console has to leave the first manager as it joins the second. Both still receive the
    // log, so a console left in both would hold "through the second" twice.
    d->SetLogCollectionManager(second);
    ::Engine::Debug::Log("through the second");
    // Without a pool the nodes are made and dropped; each entry arrives once.
    EXPECT_THAT(Held(*d), ElementsAre("through the first", "through the second"));

    // Destroyed, the overlay takes its console out of the collection, which then lets it go.
    const std::weak_ptr<Console> console = d->Console().shared_from_this();
    ::Engine::Object::Destroy(go);
    // Destroy only marks the object; the removal happens during the frame.
    Frames(1);
    // Expired means no owner is left, neither the overlay nor the manager. The entry logged next
    // then goes through a collection that no longer knows the console.
    EXPECT_TRUE(console.expired());
    ::Engine::Debug::Log("after the overlay");
}

}  // namespace
