// DeleteEmptyFolders on real folder trees: empty branches go, anything holding a file or a link stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.IO.h"

using namespace VEX::Kestrel::Core;
namespace fs = std::filesystem;

namespace
{

class DeleteEmptyFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name give each test its own root, so parallel runs do not touch
        // each other's folders.
        m_Root =
            fs::temp_directory_path() / ("kestrel-io-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears a folder left by an earlier run that ended before TearDown and had the same
        // process id.
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }
    void TearDown() override { fs::remove_all(m_Root); }

    // Creates any missing parent folders first. The temporary stream closes at the end of its
    // statement, so the file is complete on return.
    void Touch(const fs::path& p)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }

    fs::path m_Root;
};

}  // namespace

TEST_F(DeleteEmptyFoldersTest, RemovesEmptyBranchesKeepsFilesAndStart)
{
    fs::path a = m_Root / "A";
    fs::create_directories(a / "B" / "C");
    Touch(a / "D" / "file.txt");
    fs::create_directories(a / "E" / "F" / "G");
    Touch(a / "E" / "F" / "keep.dat");
    fs::create_directories(a / "E" / "H");

    Utility::IO::DeleteEmptyFolders(a.string());

    EXPECT_TRUE(fs::is_directory(a));
    // B held only the empty C, so it became empty once C was gone and was removed too.
    EXPECT_FALSE(fs::exists(a / "B"));
    EXPECT_TRUE(fs::exists(a / "D" / "file.txt"));
    EXPECT_TRUE(fs::exists(a / "E" / "F" / "keep.dat"));
    // G and H go, but E and F stay because keep.dat lies below them.
    EXPECT_FALSE(fs::exists(a / "E" / "F" / "G"));
    EXPECT_FALSE(fs::exists(a / "E" / "H"));

    fs::create_directories(m_Root / "Empty" / "X");
    Utility::IO::DeleteEmptyFolders(m_Root / "Empty");
    // The start folder is kept even when nothing is left in it.
    EXPECT_TRUE(fs::is_directory(m_Root / "Empty"));
    EXPECT_TRUE(fs::is_empty(m_Root / "Empty"));
}

// A link to a folder is not followed: the empty folders it points at stay, and so does the link's
// own folder.
TEST_F(DeleteEmptyFoldersTest, NeverFollowsLinksToFolders)
{
    fs::path outside = m_Root / "outside";
    fs::create_directories(outside / "emptyInside");
    fs::path start = m_Root / "start";
    fs::create_directories(start / "L");
    // L holds nothing but this link, which is enough to keep it.
    fs::create_directory_symlink(outside, start / "L" / "link");
    // The target does not exist, so a check that follows links would see nothing here. The link
    // must survive all the same.
    fs::create_directory_symlink(m_Root / "missing", start / "dangling");

    Utility::IO::DeleteEmptyFolders(start);

    EXPECT_TRUE(fs::is_directory(outside / "emptyInside"));
    EXPECT_TRUE(fs::is_symlink(start / "L" / "link"));
    EXPECT_TRUE(fs::is_symlink(start / "dangling"));
}

TEST_F(DeleteEmptyFoldersTest, MissingDirectoryNamesItsFullPath)
{
    fs::path cwd = fs::current_path();
    // The relative path below resolves against this folder, and the error must show the absolute
    // result.
    fs::current_path(m_Root);
    try
    {
        Utility::IO::DeleteEmptyFolders("nowhere/x");
        // Reached only if nothing was thrown, which would otherwise let the test pass.
        ADD_FAILURE();
    }
    catch (const DirectoryNotFoundException& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "Directory doesn't exist at path '" + (m_Root / "nowhere" / "x").string() + "'.");
    }
    // A path to a regular file is reported like a missing directory.
    Touch(m_Root / "plain");
    EXPECT_THROW(Utility::IO::DeleteEmptyFolders(m_Root / "plain"), DirectoryNotFoundException);
    // The working directory belongs to the whole process, so it is restored before TearDown
    // deletes the root.
    fs::current_path(cwd);
}
