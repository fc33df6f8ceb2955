// DownloadModule and DownloadTask over a scripted transport: queue order, resume, checks, stops,
// time-outs and the temp-file rules, with frames driven by explicit deltas.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/asset/DownloadModule.h"
#include "kestrel/framework/asset/DownloadTask.h"
#include "kestrel/framework/asset/DownloadTaskPool.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/framework/core/Stream.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

using KestrelTest::ErrorOf;
using namespace VEX::Kestrel::Core;
using KestrelTest::PatternBytes;
using KestrelTest::TempDir;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace
{

// What the scripted server holds for one URL and how it sends it.
struct FakeFile
{
    // The default body also makes this the default constructor, which files[url] needs to create
    // an entry before it is assigned.
    explicit FakeFile(Bytes body = {}) : body(std::move(body)) {}
    // The setters return the object itself, so a test can chain them on a temporary. The result
    // has to be copied before the statement ends, as Download and the files map do.
    FakeFile& PerTick(size_t n)
    {
        bytesPerTick = n;
        return *this;
    }
    FakeFile& CutAfter(size_t n)
    {
        cutAfter = n;
        return *this;
    }
    FakeFile& Stalled()
    {
        stall = true;
        return *this;
    }
    FakeFile& IgnoringRange()
    {
        ignoreRange = true;
        return *this;
    }

    Bytes body;
    // The default is larger than any body, so Update sends everything left in a single tick.
    size_t bytesPerTick = SIZE_MAX;
    std::optional<size_t> cutAfter;  // a Network error once this many bytes of the answer came
    bool stall = false;              // sends nothing, never ends
    bool ignoreRange = false;        // answers a resumed request with the whole body
};

// One entry per OnStart call. The start index shows whether a download resumed, and an empty list
// shows that no transfer was begun.
struct FakeRequest
{
    std::string url;
    int64_t startByteIndex;
};

// State shared by the transports of one test: they read the files from it and note their requests
// and running transfers in it, where the test can look them up.
struct FakeServer
{
    std::map<std::string, FakeFile> files;
    std::vector<FakeRequest> requests;
    std::map<std::string, int> running;  // transfers running per URL
    // The highest count seen for one URL. It goes up in OnStart and is not lowered, so a brief
    // overlap stays visible after both transfers have ended.
    int maxRunningPerUrl = 0;
    int transportsMade = 0;
};

// Plays the network side of a download without threads. OnStart picks the file and position, each
// Update moves some of the body into m_Pending, and WriteDownloadedContent hands those bytes on to
// the stream it is given. A transfer ends through Done, an error code or one of the stop calls,
// and OnReset makes the object ready for another download.
class FakeTransport : public IDownloadTaskImpl
{
public:
    explicit FakeTransport(FakeServer& server) : m_Server(server) {}

    bool IsDone() const override { return m_Done; }
    // Counts what arrived in this run, without the bytes a resumed download already had: after a
    // start at 1000 and one tick of 1500 it is 1500.
    int64_t RealDownloadedSize() const override { return m_Received; }
    int ChunkSizeToSave() const override { return m_ChunkSize; }
    void SetChunkSizeToSave(int value) override { m_ChunkSize = value; }
    std::optional<DownloadErrorCode> ErrorCode() const override { return m_ErrorCode; }
    const std::string& ErrorMessage() const override { return m_ErrorMessage; }
    bool DiscardsResumedBytes() const override { return m_Discards; }

    // Transports are reused, so nothing of the last transfer may remain. End comes first because a
    // transfer still running must be taken off the server's count. The chunk size is a setting and
    // stays, and OnStart sets the URL and position anew.
    void OnReset() override
    {
        End();
        m_File = nullptr;
        m_Received = 0;
        m_Done = false;
        m_Discards = false;
        m_ErrorCode.reset();
        m_ErrorMessage.clear();
        m_Pending.clear();
        m_Written = 0;
    }
    void OnStart(const std::string& urlStr, int64_t startByteIndex) override
    {
        m_Server.requests.push_back({urlStr, startByteIndex});
        m_Url = urlStr;
        auto it = m_Server.files.find(urlStr);
        // On an unknown URL the assertion leaves the method before m_Running is set, so Update
        // returns early and does not touch the null m_File.
        ASSERT_NE(it, m_Server.files.end()) << urlStr;
        m_File = &it->second;
        m_Position = m_File->ignoreRange ? 0 : static_cast<size_t>(startByteIndex);
        // A request from byte 0 has nothing to discard, so the flag needs both a server that
        // ignores the range and a resumed start.
        m_Discards = m_File->ignoreRange && startByteIndex > 0;
        m_Running = true;
        m_Written = 0;
        // The reference lets the line below compare the raised count with the maximum without a
        // second lookup.
        int& running = ++m_Server.running[m_Url];
        m_Server.maxRunningPerUrl = std::max(m_Server.maxRunningPerUrl, running);
    }
    void OnStop() override { End(); }
    void OnTimeOut() override { End(); }
    void OnDownloadError() override { End(); }
    void WriteDownloadedContent(Stream& stream, int64_t offset, int64_t size) override
    {
        // The offset must carry on where the last write ended, which shows that the task takes the
        // bytes once and in order.
        EXPECT_EQ(offset, m_Written);
        // Must hold before the write and the erase below, which would otherwise run past the end
        // of m_Pending.
        ASSERT_LE(static_cast<size_t>(size), m_Pending.size());
        stream.Write(m_Pending.data(), static_cast<int>(size));
        // Taken bytes leave the buffer, so m_Written plus the size of m_Pending equals m_Received.
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + size);
        m_Written += size;
    }
    void Update(TimeStruct) override
    {
        // m_Running is tested first because m_File is null until OnStart has found a file.
        if (!m_Running || m_File->stall || m_Done || m_ErrorCode)
        {
            return;
        }
        // The inner minimum keeps the unsigned subtraction from wrapping when a resumed request
        // starts beyond the end of the body.
        size_t left = m_File->body.size() - std::min(m_Position, m_File->body.size());
        size_t n = std::min(left, m_File->bytesPerTick);
        // Shortens the last batch to end exactly at the cut. With 10000 per tick and a cut at
        // 25000 the batches are 10000, 20000 in total, then 5000 together with the error.
        if (m_File->cutAfter && static_cast<size_t>(m_Received) + n >= *m_File->cutAfter)
        {
            n = *m_File->cutAfter - static_cast<size_t>(m_Received);
            m_ErrorCode = DownloadErrorCode::Network;
            m_ErrorMessage = "connection cut";
        }
        m_Pending.insert(m_Pending.end(), m_File->body.begin() + static_cast<std::ptrdiff_t>(m_Position),
                         m_File->body.begin() + static_cast<std::ptrdiff_t>(m_Position + n));
        m_Position += n;
        m_Received += static_cast<int64_t>(n);
        // An error rules out Done, so a cut that falls on the very last byte still counts as a
        // failed transfer.
        if (!m_ErrorCode && m_Position >= m_File->body.size())
        {
            m_Done = true;
            End();
        }
    }

private:
    // The m_Running test makes repeated calls harmless to the count: a finished transfer calls
    // this in Update and again in OnReset, yet is subtracted once.
    void End()
    {
        if (m_Running)
        {
            --m_Server.running[m_Url];
            m_Running = false;
        }
    }

    FakeServer& m_Server;
    FakeFile* m_File = nullptr;
    std::string m_Url;
    size_t m_Position = 0;
    int64_t m_Received = 0;
    int64_t m_Written = 0;
    Bytes m_Pending;
    bool m_Running = false;
    bool m_Done = false;
    bool m_Discards = false;
    int m_ChunkSize = 0;
    std::optional<DownloadErrorCode> m_ErrorCode;
    std::string m_ErrorMessage;
};

