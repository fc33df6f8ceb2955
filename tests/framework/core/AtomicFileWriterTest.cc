// AtomicFileWriter on real files: the order of write, sync, rename and folder sync, what a failure
// leaves, and writers of one file that never share a temporary name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

using namespace VEX::Kestrel::Core;
namespace fs = std::filesystem;

namespace
{

// Real files in a temporary folder are the evidence here: each test puts an old target in place or
// none, runs the writer, then checks the target's content and what else lies in the folder. A sync
// callback given to the writer stands in for the real sync, so a test can look at the disk in the
// middle of a write, count the syncs or make one fail. The cases go from the normal order of steps
// through failures and rival threads to moving a finished file and parsing temporary names.
class AtomicFileWriterTest : public ::testing::Test
{
protected:
    // A file that cannot be opened reads as an empty string, the same as an empty file, so a test
    // that expects "" has to check separately that the file exists.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The unnamed stream is closed at the end of the statement, so the text has left its buffer
    // before the writer under test starts.
    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // This is a view into the string, not a copy. A temporary passed as the argument lives until
    // the end of the full expression, which covers a Write call that contains it, but the span
    // must not be stored in a variable.
    static std::span<const uint8_t> Bytes(const std::string& text)
    {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
    // Every name in the folder but the target's.
    std::vector<std::string> Others() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Root))
        {
            // Paths are compared as text. That works because the iterator builds each entry from
            // m_Root plus the name, just as m_Target is built. Folders are listed too.
            if (entry.path().string() != m_Target)
            {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    // The order of these three matters: members are initialised in order of declaration, and each
    // path is built from the one above it.
    KestrelTest::TempDir m_Dir{"kestrel-atomic"};
    const fs::path m_Root{m_Dir.Path()};
    const std::string m_Target{(m_Root / "state.dat").string()};
};

}  // namespace

// Each sync sees the state the order promises: the temporary file complete and the target still
// old, then the target new and the temporary file gone.
TEST_F(AtomicFileWriterTest, DurableWriteSyncsTheTempFileThenRenamesThenSyncsTheFolder)
{
    Put(m_Target, "old");
    std::vector<std::string> steps;
    AtomicFileWriter writer(
        FileSyncPolicy::Durable,
        [&](const std::string& path)
        {
            // The callback receives both kinds of path, and equality with the root is what tells
            // the folder sync from the file sync.
            if (path == m_Root.string())
            {
                steps.push_back("folder: target " + Read(m_Target) + ", " + std::to_string(Others().size()) +
                                " other");
                return;
            }
            // The temporary file has to lie beside its target, since a rename replaces a file in
            // one step only within one file system.
            EXPECT_EQ(fs::path(path).parent_path(), m_Root);
            EXPECT_EQ(AtomicFileWriter::TargetNameOfTemp(fs::path(path).filename().string()), "state.dat");
            steps.push_back("temp " + Read(path) + ": target " + Read(m_Target));
        });
    writer.Write(m_Target, Bytes("new content"));
    // Comparing the whole list also fixes the number of syncs: a second file sync or a missing
    // folder sync would fail here just as a wrong order would.
    EXPECT_EQ(steps, (std::vector<std::string>{"temp new content: target old",
                                               "folder: target new content, 0 other"}));
    EXPECT_EQ(Read(m_Target), "new content");
}

TEST_F(AtomicFileWriterTest, CacheWriteReplacesTheFileWithoutSyncing)
{
    Put(m_Target, "old");
    int syncs = 0;
    AtomicFileWriter writer(FileSyncPolicy::Cache, [&](const std::string&) { ++syncs; });
    // This form passes a function that fills a stream instead of ready bytes; the replacement of
    // the old file must work the same way.
    writer.Write(m_Target, [](Stream& stream) { stream.Write(Bytes("from a stream")); });
    // An explicit request to sync is held to the policy as well, so the counter must still be zero
    // after it.
    writer.SyncFile(m_Target);
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(Read(m_Target), "from a stream");
    EXPECT_TRUE(Others().empty());
}

TEST_F(AtomicFileWriterTest, WithTheRealSyncAnEmptyContentIsWrittenToo)
{
    // No callback is given, so the real sync runs. The existence check below is needed because
    // Read cannot tell an empty file from a missing one.
    AtomicFileWriter(FileSyncPolicy::Durable).Write(m_Target, Bytes(""));
    EXPECT_TRUE(fs::is_regular_file(m_Target));
    EXPECT_EQ(Read(m_Target), "");
    EXPECT_TRUE(Others().empty());
}

// Whatever step fails, the old file stays and no temporary file is left.
TEST_F(AtomicFileWriterTest, AFailedWriteLeavesTheOldFileAndNoTempFile)
{
    // Each case sets one flag, so a single step fails while the others can succeed.
    struct Case
    {
        const char* name;
        bool fillThrows;
        bool fileSyncThrows;
        bool renameFails;
    };
    for (const Case& c : {Case{"fill", true, false, false}, Case{"sync", false, true, false},
                          Case{"rename", false, false, true}})
    {
        SCOPED_TRACE(c.name);
        const std::string target = c.renameFails ? (m_Root / "folder").string() : m_Target;
        if (c.renameFails)
        {
            // A folder that is not empty cannot be replaced by a file.
            fs::create_directories(target + "/inside");
        }
        else
        {
            Put(m_Target, "old");
        }
        AtomicFileWriter writer(FileSyncPolicy::Durable,
                                [&](const std::string& path)
                                {
                                    // Leaving the folder out makes the throw hit the temporary
                                    // file's sync, which comes before the rename; that is why the
                                    // old content can still be expected.
                                    if (c.fileSyncThrows && path != m_Root.string())
                                    {
                                        throw IOException("disk gone");
                                    }
                                });
        auto fill = [&](Stream& stream)
        {
            // Some bytes go out before the throw, so the writer has a started file to clean up and
            // not merely an untouched one.
            stream.Write(Bytes("partial"));
            if (c.fillThrows)
            {
                throw FormatException("bad data");
            }
        };
        // An exception from the fill function must come out with its own type, while a failed sync
        // or rename shows as IOException.
        if (c.fillThrows)
        {
            EXPECT_THROW(writer.Write(target, fill), FormatException);
        }
        else
        {
            EXPECT_THROW(writer.Write(target, fill), IOException);
        }
        if (c.renameFails)
        {
            EXPECT_TRUE(fs::is_directory(target + "/inside"));
            // The folder is this case's target but not m_Target, so Others would count it as a
            // leftover unless it is removed first.
            fs::remove_all(target);
        }
        else
        {
            EXPECT_EQ(Read(m_Target), "old");
        }
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Others().empty()) << Others().front();
    }
}

