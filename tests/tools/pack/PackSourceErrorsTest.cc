// Bad deployment sources fail with a message that names the problem, and leave the output
// folders exactly as they were: never a partial package, never a staging folder left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "PackTestSupport.h"
#include "kestrel/framework/core/Exceptions.h"
#include "pack/Packer.h"

namespace PackTest
{
namespace
{

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// One way to spoil a good source, paired with the error text it must produce.
// FailsClearlyAndWritesNothing takes one entry per run and applies spoil to a fresh MiniSource, so
// an entry has to break exactly one thing: with two faults, whichever the packer met first would
// decide the message.
struct BadSource
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // nothing but ASCII letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Takes a const MiniSource because Write and Edit are const: they change files on disk, not
    // the object.
    std::function<void(const MiniSource&)> spoil;
    const char* message;  // part of the error's text
};

// Test listings name a case by its name rather than by its bytes.
void PrintTo(const BadSource& source, std::ostream* out)
{
    *out << source.name;
}

// Most entries edit the literal text that MiniSource writes, so rewording its manifest or tables
// means adjusting the search strings here. Edit changes the first match and nothing more. For
// example, DuplicateGroup turns the second group's "id": 7 into "id": 0, which collides with the
// first group, and TableDuplicateId turns 1001 into -1, the id of the row before it.
const BadSource kBadSources[] = {
    {"FileOutsideTheFolder",
     [](const MiniSource& m) { m.Edit("pack.json", "files/readme.txt", "../outside.txt"); },
     "'../outside.txt' is not a relative path inside the folder"},
    {"AbsoluteFile", [](const MiniSource& m) { m.Edit("pack.json", "files/readme.txt", "/etc/hostname"); },
     "'/etc/hostname' is not a relative path"},
    {"BackslashInPath",
     [](const MiniSource& m) { m.Edit("pack.json", "files/readme.txt", "files\\\\readme.txt"); },
     "is not a relative path"},
    {"LinkOutOfTheFolder",
     [](const MiniSource& m)
     {
         // The target sits beside the source folder, inside the same temporary folder. It really
         // exists, so the packer cannot reject the link merely for dangling.
         m.Dir().Write("secret.txt", "not for the package");
         // create_symlink fails when the path is already taken, so the ordinary file has to go
         // first.
         fs::remove(m.Source() / "files/readme.txt");
         // The manifest still says files/readme.txt, a proper relative path. A check of the path's
         // text alone would accept it; the fault shows when the link is followed.
         fs::create_symlink(m.Dir() / "secret.txt", m.Source() / "files/readme.txt");
     },
     "leads out of the source folder"},
    {"ScriptFolderOutside",
     [](const MiniSource& m) { m.Edit("pack.json", "\"scripts\": \"lua\"", "\"scripts\": \"lua/../..\""); },
     "is not a relative path"},
    {"MissingFile", [](const MiniSource& m) { fs::remove(m.Source() / "files/more.txt"); },
     "'files/more.txt' does not exist"},
    {"TableNotJson",
     [](const MiniSource& m) { m.Write("tables/text.json", R"({ "table": "text_conf", "rows": [ )"); },
     "'tables/text.json' is not valid JSON"},
    {"TableUnknownField",
     [](const MiniSource& m) { m.Edit("tables/text.json", R"("comment": "c")", R"("colour": "c")"); },
     "'colour' is not a field of rawdata.text"},
    {"TableWrongType",
     [](const MiniSource& m) { m.Edit("tables/text.json", R"("content": "Hi")", R"("content": 5)"); },
     "field 'content' must be a string"},
    {"TableIdOutOfRange", [](const MiniSource& m) { m.Edit("tables/text.json", "1001", "4294967296"); },
     "\"id\" must be an integer that fits the field"},
    {"TableDuplicateId", [](const MiniSource& m) { m.Edit("tables/text.json", "1001", "-1"); },
     "the id -1 is used by an earlier row"},
    {"TableUnknown", [](const MiniSource& m) { m.Edit("tables/text.json", "text_conf", "car_conf"); },
     "'car_conf' is not a table of the schema set"},
    {"TableNotUtf8", [](const MiniSource& m) { m.Edit("tables/text.json", "minus one", "minus \xff one"); },
     "is not valid JSON"},
    {"BuiltinJsonBroken",
     [](const MiniSource& m)
     { m.Write("builtin/Language/ConfigData/LangBase.json", "{ \"LangBase_Default\": [ }"); },
     "'builtin/Language/ConfigData/LangBase.json' is not valid JSON"},
    {"DataAssetNotData", [](const MiniSource& m) { m.Write("files/data.asset", R"({ "fields": {} })"); },
     "'files/data.asset' is not a data asset"},
    {"SceneBroken", [](const MiniSource& m) { m.Write("scenes/First.json", "{"); },
     "'scenes/First.json' is not valid JSON"},
    {"ReservedBundlePath", [](const MiniSource& m) { m.Edit("pack.json", "extra/pack", "remote_index"); },
     "'remote_index' is not a usable resource path"},
    {"BundlePathNotUrlSafe", [](const MiniSource& m) { m.Edit("pack.json", "extra/pack", "extra pack?"); },
     "is not a usable resource path"},
    {"DuplicateAsset",
     [](const MiniSource& m) { m.Edit("pack.json", "Assets/Extra/more.txt", "Assets/Notes/readme.txt"); },
     "the asset path 'Assets/Notes/readme.txt' is used twice"},
    {"ScriptAssetClash",
     [](const MiniSource& m) { m.Edit("pack.json", "Assets/Extra/more.txt", "Assets/LuaScripts/list.txt"); },
     "the asset path 'Assets/LuaScripts/list.txt' is used twice"},
    {"UnknownDependency",
     [](const MiniSource& m)
     { m.Edit("pack.json", "\"Assets/Notes/readme.txt\" ]", "\"Assets/None.txt\" ]"); },
     "depends on 'Assets/None.txt', which no bundle holds"},
    {"InstallerNeedsServerBundle",
     [](const MiniSource& m)
     { m.Edit("pack.json", "\"path\": \"extra/pack\"", "\"path\": \"extra/pack\", \"installer\": true"); },
     "the app package lacks"},
    {"DuplicateGroup", [](const MiniSource& m) { m.Edit("pack.json", "\"id\": 7", "\"id\": 0"); },
     "the group id 0 is used twice"},
    {"BadVersion", [](const MiniSource& m) { m.Edit("pack.json", "\"2.3.4\"", "\"2.3.4-beta\""); },
     "\"bundleVersion\" must be a dotted version"},
    {"ScriptNotModule", [](const MiniSource& m) { m.Write("lua/notes.txt", "x"); },
     "'lua/notes.txt' is not a Lua script"},
    {"BadSetting", [](const MiniSource& m) { m.Edit("settings.json", "abcdefghij", "short"); }, "settings: "},
    {"BadScriptKey",
     [](const MiniSource& m) { m.Edit("settings.json", "{", R"({ "ScriptKey": "c2VjcmV0", )"); },
     "\"ScriptKey\" must be the Base64 text of 31 bytes"},
};

// Holds no state of its own. Every case builds its own source in the test body, so the cases do
// not depend on each other or on their order.
class PackSourceErrors : public ::testing::TestWithParam<BadSource>
{
};

// Checks two promises at once: the error text names the problem, and neither output folder nor
// leftover working folders exist afterwards.
TEST_P(PackSourceErrors, FailsClearlyAndWritesNothing)
{
    // Both lines stay outside the try block. If Edit no longer finds its text it throws, and that
    // exception fails the case directly instead of being compared with the expected packing
    // message.
    MiniSource mini;
    GetParam().spoil(mini);
    try
    {
        Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
        // FAIL records the failure and returns from the test, so a source that packs by mistake is
        // reported here and the folder checks below are skipped.
        FAIL() << "packed a bad source";
    }
    catch (const std::exception& e)
    {
        // The catch accepts any standard exception, because the cases differ in what goes wrong;
        // here the text is what counts, not the type.
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
        // A secret the source gives is never repeated.
        EXPECT_THAT(e.what(), Not(HasSubstr("c2VjcmV0")));
    }
    // MiniSource never creates the output folders itself, so finding either one means the packer
    // made it.
    EXPECT_FALSE(fs::exists(mini.App()));
    EXPECT_FALSE(fs::exists(mini.Server()));
    // The packer may or may not have created the shared parent folder before it failed. Both are
    // accepted, but Entries throws on a missing folder, hence the check first.
    if (fs::exists(mini.App().parent_path()))
    {
        // Hidden names are listed too, so a staging folder starting with a dot would also be
        // caught.
        EXPECT_TRUE(Entries(mini.App().parent_path()).empty());
    }
}

// The lambda names each run after its entry, giving for example
// Cases/PackSourceErrors.FailsClearlyAndWritesNothing/BadVersion instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, PackSourceErrors, ::testing::ValuesIn(kBadSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Packs a good source, then a broken one into the same folders. The second run must not touch the
// package that the first one left.
TEST(PackOutputFolders, AFailedRunLeavesTheEarlierPackageAsItWas)
{
    MiniSource mini;
    Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    // Snapshots hold paths and full contents, so a file rewritten with other bytes is noticed as
    // well as one added or removed.
    const auto app = Snapshot(mini.App());
    const auto server = Snapshot(mini.Server());
    // An array that is opened and never closed is not valid JSON, so this run fails on the source
    // and not on the output folders.
    mini.Write("tables/text.json", "[");
    EXPECT_THROW(Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server())),
                 VEX::Kestrel::Core::FormatException);
    EXPECT_EQ(Snapshot(mini.App()), app);
    EXPECT_EQ(Snapshot(mini.Server()), server);
    // Exactly these two names may remain. A staging folder beside them would be a third entry and
    // fail the match.
    EXPECT_THAT(Entries(mini.App().parent_path()), ::testing::ElementsAre("app", "server"));
}

