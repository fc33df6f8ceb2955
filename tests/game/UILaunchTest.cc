// The launch screen: stage mapping, description and percent texts, the loading-text dots, the logo
// flag, and the debug menu's server choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UILaunchFixture.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/Dropdown.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/GameLaunchProgressEventArgs.h"
#include "kestrel/game/LoadingIconController.h"
#include "kestrel/platform/AnimationState.h"

namespace
{

using GameTest::UILaunchFixture;

// Feeds the launch screen hand-made progress events and frames of chosen length, then reads the
// results from the bar, the texts, the flags and PlayerPrefs. This class covers progress, texts
// and the logo with the launch sequence present but disabled. UILaunchSceneTest instead loads the
// screen from scene text, to check that its fields can be set there. UILaunchDebugMenuTest removes
// the launch sequence and follows a server choice through saved preferences, buttons and the first
// server URL. Its tests prepare the composition root and the preferences before they open the
// loading view, because the menu is set up from them at that moment.
class UILaunchTest : public UILaunchFixture
{
protected:
    // Calls the handler directly with an empty sender, so the mapping is tested without a running
    // launch sequence.
    void Progress(GameLaunchStatus status, float progress)
    {
        GameLaunchProgressEventArgs args;
        args.GameLaunchStatus = status;
        args.CurrentStatusProgress = progress;
        screen->OnGameLaunchProgress(std::any(), args);
    }

    // Each entry gives the point where a status starts on the bar, and its stretch ends where the
    // next entry starts. Here the stretches are 0 to 0.2, 0.2 to 0.8, and 0.8 to the end at 1.
    void UseStages()
    {
        screen->m_Stages = {{GameLaunchStatus::VersionChecking, 0.0f},
                            {GameLaunchStatus::DoingAssetUpdate, 0.2f},
                            {GameLaunchStatus::StartingUpLuaManager, 0.8f}};
    }

