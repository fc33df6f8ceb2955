// The devserver's command line: options, faults, and the refusal of non-loopback binds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "devserver/Server.h"
#include "kestrel/framework/core/Exceptions.h"

namespace DevServerTest
{
namespace
{

using DevServer::ServerOptions;
using DevServer::TcpFault;
using ::testing::HasSubstr;

// Puts the program's name in front, where argv has it, so the cases list only their own arguments.
// The vector is taken by value, so the insertion touches no case's list.
ServerOptions Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "kestrel-devserver");
    return ServerOptions::Parse(static_cast<int>(args.size()), args.data());
}

TEST(ServerOptionsTest, ReadsEveryOption)
{
    ServerOptions o = Parse({"--root",         "up",
                             "--settings",     "deploy.json",
                             "--http-port",    "8080",
                             "--tcp-port",     "0",
                             "--bind",         "::1",
                             "--seconds",      "2.5",
                             "--tcp-fault",    "bad-length=-4",
                             "--tcp-fault-at", "3",
                             "--cut",          "res/a.dat=100@1",
                             "--corrupt",      "res/a.dat=7",
                             "--delay",        "version.json=250"});
    EXPECT_EQ(o.root, "up");
    EXPECT_EQ(o.settingsFile, "deploy.json");
    EXPECT_EQ(o.httpPort, 8080);
    EXPECT_EQ(o.tcpPort, 0);
    EXPECT_EQ(o.bind, "::1");
    EXPECT_EQ(o.seconds, 2.5);
    ASSERT_TRUE(o.tcpFault);
    EXPECT_EQ(o.tcpFault->kind, TcpFault::Kind::BadLength);
    EXPECT_EQ(o.tcpFault->badLength, -4);
    EXPECT_EQ(o.tcpFaultAt, 3);
    // Three file options give two entries: --cut and --corrupt name the same path and are merged
    // into one fault, in the place where the path first appeared.
    ASSERT_EQ(o.fileFaults.size(), 2u);
    EXPECT_EQ(o.fileFaults[0].first, "res/a.dat");
    EXPECT_EQ(o.fileFaults[0].second.cutAfter, 100u);
    EXPECT_EQ(o.fileFaults[0].second.corruptAt, 7u);
    // "100@1" means cut after 100 bytes, for one answer. The later --corrupt carries no @ part and
    // leaves that count as it was.
    EXPECT_EQ(o.fileFaults[0].second.times, 1);
    EXPECT_EQ(o.fileFaults[1].first, "version.json");
    EXPECT_EQ(o.fileFaults[1].second.delayMs, 250);

    // The same with values after an equals sign.
    ServerOptions joined = Parse({"--root=up", "--http-port=8080", "--cut=res/a.dat=100@1", "--bind=::1"});
    EXPECT_EQ(joined.root, "up");
    EXPECT_EQ(joined.httpPort, 8080);
    ASSERT_EQ(joined.fileFaults.size(), 1u);
    EXPECT_EQ(joined.fileFaults[0].second.cutAfter, 100u);
    EXPECT_EQ(joined.bind, "::1");
    // --version and --help are not refusals: Parse returns normally and tells the caller through
    // outcome.
    EXPECT_EQ(Parse({"--version"}).outcome, VEX::Kestrel::Core::CommandLine::Outcome::Version);
    EXPECT_EQ(Parse({"--help"}).outcome, VEX::Kestrel::Core::CommandLine::Outcome::Help);

    ServerOptions defaults = Parse({});
    EXPECT_EQ(defaults.bind, "127.0.0.1");
    EXPECT_EQ(defaults.httpPort, 0);
    EXPECT_FALSE(defaults.tcpFault);
    // Without "=N" the bad length is 5, the value the channel tests also expect to be refused.
    EXPECT_EQ(Parse({"--tcp-fault", "bad-length"}).tcpFault->badLength, 5);
    EXPECT_EQ(Parse({"--tcp-fault", "close"}).tcpFault->kind, TcpFault::Kind::Close);
}

TEST(ServerOptionsTest, RefusesWhatItCannotUse)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* message;
    };
    // Several cases sit just past a limit: 65536 is one above the highest port, and 9999999999
    // does not fit 32 bits. The name "localhost" is refused as well, so bind needs a literal
    // loopback address. After "--" nothing is read as an option, so "--root" there is a stray
    // argument.
    const std::vector<Case> cases = {
        {{"--bind", "0.0.0.0"}, "loopback"},
        {{"--bind", "192.168.1.10"}, "loopback"},
        {{"--bind", "::"}, "loopback"},
        {{"--bind", "localhost"}, "loopback"},
        {{"--http-port", "65536"}, "--http-port needs a number from 0 to 65535"},
        {{"--tcp-port", "-1"}, "--tcp-port needs a number"},
        {{"--seconds", "soon"}, "--seconds needs a number"},
        {{"--tcp-fault", "explode"}, "--tcp-fault takes corrupt, bad-length[=N] or close"},
        {{"--tcp-fault", "bad-length=9999999999"}, "needs a number"},
        {{"--cut", "../x.dat=10"}, "relative to the served folder"},
        {{"--cut", "x.dat"}, "PATH=VALUE"},
        {{"--delay", "x.dat=700000"}, "at most 600000"},
        {{"--root"}, "--root needs a value"},
        {{"--frobnicate", "1"}, "unknown option"},
        {{"stray"}, "unknown argument"},
        {{"--", "--root", "up"}, "unknown argument '--root'"},
    };
    for (const Case& c : cases)
    {
        // Names the case by its first argument, which several cases share; the expected message
        // tells those apart.
        SCOPED_TRACE(c.args[0]);
        try
        {
            Parse(c.args);
            // Reached only when Parse returned. An exception of another type is not caught here
            // and fails the test too.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    // The whole 127.x.x.x range counts as loopback, not only 127.0.0.1.
    for (const char* loopback : {"127.0.0.1", "127.3.2.1", "::1"})
    {
        EXPECT_TRUE(ServerOptions::IsLoopback(loopback)) << loopback;
    }
}

TEST(ServerOptionsTest, ServerRefusesANonLoopbackBindGivenDirectly)
{
    ServerOptions options;
    options.bind = "0.0.0.0";
    // The options are filled in without Parse, so the constructor has to check the address itself.
    // It throws before Start is ever called.
    EXPECT_THROW(DevServer::Server server(options), VEX::Kestrel::Core::ArgumentException);
    // The address is put right first, so only the missing folder can cause the second exception,
    // which has a different type.
    options.bind = "127.0.0.1";
    options.root = "/nonexistent/devserver/folder";
    EXPECT_THROW(DevServer::Server server(options), VEX::Kestrel::Core::IOException);
}

}  // namespace
}  // namespace DevServerTest