class FakeFactory : public ISimpleFactory<IDownloadTaskImpl>
{
public:
    explicit FakeFactory(FakeServer& server) : m_Server(server) {}
    // Counting here lets a test compare the transports made with the requests sent and so see that
    // transports are reused.
    std::unique_ptr<IDownloadTaskImpl> Get() override
    {
        ++m_Server.transportsMade;
        return std::make_unique<FakeTransport>(m_Server);
    }

private:
    FakeServer& m_Server;
};

// One callback report, in the order they came.
struct Report
{
    std::string kind;  // "progress", "success", "failure"
    int id;
    int64_t size = 0;
    // Progress and success reports have no error code and carry Unknown as a filler.
    DownloadErrorCode code = DownloadErrorCode::Unknown;
    std::string message;
};

// Runs a real DownloadModule against a FakeServer. Tests queue downloads, drive frames with Tick
// and then read m_Reports, where the callbacks note what they were told in order of arrival, next
// to the server's records and the files in the temp folder.
class DownloadModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { Make(-1); }

    // Builds a new module with its pools. A test may call it again for other settings, before it
    // queues anything; the server, the reports and the temp folder carry over. The pool needs its
    // pointers to the module and the ref pools, and the module its settings, before Init runs.
    void Make(float timeout, int limit = 3, int chunk = 65536)
    {
        m_RefPools = std::make_shared<RefPoolModule>();
        m_RefPools->Init();
        m_Module = std::make_unique<DownloadModule>();
        m_Module->SetTempFileExtension(".tmp");
        m_Module->SetChunkSizeToSave(chunk);
        m_Module->SetConcurrentDownloadCountLimit(limit);
        m_Module->SetTimeout(timeout);
        m_Module->SetDownloadTaskImplFactory(std::make_shared<FakeFactory>(m_Server));
        auto pool = std::make_shared<DownloadTaskPool>();
        pool->SetDownloadModule(m_Module.get());
        pool->SetRefPoolModule(m_RefPools.get());
        m_Module->SetDownloadTaskPool(pool);
        m_Module->SetRefPoolModule(m_RefPools.get());
        m_Module->Init();
    }

    void Tick(float dt = 0.02f)
    {
        // Time moves by dt alone, so a test can let a time-out pass without waiting for it.
        m_Time += dt;
        m_Module->Update(TimeStruct(dt, dt, m_Time, m_Time));
    }

    // Ticks until the download has reported success or failure; the worker's check needs a few
    // ticks of real time. The wall-clock limit only stops a broken test.
    void TickUntilReported(int id)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Finished(id))
        {
            // A failed assertion in a helper returns from the helper only. The calling test goes
            // on, and its own checks then fail as well.
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "download " << id << " never ended";
            Tick();
            std::this_thread::yield();
        }
    }

    // Success and failure are both final, so a report of another kind than progress means that the
    // download has ended.
    bool Finished(int id) const
    {
        for (const Report& r : m_Reports)
        {
            if (r.id == id && r.kind != "progress")
            {
                return true;
            }
        }
        return false;
    }

    // An empty kind selects all reports of the download. The result is a copy, so it stays valid
    // while later ticks add to m_Reports.
    std::vector<Report> ReportsOf(int id, const std::string& kind = "") const
    {
        std::vector<Report> found;
        for (const Report& r : m_Reports)
        {
            if (r.id == id && (kind.empty() || r.kind == kind))
            {
                found.push_back(r);
            }
        }
        return found;
    }

    // The callbacks append to m_Reports without a lock, which relies on them running on the test's
    // own thread, inside Update or StopDownloading.
    DownloadCallbackSet Callbacks()
    {
        DownloadCallbackSet set;
        set.OnFailure = [this](int id, const DownloadTaskInfo&, DownloadErrorCode code,
                               const std::string& message) {
            m_Reports.push_back({"failure", id, 0, code, message});
        };
        set.OnProgress = [this](int id, const DownloadTaskInfo&, int64_t size) {
            m_Reports.push_back({"progress", id, size, DownloadErrorCode::Unknown, ""});
        };
        set.OnSuccess = [this](int id, const DownloadTaskInfo&) {
            m_Reports.push_back({"success", id, 0, DownloadErrorCode::Unknown, ""});
        };
        return set;
    }

    // Serves body at url and queues its download to name (under the temp folder).
    int Download(const std::string& name, const FakeFile& file, int64_t size, std::optional<uint32_t> crc)
    {
        // The URL follows from the name, so two downloads of one name share a URL and a save path,
        // and the file given last replaces the earlier one on the server.
        std::string url = "http://cdn.test/" + name;
        m_Server.files[url] = file;
        return m_Module->StartDownloading(
            DownloadTaskInfo(url, m_Dir / name, size, crc, Callbacks(), std::any(name)));
    }

    // Gives -1 for a missing file, which keeps it apart from an empty one.
    int64_t FileSize(const std::string& name) const
    {
        std::error_code ec;
        auto size = fs::file_size(m_Dir / name, ec);
        return ec ? -1 : static_cast<int64_t>(size);
    }

    TempDir m_Dir{"kestrel-dl"};
    // Declared before m_Module and therefore destroyed after it, because the factory and the
    // transports hold references to this object.
    FakeServer m_Server;
    std::shared_ptr<RefPoolModule> m_RefPools;
    std::unique_ptr<DownloadModule> m_Module;
    std::vector<Report> m_Reports;
    float m_Time = 0;
};