    std::string Description() const { return bar->DecValue->text(); }
    std::string Percent() const { return screen->m_percentageValue->text(); }
};

TEST_F(UILaunchTest, EachStatusMapsOntoItsStretchOfTheBar)
{
    UseStages();
    // Halfway through the stretch from 0.2 to 0.8 is 0.2 + 0.5 * 0.6 = 0.5, which the bar counts
    // as 50 coins.
    Progress(GameLaunchStatus::DoingAssetUpdate, 0.5f);
    EXPECT_EQ(bar->DisplayCoinsCount(), 50);
    EXPECT_EQ(Description(), "Loading...");

    // The last stage runs to the end of the bar.
    Progress(GameLaunchStatus::StartingUpLuaManager, 0.5f);
    // 0.8 + 0.5 * (1 - 0.8) = 0.9, so 90 coins.
    EXPECT_EQ(bar->DisplayCoinsCount(), 90);

    // A status without a stage changes neither the bar nor the text.
    bar->DecValue->SetText("kept");
    // A progress of 1 would move the bar if this status were mapped, so the unchanged 90 shows
    // that the event was ignored.
    Progress(GameLaunchStatus::PreparingAssets, 1.0f);
    EXPECT_EQ(bar->DisplayCoinsCount(), 90);
    EXPECT_EQ(Description(), "kept");

    // With no stages at all, even a status that was mapped before must leave the bar where it is.
    screen->m_Stages.clear();
    Progress(GameLaunchStatus::VersionChecking, 0.0f);
    EXPECT_EQ(bar->DisplayCoinsCount(), 90);
}

// The total picks the unit for both numbers: below 1048576 bytes they are shown in KB, from there
// on in MB. Sizes appear only while the two differ; equal sizes, 0/0 included, fall back to the
// loading text.
TEST_F(UILaunchTest, DescriptionShowsTheDownloadSizes)
{
    struct Case
    {
        GameLaunchStatus status;
        int64_t downloaded;
        int64_t toUpdate;
        const char* text;
    };
    // The third and fourth rows sit on either side of the unit limit. 1048575 / 1024 is 1023.999,
    // which rounds to 1024.00KB, while one byte more reads 1.00MB. The End status swaps the
    // LOADING prefix for DYNAMIC.
    const Case cases[] = {
        {GameLaunchStatus::DoingAssetUpdate, 524288, 2097152, "LOADING: 0.50MB/2.00MB"},
        {GameLaunchStatus::DoingAssetUpdate, 512, 1024, "LOADING: 0.50KB/1.00KB"},
        {GameLaunchStatus::DoingAssetUpdate, 0, 1048575, "LOADING: 0.00KB/1024.00KB"},
        {GameLaunchStatus::DoingAssetUpdate, 0, 1048576, "LOADING: 0.00MB/1.00MB"},
        // Two decimals with ties to even: 0.125 and 0.375 of a kilobyte.
        {GameLaunchStatus::DoingAssetUpdate, 128, 1024, "LOADING: 0.12KB/1.00KB"},
        {GameLaunchStatus::DoingAssetUpdate, 384, 1024, "LOADING: 0.38KB/1.00KB"},
        {GameLaunchStatus::End, 524288, 2097152, "DYNAMIC: 0.50MB/2.00MB"},
        {GameLaunchStatus::DoingAssetUpdate, 2097152, 2097152, "Loading..."},
        {GameLaunchStatus::LoadingAssets, 0, 0, "Loading..."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(screen->DescriptionText(c.status, c.downloaded, c.toUpdate), c.text)
            << c.downloaded << "/" << c.toUpdate;
    }
}

// The percent comes from the drawn width of the fill and not from the bar's target, so the test
// sets the width by hand and lets one frame refresh the text.
TEST_F(UILaunchTest, PercentTextIsTheFillWidthOverTheSliderWidthRoundedDown)
{
    struct Case
    {
        float fill;
        int sliderWidth;
        const char* text;
    };
    // 217 / 436 is 0.4977, which must read 49% and not 50%. A slider width of 0 must give 0%
    // although the fill is 218 wide.
    const Case cases[] = {
        {218, 436, "50%"}, {217, 436, "49%"}, {436, 436, "100%"}, {0, 436, "0%"}, {218, 0, "0%"}};
    for (const Case& c : cases)
    {
        bar->BarValue->rectTransform()->SetSizeDelta({c.fill, 20});
        bar->sliderWidth = c.sliderWidth;
        player().Tick(0.016f);
        EXPECT_EQ(Percent(), c.text) << c.fill << "/" << c.sliderWidth;
    }
}

TEST_F(UILaunchTest, LateUpdateCopiesTheBarTargetToTheLaunch)
{
    // The target 0.37 reaches the launch as 37 coins within a single frame.
    bar->ForceSetProgress(0.37f, false);
    player().Tick(0.016f);
    EXPECT_EQ(launch->UILaunchCoinsCount, 37);
}

TEST_F(UILaunchTest, LoadingTextCyclesItsDotsEveryHalfSecond)
{
    std::vector<std::string> texts;
    // A quarter second is short of the first half-second step, so the text is still empty.
    player().Tick(0.25f);
    EXPECT_EQ(Description(), "");
    // The first of these ticks brings the total to 0.75 seconds and passes the first step. Each
    // later tick adds exactly one more, so the four texts show the cycle starting at three dots,
    // wrapping to one and climbing back.
    for (int tick = 0; tick < 4; ++tick)
    {
        player().Tick(0.5f);
        texts.push_back(Description());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading...", "Loading.", "Loading..", "Loading..."}));
}

// Two conditions end the launch screen here, the bar's isLaunchFinished and the logo's
// launchLogoPlayEnd. The test meets the first while the logo is still playing, to show that one
// alone is not enough.
TEST_F(UILaunchTest, LogoPlaysOnceThenIdlesAndTheLaunchFinishesWithTheBar)
{
    Platform::Spine::SkeletonGraphic* logo = MakeLogo(2.0f);
    screen->StartUpSlash(nullptr);
    // The logo is created inactive and must stay so until a full second of splash has passed,
    // which takes both half-second ticks.
    player().Tick(0.5f);
    EXPECT_FALSE(logo->gameObject()->activeSelf());
    player().Tick(0.5f);  // the splash wait is over
    ASSERT_TRUE(logo->gameObject()->activeSelf());
    EXPECT_EQ(logo->AnimationState()->GetCurrent(0)->Animation().name, "animation");

    bar->ForceSetProgress(0.4f, false);
    // Eight frames of 0.1 seconds are enough for the bar to report that it is finished, but cover
    // only 0.8 of the logo's 2 seconds.
    for (int frame = 0; frame < 8; ++frame)
    {
        player().Tick(0.1f);
    }
    EXPECT_TRUE(bar->isLaunchFinished);
    EXPECT_FALSE(screen->IsLaunchLoadingFinished());  // the logo still plays

    // Thirteen more frames bring the logo to about 2.1 seconds, just past its end. The small
    // excess keeps the result from hanging on the rounding of the summed frame times.
    for (int frame = 0; frame < 13; ++frame)
    {
        player().Tick(0.1f);
    }
    EXPECT_TRUE(bar->launchLogoPlayEnd);
    EXPECT_TRUE(screen->IsLaunchLoadingFinished());
    const auto* idle = logo->AnimationState()->GetCurrent(0);
    EXPECT_EQ(idle->Animation().name, "idle");
    EXPECT_TRUE(idle->Loop());

    // The idle loop's completions leave the flag and the animation alone.
    bar->launchLogoPlayEnd = false;
    // The idle animation lasts 1 second, so this tick takes it through a whole loop. The flag was
    // cleared beforehand so that a second write would show, and the unchanged track entry proves
    // that idle was not started again.
    player().Tick(1.0f);
    EXPECT_FALSE(bar->launchLogoPlayEnd);
    EXPECT_EQ(logo->AnimationState()->GetCurrent(0), idle);
}

class UILaunchSceneTest : public EngineTesting::EngineTest
{
protected:
    // The scene text names its components by type string, so the types have to be registered
    // before a scene is loaded.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterAllTypes(scene);
    }
};

// References between objects are written as object names, such as "Fill" for BarValue, and enum
// values as numbers. The checks follow each kind of field from the text to the live component.
TEST_F(UILaunchSceneTest, TheFirstSceneCanPlaceTheLaunchScreenWithItsStages)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Fill", "components": [{"type": "Image"}]},
        {"name": "Logo", "active": false, "components": [{"type": "Platform.Spine.SkeletonGraphic",
            "fields": {"m_AnimationClips": ["animation=1.5", "idle=0.5"]}}]},
        {"name": "Bar", "components": [{"type": "KTOV_Lumen.Slot.SlotProgressBar",
            "fields": {"BarValue": "Fill", "IsLaunchLoading": true, "sliderWidth": 400}}]},
        {"name": "Spinner", "components": [{"type": "LoadingIconController",
            "fields": {"m_WaitForOpeningDuration": 0.5}}]},
        {"name": "Screen", "components": [{"type": "UILaunch", "fields": {
            "m_SlotProgressBar": "Bar", "logSkeleton": "Logo", "loadingFormat": "{0}/{1} {2}",
            "m_Stages": [{"GameLaunchStatus": 1, "StartingProgress": 0.0},
                         {"GameLaunchStatus": 8, "StartingProgress": 0.75}]}}]}
    ]})",
                                            "Launch.json");
    auto* screen = Engine::GameObject::Find("Screen")->GetComponent<UILaunch>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->m_Stages.size(), 2u);
    // The scene stores this status as the number 8, so renumbering the enum would change the
    // meaning of stored stages and fail here.
    EXPECT_EQ(screen->m_Stages[1].GameLaunchStatus, GameLaunchStatus::StartingUpLuaManager);
    EXPECT_FLOAT_EQ(screen->m_Stages[1].StartingProgress, 0.75f);
    EXPECT_EQ(screen->loadingFormat, "{0}/{1} {2}");
    ASSERT_NE(screen->m_SlotProgressBar.Get(), nullptr);
    EXPECT_TRUE(screen->m_SlotProgressBar->IsLaunchLoading);
    EXPECT_EQ(screen->m_SlotProgressBar->sliderWidth, 400);
    EXPECT_EQ(screen->m_SlotProgressBar->BarValue->gameObject()->name(), "Fill");
    EXPECT_EQ(screen->logSkeleton->gameObject()->name(), "Logo");
    // The logo is inactive in the scene and is switched on before its skeleton data is read. The
    // clip text "animation=1.5" must then give an animation of that name lasting 1.5 seconds.
    screen->logSkeleton->gameObject()->SetActive(true);
    ASSERT_NE(screen->logSkeleton->skeletonData(), nullptr);
    EXPECT_FLOAT_EQ(screen->logSkeleton->skeletonData()->FindAnimation("animation")->duration, 1.5f);
    EXPECT_FLOAT_EQ(
        Engine::GameObject::Find("Spinner")->GetComponent<LoadingIconController>()->m_WaitForOpeningDuration,
        0.5f);
}