TEST_F(AtomicFileWriterTest, AMissingFolderFailsWithIOExceptionNamingThePath)
{
    // The parent "missing" is not created, and the writer is expected to report that with the full
    // path, not to create the folder itself.
    const std::string path = (m_Root / "missing" / "x.dat").string();
    const std::string error = KestrelTest::ErrorOf<IOException>(
        [&] { AtomicFileWriter(FileSyncPolicy::Cache).Write(path, Bytes("x")); });
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// With one fixed temporary name, writers running together would write into each other's file or
// rename it away under one another; each writer's content must arrive whole.
TEST_F(AtomicFileWriterTest, WritersOfOneFileInSeveralThreadsNeverMixTheirContent)
{
    constexpr int kThreads = 4;
    constexpr int kWrites = 50;
    std::vector<std::string> contents;
    for (int t = 0; t < kThreads; ++t)
    {
        // Both length and letter differ per thread: 20000 times 'a', 20001 times 'b', up to 20003
        // times 'd'. A cut, lengthened or mixed file therefore equals none of the four.
        contents.push_back(std::string(20000 + t, static_cast<char>('a' + t)));
    }
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // Each thread has its own writer, so temporary names must differ between writer
                // objects and not just between the calls on one.
                AtomicFileWriter writer(FileSyncPolicy::Cache);
                for (int i = 0; i < kWrites; ++i)
                {
                    // An exception that left the thread function would end the whole process, so
                    // it is counted instead.
                    try
                    {
                        writer.Write(m_Target, Bytes(contents[static_cast<size_t>(t)]));
                    }
                    catch (const std::exception&)
                    {
                        ++failures;
                    }
                    // Another thread may have replaced the file since this one's write, so any of
                    // the four contents is right, as long as it is whole.
                    const std::string now = Read(m_Target);
                    if (std::find(contents.begin(), contents.end(), now) == contents.end())
                    {
                        ++failures;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(Others().empty());
}

TEST_F(AtomicFileWriterTest, MoveIntoPlaceRenamesAndSyncsOnlyTheFolder)
{
    Put(m_Target, "old");
    const std::string download = m_Target + ".tmp";
    Put(download, "downloaded");
    std::vector<std::string> synced;
    AtomicFileWriter writer(FileSyncPolicy::Durable,
                            [&](const std::string& path) { synced.push_back(path); });
    writer.MoveIntoPlace(download, m_Target);
    // The moved file itself is not synced, even under the durable policy; the folder is the single
    // path reported.
    EXPECT_EQ(synced, (std::vector<std::string>{m_Root.string()}));
    EXPECT_EQ(Read(m_Target), "downloaded");
    EXPECT_FALSE(fs::exists(download));
    // The first move used up the source, so repeating it must fail and not pass silently.
    EXPECT_THROW(writer.MoveIntoPlace(download, m_Target), IOException);
}

TEST(AtomicFileWriterNamesTest, TempNamesLeadBackToTheirTarget)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> target;
    };
    // A name counts as temporary when it ends in ".writing-", digits, "-", digits, with something
    // before that. Only the last such ending is removed: "a.writing-1-0.writing-7-8" gives
    // "a.writing-1-0", so a target that itself looks temporary is still found. A missing number, a
    // letter among the digits or an empty target gives no result.
    for (const Case& c :
         {Case{"index.dat.writing-12-3", "index.dat"}, Case{"a.writing-1-0.writing-7-8", "a.writing-1-0"},
          Case{"index.dat", std::nullopt}, Case{".writing-1-2", std::nullopt},
          Case{"index.dat.writing-12", std::nullopt}, Case{"index.dat.writing-12-", std::nullopt},
          Case{"index.dat.writing--3", std::nullopt}, Case{"index.dat.writing-1x-3", std::nullopt},
          Case{"index.dat.writing", std::nullopt}})
    {
        EXPECT_EQ(AtomicFileWriter::TargetNameOfTemp(c.name), c.target) << c.name;
    }
}
