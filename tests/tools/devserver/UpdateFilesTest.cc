// The devserver's update-server half: whole files and ranges, paths kept inside the folder, and
// the file faults the launch tests rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>

#include "devserver/Server.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/TempDir.h"

namespace DevServerTest
{
namespace
{

using DevServer::FileFault;
using DevServer::UpdateFiles;
using KestrelTest::PatternBytes;
using KestrelTest::TempDir;

// Turns bytes into a string of the same length, zero bytes included, to compare with a response
// body.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

class UpdateFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The served folder sits inside another, which holds what must never be served.
        outside.Write("secret.txt", std::string("not yours"));
        outside.Write("root/version.json", std::string(R"({"NewAppVersion":"1.2.0"})"));
        outside.Write("root/res/a_1.dat", file);
        // The link's own path lies inside the served folder and looks harmless; only following it
        // shows that it leads out.
        std::filesystem::create_symlink(outside / "secret.txt", outside / "root/link.txt");
        DevServer::ServerOptions options;
        options.root = outside / "root";
        server = std::make_unique<DevServer::Server>(options);
        server->Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->HttpPort());
    }

    // An empty range sends no Range header, which asks for the whole file.
    httplib::Result Get(const std::string& path, const std::string& range = "")
    {
        httplib::Headers headers;
        if (!range.empty())
        {
            headers.emplace("Range", range);
        }
        return client->Get(path.c_str(), headers);
    }

    // Declared before server and client, so it is destroyed after them and the folder outlives the
    // server reading from it.
    TempDir outside{"devserver"};
    const std::vector<uint8_t> file = PatternBytes(5000, 7);
    std::unique_ptr<DevServer::Server> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(UpdateFilesTest, WholeFilesAndRangesCarryTheRightBytes)
{
    auto whole = Get("/res/a_1.dat");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, Text(file));
    auto version = Get("/version.json");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->get_header_value("Content-Type"), "application/json");

    struct Case
    {
        const char* range;
        size_t from;
        size_t count;
    };
    // "-10" asks for the last ten bytes, from 5000 - 10 = 4990. "4990-9999" runs past the end and
    // is shortened to byte 4999, giving the same ten.
    for (const Case& c :
         {Case{"bytes=0-3", 0, 4}, Case{"bytes=4000-", 4000, 1000}, Case{"bytes=-10", 4990, 10},
          Case{"bytes=100-199", 100, 100}, Case{"bytes=4990-9999", 4990, 10}})
    {
        SCOPED_TRACE(c.range);
        auto part = Get("/res/a_1.dat", c.range);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->body, Text(file).substr(c.from, c.count));
        // The last position is inclusive, hence the minus 1: from 100, count 100 gives "bytes
        // 100-199/5000".
        EXPECT_EQ(part->get_header_value("Content-Range"),
                  "bytes " + std::to_string(c.from) + "-" + std::to_string(c.from + c.count - 1) + "/5000");
    }
    // The last byte is 4999, so a range starting at 5000 has nothing to return and gets 416
    // instead of an empty 206.
    auto beyond = Get("/res/a_1.dat", "bytes=5000-");
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
    auto missing = Get("/res/none.dat");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(UpdateFilesTest, PathsThatLeaveTheFolderAreRefused)
{
    // Some of these do not leave the folder: "/res//a_1.dat" and "/./version.json" would lead to
    // served files but are refused for their form, as are an encoded backslash, an encoded zero
    // byte and the folders themselves. The answer is 403 in each case, unlike the 404 for a plain
    // path with no file.
    for (const char* path :
         {"/../secret.txt", "/res/../../secret.txt", "/%2e%2e/secret.txt", "/res/..%2f..%2fsecret.txt",
          "/link.txt", "/res//a_1.dat", "/./version.json", "/res%5ca_1.dat", "/res/a_1.dat%00", "/", "/res/"})
    {
        SCOPED_TRACE(path);
        auto result = Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
        EXPECT_EQ(result->body.find("not yours"), std::string::npos);
    }
}

TEST_F(UpdateFilesTest, FileFaultsApplyToTheAnswerAndLapse)
{
    // Cut after 100 bytes, for the first answer only: the client sees a short transfer, then
    // the whole file.
    FileFault cut;
    cut.cutAfter = 100;
    cut.times = 1;
    server->Files().SetFileFault("res/a_1.dat", cut);
    auto first = Get("/res/a_1.dat");
    // A cut transfer may show as a failed result or as a short body, so the check only rules out a
    // complete 200.
    EXPECT_FALSE(first && first->status == 200 && first->body.size() == file.size());
    auto second = Get("/res/a_1.dat");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, Text(file));

    // Corrupt at offset 5 of the answer: in a range answer that is byte from + 5 of the file.
    FileFault corrupt;
    corrupt.corruptAt = 5;
    // A delay set together with the damage, so one fault carries both to the same answer.
    corrupt.delayMs = 1;
    server->Files().SetFileFault("res/a_1.dat", corrupt);
    for (int round = 0; round < 2; ++round)  // times 0: every answer
    {
        auto part = Get("/res/a_1.dat", "bytes=100-199");
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        std::string expected = Text(file).substr(100, 100);
        // Index 5 of the part is byte 105 of the file; all its bits are flipped.
        expected[5] = char(expected[5] ^ 0xFF);
        EXPECT_EQ(part->body, expected);
    }
    // A fault with times 0 does not lapse, so it has to be cleared before the file comes whole
    // again.
    server->Files().ClearFileFaults();
    auto clean = Get("/res/a_1.dat");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->body, Text(file));

    // A fault on a path outside the folder is refused when set.
    EXPECT_THROW(server->Files().SetFileFault("../secret.txt", cut), VEX::Kestrel::Core::ArgumentException);
}

}  // namespace
}  // namespace DevServerTest