class UILaunchDebugMenuTest : public UILaunchTest
{
protected:
    // The base set-up has to run first, since it creates the screen that is filled in here. The
    // button groups start inactive, so a group seen active later was switched on by the menu.
    void SetUp() override
    {
        UILaunchTest::SetUp();
        auto button = [](const char* name)
        {
            Engine::GameObject* go = Engine::GameObject::Create(name);
            go->SetActive(false);
            return go;
        };
        screen->m_DebugBtn = button("GameServers");
        screen->m_ServerUrlBtn = button("UpdateServers");
        screen->m_ClearCacheBtn = button("ClearCache");
        screen->m_SelfUrl = Engine::GameObject::Create("SelfUrl")->AddComponent<Engine::InputField>();
        MakeLogo(2.0f);
        // Without a launch sequence the menu's choices stop at the composition root; the launch's
        // own continuation (CheckDebugVersion) is the launch's to test.
        Engine::Object::DestroyImmediate(launch->gameObject());
        // The component went with its object, so the pointer inherited from the fixture must not
        // be left pointing at it.
        launch = nullptr;
    }

    // Runs the splash until the loading view has set the debug menu up.
    void OpenLoadingView()
    {
        // The two half-second ticks use up the splash wait, and the short frame after them lets
        // the loading view finish its set-up.
        screen->StartUpSlash(nullptr);
        player().Tick(0.5f);
        player().Tick(0.5f);
        player().Tick(0.016f);
    }

