// Server: one cpp-httplib server for the folder and the game endpoint, one GameTcpServer, both
// on the same loopback address.
#include "devserver/Server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <thread>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SocketUtil.h"
#include "kestrel/online/DataUtils.h"

namespace DevServer
{

using namespace VEX::Kestrel::Core;

namespace
{

constexpr size_t kMaxRequestBody = 16u << 20;
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Request paths come from outside: control characters never reach the log as such.
std::string Printable(std::string text)
{
    for (char& c : text)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            c = '?';
        }
    }
    return text;
}

}  // namespace

struct Server::Http
{
    httplib::Server server;
    std::thread thread;
};

Server::Server(ServerOptions options, LogSink log)
    : m_Options(std::move(options)), m_Log(std::move(log)), m_Tcp(m_Login, m_Log), m_Endpoint(m_Login)
{
    if (!ServerOptions::IsLoopback(m_Options.bind))
    {
        throw ArgumentException("The devserver binds only a loopback address (127.0.0.1 or ::1).", "bind");
    }
    if (!m_Options.root.empty())
    {
        m_Files = std::make_unique<UpdateFiles>(m_Options.root);
        for (const auto& [path, fault] : m_Options.fileFaults)
        {
            m_Files->SetFileFault(path, fault);
        }
    }
    else if (!m_Options.fileFaults.empty())
    {
        throw ArgumentException("File faults need a folder to serve (--root).", "fileFaults");
    }
    if (m_Options.tcpFault)
    {
        m_Tcp.SetFaultPlan(m_Options.tcpFault, m_Options.tcpFaultAt);
    }
}

Server::~Server()
{
    Stop();
}

void Server::Start()
{
    if (m_Http)
    {
        throw InvalidOperationException("The devserver is already started.");
    }
    const std::optional<Net::IPAddress> address = Net::IPAddress::Parse(m_Options.bind);
    auto http = std::make_unique<Http>();
    httplib::Server& server = http->server;
    server.set_payload_max_length(kMaxRequestBody);
    // One request per connection, so a stop never waits for an idle keep-alive connection.
    server.set_keep_alive_max_count(1);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr failure)
        {
            res.status = 500;
            try
            {
                std::rethrow_exception(failure);
            }
            catch (const std::exception& e)
            {
                res.set_content(std::string(e.what()) + "\n", "text/plain");
            }
            catch (...)
            {
                res.set_content("unknown failure\n", "text/plain");
            }
        });
    if (m_Log)
    {
        server.set_logger(
            [log = m_Log](const httplib::Request& req, const httplib::Response& res) {
                log("http " + Printable(req.method) + " " + Printable(req.path) + " " +
                    std::to_string(res.status));
            });
    }
    if (m_Files)
    {
        m_Files->Install(server);
    }
    m_Endpoint.Install(server);

    // cpp-httplib's default also sets SO_REUSEPORT, with which a second server would share a busy
    // port and take half its requests. SO_REUSEADDR alone still lets a restart reuse the port.
    server.set_socket_options(
        [](socket_t sock)
        {
            int one = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        });

    m_Tcp.Start(*address, m_Options.tcpPort);
    int port = m_Options.httpPort;
    errno = 0;
    if (port == 0)
    {
        port = server.bind_to_any_port(m_Options.bind);
    }
    else if (!server.bind_to_port(m_Options.bind, port))
    {
        port = -1;
    }
    if (port <= 0)
    {
        const int error = errno;
        m_Tcp.Stop();
        throw IOException("http: cannot listen on " + m_Options.bind + " port " +
                          std::to_string(m_Options.httpPort) +
                          (error == EADDRINUSE ? ": the port is in use" : ""));
    }

    http->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() does nothing until the loop runs; a server stopped before that would never end.
    while (!server.is_running())
    {
        std::this_thread::yield();
    }
    m_HttpPort = port;
    m_Http = std::move(http);
}

void Server::Stop()
{
    if (m_Files)
    {
        m_Files->Stop();
    }
    if (m_Http)
    {
        m_Http->server.stop();
        if (m_Http->thread.joinable())
        {
            m_Http->thread.join();
        }
        m_Http.reset();
    }
    m_Tcp.Stop();
}

std::string Server::BaseUrl() const
{
    const bool v6 = m_Options.bind.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + m_Options.bind + "]" : m_Options.bind) + ":" + std::to_string(m_HttpPort);
}

UpdateFiles& Server::Files()
{
    if (!m_Files)
    {
        throw InvalidOperationException("The devserver serves no folder.");
    }
    return *m_Files;
}

void Server::LoadSettingsFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw IOException("The deployment configuration cannot be read: " + path);
    }
    // One byte over the parser's limit, so it reports a file that is too large.
    std::string text(kMaxSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad())
    {
        throw IOException("The deployment configuration cannot be read: " + path);
    }
    DataUtils::LoadDeploymentSettings(text);
}

}  // namespace DevServer
