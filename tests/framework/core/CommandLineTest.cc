// CommandLine over getopt_long: the two value forms, flags, "--", help and version, and what a
// bad command line is told.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kestrel/framework/core/CommandLine.h"
#include "support/ErrorOf.h"

using VEX::Kestrel::Core::CommandLine;

namespace
{

// A program with two value options (one repeatable), one that shares a prefix, and a flag.
struct Parsed
{
    std::vector<std::string> names;
    std::string port;
    std::string portRange;
    bool quiet = false;
    CommandLine::Outcome outcome = CommandLine::Outcome::Run;
};

Parsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "program");
    Parsed parsed;
    parsed.outcome = CommandLine()
                         .Value("name", [&](const std::string& v) { parsed.names.push_back(v); })
                         .Value("port", [&](const std::string& v) { parsed.port = v; })
                         .Value("port-range", [&](const std::string& v) { parsed.portRange = v; })
                         .Flag("quiet", [&] { parsed.quiet = true; })
                         .Parse(static_cast<int>(args.size()), args.data());
    return parsed;
}

std::string ErrorOf(const std::vector<const char*>& args)
{
    return KestrelTest::ErrorOf<std::invalid_argument>([&] { Parse(args); });
}

}  // namespace

TEST(CommandLineTest, ValuesComeAfterAnEqualsSignOrAsTheNextArgument)
{
    const Parsed p = Parse({"--name=a", "--name", "b", "--port", "-1", "--port-range=1-2", "--quiet",
                            "--name=", "--name", "x=y"});
    EXPECT_EQ(p.names, (std::vector<std::string>{"a", "b", "", "x=y"}));
    EXPECT_EQ(p.port, "-1");  // a value may look like an option
    EXPECT_EQ(p.portRange, "1-2");
    EXPECT_TRUE(p.quiet);
    EXPECT_EQ(p.outcome, CommandLine::Outcome::Run);

    // An exact name wins over a longer one it begins; an unambiguous abbreviation is its option.
    EXPECT_EQ(Parse({"--port", "7"}).portRange, "");
    EXPECT_EQ(Parse({"--port-r", "7"}).portRange, "7");
    EXPECT_TRUE(Parse({"--q"}).quiet);
    EXPECT_EQ(Parse({}).outcome, CommandLine::Outcome::Run);
}

TEST(CommandLineTest, HelpAndVersionEndTheReading)
{
    struct Case
    {
        std::vector<const char*> args;
        CommandLine::Outcome outcome;
    };
    for (const Case& c :
         {Case{{"--help"}, CommandLine::Outcome::Help}, Case{{"-h"}, CommandLine::Outcome::Help},
          Case{{"--name", "a", "--version", "--bogus"}, CommandLine::Outcome::Version},
          Case{{"--help", "--version"}, CommandLine::Outcome::Help}})
    {
        EXPECT_EQ(Parse(c.args).outcome, c.outcome) << c.args[0];
    }
    EXPECT_NE(std::string(CommandLine::ProjectVersion()), "");
}

TEST(CommandLineTest, ABadCommandLineSaysWhatIsWrong)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* error;
    };
    for (const Case& c : {
             Case{{"--bogus", "1"}, "unknown option '--bogus'"},
             Case{{"--bogus=1"}, "unknown option '--bogus'"}, Case{{"-x"}, "unknown option '-x'"},
             Case{{"--name"}, "--name needs a value"}, Case{{"--quiet=yes"}, "--quiet takes no value"},
             Case{{"--help=me"}, "--help takes no value"}, Case{{"--po", "1"}, "ambiguous option '--po'"},
             Case{{"stray"}, "unknown argument 'stray'"},
             Case{{"--name", "a", "stray", "--quiet"}, "unknown argument 'stray'"},
             Case{{"--", "--quiet"}, "unknown argument '--quiet'"},  // "--" ends the options
         })
    {
        EXPECT_EQ(ErrorOf(c.args), c.error) << c.args[0];
    }
    EXPECT_EQ(Parse({"--quiet", "--"}).quiet, true);
}

// A value the program refuses reaches the caller as it was thrown, and the next parse starts
// afresh (getopt_long keeps its place in globals).
TEST(CommandLineTest, AProgramsOwnRefusalGoesThroughAndTheNextParseStartsAfresh)
{
    auto refuse = [](const std::string& v)
    { throw std::invalid_argument("--level takes 1 to 3, not '" + v + "'"); };
    const char* args[] = {"program", "--level", "9"};
    try
    {
        CommandLine().Value("level", refuse).Parse(3, args);
        ADD_FAILURE() << "accepted";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "--level takes 1 to 3, not '9'");
    }
    EXPECT_EQ(Parse({"--name", "after"}).names, std::vector<std::string>{"after"});
}
