// AssetEngineTestSupport: a player with app folders in a temp dir and a record of engine log
// entries, for the engine-side asset tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Player.h"
#include "support/TempDir.h"

namespace AssetEngineTest
{

// One captured log entry. The log callback in SetUp also receives a second string, which is
// dropped, so tests can match on the message and its type alone.
struct LogLine
{
    Engine::LogType type;
    std::string text;
};

class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The paths, the echo setting and the log callback below are set through static engine
        // calls, so the reset has to come before them. TearDown resets again, so one test's
        // settings do not reach the next.
        Engine::GlobalState::Reset();
        for (const char* folder : {"data", "cache", "package"})
        {
            std::filesystem::create_directories(dir / folder);
        }
        Engine::Application::SetPersistentDataPath(dir / "data");
        Engine::Application::SetTemporaryCachePath(dir / "cache");
        Engine::Application::SetStreamingAssetsPath(dir / "package");
        Engine::Debug::SetEcho(Engine::LogEcho::None);
        // Registered before the player is built, so entries logged during its construction are
        // recorded too. The lambda captures this fixture, which is why the id is kept and TearDown
        // removes the callback before the fixture goes away.
        m_LogId = Engine::Application::AddLogMessageReceivedThreaded(
            [this](const std::string& condition, const std::string&, Engine::LogType type)
            {
                // Entries may arrive from other threads. Take locks the same mutex, so a test can
                // read the record while work is still running.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Log.push_back({type, condition});
            });
        player = std::make_unique<Engine::Player>();
    }

    void TearDown() override
    {
        // The player goes while the callback is still registered, so entries logged during its
        // destruction still find a live record.
        player.reset();
        Engine::Application::RemoveLogMessageReceivedThreaded(m_LogId);
        Engine::GlobalState::Reset();
    }

    // Ticks the player count times by delta seconds each: Frames(2) at the default step advances
    // it by 0.2 seconds. Work that spans frames moves on only when a test calls this.
    void Frames(int count, float delta = 0.1f)
    {
        for (int i = 0; i < count; ++i)
        {
            player->Tick(delta);
        }
    }

    // Entries of a type logged since the last call.
    std::vector<std::string> Take(Engine::LogType type)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> found;
        std::vector<LogLine> rest;
        for (LogLine& line : m_Log)
        {
            (line.type == type ? found.push_back(line.text) : rest.push_back(line));
        }
        // Entries of other types stay, in their order, for a later call. From Error, Exception,
        // Error, taking Error returns two texts and leaves the Exception.
        m_Log = std::move(rest);
        return found;
    }

    // A resource file: 8 bytes of the content build, then the container.
    std::string WriteResource(const std::string& folder, const std::string& resourcePath,
                              const Engine::AssetBundleWriter& writer)
    {
        // The resource path has no extension: folder "package" with "lua/scripts" gives
        // package/lua/scripts.dat in the temp dir. Such paths are nested, so the parent folders
        // are made before the file is written.
        const std::string path = dir / (folder + "/" + resourcePath + ".dat");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<uint8_t> prefix = {'K', 'R', 'E', 'S', 0, 0, 0, 1};
        writer.WriteFile(path, prefix);
        return path;
    }

    KestrelTest::TempDir dir{"kestrel-assets"};
    std::unique_ptr<Engine::Player> player;

private:
    int m_LogId = 0;
    std::mutex m_Mutex;
    std::vector<LogLine> m_Log;
};

}  // namespace AssetEngineTest