    // Reads the object's own active flag, whatever its parents' state.
    bool Shown(const Engine::Ref<Engine::GameObject>& go) const { return go->activeSelf(); }
    // The fallback text tells a key that was not written apart from any real server name.
    std::string Pref(const char* key) const { return Engine::PlayerPrefs::GetString(key, "<unset>"); }
};

// With the debug button turned off the choice is made without the player: "Release" is stored and
// nothing is left to wait for.
TEST_F(UILaunchDebugMenuTest, ReleaseBuildHidesTheMenuAndChoosesRelease)
{
    MakeGameEntry(false);
    OpenLoadingView();
    EXPECT_FALSE(screen->m_IsActiveDebugBtn);
    EXPECT_EQ(Pref("debug_server_name"), "Release");
    EXPECT_FALSE(Shown(screen->m_DebugBtn));
    EXPECT_FALSE(Shown(screen->m_ServerUrlBtn));
    EXPECT_FALSE(Shown(screen->m_ClearCacheBtn));
}

// A saved PreRelease settles both choices, the update server and the game server. Its name is
// appended to the first server URL as a path segment.
TEST_F(UILaunchDebugMenuTest, SavedPreReleaseContinuesWithoutAnyButton)
{
    auto* entry = MakeGameEntry(true);
    Engine::PlayerPrefs::SetString("select_server_url", "PreRelease");
    OpenLoadingView();
    EXPECT_FALSE(screen->m_IsActiveDebugBtn);
    EXPECT_EQ(Pref("debug_server_name"), "PreRelease");
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/PreRelease");
    EXPECT_FALSE(Shown(screen->m_DebugBtn));
    EXPECT_FALSE(Shown(screen->m_ServerUrlBtn));
    EXPECT_FALSE(Shown(screen->m_ClearCacheBtn));
}

// A saved server other than PreRelease settles the update server only. The menu therefore skips
// that group, shows the game servers, and holds the launch until one is clicked.
TEST_F(UILaunchDebugMenuTest, SavedOtherServerWaitsForAGameServerButton)
{
    auto* entry = MakeGameEntry(true);
    Engine::PlayerPrefs::SetString("select_server_url", "Test1");
    OpenLoadingView();
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/Test1");
    EXPECT_TRUE(screen->m_IsActiveDebugBtn);
    EXPECT_TRUE(Shown(screen->m_DebugBtn));
    EXPECT_FALSE(Shown(screen->m_ServerUrlBtn));
    EXPECT_TRUE(Shown(screen->m_ClearCacheBtn));

    // Meets the logo and bar conditions by hand, so that the open choice is all that still holds
    // the launch back.
    bar->launchLogoPlayEnd = true;
    bar->ForceSetCoins(40);
    player().Tick(0.016f);
    EXPECT_FALSE(screen->IsLaunchLoadingFinished());  // waits for the choice

    screen->OnClickDebug("Dev");
    EXPECT_FALSE(screen->m_IsActiveDebugBtn);
    EXPECT_EQ(Pref("debug_server_name"), "Dev");
    EXPECT_FALSE(Shown(screen->m_DebugBtn));
    EXPECT_TRUE(screen->IsLaunchLoadingFinished());
}

