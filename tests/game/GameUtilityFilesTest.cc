// GameUtility's file helpers on real files: confinement to the app's data and cache folders,
// links never followed, destinations replaced only by complete files, reads, listings, paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/GameUtility.h"
#include "support/ShellTest.h"
#include "support/TempDir.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace
{

// Every entry below a folder with its content ("<dir>" for folders, "-> target" for links).
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // The iterator does not follow folder links, so a link yields one entry and the tree behind it
    // is never walked. Two snapshots compare equal when the same names hold the same bytes.
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string name = fs::relative(it->path(), root).string();
        // is_directory looks through a link to its target, so the link test has to come first.
        // Otherwise a link to a folder would be recorded as a plain folder.
        if (it->is_symlink())
        {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        }
        else if (it->is_directory())
        {
            entries[name] = "<dir>";
        }
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up files without going through GameUtility, so the starting state does not depend on the
// code under test. It makes the parent folders and truncates an existing file, and the temporary
// stream closes at the end of its statement, so the text can be read back on return.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class GameUtilityFilesTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        data = Engine::Application::persistentDataPath();
        cache = Engine::Application::temporaryCachePath();
    }

    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }

    // A path whose reading fails although the file exists.
    fs::path UnreadableFile()
    {
        // The file goes into the cache folder because
        // FailedCopyKeepsTheOldDestinationAndLeavesNoTempFile compares the whole data folder with
        // an exact list, and an extra entry there would break it.
        const fs::path path = cache / "unreadable.txt";
        if (::geteuid() == 0)
        {
            // Permissions do not stop root; this file exists and every read of it fails.
            fs::create_symlink("/proc/self/mem", path);
        }
        else
        {
            Write(path, "secret");
            fs::permissions(path, fs::perms::none);
        }
        return path;
    }

    fs::path data;
    fs::path cache;
    // Holds files that the changing helpers must leave alone. The tests compare its content before
    // and after, and use it as the target of links planted in the data folder.
    KestrelTest::TempDir outside{"kestrel-outside"};
};

// ---- Confinement ----

