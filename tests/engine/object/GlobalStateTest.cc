// GlobalState: one reset puts the engine stand-in back as at start (objects made without a player,
// the app's values, screen, input, device, preferences and log echo), runs the joined resets after
// the world has ended, and is refused while a player runs.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Ref.h"
#include "support/EngineTest.h"
#include "support/Recorder.h"

namespace EngineTesting
{
namespace
{

using Engine::Application;
using Engine::GlobalState;

// Checks the process-wide reset from both sides: what it restores, and in which order it works.
// The player that the fixture starts has to be ended first, since a reset with one running throws.
// After that the tests leave changed settings and living objects behind, call the reset and look
// at the result. The static members carry what a joined callback saw back to the test, because
// that callback is a plain lambda without captures.
class GlobalStateTest : public EngineTest
{
protected:
    // What a joined reset saw when it ran.
    static inline int s_Runs = 0;
    static inline bool s_ObjectGone = false;
    // Refers to the object without keeping it alive: Get() gives null once the object has been
    // destroyed, and that is how the callback can tell.
    static inline Engine::Ref<Engine::GameObject> s_Watched;
};

TEST_F(GlobalStateTest, RefusedWhileAPlayerRuns)
{
    EXPECT_THROW(GlobalState::Reset(), Engine::EngineException);
}

TEST_F(GlobalStateTest, TheEngineStandInIsAsAtStartAfterwards)
{
    // Each value set below differs from the one expected after the reset, so a setting that the
    // reset leaves out makes its check fail. A new setting needs both a changed value here and a
    // check further down.
    Application::SetPlatformName("IPhonePlayer");
    Application::SetIsEditor(true);
    Application::SetVersion("9.9.9");
    Application::SetIdentifier("com.example.other");
    Application::SetSystemLanguage(Engine::SystemLanguage::French);
    Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    Application::SetTargetFrameRate(30);
    Application::OpenURL("https://example.com/");
    Engine::Screen::SetSize(640, 480);
    Engine::Screen::SetDpi(300);
    Engine::Screen::SetSafeArea({0, 10, 640, 460});
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::Portrait);
    Engine::Screen::SetSleepTimeout(5);
    Engine::SystemInfo::SetDeviceType(Engine::DeviceType::Handheld);
    Engine::SystemInfo::SetDeviceModel("SM-G975");
    Engine::SystemInfo::SetDeviceUniqueIdentifier("device-7");
    Engine::Input::SetMultiTouchEnabled(false);
    // The key is never released, so it counts as held until something clears it.
    player().PressKey(Engine::KeyCode::Escape);
    player().AddTouches({Engine::Touch{}});
    Frames(1);
    Engine::PlayerPrefs::SetString("LangType", "fr");
    Engine::Debug::SetEcho(Engine::LogEcho::Errors);
    // The player goes first, or the reset would throw. The quit request and the loose object come
    // after that, so ending the player cannot be what clears them; it has to be the reset.
    EndPlayer();
    Application::Quit();
    Engine::Ref<Engine::GameObject> loose(Engine::GameObject::Create("MadeWithoutAPlayer"));

    GlobalState::Reset();

    // The reset destroys objects that no player owned, and the reference then reads as null
    // instead of dangling.
    EXPECT_EQ(loose.Get(), nullptr);
    EXPECT_EQ(Application::persistentDataPath(), "");
    EXPECT_EQ(Application::temporaryCachePath(), "");
    EXPECT_EQ(Application::streamingAssetsPath(), "");
    EXPECT_EQ(Application::platformName(), "Android");
    EXPECT_FALSE(Application::isEditor());
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::identifier(), "");
    EXPECT_EQ(Application::systemLanguage(), Engine::SystemLanguage::English);
    EXPECT_EQ(Application::internetReachability(), Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_TRUE(Application::openedURLs().empty());
    EXPECT_FALSE(Application::isQuitRequested());
    EXPECT_EQ(Engine::Screen::width(), 1920);
    EXPECT_EQ(Engine::Screen::height(), 1080);
    EXPECT_EQ(Engine::Screen::dpi(), 0);
    // The safe area is again as high as the default screen, not the 460 set above.
    EXPECT_EQ(Engine::Screen::safeArea().height, 1080);
    EXPECT_EQ(Engine::Screen::orientation(), Engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::SleepTimeout::SystemSetting);
    EXPECT_EQ(Engine::SystemInfo::deviceType(), Engine::DeviceType::Desktop);
    EXPECT_EQ(Engine::SystemInfo::deviceModel(), "Headless");
    EXPECT_EQ(Engine::SystemInfo::deviceUniqueIdentifier(), "");
    EXPECT_TRUE(Engine::Input::multiTouchEnabled());
    EXPECT_FALSE(Engine::Input::GetKey(Engine::KeyCode::Escape));
    EXPECT_EQ(Engine::Input::touchCount(), 0);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("LangType"));
    EXPECT_EQ(Engine::Debug::Echo(), Engine::LogEcho::All);
}

TEST_F(GlobalStateTest, JoinedResetsRunAfterTheWorldHasEnded)
{
    // A function-local static is initialised once per process, so repeating the test does not join
    // the callback a second time, which would make one reset count two runs.
    [[maybe_unused]] static const bool joined = GlobalState::Join(
        []
        {
            ++s_Runs;
            s_ObjectGone = s_Watched.Get() == nullptr;
        });
    // The object is made after the player has ended; otherwise it would be destroyed together with
    // the player and not by the reset under test.
    EndPlayer();
    s_Watched = Engine::GameObject::Create("Watched");
    std::string platformAtDestroy;
    // The hook writes to a local by reference, which works because the reset destroys the object
    // before this test returns.
    s_Watched->AddComponent<Recorder>()->onHook = [&](const std::string& hook)
    {
        if (hook == "OnDestroy")
        {
            platformAtDestroy = Application::platformName();
        }
    };
    Application::SetPlatformName("IPhonePlayer");
    // Compared as a difference, because resets earlier in the process may already have run the
    // callback.
    const int before = s_Runs;

    GlobalState::Reset();

    EXPECT_EQ(s_Runs, before + 1);
    EXPECT_TRUE(s_ObjectGone);
    // OnDestroy still saw the changed platform name, so objects are destroyed before the
    // application's values go back to their defaults. A hook may therefore rely on the settings
    // its object lived with.
    EXPECT_EQ(platformAtDestroy, "IPhonePlayer");
    EXPECT_EQ(Application::platformName(), "Android");
}

}  // namespace
}  // namespace EngineTesting
