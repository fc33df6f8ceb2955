// CommandLine: the long options of the project's programs, read with getopt_long.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VEX::Kestrel::Core
{

// Options are "--name=value" or "--name value" (a value may start with "-"), flags are "--name";
// an unambiguous abbreviation of a name is that name; "--" ends the options. --help (or -h) and
// --version stop the reading at once. The programs take no operands. A bad command line throws
// std::invalid_argument saying what is wrong, in a form that follows "<program>: ".
class CommandLine
{
public:
    enum class Outcome
    {
        Run,
        Help,
        Version
    };

    using ValueFunc = std::function<void(const std::string& value)>;

    // apply sees each value in order (an option given twice is applied twice) and may throw
    // std::invalid_argument for a bad one.
    CommandLine& Value(std::string name, ValueFunc apply);
    CommandLine& Flag(std::string name, std::function<void()> apply);

    Outcome Parse(int argc, const char* const* argv) const;

    // What a program's main does first: parse (which returns the outcome of Parse and fills the
    // program's options); for a bad command line print "<program>: <what is wrong>" and "Try
    // '<program> --help'." to stderr and answer 2; for --help print usage, for --version
    // "<program> <project version>", to stdout, and answer 0; to run, answer nothing.
    static std::optional<int> Start(const char* program, const char* usage,
                                    const std::function<Outcome()>& parse);
    // The same for a program's options type: Options::Parse(argc, argv) into options, whose
    // outcome member says what was asked, and Options::Usage().
    template <class Options>
    static std::optional<int> Start(const char* program, int argc, const char* const* argv, Options& options)
    {
        return Start(program, Options::Usage(),
                     [&]
                     {
                         options = Options::Parse(argc, argv);
                         return options.outcome;
                     });
    }
    static const char* ProjectVersion();

private:
    struct Option
    {
        std::string name;
        bool takesValue;
        ValueFunc apply;
    };
    std::vector<Option> m_Options;
};

}  // namespace VEX::Kestrel::Core
