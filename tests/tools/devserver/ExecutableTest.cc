// kestrel-devserver as the demo runs it: the ports line on stdout, both halves serving, a clean
// exit on SIGTERM and after --seconds, exit code 1 for a port in use and 2 for a bad command line.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "RawClient.h"
#include "support/ChannelTestSupport.h"
#include "support/TempDir.h"

// Each test launches the real executable through Child and judges it from outside, by its output,
// exit status and network answers. The usual path is to read the ports line from stdout, connect
// to those ports, then call Wait and finally Stderr. That order matters because Stderr reads until
// end of file, which arrives once the process has closed its end.
extern char** environ;

namespace DevServerTest
{
namespace
{

using ::testing::HasSubstr;

// The devserver as a child process with its stdout and stderr on pipes.
class Child
{
public:
    // A failed pipe or spawn is recorded as a test failure, but construction continues.
    explicit Child(std::vector<std::string> args)
    {
        args.insert(args.begin(), KESTREL_DEVSERVER_EXE);
        std::vector<char*> argv;
        // The pointers are taken after the program name is inserted, since the insertion may move
        // the strings.
        for (auto& a : args)
        {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int out[2];
        int err[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates on 1 and 2 survive exec, while the original pipe ends close through
        // O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        EXPECT_EQ(posix_spawn(&m_Pid, KESTREL_DEVSERVER_EXE, &actions, nullptr, argv.data(), environ), 0);
        // The parent's write ends are closed next; if they stayed open, Stderr would never reach
        // end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_Out = out[0];
        m_Err = err[0];
    }

    ~Child()
    {
        // Wait sets m_Pid to -1, so a child already reaped is not signalled; otherwise a test that
        // stops early still leaves no server running.
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGKILL);
            Wait();
        }
        ::close(m_Out);
        ::close(m_Err);
    }

    // The first stdout line, waiting at most five seconds.
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos)
        {
            pollfd p{m_Out, POLLIN, 0};
            // Reading one byte at a time leaves anything after the newline in the pipe. The 5000
            // ms limit applies to each byte, and a timeout or end of file returns what was
            // collected so far, without a newline.
            if (::poll(&p, 1, 5000) <= 0 || ::read(m_Out, &c, 1) != 1)
            {
                break;
            }
            line += c;
        }
        return line;
    }

    // The exit status once the process has ended.
    int Wait()
    {
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        // Death by signal maps to 128 plus its number, so SIGKILL (9) gives 137 and cannot pass
        // for a normal exit of 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Stderr()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_Err, buffer, sizeof buffer)) > 0)
        {
            text.append(buffer, size_t(n));
        }
        return text;
    }

    pid_t Pid() const { return m_Pid; }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    int m_Err = -1;
};

TEST(ExecutableTest, PrintsThePortsServesBothHalvesAndStopsOnSigterm)
{
    // Declared before child, so the server is gone before its folder is removed.
    KestrelTest::TempDir dir("devserver-exe");
    dir.Write("root/version.json", std::string(R"({"NewAppVersion":"1.0.0"})"));
    dir.Write("deployment.json", R"({"AccessKey":")" + OnlineTest::kAccessKey + R"("})");
    Child child({"--root", dir / "root", "--settings", dir / "deployment.json", "--seconds", "120"});
    const std::string line = child.ReadLine();
    std::smatch ports;
    // The matches in ports are iterators into line, so line has to outlive them. The pattern ends
    // in a newline because ReadLine keeps it.
    ASSERT_TRUE(std::regex_match(line, ports, std::regex("devserver http=([0-9]+) tcp=([0-9]+)\n"))) << line;
    const int httpPort = std::stoi(ports[1]);
    const int tcpPort = std::stoi(ports[2]);
    EXPECT_NE(httpPort, tcpPort);

    httplib::Client http("127.0.0.1", httpPort);
    auto version = http.Get("/version.json");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, R"({"NewAppVersion":"1.0.0"})");

    // The settings file's key: the echo is the frame the test builds with the same key.
    RawClient tcp(tcpPort);
    tcp.Send(OnlineTest::MakeFrame(21, 3, OnlineTest::Bytes("ping")));
    auto echo = tcp.ReadFrame();
    ASSERT_TRUE(echo);
    EXPECT_EQ(*echo, OnlineTest::MakeFrame(21, 3, OnlineTest::Bytes("ping")));

    ASSERT_EQ(::kill(child.Pid(), SIGTERM), 0);
    // An unhandled SIGTERM would give 128 + 15 = 143, so 0 shows that the server caught the signal
    // and exited normally.
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_THAT(child.Stderr(), HasSubstr("http GET /version.json 200"));
}

TEST(ExecutableTest, EndsByItselfAfterSecondsAndWarnsWithoutRoot)
{
    Child child({"--seconds", "0.1"});
    // The line stays buffered in the pipe, so it can be read even if the process has already
    // ended.
    EXPECT_THAT(child.ReadLine(), HasSubstr("devserver http="));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_THAT(child.Stderr(),
                HasSubstr("kestrel-devserver: no --root: every update-server file answers 404"));
}

// A second server on a busy port must fail, not share the port and take part of its requests.
TEST(ExecutableTest, RefusesAPortInUse)
{
    Child first({"--seconds", "120"});
    std::smatch ports;
    const std::string line = first.ReadLine();
    ASSERT_TRUE(std::regex_match(line, ports, std::regex("devserver http=([0-9]+) tcp=([0-9]+)\n"))) << line;
    // Each case reuses one port of the running server and passes 0 for the other, so the failure
    // can be traced to a single listener.
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--http-port", ports[1], "--tcp-port", "0"}, "http: cannot listen on 127.0.0.1 port "},
        {{"--http-port", "0", "--tcp-port", ports[2]}, "tcp: cannot listen on 127.0.0.1:"},
    };
    for (const auto& c : cases)
    {
        Child second(c.args);
        EXPECT_EQ(second.Wait(), 1) << c.message;
        const std::string err = second.Stderr();
        EXPECT_THAT(err, HasSubstr(c.message));
        // The two listeners may word the system error differently, so either text is accepted.
        EXPECT_THAT(err, ::testing::AnyOf(HasSubstr("in use"), HasSubstr("Address already in use")));
    }
    httplib::Client http("127.0.0.1", std::stoi(ports[1]));
    // Checks that the first server still answers after both refusals. The result is true for any
    // HTTP response, so the 404 of a server without a root also passes.
    EXPECT_TRUE(http.Get("/version.json"));
}

TEST(ExecutableTest, BadCommandLinesExitWith2)
{
    Child bind({"--bind", "0.0.0.0"});
    EXPECT_EQ(bind.Wait(), 2);
    // Comparing the whole text also proves that nothing else was written to stderr.
    EXPECT_EQ(bind.Stderr(),
              "kestrel-devserver: --bind takes a loopback address (127.0.0.1 or ::1), not '0.0.0.0'\n"
              "Try 'kestrel-devserver --help'.\n");
    Child settings({"--settings", "/nonexistent/deployment.json"});
    // The option itself is well formed here; a settings file that cannot be read ends with 1, not
    // 2.
    EXPECT_EQ(settings.Wait(), 1);
    EXPECT_THAT(settings.Stderr(), HasSubstr("cannot be read"));
}

}  // namespace
}  // namespace DevServerTest
