// PackOptions: the options over the core's CommandLine; every option takes one value but --quiet.
#include "pack/PackOptions.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace Pack
{

// Holds the usage text and turns the command line into a PackRequest. Parse registers one handler
// per option with CommandLine, which reports an outcome; the handlers write straight into the
// result, and the required folders are checked afterwards. Option names appear both in the text
// and in Parse, so a change to one needs the other.
const char* PackOptions::Usage()
{
    return "usage: kestrel-pack --source DIR --app DIR --server DIR [--server-url URL]...\n"
           "                    [--game-server HOST:PORT] [--quiet]\n"
           "       kestrel-pack --help | --version\n"
           "  --source DIR        the deployment source folder (with its pack.json)\n"
           "  --app DIR           the app package folder to write (replaced as a whole)\n"
           "  --server DIR        the update-server folder to write (replaced as a whole)\n"
           "  --server-url URL    the update server's root URL, into the first scene and deployment.json\n"
           "                      (repeatable; the first is also the version-check server)\n"
           "  --game-server H:P   the game server's host and TCP port, into the first scene\n"
           "  --quiet             print nothing on success\n";
}

PackOptions PackOptions::Parse(int argc, const char* const* argv)
{
    PackOptions options;
    // An alias into the returned options, so what the handlers store through it ends up in the
    // result.
    PackRequest& request = options.request;
    options.outcome =
        VEX::Kestrel::Core::CommandLine()
            .Value("source", [&](const std::string& value) { request.source = value; })
            .Value("app", [&](const std::string& value) { request.appOut = value; })
            .Value("server", [&](const std::string& value) { request.serverOut = value; })
            .Value("server-url", [&](const std::string& value) { request.serverUrls.push_back(value); })
            .Value(
                "game-server",
                [&](const std::string& value)
                {
                    // Splitting at the last colon lets the host contain colons: "::1:7000" gives
                    // the host "::1" and port 7000.
                    const size_t colon = value.rfind(':');
                    int port = 0;
                    const char* end = value.data() + value.size();
                    // The port must use up all the remaining text, so "h:80x" fails. When there
                    // are no digits or the number overflows, from_chars leaves port at 0, and the
                    // lower bound rejects it.
                    if (colon == std::string::npos || colon == 0 ||
                        std::from_chars(value.data() + colon + 1, end, port).ptr != end || port < 1 ||
                        port > 65535)
                    {
                        throw std::invalid_argument(
                            "--game-server takes HOST:PORT with a port from 1 to 65535, not '" + value + "'");
                    }
                    request.gameServerHost = value.substr(0, colon);
                    request.gameServerPort = port;
                })
            .Flag("quiet", [&] { options.quiet = true; })
            .Parse(argc, argv);
    // Only a real run needs the folders; other outcomes return without them. An option given an
    // empty value counts as missing.
    if (options.outcome == VEX::Kestrel::Core::CommandLine::Outcome::Run &&
        (request.source.empty() || request.appOut.empty() || request.serverOut.empty()))
    {
        throw std::invalid_argument("--source, --app and --server are required");
    }
    return options;
}

}  // namespace Pack
