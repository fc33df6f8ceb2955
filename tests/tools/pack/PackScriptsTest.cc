// The packed scripts run in the system's own Lua host: the list and the enciphered files come out
// of the published bundle, the key out of the app package's deployment.json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "PackTestSupport.h"
#include "kestrel/engine/assets/AssetBundleFormat.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "pack/Packer.h"
#include "support/FakeScriptAssets.h"
#include "support/ShellTest.h"

namespace PackTest
{
namespace
{

namespace fs = std::filesystem;

class PackScripts : public ShellTest::ShellFixture
{
};

TEST_F(PackScripts, TheLuaHostLoadsDeciphersAndStartsThePackedGame)
{
    MiniSource mini;
    const Pack::PackResult result = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    // The installer copy of the script bundle, as the loader would open it: the bundle starts 8 bytes in.
    const std::vector<uint8_t> file = ReadFile(mini.App() / "base/code.dat");
    const std::span<const uint8_t> container(file.data() + 8, file.size() - 8);
    const auto parsed = Engine::AssetBundleFormat::Parse(container);
    ASSERT_EQ(parsed.error, "");
    auto assets = std::make_shared<ShellTest::FakeScriptAssets>();
    for (const auto& entry : parsed.entries)
    {
        assets->assets[entry.name].assign(
            container.begin() + static_cast<std::ptrdiff_t>(entry.dataOffset),
            container.begin() + static_cast<std::ptrdiff_t>(entry.dataOffset + entry.dataLength));
    }

    DataUtils::LoadDeploymentSettings(ReadText(mini.App() / "deployment.json"));
    LuaManager* host = LuaManager::Instance();
    host->SetScriptAssetSource(assets);
    host->SetScriptKeyProvider([] { return DataUtils::GetBundleEncryptData(); });
    int successes = 0;
    std::vector<std::string> failures;
    host->LoadLuaScripts(
        LuaManager::LuaFileListFileName, [&] { ++successes; }, [](int, int) {},
        [&](const std::string& message) { failures.push_back(message); });
    DataUtils::ClearDeploymentSettings();
    ASSERT_EQ(successes, 1) << (failures.empty() ? "" : failures.front());
    EXPECT_EQ(assets->requested.size(), result.scripts + 1);

    host->OnInit();
    host->StartGame();
    EXPECT_TRUE(host->HasGameStart());
    EXPECT_EQ(host->luaEnv->DoString("return type(Update)")[0].As<std::string>(), "function");
    EXPECT_EQ(host->luaEnv->DoString("return started")[0].As<std::string>(), "yes");
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

}  // namespace
}  // namespace PackTest
