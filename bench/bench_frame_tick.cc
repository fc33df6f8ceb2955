// One idle frame of the booted sample game (every module and component ticked: the Lua updater,
// the managers, the game channel's pump, the launch screen), against a frame of the empty player
// loop. The sample is packed, served by the development server on loopback and booted as
// kestrel-host boots it, until the game has started; then frames are ticked with a fixed delta.
//
// The engine's world is process-wide, so the empty loop cannot run beside the booted scene: its
// runs come first, with the world empty, and the booted frames after.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "devserver/Server.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/host/LaunchReport.h"
#include "kestrel/platform/HeadlessDevice.h"
#include "pack/Packer.h"
#include "support/TempDir.h"

namespace
{

// Turns timed runs of frames into microseconds per frame and compares two sets of them.
// TickSeconds measures one run, Runs repeats it after a discarded one, and the benchmark body
// calls Runs once for the empty player and once for the booted one. The steps between the two
// calls depend on each other: the server starts before packing because its URL and port go into
// the package, the package exists before its deployment file is read, and the paths, platform name
// and types are in place before the launch scene is loaded.
constexpr int kFramesPerRun = 500;
constexpr int kRuns = 11;
constexpr float kDelta = 1.0f / 60;

double TickSeconds(Engine::Player& player, int frames)
{
    // A steady clock never steps back, so a change of the system time cannot distort a run.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
    {
        player.Tick(kDelta);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<double> Runs(Engine::Player& player)
{
    // The result is dropped, so first-use costs such as cold caches stay out of the runs that are
    // kept.
    TickSeconds(player, kFramesPerRun);  // warm-up
    std::vector<double> us;
    for (int r = 0; r < kRuns; ++r)
    {
        // Seconds for a whole run become microseconds for one frame: 0.005 s over 500 frames is
        // 0.005 * 1e6 / 500 = 10.
        us.push_back(TickSeconds(player, kFramesPerRun) * 1e6 / kFramesPerRun);
    }
    return us;
}

}  // namespace

KESTREL_BENCHMARK("frame_tick",
                  []
                  {
                      namespace fs = std::filesystem;
                      // Declared first and so destroyed last, after the server and the players
                      // that work in folders below it.
                      KestrelTest::TempDir root("kestrel-bench-frame");
                      const fs::path app = fs::path(root.Path()) / "app";
                      const fs::path server = fs::path(root.Path()) / "server";
                      fs::create_directories(server);
                      fs::create_directories(fs::path(root.Path()) / "device/data");
                      fs::create_directories(fs::path(root.Path()) / "device/cache");

                      std::vector<double> empty;
                      {
                          // The inner block ends this player's life before anything of the sample
                          // is set up.
                          Engine::Player player;
                          empty = Runs(player);
                      }

                      DevServer::ServerOptions options;
                      options.root = server.string();
                      DevServer::Server devserver(options, DevServer::Server::LogSink());
                      // Started before the request is filled in, because BaseUrl and TcpPort are
                      // read from the running server.
                      devserver.Start();
                      Pack::PackRequest request;
                      request.source = fs::path(KESTREL_SOURCE_DIR) / "samples/deployment";
                      request.appOut = app;
                      request.serverOut = server;
                      request.serverUrls = {devserver.BaseUrl()};
                      request.gameServerHost = "127.0.0.1";
                      request.gameServerPort = devserver.TcpPort();
                      Pack::Packer::Pack(request);
                      // Reads a file from the folder that Pack has just filled, so it cannot move
                      // above the packing.
                      DevServer::Server::LoadSettingsFile((app / "deployment.json").string());

                      Engine::Application::SetStreamingAssetsPath(app.string());
                      Engine::Application::SetPersistentDataPath(
                          (fs::path(root.Path()) / "device/data").string());
                      Engine::Application::SetTemporaryCachePath(
                          (fs::path(root.Path()) / "device/cache").string());
                      Engine::Application::SetPlatformName("Android");
                      KTOV_Lumen::Slot::ClientConfig::LoadDeploymentConfiguration(Engine::JsonFile::ReadText(
                          (app / KTOV_Lumen::Slot::ClientConfig::DeploymentFileName).string(),
                          KTOV_Lumen::Slot::ClientConfig::kMaxDeploymentFileBytes));
                      // Comes after the deployment configuration is loaded, since the version code
                      // is taken from ClientConfig; a configuration without one gives 1.
                      Platform::HeadlessDevice::InstallHelperClass(
                          KTOV_Lumen::Slot::ClientConfig::AppVersionCode().value_or(1));
                      // As kestrel-host does before the first scene: its components are placed by name.
                      KTOV_Lumen::Slot::AllTypes::Install();
                      // The old echo setting is kept so that both ways out, the normal end and the
                      // failed start, can put it back.
                      const Engine::LogEcho echo = Engine::Debug::Echo();
                      Engine::Debug::SetEcho(Engine::LogEcho::None);

                      std::vector<double> booted;
                      {
                          Engine::Player player;
                          std::FILE* quiet = std::fopen("/dev/null", "w");
                          LaunchReport launch(quiet, 10, false);
                          Engine::SceneManager::LoadScene((app / "scenes/Launch.json").string());
                          player.Run({200, 60, 0});
                          // Held in a local because the quit and the close below must run on
                          // either outcome; only then is a failed start thrown.
                          const bool started = launch.GameStarted();
                          if (started)
                          {
                              booted = Runs(player);
                          }
                          // Sent while the player still exists and the server still runs, as the
                          // server is stopped only after this block.
                          player.SendApplicationQuit();
                          std::fclose(quiet);
                          if (!started)
                          {
                              // The throw skips the restoring line after the block, so the echo is
                              // put back here first.
                              Engine::Debug::SetEcho(echo);
                              throw std::runtime_error("the sample game did not start within a minute");
                          }
                      }
                      Engine::Debug::SetEcho(echo);
                      devserver.Stop();
                      // These are static settings that point below root, so they are replaced
                      // before root goes out of scope.
                      Engine::Application::SetStreamingAssetsPath("");
                      Engine::Application::SetPersistentDataPath("");
                      Engine::Application::SetTemporaryCachePath("");

                      // The booted runs are the measured side and the empty runs the baseline, so
                      // the difference between them is what the sample adds to a frame.
                      auto r = KestrelBench::Compare("us/frame", "empty_player_loop",
                                                     KestrelBench::Better::Lower, booted, empty);
                      r.AddField("frames_per_run", kFramesPerRun);
                      return r;
                  });
