// EngineTest: a fixture with a fresh Player, app folders in a temp dir and a record of log entries;
// the process-wide state of the stand-ins is as at start before and after each test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Player.h"

namespace EngineTesting
{

struct LogRecord
{
    std::string condition;
    std::string stackTrace;
    Engine::LogType type;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::GlobalState::Reset();
        m_Root = std::filesystem::temp_directory_path() /
                 ("kestrel-engine-" + std::to_string(::getpid()) + "-" + std::to_string(s_Counter++));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "data");
        std::filesystem::create_directories(m_Root / "cache");
        std::filesystem::create_directories(m_Root / "package");
        Engine::Application::SetPersistentDataPath((m_Root / "data").string());
        Engine::Application::SetTemporaryCachePath((m_Root / "cache").string());
        Engine::Application::SetStreamingAssetsPath((m_Root / "package").string());
        Engine::Debug::SetEcho(Engine::LogEcho::None);
        m_LogId = Engine::Application::AddLogMessageReceivedThreaded(
            [this](const std::string& condition, const std::string& stack, Engine::LogType type)
            {
                std::lock_guard<std::mutex> lock(m_LogMutex);
                m_Log.push_back({condition, stack, type});
            });
        m_Player = std::make_unique<Engine::Player>();
    }

    void TearDown() override
    {
        m_Player.reset();
        Engine::Application::RemoveLogMessageReceivedThreaded(m_LogId);
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
        Engine::GlobalState::Reset();
    }

    Engine::Player& player() { return *m_Player; }
    // Ends the player, destroying every object; player() is then unusable until RestartPlayer.
    void EndPlayer() { m_Player.reset(); }
    // Ends the player (destroying every object) and starts a fresh one.
    void RestartPlayer()
    {
        m_Player.reset();
        m_Player = std::make_unique<Engine::Player>();
    }
    const std::filesystem::path& root() const { return m_Root; }
    // A built-in resource file of the app package: <package>/Resources/<relative>.
    void WriteResource(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path file = m_Root / "package" / "Resources" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::vector<LogRecord> Entries(Engine::LogType type)
    {
        std::lock_guard<std::mutex> lock(m_LogMutex);
        std::vector<LogRecord> found;
        for (const LogRecord& record : m_Log)
        {
            if (record.type == type)
            {
                found.push_back(record);
            }
        }
        return found;
    }

    // The texts of the entries of one type, in order.
    std::vector<std::string> Messages(Engine::LogType type)
    {
        std::vector<std::string> texts;
        for (const LogRecord& record : Entries(type))
        {
            texts.push_back(record.condition);
        }
        return texts;
    }

    void ClearLog()
    {
        std::lock_guard<std::mutex> lock(m_LogMutex);
        m_Log.clear();
    }

    void Frames(int count, float delta = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Player->Tick(delta);
        }
    }

    // The named asset of the bundle file that starts `offset` bytes in, each load given its
    // frame; null (with a test failure for a bundle that does not load) when there is none.
    Engine::Object* LoadBundleAsset(const std::string& path, uint64_t offset, const std::string& name)
    {
        auto bundleRequest = Engine::AssetBundle::LoadFromFileAsync(path, offset);
        Frames(1);
        Engine::AssetBundle* bundle = bundleRequest->assetBundle();
        EXPECT_NE(bundle, nullptr) << bundleRequest->error();
        if (bundle == nullptr)
        {
            return nullptr;
        }
        auto assetRequest = bundle->LoadAssetAsync(name);
        Frames(1);
        return assetRequest->asset();
    }

private:
    static inline int s_Counter = 0;
    std::filesystem::path m_Root;
    std::unique_ptr<Engine::Player> m_Player;
    int m_LogId = 0;
    std::mutex m_LogMutex;
    std::vector<LogRecord> m_Log;
};

}  // namespace EngineTesting
