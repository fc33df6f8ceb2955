// HostOptions: the options over the core's CommandLine; numbers through from_chars, so the
// locale never matters.
#include "kestrel/host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace
{

// Turns the command line into a filled HostOptions or an exception whose message names the option
// at fault. Each option has a handler that writes straight into its field, with numbers passing
// through one range-checked parser. Rules that involve a required option or two options together
// are tested after all handlers have run, and only when the outcome is a real run.
template <class T>
T ParseNumber(std::string_view option, std::string_view text, T low, T high)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // A leftover character fails the whole text, so "30x" is refused, and so is "2.5" for an int
    // field. The range test is written as a negation because from_chars accepts "nan" for a
    // double: both comparisons are then false, and the negation turns that into a refusal.
    if (error != std::errc() || ptr != end || !(value >= low && value <= high))
    {
        // to_string prints a double with six decimals, so the limits of --seconds read 0.001000
        // and 86400.000000.
        throw std::invalid_argument(std::string(option) + " needs a number from " + std::to_string(low) +
                                    " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
    }
    return value;
}

// The match is exact and case-sensitive; "All" or an empty text ends in the exception.
Engine::LogEcho ParseEcho(std::string_view text)
{
    if (text == "all")
    {
        return Engine::LogEcho::All;
    }
    if (text == "warnings")
    {
        return Engine::LogEcho::Warnings;
    }
    if (text == "errors")
    {
        return Engine::LogEcho::Errors;
    }
    if (text == "none")
    {
        return Engine::LogEcho::None;
    }
    throw std::invalid_argument("--log takes all, warnings, errors or none, not '" + std::string(text) + "'");
}

}  // namespace

// The ranges, the defaults and the exit statuses are typed out here, not derived, so a change to
// Parse, to a field's default or to ExitStatus has to be repeated in this text.
const char* HostOptions::Usage()
{
    return "usage: kestrel-host --scene FILE [--package DIR] [--data DIR] [--cache DIR]\n"
           "                    [--fps N] [--seconds S | --frames N] [--log all|warnings|errors|none]\n"
           "                    [--quit-after-start N] [--keep-running]\n"
           "       kestrel-host --help | --version\n"
           "  --scene FILE    the first scene (JSON)\n"
           "  --package DIR   the app package's built-in folder\n"
           "  --data DIR      persistent data folder (made when missing)\n"
           "  --cache DIR     temporary cache folder (made when missing)\n"
           "  --fps N         frames per second, 1 to 1000 (default 30)\n"
           "  --seconds S     run this long on the real clock\n"
           "  --frames N      run this many frames\n"
           "  --log LEVEL     which log entries to echo to stderr (default all)\n"
           "  --quit-after-start N\n"
           "                  stop N frames after the launch has started the Lua game; exit 3 when\n"
           "                  the run ends before it started\n"
           "  --keep-running  go on when the launch shows a panel that waits for a person\n"
           "A deployment.json in the package folder is read before the scene loads.\n"
           "Without --seconds or --frames it runs until interrupted.\n"
           "Exit status:\n"
           "  0  the run ended as asked (time, frames, --quit-after-start or a signal)\n"
           "  1  the folders, the deployment.json or the scene could not be used\n"
           "  2  a bad command line\n"
           "  3  with --quit-after-start: the run ended before the game started\n"
           "  4  the launch stopped at the network-error panel (the server could not be reached\n"
           "     after the launch's retries, or its data was unusable)\n"
           "  5  the launch stopped at the force-update panel (the app is older than the server\n"
           "     allows)\n"
           "Statuses 4 and 5 end the run as soon as the panel shows; with --keep-running it\n"
           "plays on to its limit and ends with the same status.\n";
}

HostOptions HostOptions::Parse(int argc, const char* const* argv)
{
    HostOptions options;
    // Makes a handler for one numeric option. The handler outlives this call, so it copies the
    // name and limits but refers to the field itself, which lives in options until Parse returns.
    // The field's type picks the number type: int for --frames, double for --seconds.
    auto number = [](const char* option, auto& field, auto low, auto high)
    {
        return [option, &field, low, high](const std::string& value)
        { field = ParseNumber<std::remove_reference_t<decltype(field)>>(option, value, low, high); };
    };
    options.outcome = VEX::Kestrel::Core::CommandLine()
                          .Value("package", [&](const std::string& value) { options.packageDir = value; })
                          .Value("data", [&](const std::string& value) { options.dataDir = value; })
                          .Value("cache", [&](const std::string& value) { options.cacheDir = value; })
                          .Value("scene", [&](const std::string& value) { options.scene = value; })
                          .Value("fps", number("--fps", options.fps, 1, 1000))
                          .Value("seconds", number("--seconds", options.seconds, 0.001, 86400.0))
                          .Value("frames", number("--frames", options.frames, 1, 100000000))
                          .Value("quit-after-start",
                                 number("--quit-after-start", options.quitFramesAfterStart, 0, 100000000))
                          .Value("log", [&](const std::string& value) { options.echo = ParseEcho(value); })
                          .Flag("keep-running", [&] { options.keepRunning = true; })
                          .Parse(argc, argv);
    // Help and Version return before the checks below, so "--help" works without a scene.
    if (options.outcome != VEX::Kestrel::Core::CommandLine::Outcome::Run)
    {
        return options;
    }
    if (options.scene.empty())
    {
        throw std::invalid_argument("--scene is required");
    }
    // Zero means no limit was given. The lowest accepted values are 0.001 and 1, so a value above
    // zero shows that the option was used.
    if (options.seconds > 0 && options.frames > 0)
    {
        throw std::invalid_argument("give --seconds or --frames, not both");
    }
    return options;
}