// A folder with foreign content is refused before anything is written, to either output.
TEST(PackOutputFolders, FoldersThePipelineDidNotWriteAreNeverReplaced)
{
    MiniSource mini;
    // Goes through Dir() because MiniSource::Write would put the file under source/. The path
    // matches what App() returns.
    mini.Dir().Write("out/app/notes.txt", "mine");
    // The source is good here, so the refusal is an IOException about the destination, not the
    // FormatException used for bad sources.
    EXPECT_THROW(Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server())),
                 VEX::Kestrel::Core::IOException);
    EXPECT_EQ(ReadText(mini.App() / "notes.txt"), "mine");
    // The server folder was free to use, yet the refusal of the app folder stops that half too.
    EXPECT_FALSE(fs::exists(mini.Server()));

    // An empty folder is fine.
    fs::remove(mini.App() / "notes.txt");
    // Removing the one file leaves the app folder itself in place, so this covers an existing
    // empty folder, not a missing one.
    EXPECT_NO_THROW(Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server())));
}

// Every pair has to be refused up front: writing first and checking later could overwrite the
// source being read.
TEST(PackOutputFolders, OutputsMayNotOverlapTheSourceOrEachOther)
{
    MiniSource mini;
    // In order: the app folder inside the source, the server folder equal to the source, the app
    // folder containing the source, the server folder inside the app folder, and both outputs the
    // same.
    const struct
    {
        fs::path app;
        fs::path server;
    } cases[] = {
        {mini.Source() / "out", mini.Server()},
        {mini.App(), mini.Source()},
        {mini.Source().parent_path(), mini.Server()},
        {mini.App(), mini.App() / "server"},
        {mini.App(), mini.App()},
    };
    // One source serves all the cases, which works because each of them must fail without changing
    // it.
    const auto before = Snapshot(mini.Source());
    for (const auto& c : cases)
    {
        EXPECT_THROW(Pack::Packer::Pack(Request(mini.Source(), c.app, c.server)),
                     VEX::Kestrel::Core::FormatException)
            << c.app << " " << c.server;
    }
    EXPECT_EQ(Snapshot(mini.Source()), before);
}

}  // namespace
}  // namespace PackTest