// Checksum of a whole body. Tests flip one bit of it with ^ 1u to get a value that is certain to
// be wrong.
uint32_t Crc(const Bytes& bytes)
{
    return Algorithm::Crc32::Sum(std::span<const uint8_t>(bytes));
}

}  // namespace

TEST_F(DownloadModuleTest, StartsAtTheNextTickNewestFirstUpToTheLimit)
{
    // Stalled transfers neither finish nor fail, so they hold their slots and the order of the
    // queue stays visible.
    FakeFile stalled = FakeFile(PatternBytes(100)).Stalled();
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
    {
        ids.push_back(Download("f" + std::to_string(i), stalled, 100, std::nullopt));
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(m_Server.requests.empty());

    Tick();
    // With a limit of 3, the last three of five queued downloads start: ids 5, 4 and 3, which are
    // f4, f3 and f2.
    ASSERT_EQ(m_Server.requests.size(), 3u);
    EXPECT_EQ(m_Server.requests[0].url, "http://cdn.test/f4");
    EXPECT_EQ(m_Server.requests[1].url, "http://cdn.test/f3");
    EXPECT_EQ(m_Server.requests[2].url, "http://cdn.test/f2");

    // A later request jumps ahead of the two early ones still waiting.
    int late = Download("late", stalled, 100, std::nullopt);
    EXPECT_EQ(late, 6);
    // Id 4 is f3, which is running. Stopping it frees the one slot that the next tick gives to
    // "late", while f0 and f1 go on waiting.
    EXPECT_TRUE(m_Module->StopDownloading(4, false));
    Tick();
    EXPECT_EQ(ReportsOf(4).size(), 1u);
    EXPECT_EQ(ReportsOf(4)[0].code, DownloadErrorCode::StoppedByUser);
    ASSERT_EQ(m_Server.requests.size(), 4u);
    EXPECT_EQ(m_Server.requests[3].url, "http://cdn.test/late");
    EXPECT_FALSE(m_Module->StopDownloading(4, false));  // already reported
    EXPECT_FALSE(m_Module->StopDownloading(99, false));
    EXPECT_EQ(m_Server.transportsMade, 3);  // task objects and their transports are reused
}

TEST_F(DownloadModuleTest, SuccessReportsEachNewSizeThenMovesTheFileIntoPlace)
{
    Bytes body = PatternBytes(10000, 7);
    // An older file at the target shows that success replaces it and does not fail because the
    // name is taken.
    m_Dir.Write("out/file.dat", "old content");
    int id =
        Download("out/file.dat", FakeFile(body).PerTick(3000), static_cast<int64_t>(body.size()), Crc(body));
    TickUntilReported(id);

    std::vector<int64_t> sizes;
    for (const Report& r : ReportsOf(id, "progress"))
    {
        sizes.push_back(r.size);
    }
    // Progress gives running totals, not steps. The last tick brings the remaining 1000 bytes, so
    // the totals end at exactly 10000.
    EXPECT_EQ(sizes, (std::vector<int64_t>{3000, 6000, 9000, 10000}));
    ASSERT_EQ(ReportsOf(id, "success").size(), 1u);
    EXPECT_EQ(m_Reports.back().kind, "success");
    EXPECT_EQ(m_Dir.Read("out/file.dat"), body);
    EXPECT_FALSE(m_Dir.Exists("out/file.dat.tmp"));
    // Once success is reported, the id can no longer be stopped and the temp path is free for
    // another download.
    EXPECT_FALSE(m_Module->StopDownloading(id, false));
    EXPECT_FALSE(DownloadTask::IsTempPathHeld(m_Dir / "out/file.dat.tmp"));
}

TEST_F(DownloadModuleTest, WithoutFlushingTheFileIsStillCheckedAndMovedIntoPlace)
{
    Bytes body = PatternBytes(6000, 12);
    struct Case
    {
        const char* name;
        uint32_t crc;
        bool passes;
    };
    // Same body in both cases; the second checksum differs in one bit, so the outcome depends on
    // the check alone.
    const Case cases[] = {{"nf/good.dat", Crc(body), true}, {"nf/bad.dat", Crc(body) ^ 1u, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The failing case must leave this content in place, which shows that the check comes
        // before the move.
        m_Dir.Write(c.name, "old content");
        std::string url = std::string("http://cdn.test/") + c.name;
        m_Server.files[url] = FakeFile(body).PerTick(2500);
        DownloadTaskInfo info(url, m_Dir / c.name, 6000, c.crc, Callbacks(), {});
        EXPECT_TRUE(info.FlushToDisk());  // what other callers get
        info.SetFlushToDisk(false);
        int id = m_Module->StartDownloading(info);
        TickUntilReported(id);
        EXPECT_EQ(ReportsOf(id, "success").size(), c.passes ? 1u : 0u);
        if (c.passes)
        {
            EXPECT_EQ(m_Dir.Read(c.name), body);
        }
        else
        {
            EXPECT_EQ(ReportsOf(id, "failure").at(0).code, DownloadErrorCode::WrongChecksum);
            std::string old = "old content";
            EXPECT_EQ(m_Dir.Read(c.name), Bytes(old.begin(), old.end()));
        }
        EXPECT_FALSE(m_Dir.Exists(std::string(c.name) + ".tmp"));
    }
}

// Each sync sees the state the order promises: the temp file complete while the old file is still
// in place, then the new file in place and no temp file. Without flushing, nothing is synced.
TEST_F(DownloadModuleTest, AFlushedDownloadIsSyncedCompleteThenRenamedThenItsFolderSynced)
{
    const Bytes body = PatternBytes(10000, 5);
    const std::string old = "old content";
    struct Case
    {
        const char* name;
        bool flush;
        std::vector<std::string> steps;
    };
    // The hook is called for the temp file and then for the folder. The unflushed case expects an
    // empty list, so a single call would fail it.
    const Case cases[] = {
        {"durable/file.dat", true, {"file.dat.tmp: complete, target old", "folder: target new, no temp"}},
        {"cache/file.dat", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string target = m_Dir / c.name;
        const std::string folder = fs::path(target).parent_path().string();
        m_Dir.Write(c.name, old);
        // The hook may run on a worker thread, so both the hook and the final comparison take this
        // lock before they use steps.
        std::mutex lock;
        std::vector<std::string> steps;
        m_Module->SetSyncToDisk(
            [&](const std::string& path)
            {
                auto read = [](const std::string& file)
                {
                    std::ifstream in(file, std::ios::binary);
                    return Bytes(std::istreambuf_iterator<char>(in), {});
                };
                // Judged by content, not by existence, because a file is at the target both before
                // and after the rename.
                const std::string targetState = read(target) == body ? "new" : "old";
                std::lock_guard guard(lock);
                // The paths are compared as text, so folder is derived from the same target string
                // that the download gets as its save path.
                if (path == folder)
                {
                    steps.push_back("folder: target " + targetState +
                                    (fs::exists(target + ".tmp") ? ", temp left" : ", no temp"));
                }
                else
                {
                    steps.push_back(fs::path(path).filename().string() + ": " +
                                    (read(path) == body ? "complete" : "incomplete") + ", target " +
                                    targetState);
                }
            });
        std::string url = std::string("http://cdn.test/") + c.name;
        m_Server.files[url] = FakeFile(body).PerTick(4000);
        DownloadTaskInfo info(url, target, static_cast<int64_t>(body.size()), Crc(body), Callbacks(), {});
        info.SetFlushToDisk(c.flush);
        int id = m_Module->StartDownloading(info);
        TickUntilReported(id);
        ASSERT_EQ(ReportsOf(id, "success").size(), 1u);
        EXPECT_EQ(m_Dir.Read(c.name), body);
        // The hook refers to locals of this loop pass by reference, so it has to be removed before
        // they go out of scope.
        m_Module->SetSyncToDisk(nullptr);
        std::lock_guard guard(lock);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(DownloadModuleTest, ResumesFromTheTempFileAndCountsItsBytes)
{
    Bytes body = PatternBytes(5000, 8);
    // The temp file holds the true first 1000 bytes, so the joined file can pass the checksum only
    // if the transfer goes on at exactly that point.
    m_Dir.Write("r.dat.tmp", std::span<const uint8_t>(body.data(), 1000));
    int id = Download("r.dat", FakeFile(body).PerTick(1500), 5000, Crc(body));
    TickUntilReported(id);
    ASSERT_EQ(m_Server.requests.size(), 1u);
    EXPECT_EQ(m_Server.requests[0].startByteIndex, 1000);
    // 1000 bytes from the temp file plus the first batch of 1500: progress covers the whole file,
    // not just this transfer.
    EXPECT_EQ(ReportsOf(id, "progress").front().size, 2500);
    EXPECT_EQ(ReportsOf(id, "success").size(), 1u);
    EXPECT_EQ(m_Dir.Read("r.dat"), body);
}

TEST_F(DownloadModuleTest, WholeFileAnswerToAResumeReplacesTheTempBytes)
{
    Bytes body = PatternBytes(4000, 9);
    m_Dir.Write("w.dat.tmp", Bytes(1500, 0xEE));  // would corrupt the file if kept
    // The server answers from byte 0, so the task has to drop the 1500 old bytes. Appending to
    // them would give 5500 bytes instead of 4000.
    int id = Download("w.dat", FakeFile(body).PerTick(1000).IgnoringRange(), 4000, Crc(body));
    TickUntilReported(id);
    ASSERT_EQ(ReportsOf(id, "success").size(), 1u);
    EXPECT_EQ(m_Dir.Read("w.dat"), body);
}

TEST_F(DownloadModuleTest, CompleteTempFileIsCheckedWithoutARequest)
{
    Bytes body = PatternBytes(3000, 10);
    m_Dir.Write("c.dat.tmp", body);
    // One byte more than expected. No further transfer can mend that, so the download fails on its
    // size without a request and the temp file is removed.
    m_Dir.Write("long.dat.tmp", PatternBytes(3001, 10));
    int complete = Download("c.dat", FakeFile(body), 3000, Crc(body));
    int tooLong = Download("long.dat", FakeFile(body), 3000, Crc(body));
    TickUntilReported(complete);
    TickUntilReported(tooLong);
    EXPECT_TRUE(m_Server.requests.empty());
    // No bytes arrive, so there is no progress report and success is the first news of this
    // download.
    EXPECT_TRUE(ReportsOf(complete, "progress").empty());
    EXPECT_EQ(ReportsOf(complete, "success").size(), 1u);
    EXPECT_EQ(m_Dir.Read("c.dat"), body);
    ASSERT_EQ(ReportsOf(tooLong, "failure").size(), 1u);
    EXPECT_EQ(ReportsOf(tooLong)[0].code, DownloadErrorCode::WrongSize);
    EXPECT_EQ(ReportsOf(tooLong)[0].message, "Expected size is '3000' while actual size is '3001'");
    EXPECT_FALSE(m_Dir.Exists("long.dat.tmp"));
}

TEST_F(DownloadModuleTest, FailedChecksDeleteTheTempFile)
{
    Bytes body = PatternBytes(2000, 11);
    struct Case
    {
        const char* name;
        Bytes served;
        int64_t size;
        std::optional<uint32_t> crc;
        DownloadErrorCode code;
        std::string message;
    };
    // Flipping one bit gives a checksum that cannot match, while the size stays right, so the
    // first case gets as far as the checksum.
    uint32_t wrongCrc = Crc(body) ^ 1u;
    std::vector<Case> cases = {
        {"crc.dat", body, 2000, wrongCrc, DownloadErrorCode::WrongChecksum,
         "CRC 32 inconsistency: expects '" + std::to_string(wrongCrc) + "' but actually is '" +
             std::to_string(Crc(body)) + "'."},
        {"short.dat", Bytes(body.begin(), body.begin() + 1200), 2000, std::nullopt,
         DownloadErrorCode::WrongSize, "Expected size is '2000' while actual size is '1200'"},
    };
    // Both transfers end normally from the transport's point of view. The faults show up in the
    // checks afterwards: a wrong checksum, and 1200 bytes where 2000 were expected.
    for (const Case& c : cases)
    {
        int id = Download(c.name, FakeFile(c.served), c.size, c.crc);
        TickUntilReported(id);
        auto failures = ReportsOf(id, "failure");
        ASSERT_EQ(failures.size(), 1u) << c.name;
        EXPECT_EQ(failures[0].code, c.code) << c.name;
        EXPECT_EQ(failures[0].message, c.message) << c.name;
        EXPECT_FALSE(m_Dir.Exists(c.name)) << c.name;
        // The temp file has to go, since a later attempt would otherwise resume from bytes already
        // known to be wrong.
        EXPECT_FALSE(m_Dir.Exists(std::string(c.name) + ".tmp")) << c.name;
    }
}

TEST_F(DownloadModuleTest, BodyLongerThanTheExpectedSizeStopsAtOnce)
{
    Bytes body = PatternBytes(100000, 12);
    int id = Download("big.dat", FakeFile(body).PerTick(4000), 10000, std::nullopt);
    for (int i = 0; i < 4; ++i)  // the start, then 4000, 8000 and 12000 bytes
    {
        Tick();
    }
    auto failures = ReportsOf(id, "failure");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, DownloadErrorCode::WrongSize);
    // 8000 is still within the limit and 12000 is the first total beyond 10000, so the failure
    // comes with 88000 bytes of the body unsent.
    EXPECT_EQ(failures[0].message, "Expected size is '10000' while actual size is '12000'");
    // A count of 0 shows that the transfer itself was ended, not just reported as failed.
    EXPECT_EQ(m_Server.running["http://cdn.test/big.dat"], 0);
    EXPECT_FALSE(m_Dir.Exists("big.dat.tmp"));
}

TEST_F(DownloadModuleTest, WithoutSizeOrChecksumAnyCompletedBodyIsAccepted)
{
    // Both 0 and -1 stand for an unknown size, so neither may be compared with the 777 bytes that
    // arrive.
    for (int64_t size : {int64_t{0}, int64_t{-1}})
    {
        std::string name = "any" + std::to_string(size) + ".dat";
        int id = Download(name, FakeFile(PatternBytes(777, 13)), size, std::nullopt);
        TickUntilReported(id);
        EXPECT_EQ(ReportsOf(id, "success").size(), 1u);
        EXPECT_EQ(FileSize(name), 777);
    }
}

TEST_F(DownloadModuleTest, NetworkErrorKeepsTheTempFileForTheNextAttempt)
{
    Bytes body = PatternBytes(50000, 14);
    // A chunk of 1000 is smaller than each batch of 10000, so a batch is written to the file in
    // the tick that brings it.
    Make(-1, 3, 1000);
    int first = Download("n.dat", FakeFile(body).PerTick(10000).CutAfter(25000), 50000, Crc(body));
    TickUntilReported(first);
    auto failures = ReportsOf(first, "failure");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, DownloadErrorCode::Network);
    EXPECT_EQ(failures[0].message, "connection cut");
    int64_t kept = FileSize("n.dat.tmp");
    // The transport received 25000 bytes, but the last 5000 came together with the error and are
    // not in the file.
    EXPECT_EQ(kept, 20000);  // what was handed to the file before the failing tick

    // Serves the same URL again, now without the cut, so the second attempt can fetch the
    // remaining 30000 bytes.
    int second = Download("n.dat", FakeFile(body).PerTick(10000), 50000, Crc(body));
    TickUntilReported(second);
    EXPECT_EQ(m_Server.requests.back().startByteIndex, kept);
    EXPECT_EQ(ReportsOf(second, "success").size(), 1u);
    EXPECT_EQ(m_Dir.Read("n.dat"), body);
}

TEST_F(DownloadModuleTest, TimeoutCountsTransferTimeEvenWhileBytesArrive)
{
    Make(1.0f);
    // One byte per tick keeps the transfer active, which shows that arriving data does not set the
    // clock back.
    int id = Download("slow.dat", FakeFile(PatternBytes(1000, 15)).PerTick(1), 1000, std::nullopt);
    Tick(0.4f);  // starts
    Tick(0.4f);
    Tick(0.4f);
    // The starting tick does not count, so 0.8 s of transfer time have passed here, still below
    // the limit of 1 s.
    EXPECT_TRUE(ReportsOf(id, "failure").empty());
    Tick(0.4f);  // 1.2 s spent transferring
    auto failures = ReportsOf(id, "failure");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, DownloadErrorCode::Timeout);
    EXPECT_EQ(failures[0].message, "");
    // A time-out keeps what was received, so a later attempt can resume from it.
    EXPECT_TRUE(m_Dir.Exists("slow.dat.tmp"));
}

TEST_F(DownloadModuleTest, DefaultTimeoutOfMinusOneNeverFires)
{
    int id = Download("wait.dat", FakeFile(PatternBytes(10)).Stalled(), 10, std::nullopt);
    for (int i = 0; i < 50; ++i)
    {
        // Fifty ticks of 100 s make 5000 s of game time on a stalled transfer, with no report of
        // any kind expected.
        Tick(100.0f);
    }
    EXPECT_TRUE(ReportsOf(id).empty());
}

TEST_F(DownloadModuleTest, StopsOfWaitingDownloadsReportAtOnceUnlessQuiet)
{
    FakeFile stalled = FakeFile(PatternBytes(10)).Stalled();
    int loud = Download("a", stalled, 10, std::nullopt);
    int quiet = Download("b", stalled, 10, std::nullopt);
    // No tick has run yet, so both downloads are still waiting, and the report has to come from
    // inside StopDownloading.
    EXPECT_TRUE(m_Module->StopDownloading(loud, false));
    ASSERT_EQ(ReportsOf(loud).size(), 1u);
    EXPECT_EQ(ReportsOf(loud)[0].code, DownloadErrorCode::StoppedByUser);
    EXPECT_EQ(ReportsOf(loud)[0].message, "");
    EXPECT_TRUE(m_Module->StopDownloading(quiet, true));
    // The tick gives a delayed report or a late start its chance to show up. Neither the quiet
    // stop nor the server's request list may show one.
    Tick();
    EXPECT_TRUE(ReportsOf(quiet).empty());
    EXPECT_TRUE(m_Server.requests.empty());
}

TEST_F(DownloadModuleTest, QuietStopOfARunningDownloadLeavesAResumableTempFile)
{
    Bytes body = PatternBytes(30000, 16);
    int id = Download("q.dat", FakeFile(body).PerTick(10000), 30000, Crc(body));
    Tick();  // started
    Tick();  // 10000 received and handed to the file
    // Quiet suppresses the failure report only. The 10000 bytes already written stay, and the
    // second download starts from there.
    EXPECT_TRUE(m_Module->StopDownloading(id, true));
    Tick();
    EXPECT_TRUE(ReportsOf(id, "failure").empty());
    // The stopped task has left the list by the end of the next tick, which frees its slot and its
    // save path for the new attempt.
    EXPECT_TRUE(m_Module->OngoingDownloadTasks().empty());
    EXPECT_EQ(FileSize("q.dat.tmp"), 10000);

    int again = Download("q.dat", FakeFile(body).PerTick(10000), 30000, Crc(body));
    TickUntilReported(again);
    EXPECT_EQ(m_Server.requests.back().startByteIndex, 10000);
    EXPECT_EQ(m_Dir.Read("q.dat"), body);
}

TEST_F(DownloadModuleTest, StopDuringTheCheckReportsStoppedAndKeepsTheTempFile)
{
    // 2 << 20 is 2 MiB, enough to keep the check busy for a moment. As the temp file is already
    // complete, the first tick leads straight to the check.
    Bytes body = PatternBytes(2 << 20, 17);
    m_Dir.Write("s.dat.tmp", body);
    int id = Download("s.dat", FakeFile(body), static_cast<int64_t>(body.size()), Crc(body));
    Tick();  // straight to the check
    EXPECT_TRUE(m_Module->StopDownloading(id, false));
    Tick();
    // Exactly one report, so a check that finishes after the stop must not add a success, nor move
    // the file to its final name.
    ASSERT_EQ(ReportsOf(id).size(), 1u);
    EXPECT_EQ(ReportsOf(id)[0].code, DownloadErrorCode::StoppedByUser);
    EXPECT_TRUE(m_Dir.Exists("s.dat.tmp"));
    EXPECT_FALSE(m_Dir.Exists("s.dat"));
}

TEST_F(DownloadModuleTest, SameSavePathIsNeverWrittenTwiceAtOnce)
{
    Bytes body = PatternBytes(20000, 18);
    int first = Download("same.dat", FakeFile(body).PerTick(5000), 20000, Crc(body));
    // With a limit of 3 both would fit into the slots at once, so the save path alone must hold
    // the second one back.
    int second = Download("same.dat", FakeFile(body).PerTick(5000), 20000, Crc(body));
    TickUntilReported(first);
    TickUntilReported(second);
    // Both downloads use one URL, so a maximum of 1 means that their transfers did not overlap.
    EXPECT_EQ(m_Server.maxRunningPerUrl, 1);
    EXPECT_EQ(ReportsOf(first, "success").size(), 1u);
    // The second download also succeeds: it waits for the path and is not refused because of it.
    EXPECT_EQ(ReportsOf(second, "success").size(), 1u);
    EXPECT_EQ(m_Dir.Read("same.dat"), body);
}

TEST_F(DownloadModuleTest, ThrowingCallbackDoesNotMakeTheTaskReportAgain)
{
    std::string url = "http://cdn.test/t.dat";
    m_Server.files[url] = FakeFile(PatternBytes(100, 19));
    int successes = 0;
    // Only OnSuccess is set, so the module also has to cope with callbacks left empty.
    DownloadCallbackSet set;
    set.OnSuccess = [&](int, const DownloadTaskInfo&)
    {
        ++successes;
        // The exception is expected to pass through the module's Update and come out of Tick,
        // where the loop below catches it.
        throw std::runtime_error("caller bug");
    };
    m_Module->StartDownloading(DownloadTaskInfo(url, m_Dir / "t.dat", 100, std::nullopt, set, {}));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool thrown = false;
    while (!thrown && std::chrono::steady_clock::now() < end)
    {
        try
        {
            Tick();
        }
        catch (const std::runtime_error&)
        {
            thrown = true;
        }
    }
    ASSERT_TRUE(thrown);
    // More ticks give the task the chance to report again. It must have counted itself as finished
    // before it called back.
    for (int i = 0; i < 5; ++i)
    {
        Tick();
    }
    EXPECT_EQ(successes, 1);
    // The task is taken off the list in spite of the exception, so it does not keep a slot
    // occupied.
    EXPECT_TRUE(m_Module->OngoingDownloadTasks().empty());
}

TEST_F(DownloadModuleTest, FileSystemFailuresAreReportedAsFileIOException)
{
    // A plain file named "blocker" makes it impossible to create a folder of that name, so this
    // download has no place for its temp file.
    m_Dir.Write("blocker", "a file where a folder should be");
    // Here the transfer itself can succeed, and the failure comes at the end, when the file is to
    // be moved onto an existing folder.
    fs::create_directories(m_Dir / "taken.dat");  // a folder where the file should go
    int noFolder = Download("blocker/x.dat", FakeFile(PatternBytes(10)), 10, std::nullopt);
    int noMove = Download("taken.dat", FakeFile(PatternBytes(10)), 10, std::nullopt);
    TickUntilReported(noFolder);
    TickUntilReported(noMove);
    for (int id : {noFolder, noMove})
    {
        auto failures = ReportsOf(id, "failure");
        ASSERT_EQ(failures.size(), 1u) << id;
        EXPECT_EQ(failures[0].code, DownloadErrorCode::FileIOException) << id;
        EXPECT_NE(failures[0].message, "") << id;
    }
}

TEST(DownloadModuleSettings, EachSettingIsSetOnceAndReadOnlyWhenSet)
{
    DownloadModule module;
    EXPECT_EQ(ErrorOf([&] { (void)module.TempFileExtension(); }), "Temp file extension is not set.");
    EXPECT_EQ(ErrorOf([&] { (void)module.ConcurrentDownloadCountLimit(); }),
              "Concurrent download count limit is not set.");
    EXPECT_EQ(ErrorOf([&] { (void)module.ChunkSizeToSave(); }), "Not set.");
    EXPECT_EQ(ErrorOf([&] { (void)module.Timeout(); }), "Not set.");
    // Unlike the settings above, an unset pool module is given as null and not as an exception.
    EXPECT_EQ(module.RefPoolModule(), nullptr);

    // Refused values leave the setting unset: the valid calls further down still count as the
    // first ones.
    EXPECT_EQ(ErrorOf([&] { module.SetTempFileExtension(""); }), "Temp file extension is invalid.");
    EXPECT_EQ(ErrorOf([&] { module.SetTempFileExtension("tmp"); }),
              "Temp file extension must start with a full stop.");
    EXPECT_EQ(ErrorOf([&] { module.SetTempFileExtension(".t/mp"); }),
              "Temp file extension contains invalid characters.");
    EXPECT_EQ(ErrorOf([&] { module.SetConcurrentDownloadCountLimit(0); }), "Must be positive.");
    EXPECT_THROW(module.SetRefPoolModule(nullptr), ArgumentNullException);

    module.SetTempFileExtension(".part");
    module.SetConcurrentDownloadCountLimit(2);
    // 0 for the chunk size and -1 for the time-out are accepted, while the download limit above
    // must be positive.
    module.SetChunkSizeToSave(0);
    module.SetTimeout(-1);
    RefPoolModule refPools;
    RefPoolModule otherRefPools;
    module.SetRefPoolModule(&refPools);
    EXPECT_EQ(ErrorOf([&] { module.SetTempFileExtension(".x"); }),
              "Temp file extension can be set only once.");
    EXPECT_EQ(ErrorOf([&] { module.SetConcurrentDownloadCountLimit(3); }),
              "Concurrent download count limit can be set only once.");
    EXPECT_EQ(ErrorOf([&] { module.SetChunkSizeToSave(1); }), "Already set.");
    EXPECT_EQ(ErrorOf([&] { module.SetTimeout(1); }), "Already set.");
    EXPECT_EQ(ErrorOf([&] { module.SetRefPoolModule(&otherRefPools); }),
              "Object pool module is already set.");
    // The refused second calls have changed nothing; the first values still stand.
    EXPECT_EQ(module.TempFileExtension(), ".part");
    EXPECT_EQ(module.ConcurrentDownloadCountLimit(), 2);
}

TEST(DownloadModuleSettings, StateCheckNamesTheFirstMissingSetting)
{
    auto refPools = std::make_shared<RefPoolModule>();
    refPools->Init();
    DownloadModule module;
    auto pool = std::make_shared<DownloadTaskPool>();
    pool->SetDownloadModule(&module);
    pool->SetRefPoolModule(refPools.get());
    module.SetDownloadTaskPool(pool);
    module.SetRefPoolModule(refPools.get());
    module.SetConcurrentDownloadCountLimit(3);
    // Expects an InvalidOperationException from the check and gives its message, so each step
    // below can name the setting still missing.
    auto what = [&] { return ErrorOf<InvalidOperationException>([&] { module.CheckStateOrThrow(); }); };
    EXPECT_EQ(what(), "Not initialized.");
    // Init succeeds although extension, chunk size and time-out are unset, so those may follow
    // later. The check names them one at a time, in a fixed order.
    module.Init();
    EXPECT_THROW(module.Init(), InvalidOperationException);
    EXPECT_EQ(what(), "Temp file extension is not set.");
    module.SetTempFileExtension(".tmp");
    EXPECT_EQ(what(), "Chunk size to save is not set.");
    module.SetChunkSizeToSave(1);
    EXPECT_EQ(what(), "Timeout is not set.");
    // 0 counts as a value that was set, so the check is satisfied and nothing is missing any more.
    module.SetTimeout(0);
    EXPECT_EQ(what(), KestrelTest::kNoError);

    // The slot pool belongs to one module per pool module.
    DownloadModule other;
    // Uses the ref pools that the first module has already registered with, so Init of this second
    // module must fail.
    other.SetRefPoolModule(refPools.get());
    auto otherPool = std::make_shared<DownloadTaskPool>();
    otherPool->SetDownloadModule(&other);
    otherPool->SetRefPoolModule(refPools.get());
    other.SetDownloadTaskPool(otherPool);
    other.SetConcurrentDownloadCountLimit(1);
    EXPECT_THROW(other.Init(), ArgumentException);

    module.ShutDown();
    // The settings are still complete here, so the message comes from the shut-down state alone.
    EXPECT_EQ(what(), "Already shut down.");
}

TEST(DownloadTaskInfoTest, UrlThenSavePathMustBeGiven)
{
    auto message = [](const std::string& url, const std::string& path)
    { return ErrorOf<ArgumentException>([&] { DownloadTaskInfo info(url, path, DownloadCallbackSet{}); }); };
    // With both texts empty the URL is reported, as it is checked first. The message is just the
    // name of the argument.
    EXPECT_EQ(message("", ""), "urlStr");
    EXPECT_EQ(message("http://x", ""), "savePath");
    EXPECT_EQ(message("http://x", "/tmp/x"), KestrelTest::kNoError);
    DownloadTaskInfo info("http://x", "/tmp/x", DownloadCallbackSet{});
    // The short constructor leaves size, checksum and context unset. A size of -1 means unknown,
    // so the length of the body is not checked.
    EXPECT_EQ(info.Size(), -1);
    EXPECT_FALSE(info.Crc32().has_value());
    EXPECT_FALSE(info.Context().has_value());
}