TEST_F(GameUtilityFilesTest, ChangingHelpersRefusePathsOutsideDataAndCache)
{
    using GU = GameUtility;
    const fs::path out = outside.Path();
    outside.Write("victim.txt", "original");
    outside.Write("tree/inner.txt", "inner");
    Write(data / "inside.txt", "inside");
    fs::create_directory_symlink(out, data / "link");
    const std::string insideFile = (data / "inside.txt").string();
    // Climbs two levels from the data folder and down again. It reaches the victim when data lies
    // two levels below the folder that holds outside: with T/app/data and T/out it is
    // T/app/data/../../out/victim.txt, which is T/out/victim.txt. The text still begins with the
    // data folder, so comparing prefixes alone would accept it.
    const std::string viaDotDot = (data / ".." / ".." / fs::path(out).filename()).string() + "/victim.txt";
    const std::string viaDotDotTree = (data / ".." / ".." / fs::path(out).filename() / "tree").string();
    // Every part of this path reads as lying below data. Only resolving the link shows that the
    // file is elsewhere.
    const std::string viaLink = (data / "link" / "victim.txt").string();

    struct Case
    {
        const char* name;
        // Runs one helper and returns its result. The call is deferred, so both snapshots can be
        // taken before the first helper touches the disk.
        std::function<bool()> run;
    };
    // The lambdas capture by reference, so the paths above must outlive the loop. The NUL case
    // builds its character with an explicit count, since a literal would end there; cut at the
    // NUL, that path would name the existing inside.txt. A rename is tried in both directions
    // because it also removes its source.
    const Case cases[] = {
        {"write text", [&] { return GU::SafeWriteAllText((out / "victim.txt").string(), "x"); }},
        {"write bytes",
         [&] { return GU::SafeWriteAllBytes((out / "new.bin").string(), std::vector<uint8_t>{1}); }},
        {"write lines", [&] { return GU::SafeWriteAllLines((out / "victim.txt").string(), {"x"}); }},
        {"write through ..", [&] { return GU::SafeWriteAllText(viaDotDot, "x"); }},
        {"write through a link", [&] { return GU::SafeWriteAllText(viaLink, "x"); }},
        {"write relative", [&] { return GU::SafeWriteAllText("relative.txt", "x"); }},
        {"write with NUL",
         [&] { return GU::SafeWriteAllText(insideFile + std::string(1, '\0') + "x", "x"); }},
        {"delete file", [&] { return GU::SafeDeleteFile((out / "victim.txt").string()); }},
        {"delete file through a link", [&] { return GU::SafeDeleteFile(viaLink); }},
        {"delete folder", [&] { return GU::SafeDeleteDir((out / "tree").string()); }},
        {"clear folder", [&] { return GU::SafeClearDir((out / "tree").string()); }},
        {"clear folder through ..", [&] { return GU::SafeClearDir(viaDotDotTree); }},
        {"rename into", [&] { return GU::SafeRenameFile(insideFile, (out / "victim.txt").string()); }},
        {"rename out of",
         [&] { return GU::SafeRenameFile((out / "victim.txt").string(), (data / "got.txt").string()); }},
        {"copy into", [&] { return GU::SafeCopyFile(insideFile, (out / "victim.txt").string()); }},
        {"copy into through a link", [&] { return GU::SafeCopyFile(insideFile, viaLink); }},
    };
    // Taken once all files and links are in place. Every case is compared with the same pair, so
    // even a new file such as new.bin shows up as a difference.
    const auto before = Snapshot(out);
    const auto dataBefore = Snapshot(data);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        const std::vector<std::string> errors = Errors();
        // The log keeps growing over the cases, so the last entry is the one to look at. Calling
        // back() on an empty vector is undefined; the empty string used instead matches neither
        // text and fails the check.
        EXPECT_THAT(errors.empty() ? std::string() : errors.back(),
                    testing::AnyOf(HasSubstr("is outside the app's data and cache folders"),
                                   HasSubstr("Null character in path")));
        // Comparing inside the loop ties a changed file to the case named in the trace.
        EXPECT_EQ(Snapshot(out), before);
        EXPECT_EQ(Snapshot(data), dataBefore);
    }
    // A relative name would resolve against the working directory of the process, which neither
    // snapshot covers.
    EXPECT_FALSE(fs::exists("relative.txt"));

    // The helpers that throw raise an argument error naming the parameter.
    try
    {
        // Unlike the Safe helpers, which return false, this one throws. FAIL ends the test if it
        // returns normally, and any other exception type escapes the catch and fails the test too.
        GU::DeleteDirectory((out / "tree").string());
        FAIL() << "DeleteDirectory accepted an outside path";
    }
    catch (const VEX::Kestrel::Core::ArgumentException& e)
    {
        EXPECT_EQ(e.ParamName(), "dirPath");
    }
    // The folder does not exist yet, so this call and the next would each create it if the check
    // came too late. The snapshot at the end shows that neither did.
    EXPECT_THROW(GU::CheckDirAndCreateWhenNeeded((out / "made").string()),
                 VEX::Kestrel::Core::ArgumentException);
    EXPECT_THROW(GU::CheckFileAndCreateDirWhenNeeded((out / "made" / "f.txt").string()),
                 VEX::Kestrel::Core::ArgumentException);
    EXPECT_EQ(Snapshot(out), before);
}

