// ServerOptions: the options over the core's CommandLine; numbers through from_chars, so the
// locale never matters.
#include "devserver/ServerOptions.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/SocketUtil.h"

namespace DevServer
{

namespace
{

// Fills a ServerOptions from the argument vector: Parse registers one callback per option on the
// core's CommandLine, and the callbacks write what they accept into the object it returns. Numeric
// text goes through one range-checking parser, which the parsers for the TCP and file fault
// syntaxes also use for their number parts. The three file fault options share one handler that
// gathers everything said about a path in a single entry. Text these parsers refuse ends in
// std::invalid_argument with a message naming the option.
template <class T>
T ParseNumber(std::string_view option, std::string_view text, T low, T high)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars succeeds on a valid prefix, so ptr != end is what refuses "80x". The range test
    // is a negated "inside" test because from_chars reads "nan" for a double: both comparisons are
    // then false and the value is refused, where "value < low || value > high" would let it
    // through.
    if (text.empty() || error != std::errc() || ptr != end || !(value >= low && value <= high))
    {
        throw std::invalid_argument(std::string(option) + " needs a number from " + std::to_string(low) +
                                    " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
    }
    return value;
}

TcpFault ParseTcpFault(std::string_view text)
{
    TcpFault fault;
    if (text == "corrupt")
    {
        fault.kind = TcpFault::Kind::CorruptFrame;
    }
    else if (text == "close")
    {
        fault.kind = TcpFault::Kind::Close;
    }
    else if (text == "bad-length" || text.starts_with("bad-length="))
    {
        fault.kind = TcpFault::Kind::BadLength;
        // "bad-length" has 10 characters, so longer text came in through the "bad-length=" prefix
        // and its number starts at index 11. The bare word keeps TcpFault's own badLength, and
        // "bad-length=" with nothing after it fails in ParseNumber.
        if (text.size() > 10)
        {
            fault.badLength =
                ParseNumber<int32_t>("--tcp-fault bad-length=", text.substr(11), INT32_MIN, INT32_MAX);
        }
    }
    else
    {
        throw std::invalid_argument("--tcp-fault takes corrupt, bad-length[=N] or close, not '" +
                                    std::string(text) + "'");
    }
    return fault;
}

// "PATH=VALUE[@TIMES]".
std::pair<std::string, size_t> ParseFileFault(std::string_view option, std::string_view text, int& times)
{
    // The last '=' splits, so the path itself may contain one: "a=b.dat=100" gives the path
    // "a=b.dat" and the value "100". An '=' at index 0 would leave an empty path.
    size_t eq = text.rfind('=');
    if (eq == std::string_view::npos || eq == 0)
    {
        throw std::invalid_argument(std::string(option) + " takes PATH=VALUE[@TIMES], not '" +
                                    std::string(text) + "'");
    }
    std::string path(text.substr(0, eq));
    if (!VEX::Kestrel::Core::SafePath::IsRelative(path))
    {
        throw std::invalid_argument(std::string(option) +
                                    " needs a path relative to the served folder, not '" + path + "'");
    }
    std::string_view value = text.substr(eq + 1);
    // 0 tells the caller that no "@TIMES" was given. It can't be typed, since the count below must
    // be at least 1.
    times = 0;
    if (size_t at = value.find('@'); at != std::string_view::npos)
    {
        // "500@2" has its '@' at 3: times becomes 2 and value shrinks to "500" before it is parsed
        // as the number.
        times = ParseNumber<int>(option, value.substr(at + 1), 1, 1 << 30);
        value = value.substr(0, at);
    }
    return {path, ParseNumber<size_t>(option, value, 0, size_t(1) << 40)};
}

}  // namespace

bool ServerOptions::IsLoopback(const std::string& address)
{
    auto parsed = VEX::Kestrel::Core::Net::IPAddress::Parse(address);
    if (!parsed)
    {
        return false;
    }
    if (!parsed->IsV6())
    {
        return parsed->Bytes()[0] == 127;
    }
    return *parsed == *VEX::Kestrel::Core::Net::IPAddress::Parse("::1");
}

const char* ServerOptions::Usage()
{
    // The defaults quoted here are plain text repeated from the member initialisers of
    // ServerOptions and TcpFault; change both together.
    return "usage: kestrel-devserver [--root DIR] [--settings FILE] [--http-port N] [--tcp-port N]\n"
           "                         [--bind ADDRESS] [--seconds S] [--tcp-fault KIND [--tcp-fault-at N]]\n"
           "                         [--delay PATH=MS[@T]] [--cut PATH=BYTES[@T]] [--corrupt "
           "PATH=OFFSET[@T]]\n"
           "       kestrel-devserver --help | --version\n"
           "  --root DIR          serve this folder over HTTP (GET, HEAD, ranges)\n"
           "  --settings FILE     the deployment configuration (keys of the game channel and requests)\n"
           "  --http-port N       HTTP port, 0 picks a free one (default 0)\n"
           "  --tcp-port N        game channel port, 0 picks a free one (default 0)\n"
           "  --bind ADDRESS      a loopback address: 127.0.0.1 (default) or ::1\n"
           "  --seconds S         stop after S seconds (default: at SIGINT or SIGTERM)\n"
           "  --tcp-fault KIND    replace a reply on every connection: corrupt (one flipped byte),\n"
           "                      bad-length[=N] (default 5) or close\n"
           "  --tcp-fault-at N    the reply to the N-th message of a connection (default 1)\n"
           "  --delay PATH=MS     answer the file after MS milliseconds\n"
           "  --cut PATH=BYTES    send BYTES of the file's answer, then close the connection\n"
           "  --corrupt PATH=OFF  flip the byte at offset OFF of the file's answer\n"
           "                      @T: only the first T answers for that file\n"
           "Prints \"devserver http=PORT tcp=PORT\" once both are listening.\n";
}

ServerOptions ServerOptions::Parse(int argc, const char* const* argv)
{
    ServerOptions options;
    // Finds the path's entry or appends an empty one, so "--delay a.dat=100 --cut a.dat=50" ends
    // as one fault with both parts. The reference points into a vector and lasts only until the
    // next append.
    auto faultFor = [&options](const std::string& path) -> FileFault&
    {
        for (auto& [name, fault] : options.fileFaults)
        {
            if (name == path)
            {
                return fault;
            }
        }
        return options.fileFaults.emplace_back(path, FileFault()).second;
    };
    auto fileFault = [&](const char* option)
    {
        // option is copied because it is a parameter of the outer lambda, which has returned by
        // the time CommandLine calls this one. faultFor can be held by reference: it is a local of
        // Parse.
        return [&faultFor, option](const std::string& value)
        {
            int times = 0;
            auto [path, number] = ParseFileFault(option, value, times);
            FileFault& fault = faultFor(path);
            // A string_view makes the comparisons below compare characters; on the bare pointers
            // they would compare addresses.
            const std::string_view name(option);
            if (name == "--delay")
            {
                // ParseFileFault lets numbers up to 2^40 through for the byte offsets, so the
                // delay needs its own limit before it is narrowed to int.
                if (number > 600000)
                {
                    throw std::invalid_argument("--delay takes at most 600000 milliseconds");
                }
                fault.delayMs = static_cast<int>(number);
            }
            else if (name == "--cut")
            {
                fault.cutAfter = number;
            }
            else
            {
                fault.corruptAt = number;
            }
            // The count belongs to the whole entry, not to one option: "--delay a.dat=100@3 --cut
            // a.dat=50" limits both to three answers. With several counts for one path the last
            // one stands.
            if (times > 0)
            {
                fault.times = times;
            }
        };
    };
    // The bounds' literal types choose ParseNumber's T: 0 and 65535 read an int, while 0.0 and 1e9
    // read a double, so "--seconds 0.5" is accepted. The callbacks hold references to this
    // function's locals and must not be kept past its return.
    options.outcome =
        VEX::Kestrel::Core::CommandLine()
            .Value("root", [&](const std::string& value) { options.root = value; })
            .Value("settings", [&](const std::string& value) { options.settingsFile = value; })
            .Value("http-port", [&](const std::string& value)
                   { options.httpPort = ParseNumber("--http-port", value, 0, 65535); })
            .Value("tcp-port", [&](const std::string& value)
                   { options.tcpPort = ParseNumber("--tcp-port", value, 0, 65535); })
            .Value("bind",
                   [&](const std::string& value)
                   {
                       if (!IsLoopback(value))
                       {
                           throw std::invalid_argument(
                               "--bind takes a loopback address (127.0.0.1 or ::1), not '" + value + "'");
                       }
                       options.bind = value;
                   })
            .Value("seconds", [&](const std::string& value)
                   { options.seconds = ParseNumber("--seconds", value, 0.0, 1e9); })
            .Value("tcp-fault", [&](const std::string& value) { options.tcpFault = ParseTcpFault(value); })
            .Value("tcp-fault-at", [&](const std::string& value)
                   { options.tcpFaultAt = ParseNumber("--tcp-fault-at", value, 1, 1 << 30); })
            .Value("delay", fileFault("--delay"))
            .Value("cut", fileFault("--cut"))
            .Value("corrupt", fileFault("--corrupt"))
            .Parse(argc, argv);
    return options;
}

}  // namespace DevServer
