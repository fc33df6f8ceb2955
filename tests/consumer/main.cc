// kestrel-consumer: plays a packed deployment on the installed library, as a game client would.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/platform/HeadlessDevice.h"

namespace
{

constexpr int kFramesAfterStart = 30;

}  // namespace

// kestrel-consumer PACKAGE SCENE DATA CACHE: the scene is a file of the package folder; the launch
// must start the Lua game within a minute of frames, which then runs kFramesAfterStart more.
int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: kestrel-consumer PACKAGE SCENE DATA CACHE\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path package = fs::absolute(argv[1]);
    try
    {
        fs::create_directories(argv[3]);
        fs::create_directories(argv[4]);
        Engine::Application::SetStreamingAssetsPath(package.string());
        Engine::Application::SetPersistentDataPath(fs::absolute(argv[3]).string());
        Engine::Application::SetTemporaryCachePath(fs::absolute(argv[4]).string());
        KTOV_Lumen::Slot::ClientConfig::LoadDeploymentConfiguration(Engine::JsonFile::ReadText(
            (package / KTOV_Lumen::Slot::ClientConfig::DeploymentFileName).string(),
            KTOV_Lumen::Slot::ClientConfig::kMaxDeploymentFileBytes));
        // No phone here: the device answers the game's Java helper class as kestrel-host's does.
        Platform::HeadlessDevice::InstallHelperClass(
            KTOV_Lumen::Slot::ClientConfig::AppVersionCode().value_or(1));
        KTOV_Lumen::Slot::AllTypes::Install();
        Engine::Debug::SetEcho(Engine::LogEcho::Warnings);

        Engine::Player player;
        int framesSinceStart = -1;
        const int hook = Engine::Player::AddPreUpdateHook(
            [&]
            {
                const GameLaunch* launch = GameLaunch::Instance();
                if (framesSinceStart < 0 && launch && launch->Status() == GameLaunchStatus::End)
                {
                    framesSinceStart = 0;
                }
                if (framesSinceStart >= 0 && ++framesSinceStart > kFramesAfterStart)
                {
                    Engine::Application::Quit();
                }
            });
        Engine::SceneManager::LoadScene(argv[2]);
        const int frames = player.Run({60, 60, 0});
        Engine::Player::RemovePreUpdateHook(hook);
        player.SendApplicationQuit();
        if (framesSinceStart < 0)
        {
            const GameLaunch* launch = GameLaunch::Instance();
            std::fprintf(stderr, "kestrel-consumer: the game did not start; the launch stopped at %s\n",
                         launch ? GameLaunchStatusName(launch->Status()) : "no launch");
            return 1;
        }
        std::printf("kestrel-consumer: the game started and ran; %d frames in all\n", frames);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kestrel-consumer: %s\n", e.what());
        return 1;
    }
}