TEST_F(GameUtilityFilesTest, BothAppFoldersAreWritable)
{
    EXPECT_TRUE(GameUtility::SafeWriteAllText((data / "a" / "b.txt").string(), "data"));
    EXPECT_TRUE(GameUtility::SafeWriteAllText((cache / "c.txt").string(), "cache"));
    // Copies from one root to the other into a folder that does not exist yet, so the allowed area
    // is both folders together and the copy makes its own target folder.
    EXPECT_TRUE(
        GameUtility::SafeCopyFile((data / "a" / "b.txt").string(), (cache / "copy" / "b.txt").string()));
    EXPECT_EQ(Read(data / "a" / "b.txt"), "data");
    EXPECT_EQ(Read(cache / "copy" / "b.txt"), "data");
    // Reading is not confined.
    outside.Write("readme.txt", "outside");
    EXPECT_EQ(GameUtility::SafeReadAllText(outside / "readme.txt"), "outside");
    EXPECT_THAT(Errors(), IsEmpty());
}

// ---- Deleting folders ----

TEST_F(GameUtilityFilesTest, DeletingAFolderRemovesLinksWithoutFollowingThem)
{
    outside.Write("keep/file.txt", "keep");
    Write(data / "tree" / "a.txt", "a");
    Write(data / "tree" / "sub" / "b.txt", "b");
    // If the delete followed this link, it would empty the outside folder, which the read of
    // keep/file.txt below would reveal.
    fs::create_directory_symlink(outside / "keep", data / "tree" / "sub" / "dirlink");
    fs::create_symlink(fs::path(outside / "keep") / "file.txt", data / "tree" / "filelink");
    // Removing entries needs write permission on the folder that holds them. For a user other than
    // root, the delete must therefore restore it before it can empty sub. This comes last because
    // the file and link could not be created in a read-only folder.
    fs::permissions(data / "tree" / "sub", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_TRUE(GameUtility::SafeDeleteDir((data / "tree").string()));

    EXPECT_FALSE(fs::exists(data / "tree"));
    EXPECT_EQ(outside.Read("keep/file.txt"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(GameUtilityFilesTest, ClearAndDeleteFolderResults)
{
    Write(data / "dir" / "x.txt", "x");

    // Clearing keeps the folder itself and removes what is in it; for a folder that does not
    // exist, as with new below, it creates an empty one.
    EXPECT_TRUE(GameUtility::SafeClearDir((data / "dir").string()));
    EXPECT_TRUE(fs::is_directory(data / "dir"));
    EXPECT_TRUE(fs::is_empty(data / "dir"));
    EXPECT_TRUE(GameUtility::SafeClearDir((data / "new").string()));
    EXPECT_TRUE(fs::is_directory(data / "new"));
    // Clearing nothing is a failure, deleting nothing is not.
    EXPECT_FALSE(GameUtility::SafeClearDir(""));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(""));
    EXPECT_TRUE(GameUtility::SafeDeleteDir((data / "missing").string()));
    EXPECT_TRUE(GameUtility::SafeDeleteFile((data / "missing.txt").string()));
    // The throwing variant treats a missing folder as an error, where SafeDeleteDir counts it as
    // done.
    EXPECT_THROW(GameUtility::DeleteDirectory((data / "missing").string()),
                 VEX::Kestrel::Core::DirectoryNotFoundException);
    // None of these outcomes is logged, not even the false returned for an empty path.
    EXPECT_THAT(Errors(), IsEmpty());
}

// ---- Rename and copy ----

TEST_F(GameUtilityFilesTest, RenamingAMissingSourceFailsAndLeavesTheDestination)
{
    Write(data / "dest.txt", "old");

    // A source that is absent or has an empty name must be noticed before the destination is
    // touched, or dest.txt would be lost with nothing to take its place.
    EXPECT_FALSE(GameUtility::SafeRenameFile((data / "missing.txt").string(), (data / "dest.txt").string()));
    EXPECT_FALSE(GameUtility::SafeRenameFile("", (data / "dest.txt").string()));

    EXPECT_EQ(Read(data / "dest.txt"), "old");
}

TEST_F(GameUtilityFilesTest, RenameReplacesTheDestinationInOneStep)
{
    Write(data / "src.txt", "new");
    Write(cache / "dest.txt", "old");
    // The rename has to succeed although the file it replaces is read-only. The source is in the
    // data folder and the destination in the cache folder, so the move also crosses the two roots.
    fs::permissions(cache / "dest.txt", fs::perms::owner_read);

    EXPECT_TRUE(GameUtility::SafeRenameFile((data / "src.txt").string(), (cache / "dest.txt").string()));

    EXPECT_FALSE(fs::exists(data / "src.txt"));
    EXPECT_EQ(Read(cache / "dest.txt"), "new");
}

TEST_F(GameUtilityFilesTest, RenameOntoAFolderFailsAndKeepsBoth)
{
    Write(data / "src.txt", "src");
    Write(data / "folder" / "inner.txt", "inner");

    // A file cannot take the place of a folder, and the helper must not clear the folder to make
    // room. Both sides are read back to show that nothing was lost.
    EXPECT_FALSE(GameUtility::SafeRenameFile((data / "src.txt").string(), (data / "folder").string()));

    EXPECT_EQ(Read(data / "src.txt"), "src");
    EXPECT_EQ(Read(data / "folder" / "inner.txt"), "inner");
    // ASSERT stops the test here when the log is empty, so the index below stays in range. Only
    // the fixed part of the message is compared, because the reason after it comes from elsewhere.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0],
                HasSubstr("SafeRenameFile failed! path = " + (data / "src.txt").string() + " with err: "));
}

TEST_F(GameUtilityFilesTest, FailedCopyKeepsTheOldDestinationAndLeavesNoTempFile)
{
    const fs::path unreadable = UnreadableFile();
    Write(data / "dest.txt", "old");

    EXPECT_FALSE(GameUtility::SafeCopyFile(unreadable.string(), (data / "dest.txt").string()));

    EXPECT_EQ(Read(data / "dest.txt"), "old");
    // An exact listing is stricter than looking for one known name: a temporary file left behind
    // under any name would be an extra entry.
    EXPECT_EQ(Snapshot(data), (std::map<std::string, std::string>{{"dest.txt", "old"}}));
    ASSERT_EQ(Errors().size(), 1u);
    // The message is matched letter by letter, including the spelling formFile, and must name both
    // source and destination.
    EXPECT_THAT(Errors()[0], HasSubstr("SafeCopyFile failed! formFile = " + unreadable.string() +
                                       ", toFile = " + (data / "dest.txt").string() + ", with err = "));
}

TEST_F(GameUtilityFilesTest, CopyNeedsAnExistingSourceAndMakesTheFolder)
{
    Write(data / "dest.txt", "old");
    EXPECT_FALSE(GameUtility::SafeCopyFile((data / "missing.txt").string(), (data / "dest.txt").string()));
    EXPECT_FALSE(GameUtility::SafeCopyFile("", (data / "dest.txt").string()));
    EXPECT_EQ(Read(data / "dest.txt"), "old");

    // The length is passed because the data begins with a zero byte; built from the bare literal
    // the string would be empty.
    Write(data / "src.bin", std::string("\0\1\2", 3));
    EXPECT_TRUE(
        GameUtility::SafeCopyFile((data / "src.bin").string(), (data / "deep" / "er" / "copy.bin").string()));
    // Both missing levels, deep and er, were made by the copy, and the zero byte did not cut the
    // content short.
    EXPECT_EQ(Read(data / "deep" / "er" / "copy.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(Read(data / "src.bin"), std::string("\0\1\2", 3));
}

// ---- Writes and reads ----

TEST_F(GameUtilityFilesTest, WritesReplaceReadOnlyFilesAndLeaveNoTempFile)
{
    // The old text is longer than the new one, so overwriting in place without truncating would
    // leave a visible tail.
    Write(data / "out.txt", "old content that is longer");
    fs::permissions(data / "out.txt", fs::perms::owner_read);

    EXPECT_TRUE(GameUtility::SafeWriteAllText((data / "out.txt").string(), "new"));
    EXPECT_TRUE(GameUtility::SafeWriteAllLines((data / "lines.txt").string(), {"a", "", "b"}));
    EXPECT_TRUE(
        GameUtility::SafeWriteAllBytes((data / "sub" / "b.bin").string(), std::vector<uint8_t>{0, 255}));
    EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));

    // Lists the whole folder, so leftovers of any name would show. Each line gets its own line
    // feed, the last included: a, an empty line and b become "a\n\nb\n". The byte string has an
    // explicit length because it starts with zero.
    EXPECT_EQ(Snapshot(data), (std::map<std::string, std::string>{{"out.txt", "new"},
                                                                  {"lines.txt", "a\n\nb\n"},
                                                                  {"sub", "<dir>"},
                                                                  {"sub/b.bin", std::string("\0\xff", 2)}}));
}

TEST_F(GameUtilityFilesTest, ReadingAMissingFileIsQuietAnUnreadableOneIsLogged)
{
    // Absence is reported as nullopt, which a caller can tell from the text of an empty file.
    EXPECT_EQ(GameUtility::SafeReadAllText((data / "missing.txt").string()), std::nullopt);
    EXPECT_EQ(GameUtility::SafeReadAllBytes(""), std::nullopt);
    EXPECT_EQ(GameUtility::SafeReadAllLines((data / "missing.txt").string()), std::nullopt);
    EXPECT_THAT(Errors(), IsEmpty());

    // Made only after the log was found empty, so the single error counted below belongs to this
    // read.
    const fs::path unreadable = UnreadableFile();
    EXPECT_EQ(GameUtility::SafeReadAllText(unreadable.string()), std::nullopt);

    ASSERT_EQ(Errors().size(), 1u);
    // Two separate matches leave the wording between "Cannot " and the quoted path open, while
    // still requiring a reason to follow the path.
    EXPECT_THAT(Errors()[0],
                HasSubstr("SafeReadAllText failed! path = " + unreadable.string() + " with err = Cannot "));
    EXPECT_THAT(Errors()[0], HasSubstr(unreadable.string() + "': "));
}

TEST_F(GameUtilityFilesTest, ReadsDropTheByteOrderMarkAndSplitEveryLineBreak)
{
    Write(data / "text.txt",
          "\xEF\xBB\xBF"
          "one\r\ntwo\nthree\rfour\n");

    // Only the mark is dropped. The text keeps its mixed line breaks exactly as stored; splitting
    // is left to SafeReadAllLines.
    EXPECT_EQ(GameUtility::SafeReadAllText((data / "text.txt").string()), "one\r\ntwo\nthree\rfour\n");
    // "\r\n" counts as one break, and a lone "\r" or "\n" as one each. The final line feed ends
    // "four" and does not start an empty fifth line.
    EXPECT_EQ(GameUtility::SafeReadAllLines((data / "text.txt").string()),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    // Bytes come back untouched, mark included: 3 for the mark, then 5, 4, 6 and 5 for the four
    // lines with their breaks, 23 in all.
    EXPECT_EQ(GameUtility::SafeReadAllBytes((data / "text.txt").string())->size(), 23u);
}

// ---- Listings and paths ----

TEST_F(GameUtilityFilesTest, ExtensionFilterComparesTheLowerCasedExtension)
{
    const fs::path root = data / "list";
    Write(root / "a.PNG", "");
    Write(root / "sub" / "b.png", "");
    Write(root / "sub" / "c.txt", "");
    Write(root / "noext", "");
    const std::string a = (root / "a.PNG").string();
    const std::string b = (root / "sub" / "b.png").string();
    const std::string c = (root / "sub" / "c.txt").string();
    const std::string n = (root / "noext").string();
    using List = std::vector<std::string>;

    struct Case
    {
        std::optional<List> extensions;
        bool exclude;
        List expected;
    };
    // Only the file's extension is lower-cased, with its dot. So ".png" finds both a.PNG and
    // b.png, while ".PNG" and "png" can match nothing. Excluding returns the rest, with the file
    // that has no extension among them, and nullopt applies no filter.
    const Case cases[] = {
        {List{".png"}, false, {a, b}}, {List{".PNG"}, false, {}},           {List{"png"}, false, {}},
        {List{".png"}, true, {n, c}},  {std::nullopt, false, {a, n, b, c}},
    };
    for (const Case& cs : cases)
    {
        std::vector<std::string> found =
            *GameUtility::GetSpecifyFilesInFolder(root.string(), cs.extensions, cs.exclude);
        std::vector<std::string> expected = cs.expected;
        // Both sides are sorted, because a folder listing comes in no fixed order and the table
        // need not care about it either.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", List{".png"}, false), std::nullopt);
    EXPECT_THAT(*GameUtility::GetSpecifyFilesInFolder(root.string(), "*.txt"), ElementsAre(c));
    // Patterns, unlike the extension list, compare case as it is: "?.p*" takes b.png and leaves
    // a.PNG.
    EXPECT_THAT(*GameUtility::GetSpecifyFilesInFolder(root.string(), "?.p*"), ElementsAre(b));
    // "*.*" matches every file, even noext, which has no dot.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(root.string(), "*.*")->size(), 4u);
    EXPECT_EQ(GameUtility::GetAllFilesInFolder(root.string()).size(), 4u);
    // ElementsAre also fixes the order, parent before child, and shows that the starting folder is
    // not in its own listing.
    EXPECT_THAT(GameUtility::GetAllDirsInFolder(data.string()),
                ElementsAre(root.string(), (root / "sub").string()));
    EXPECT_THROW(GameUtility::GetAllDirsInFolder((data / "missing").string()),
                 VEX::Kestrel::Core::DirectoryNotFoundException);
}

TEST_F(GameUtilityFilesTest, PathForms)
{
    struct Case
    {
        const char* path;
        const char* extension;
    };
    // A dot in a folder name does not count, a trailing dot gives no extension, and of several
    // extensions only the last is returned, in lower case.
    for (const Case& c :
         {Case{"a/b.PNG", ".png"}, Case{"dir.d/file", ""}, Case{"file.", ""}, Case{"x.tar.GZ", ".gz"}})
    {
        EXPECT_EQ(GameUtility::GetFileExtension(c.path), c.extension) << c.path;
    }
    EXPECT_EQ(GameUtility::FormatToEnginePath("a\\b\\c.txt"), "a/b/c.txt");
    EXPECT_EQ(GameUtility::FormatToSysFilePath("a/b/c.txt"), "a\\b\\c.txt");

    Engine::Application::SetDataPath("/game/project/Assets");
    // The backslash after Assets is turned into a slash, and everything before Assets is cut off.
    // A path outside the project gives nullopt instead of an unchanged path.
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/game/project/Assets\\Textures/car.png"),
              "Assets/Textures/car.png");
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/elsewhere/car.png"), std::nullopt);
    EXPECT_EQ(GameUtility::AssetPath2FullPath("Assets/Textures/car.png"),
              "/game/project/Assets/Textures/car.png");
    EXPECT_EQ(GameUtility::AssetPath2FullPath("Textures/car.png"), std::nullopt);
    // The data path is shared by the whole process, so it is put back for the tests that follow.
    Engine::Application::SetDataPath("");
}

TEST_F(GameUtilityFilesTest, FoldersAreMadeOnRequest)
{
    // Makes the parent folders but not the file itself. The later call with an empty string must
    // simply return without throwing.
    GameUtility::CheckFileAndCreateDirWhenNeeded((data / "x" / "y" / "f.txt").string());
    GameUtility::CheckDirAndCreateWhenNeeded((cache / "z").string());
    GameUtility::CheckDirAndCreateWhenNeeded("");

    EXPECT_TRUE(fs::is_directory(data / "x" / "y"));
    EXPECT_FALSE(fs::exists(data / "x" / "y" / "f.txt"));
    EXPECT_TRUE(fs::is_directory(cache / "z"));
}

}  // namespace