namespace PackTest
{
namespace
{

// Whether a component is required depends on which addresses the request carries. The edits below
// add up, so the order of the steps matters.
TEST(PackFirstScene, ServerAddressesNeedTheComponentsThatHoldThem)
{
    MiniSource mini;
    // The scene stays valid JSON with the same shape; just the component's type name changes, so
    // the failure can come from nothing but the search for that type.
    mini.Edit("scenes/First.json", "VEX.Kestrel.Engine.Asset.AssetManager", "Heartbeat");
    try
    {
        Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server(), {"http://127.0.0.1:1"}));
        FAIL() << "packed a scene without an asset manager";
    }
    catch (const VEX::Kestrel::Core::FormatException& e)
    {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("has no VEX.Kestrel.Engine.Asset.AssetManager"));
    }
    // The game server alone needs only the composition root.
    EXPECT_NO_THROW(
        Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server(), {}, "127.0.0.1", 5)));
    // The asset manager is still missing from the first edit. With the composition root renamed as
    // well, the game server address has nowhere to go, and the request that has just succeeded now
    // fails.
    mini.Edit("scenes/First.json", "KTOV_Lumen.Slot.GameEntry", "Heartbeat");
    EXPECT_THROW(Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server(), {}, "127.0.0.1", 5)),
                 VEX::Kestrel::Core::FormatException);
}

}  // namespace
}  // namespace PackTest
