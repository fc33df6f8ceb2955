// PlayerPrefs: typed values, persistence through the file, safe writes and bad files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kestrel/engine/device/PlayerPrefs.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::PlayerPrefs;
namespace fs = std::filesystem;

class PlayerPrefsTest : public EngineTest
{
protected:
    fs::path PrefsFile() const { return root() / "data" / PlayerPrefs::kFileName; }

    // The stream buffer is copied whole, so line breaks and spacing are kept and two reads can be
    // compared byte for byte. A file that cannot be opened gives an empty string.
    std::string ReadPrefsFile() const
    {
        std::ifstream in(PrefsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The order of a directory iterator is unspecified, so a test that expects more than one name
    // here would have to sort them first.
    std::vector<std::string> DataFolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root() / "data"))
        {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndLoad)
{
    PlayerPrefs::SetInt("AppBundleVersion", 42);
    PlayerPrefs::SetFloat("volume", 0.1f);
    // The quotes would end a JSON string early unless escaped, and the last three bytes are one
    // UTF-8 character. Both must come back unchanged.
    PlayerPrefs::SetString("LangType", "English \"quoted\" \xE4\xB8\xAD");
    PlayerPrefs::SetInt("negative", -7);
    ASSERT_TRUE(PlayerPrefs::Save());

    // Clearing the values in memory without saving means that whatever Load brings back must come
    // from the file.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("AppBundleVersion"));
    PlayerPrefs::Load();
    EXPECT_EQ(PlayerPrefs::GetInt("AppBundleVersion"), 42);
    // The comparison is exact, so the file must hold enough digits to restore the same float.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("LangType"), "English \"quoted\" \xE4\xB8\xAD");
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -7);
    // Only the saved file remains in the folder: no temporary files left behind.
    EXPECT_THAT(DataFolderNames(), ::testing::ElementsAre(PlayerPrefs::kFileName));
}

TEST_F(PlayerPrefsTest, OneKeySpaceWithTypedGettersAndDefaults)
{
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "x"), "x");
    PlayerPrefs::SetInt("key", 1);
    // The second set replaces the integer, since a key holds one value of one type. The getters
    // for other types then return the caller's default and do not convert the string.
    PlayerPrefs::SetString("key", "now a string");
    EXPECT_EQ(PlayerPrefs::GetInt("key", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("key", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("key"), "now a string");
    PlayerPrefs::DeleteKey("key");
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
}

TEST_F(PlayerPrefsTest, APlayerLoadsAtStartAndSavesOnQuit)
{
    PlayerPrefs::SetInt("launches", 1);
    player().SendApplicationQuit();
    PlayerPrefs::SetInt("launches", 99);  // not saved
    // Reading 1 afterwards shows that the restart takes the value from the file and that 99 was
    // neither kept in memory nor written on the way.
    RestartPlayer();
    EXPECT_EQ(PlayerPrefs::GetInt("launches"), 1);
}

TEST_F(PlayerPrefsTest, AFailedSaveLeavesThePreviousFileIntact)
{
    PlayerPrefs::SetString("k", "first");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string before = ReadPrefsFile();

    // A file-size limit makes the write fail half way, as a full disk would.
    PlayerPrefs::SetString("k", std::string(64 * 1024, 'x'));
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Just the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards. The 64 KiB value cannot fit in 4096 bytes.
    small.rlim_cur = 4096;
    // The default action of SIGXFSZ ends the process. With the signal ignored, the oversized write
    // returns an error that Save can handle.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later, so the limit and the signal handler are restored
    // before an assertion can leave the test.
    const bool saved = PlayerPrefs::Save();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadPrefsFile(), before);
    EXPECT_THAT(DataFolderNames(), ::testing::ElementsAre(PlayerPrefs::kFileName));
    const auto errors = Entries(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].condition.find("PlayerPrefs not saved"), std::string::npos) << errors[0].condition;

    // Memory still holds the long string after the failed save, so this load is what brings
    // "first" back.
    PlayerPrefs::Load();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "first");
}

TEST_F(PlayerPrefsTest, ACorruptFileGivesEmptyPrefsAndAnErrorEntry)
{
    const char* corrupt[] = {
        "{\"int\": {\"a\": 1",           // torn
        "[1, 2]",                        // not an object
        "{\"int\": {\"a\": \"text\"}}",  // wrong type
        "{\"bool\": {}}",                // unknown section
        "\x01\x02\xff",                  // binary
    };
    for (const char* text : corrupt)
    {
        std::ofstream(PrefsFile(), std::ios::binary) << text;
        // Clearing the log for each text lets the count below stand for one load. Without it, the
        // second case would already see two errors.
        ClearLog();
        PlayerPrefs::Load();
        // Two of the texts contain a key "a", so this also checks that a file rejected part way
        // leaves none of its entries behind.
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << text;
        const auto errors = Entries(Engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_NE(errors[0].condition.find(PlayerPrefs::kFileName), std::string::npos) << errors[0].condition;
    }
    // Saving replaces the corrupt file with a good one.
    PlayerPrefs::SetInt("a", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Load();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
}

TEST_F(PlayerPrefsTest, WithoutAPersistentPathNothingIsWritten)
{
    Engine::Application::SetPersistentDataPath("");
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    // Values still work in memory without a path. Save reports false and logs a warning, not the
    // error that a failed write gives.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(Entries(Engine::LogType::Warning).size(), 1u);
}

}  // namespace
}  // namespace EngineTesting
