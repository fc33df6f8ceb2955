// HostOptions: option parsing; numbers through from_chars, so the locale never matters.
#include "host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace
{

template <class T>
T ParseNumber(std::string_view option, std::string_view text, T low, T high)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || !(value >= low && value <= high))
    {
        throw std::invalid_argument(std::string(option) + " needs a number from " + std::to_string(low) +
                                    " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
    }
    return value;
}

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

const char* HostOptions::Usage()
{
    return "usage: kestrel-host --scene FILE [--package DIR] [--data DIR] [--cache DIR]\n"
           "                    [--fps N] [--seconds S | --frames N] [--log all|warnings|errors|none]\n"
           "                    [--quit-after-start N]\n"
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
           "A deployment.json in the package folder is read before the scene loads.\n"
           "Without --seconds or --frames it runs until interrupted.\n";
}

HostOptions HostOptions::Parse(int argc, const char* const* argv)
{
    HostOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h")
        {
            options.help = true;
            return options;
        }
        if (i + 1 >= argc)
        {
            throw std::invalid_argument(option.starts_with("--")
                                            ? std::string(option) + " needs a value"
                                            : "unknown argument '" + std::string(option) + "'");
        }
        const std::string_view value = argv[++i];
        if (option == "--package")
        {
            options.packageDir = value;
        }
        else if (option == "--data")
        {
            options.dataDir = value;
        }
        else if (option == "--cache")
        {
            options.cacheDir = value;
        }
        else if (option == "--scene")
        {
            options.scene = value;
        }
        else if (option == "--fps")
        {
            options.fps = ParseNumber<int>(option, value, 1, 1000);
        }
        else if (option == "--seconds")
        {
            options.seconds = ParseNumber<double>(option, value, 0.001, 86400.0);
        }
        else if (option == "--frames")
        {
            options.frames = ParseNumber<int>(option, value, 1, 100000000);
        }
        else if (option == "--quit-after-start")
        {
            options.quitFramesAfterStart = ParseNumber<int>(option, value, 0, 100000000);
        }
        else if (option == "--log")
        {
            options.echo = ParseEcho(value);
        }
        else
        {
            throw std::invalid_argument("unknown option '" + std::string(option) + "'");
        }
    }
    if (options.scene.empty())
    {
        throw std::invalid_argument("--scene is required");
    }
    if (options.seconds > 0 && options.frames > 0)
    {
        throw std::invalid_argument("give --seconds or --frames, not both");
    }
    return options;
}
