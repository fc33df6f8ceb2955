// CommandLine: getopt_long keeps its place in globals, so a parse holds a lock, starts it afresh
// and reads in the given order ("+"); it reports nothing itself (opterr = 0, ":"), the messages
// are made here.
#include "kestrel/framework/core/CommandLine.h"

#include <getopt.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace VEX::Kestrel::Core
{

namespace
{

// getopt_long's answers for --help and --version; the programs' options follow.
constexpr int kHelp = 0x1000;
constexpr int kVersion = 0x1001;
// The option at index i answers with kFirstOption + i, so index 2 gives 0x1004. These ids lie
// above the range of a char, so none can be mistaken for 'h', ':' or '?'.
constexpr int kFirstOption = 0x1002;

// "--name" of "--name=value".
std::string NameOf(const char* element)
{
    const std::string text(element);
    return text.substr(0, text.find('='));
}

}  // namespace

CommandLine& CommandLine::Value(std::string name, ValueFunc apply)
{
    m_Options.push_back(Option{std::move(name), true, std::move(apply)});
    return *this;
}

CommandLine& CommandLine::Flag(std::string name, std::function<void()> apply)
{
    // The wrapper drops the unused value, so flags and valued options share one apply type.
    m_Options.push_back(
        Option{std::move(name), false, [apply = std::move(apply)](const std::string&) { apply(); }});
    return *this;
}

CommandLine::Outcome CommandLine::Parse(int argc, const char* const* argv) const
{
    std::vector<option> longOptions;
    for (size_t i = 0; i < m_Options.size(); ++i)
    {
        // The entries point into the strings of m_Options, so no option may be added while a parse
        // runs.
        longOptions.push_back(option{m_Options[i].name.c_str(),
                                     m_Options[i].takesValue ? required_argument : no_argument, nullptr,
                                     kFirstOption + static_cast<int>(i)});
    }
    longOptions.push_back(option{"help", no_argument, nullptr, kHelp});
    longOptions.push_back(option{"version", no_argument, nullptr, kVersion});
    // The zero entry ends the table, both for getopt_long and for the prefix count below.
    longOptions.push_back(option{nullptr, 0, nullptr, 0});
    // Read in order, so getopt_long never moves an element: the strings are only looked at.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        args.push_back(const_cast<char*>(argv[i]));
    }
    args.push_back(nullptr);
    auto nameOf = [&](int id) -> std::string
    {
        if (id == kHelp)
        {
            return "--help";
        }
        if (id == kVersion)
        {
            return "--version";
        }
        return "--" + m_Options[static_cast<size_t>(id - kFirstOption)].name;
    };

    static std::mutex s_Lock;
    // Held while the apply functions run too, so an apply must not call Parse: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(s_Lock);
    // Zero, rather than 1, makes glibc set up its scan afresh, including the place it keeps inside
    // an element.
    optind = 0;
    opterr = 0;
    for (;;)
    {
        const int c = getopt_long(argc, args.data(), "+:h", longOptions.data(), nullptr);
        // Comes at the end of the elements, after "--" or at the first operand; the optind test
        // after the loop tells these apart.
        if (c == -1)
        {
            break;
        }
        if (c == 'h' || c == kHelp)
        {
            return Outcome::Help;
        }
        if (c == kVersion)
        {
            return Outcome::Version;
        }
        if (c == ':')
        {
            throw std::invalid_argument(nameOf(optopt) + " needs a value");
        }
        if (c == '?')
        {
            // For a long option given a value it does not take, optopt holds that option's id:
            // "--help=x" reports "--help takes no value". An unknown short option leaves its
            // letter there instead.
            if (optopt >= kHelp)
            {
                throw std::invalid_argument(nameOf(optopt) + " takes no value");
            }
            if (optopt != 0)
            {
                throw std::invalid_argument("unknown option '-" + std::string(1, static_cast<char>(optopt)) +
                                            "'");
            }
            // Here optopt is 0, which means a long name that is unknown or ambiguous. optind has
            // already moved past the element, hence the step back.
            const std::string given = NameOf(args[static_cast<size_t>(optind - 1)]);
            int matches = 0;
            for (const option* o = longOptions.data(); o->name != nullptr; ++o)
            {
                // Counts the names the given text could abbreviate: with "verbose" beside the
                // built-in "version", "--ver" matches two and is reported as ambiguous.
                matches += std::string_view(o->name).starts_with(given.substr(2)) ? 1 : 0;
            }
            throw std::invalid_argument((matches > 1 ? "ambiguous option '" : "unknown option '") + given +
                                        "'");
        }
        const Option& chosen = m_Options[static_cast<size_t>(c - kFirstOption)];
        // Applied as it is read, so options before a bad one, or before --help, have already taken
        // effect when Parse leaves.
        chosen.apply(chosen.takesValue ? std::string(optarg) : std::string());
    }
    if (optind < argc)
    {
        throw std::invalid_argument("unknown argument '" + std::string(argv[optind]) + "'");
    }
    return Outcome::Run;
}

std::optional<int> CommandLine::Start(const char* program, const char* usage,
                                      const std::function<Outcome()>& parse)
{
    Outcome outcome;
    try
    {
        // Only std::invalid_argument becomes exit code 2; other exceptions pass on to the caller.
        outcome = parse();
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, e.what(), program);
        return 2;
    }
    switch (outcome)
    {
        case Outcome::Help:
            std::fputs(usage, stdout);
            return 0;
        case Outcome::Version:
            std::printf("%s %s\n", program, ProjectVersion());
            return 0;
        case Outcome::Run:
            break;
    }
    // Nothing to exit with, so the program goes on.
    return std::nullopt;
}

const char* CommandLine::ProjectVersion()
{
    return KESTREL_VERSION;
}

}  // namespace VEX::Kestrel::Core
