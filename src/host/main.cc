// kestrel-host: plays a first scene on the headless engine for a while and reports what ran.
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/host/HostOptions.h"
#include "kestrel/host/HostTypes.h"
#include "kestrel/host/LaunchReport.h"
#include "kestrel/platform/HeadlessDevice.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace
{

// Sets up the process in a fixed order, plays one scene and turns the way it ended into an exit
// status. Folders come first, then the deployment configuration found in one of them, then the
// device and type registrations that the scene's objects rely on. The player and the launch report
// live in an inner block, while the log counters around it outlast them. A failure before that
// block returns at once; a scene that fails to load skips the run but still passes through the
// cleanup. Ctrl+C or a termination signal only asks the player to stop, so the summary is still
// printed.
void OnSignal(int)
{
    Engine::Application::Quit();
}

// Makes a folder the host was given and returns its absolute path.
std::string PrepareFolder(const std::string& path, bool create)
{
    // An empty path means the option wasn't given; it is passed on as it is and no folder is made.
    if (path.empty())
    {
        return path;
    }
    namespace fs = std::filesystem;
    // An existing folder is no error here. Without create, a missing one fails the next test, so a
    // mistyped package path is reported and not created.
    if (create)
    {
        fs::create_directories(path);
    }
    if (!fs::is_directory(path))
    {
        throw std::runtime_error("'" + path + "' is not a folder");
    }
    // An absolute path keeps its meaning if the working directory changes later.
    return fs::absolute(path).lexically_normal().string();
}

std::string Fixed2(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

}  // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    // A value here means there is nothing to play, and it becomes the exit status directly.
    if (const std::optional<int> exitCode =
            VEX::Kestrel::Core::CommandLine::Start("kestrel-host", argc, argv, options))
    {
        return *exitCode;
    }

    try
    {
        Engine::Application::SetStreamingAssetsPath(PrepareFolder(options.packageDir, false));
        Engine::Application::SetPersistentDataPath(PrepareFolder(options.dataDir, true));
        Engine::Application::SetTemporaryCachePath(PrepareFolder(options.cacheDir, true));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kestrel-host: %s\n", e.what());
        return HostOptions::kExitCannotRun;
    }
    // The package's deployment configuration: keys and settings that are never built in. Its
    // errors name the member at fault, never a value.
    const std::filesystem::path deployment =
        std::filesystem::path(Engine::Application::streamingAssetsPath()) /
        KTOV_Lumen::Slot::ClientConfig::DeploymentFileName;
    // The file is optional, but one that exists and can't be used ends the run with status 1.
    if (!options.packageDir.empty() && std::filesystem::exists(deployment))
    {
        try
        {
            KTOV_Lumen::Slot::ClientConfig::LoadDeploymentConfiguration(Engine::JsonFile::ReadText(
                deployment.string(), KTOV_Lumen::Slot::ClientConfig::kMaxDeploymentFileBytes));
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "kestrel-host: %s: %s\n", KTOV_Lumen::Slot::ClientConfig::DeploymentFileName,
                         e.what());
            return HostOptions::kExitCannotRun;
        }
    }
    // Has to follow the loading above, because the version code is read from that configuration; 1
    // stands in when it gives none.
    Platform::HeadlessDevice::InstallHelperClass(
        KTOV_Lumen::Slot::ClientConfig::AppVersionCode().value_or(1));
    // Every library's types and the host's own, by name for scene files and for the game's Lua.
    KTOV_Lumen::Slot::AllTypes::Install(
        {&RegisterHostTypes<Engine::SceneTypeRegistrar>, &RegisterHostTypes<Script::LuaTypeRegistrar>});
    Engine::Debug::SetEcho(options.echo);

    // Log callbacks may come from other threads, so each access to the counts takes this mutex.
    std::mutex countMutex;
    std::map<Engine::LogType, int> counts;
    // Registered before the player exists, so entries logged while the scene loads are counted
    // too.
    const int countId = Engine::Application::AddLogMessageReceivedThreaded(
        [&](const std::string&, const std::string&, Engine::LogType type)
        {
            std::lock_guard<std::mutex> lock(countMutex);
            ++counts[type];
        });

    int exitCode = 0;
    {
        // Declared before the report and so destroyed after it. Both go at the end of this block,
        // while the counters used by the log callback still exist.
        Engine::Player player;
        LaunchReport launch(stdout, options.quitFramesAfterStart, options.keepRunning);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        try
        {
            Engine::SceneManager::LoadScene(options.scene);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "kestrel-host: %s\n", e.what());
            exitCode = HostOptions::kExitCannotRun;
        }
        if (exitCode == 0)
        {
            // The steady clock isn't affected by changes to the system time during the run.
            const auto start = std::chrono::steady_clock::now();
            const int frames = player.Run({options.fps, options.seconds, options.frames});
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Sent before the counts are read, so entries that components log on quitting are
            // included in the totals.
            player.SendApplicationQuit();

            int components = 0;
            const auto objects = Engine::Object::FindObjectsOfType<Engine::GameObject>(true);
            for (const Engine::GameObject* go : objects)
            {
                components += go->componentCount();
            }
            // Held to the end of this block. Code called under it must not log on this thread,
            // since the callback would then wait for a mutex its own thread already holds.
            std::lock_guard<std::mutex> lock(countMutex);
            std::printf("kestrel-host: scene \"%s\" (%s)\n",
                        Engine::SceneManager::GetActiveScene().name().c_str(), options.scene.c_str());
            std::printf("kestrel-host: ran %d frames in %s s at %d fps\n", frames, Fixed2(elapsed).c_str(),
                        options.fps);
            std::printf("kestrel-host: objects alive: %zu game objects, %d components\n", objects.size(),
                        components);
            // Indexing the map adds a zero for a type that was never logged, so all five numbers
            // can be printed.
            std::printf("kestrel-host: log entries: Log %d, Warning %d, Error %d, Assert %d, Exception %d\n",
                        counts[Engine::LogType::Log], counts[Engine::LogType::Warning],
                        counts[Engine::LogType::Error], counts[Engine::LogType::Assert],
                        counts[Engine::LogType::Exception]);
            launch.PrintSummary();
            // A panel outranks a game that didn't start: with --quit-after-start and the
            // network-error panel showing, the status is 4, not 3.
            if (launch.WaitingAt() == LaunchReport::Panel::NetworkError)
            {
                std::printf("kestrel-host: stopped at the network-error panel (exit %d)\n",
                            HostOptions::kExitNetworkErrorPanel);
                exitCode = HostOptions::kExitNetworkErrorPanel;
            }
            else if (launch.WaitingAt() == LaunchReport::Panel::ForceUpdate)
            {
                std::printf("kestrel-host: stopped at the force-update panel (exit %d)\n",
                            HostOptions::kExitForceUpdatePanel);
                exitCode = HostOptions::kExitForceUpdatePanel;
            }
            else if (options.quitFramesAfterStart >= 0 && !launch.GameStarted())
            {
                std::printf("kestrel-host: the game did not start\n");
                exitCode = HostOptions::kExitGameNotStarted;
            }
        }
        // From here a signal ends the process in the default way, as there is no run left to stop.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    // The callback refers to the local mutex and map, so it has to be removed before main returns.
    Engine::Application::RemoveLogMessageReceivedThreaded(countId);
    std::fflush(stdout);
    return exitCode;
}
