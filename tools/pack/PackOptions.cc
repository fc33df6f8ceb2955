// PackOptions: one pass over the arguments; every option takes one value but --quiet and --help.
#include "pack/PackOptions.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace Pack
{

const char* PackOptions::Usage()
{
    return "usage: kestrel-pack --source DIR --app DIR --server DIR [--server-url URL]...\n"
           "                    [--game-server HOST:PORT] [--quiet]\n"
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
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h")
        {
            options.help = true;
            continue;
        }
        if (option == "--quiet")
        {
            options.quiet = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            throw std::invalid_argument(option.starts_with("--") ? option + " needs a value"
                                                                 : "unexpected argument '" + option + "'");
        }
        const std::string value = argv[++i];
        if (option == "--source")
        {
            options.request.source = value;
        }
        else if (option == "--app")
        {
            options.request.appOut = value;
        }
        else if (option == "--server")
        {
            options.request.serverOut = value;
        }
        else if (option == "--server-url")
        {
            options.request.serverUrls.push_back(value);
        }
        else if (option == "--game-server")
        {
            const size_t colon = value.rfind(':');
            int port = 0;
            const char* end = value.data() + value.size();
            if (colon == std::string::npos || colon == 0 ||
                std::from_chars(value.data() + colon + 1, end, port).ptr != end || port < 1 || port > 65535)
            {
                throw std::invalid_argument(
                    "--game-server takes HOST:PORT with a port from 1 to 65535, not '" + value + "'");
            }
            options.request.gameServerHost = value.substr(0, colon);
            options.request.gameServerPort = port;
        }
        else
        {
            throw std::invalid_argument("unknown option '" + option + "'");
        }
    }
    if (!options.help && (options.request.source.empty() || options.request.appOut.empty() ||
                          options.request.serverOut.empty()))
    {
        throw std::invalid_argument("--source, --app and --server are required");
    }
    return options;
}

}  // namespace Pack
