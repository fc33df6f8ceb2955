// kestrel-pack as scripts run it: exit codes, the summary it prints, and a script key that never
// reaches its output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "PackTestSupport.h"
#include "kestrel/framework/core/CommandLine.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/shell/Base64.h"

namespace PackTest
{
namespace
{

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the packer executable through the shell and checks what a caller of the command can
// observe. Each test builds its own small source tree, quotes the paths into an argument string
// and hands it to a helper, which sends both output streams to files and returns them with the
// exit code. Runs within a test share the same source and output folders, so what one run leaves
// behind can change what a later one reports.
struct CommandRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell takes every character literally except the quote itself, so that
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
    {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The arguments reach the shell as given, so callers must quote any path in them. Both output
// files are overwritten by the next run with the same source, which is why their text is read back
// before returning.
CommandRun RunPack(const MiniSource& mini, const std::string& args)
{
    const std::string out = mini.Dir() / "stdout.txt";
    const std::string err = mini.Dir() / "stderr.txt";
    const int status =
        std::system((Quote(KESTREL_PACK_EXE) + " " + args + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    CommandRun run;
    // std::system returns a wait status, not the exit code. A run that did not exit normally gives
    // -1, which no test expects.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

TEST(PackCommand, PacksAndPrintsASummaryWithoutTheKey)
{
    MiniSource mini;
    const std::string args = "--source " + Quote(mini.Source().string()) + " --app " +
                             Quote(mini.App().string()) + " --server " + Quote(mini.Server().string()) +
                             " --server-url http://127.0.0.1:7000 --game-server 127.0.0.1:7001";
    const CommandRun first = RunPack(mini, args);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("3 bundles (1 in the app package), 2 scripts, script key generated"));
    EXPECT_THAT(first.out, HasSubstr("remote index Android/2.3.4/index_"));

    // The loaded settings are shared state in DataUtils, so they are cleared as soon as the key is
    // copied out.
    DataUtils::LoadDeploymentSettings(ReadText(mini.App() / "deployment.json"));
    const std::string key = KTOV_Lumen::Slot::Base64::Encode(DataUtils::GetBundleEncryptData());
    DataUtils::ClearDeploymentSettings();
    EXPECT_THAT(first.out + first.err, Not(HasSubstr(key)));

    const CommandRun second = RunPack(mini, args + " --quiet");
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "");
    // The quiet run printed nothing, so a third run is needed to see the kept key reported.
    EXPECT_EQ(RunPack(mini, args).out.find("script key kept from the last pack") != std::string::npos, true);
}

TEST(PackCommand, ExitCodesTellUsageFromPackingErrors)
{
    MiniSource mini;
    const CommandRun usage = RunPack(mini, "--source " + Quote(mini.Source().string()));
    EXPECT_EQ(usage.code, 2);
    // One line says what is wrong, the next where to read more; the usage itself is not repeated.
    EXPECT_EQ(usage.err,
              "kestrel-pack: --source, --app and --server are required\n"
              "Try 'kestrel-pack --help'.\n");
    EXPECT_EQ(RunPack(mini, "--game-server nohost --source a --app b --server c").code, 2);
    EXPECT_EQ(RunPack(mini, "--bogus 1").code, 2);
    const CommandRun help = RunPack(mini, "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: kestrel-pack"));
    const CommandRun version = RunPack(mini, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out,
              std::string("kestrel-pack ") + VEX::Kestrel::Core::CommandLine::ProjectVersion() + "\n");

    // Both value forms, and "--" ending the options.
    const std::string folders =
        " --app " + Quote(mini.App().string()) + " --server " + Quote(mini.Server().string());
    EXPECT_EQ(RunPack(mini, "--source=" + Quote(mini.Source().string()) + folders + " --quiet").code, 0);
    const CommandRun operand =
        RunPack(mini, "--source " + Quote(mini.Source().string()) + folders + " -- --quiet");
    // After "--" the word --quiet counts as an operand, and it is refused as a usage error.
    EXPECT_EQ(operand.code, 2);
    EXPECT_EQ(operand.err, "kestrel-pack: unknown argument '--quiet'\nTry 'kestrel-pack --help'.\n");

    // The arguments stay complete here, so the exit code 1 comes from the source's content.
    mini.Edit("pack.json", "files/readme.txt", "../readme.txt");
    const CommandRun bad =
        RunPack(mini, "--source " + Quote(mini.Source().string()) + " --app " + Quote(mini.App().string()) +
                          " --server " + Quote(mini.Server().string()));
    EXPECT_EQ(bad.code, 1);
    EXPECT_THAT(bad.err, HasSubstr("kestrel-pack: pack.json group 0 bundle 1 asset 1 \"file\": "
                                   "'../readme.txt' is not a relative path"));
}

}  // namespace
}  // namespace PackTest