// The groups appear one after the other. The update server click saves the name, extends the URL
// and swaps the groups, but the menu stays active until the game server click.
TEST_F(UILaunchDebugMenuTest, NothingSavedWaitsForAnUpdateServerThenAGameServer)
{
    auto* entry = MakeGameEntry(true);
    OpenLoadingView();
    EXPECT_TRUE(screen->m_IsActiveDebugBtn);
    EXPECT_FALSE(Shown(screen->m_DebugBtn));
    EXPECT_TRUE(Shown(screen->m_ServerUrlBtn));
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1");

    screen->OnClickServer("Test2");
    EXPECT_EQ(Pref("select_server_url"), "Test2");
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/Test2");
    EXPECT_FALSE(Shown(screen->m_ServerUrlBtn));
    EXPECT_TRUE(Shown(screen->m_DebugBtn));
    EXPECT_TRUE(screen->m_IsActiveDebugBtn);

    screen->OnClickDebug("Dev");
    EXPECT_FALSE(screen->m_IsActiveDebugBtn);
}

// One click does here what a saved PreRelease does on opening: it also stores the game server name
// and closes the menu.
TEST_F(UILaunchDebugMenuTest, PreReleaseButtonNeedsNoSecondChoice)
{
    MakeGameEntry(true);
    OpenLoadingView();
    screen->OnClickServer("PreRelease");
    EXPECT_FALSE(screen->m_IsActiveDebugBtn);
    EXPECT_EQ(Pref("debug_server_name"), "PreRelease");
    EXPECT_FALSE(Shown(screen->m_ClearCacheBtn));
    EXPECT_FALSE(Shown(screen->m_DebugBtn));
}

// The input field starts with the saved address. Edited text is written back only for the
// "TestCustom" choice, so a click on "Dev" must leave the stored value alone.
TEST_F(UILaunchDebugMenuTest, OnlyTestCustomStoresTheTypedAddress)
{
    Engine::PlayerPrefs::SetString("self_server_url", "10.0.0.2:9000");
    MakeGameEntry(true);
    OpenLoadingView();
    EXPECT_EQ(screen->m_SelfUrl->text(), "10.0.0.2:9000");

    screen->m_SelfUrl->SetText("10.0.0.3:9001");
    screen->OnClickDebug("Dev");
    EXPECT_EQ(Pref("self_server_url"), "10.0.0.2:9000");
    screen->OnClickDebug("TestCustom");
    EXPECT_EQ(Pref("self_server_url"), "10.0.0.3:9001");
    EXPECT_EQ(Pref("debug_server_name"), "TestCustom");
}

TEST_F(UILaunchDebugMenuTest, LanguageSelectorListsTheLanguagesAndSwitches)
{
    MakeGameEntry(true);
    auto* selector = Engine::GameObject::Create("Languages")->AddComponent<Engine::Dropdown>();
    // The selector has to be attached before the loading view opens, because that is when its
    // options are filled in.
    screen->m_LangSelectDD = selector;
    OpenLoadingView();
    // The options are the FullName texts of the fixture's language sheet, one per language. Index
    // 0 is selected because the fixture saved "en".
    ASSERT_EQ(selector->options().size(), 2u);
    EXPECT_EQ(selector->options()[0].text, "English");
    EXPECT_EQ(selector->options()[1].text, "Francais");
    EXPECT_EQ(selector->value(), 0);

    // Changing the value switches the language at once, and the next description is built from the
    // French loading text.
    selector->SetValue(1);
    EXPECT_EQ(LangManager::GetLangType(), "fr");
    EXPECT_EQ(screen->DescriptionText(GameLaunchStatus::LoadingAssets, 0, 0), "Chargement...");
}

}  // namespace
