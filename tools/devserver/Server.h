// Server: the development server for the demo and the tests: the update-server folder over
// HTTP, the game's HTTP endpoint on the same port, and the game channel's TCP peer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devserver/GameHttpEndpoint.h"
#include "devserver/GameTcpServer.h"
#include "devserver/LoginService.h"
#include "devserver/ServerOptions.h"
#include "devserver/UpdateFiles.h"

namespace DevServer
{

// Loopback only: Start refuses any other bind address. The game halves take their keys from the
// deployment settings (DataUtils) when they answer, so the settings may be loaded before or after
// Start; LoadSettingsFile reads them the way the game does. Log lines go to the sink from the
// server's threads (never payloads, keys or tokens).
class Server
{
public:
    using LogSink = std::function<void(const std::string& line)>;

    explicit Server(ServerOptions options, LogSink log = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds both ports and starts serving; IOException or ArgumentException on failure.
    void Start();
    void Stop();

    int HttpPort() const { return m_HttpPort; }
    int TcpPort() const { return m_Tcp.Port(); }
    // "http://ADDRESS:PORT" (IPv6 in brackets), for building request URLs.
    std::string BaseUrl() const;

    // The control API for tests; the faults given on the command line are already applied.
    GameTcpServer& Tcp() { return m_Tcp; }
    // Fails with InvalidOperationException when no folder is served.
    UpdateFiles& Files();

    // Reads the deployment configuration file into DataUtils; IOException or the parser's
    // FormatException / ArgumentException on failure.
    static void LoadSettingsFile(const std::string& path);

private:
    struct Http;

    ServerOptions m_Options;
    LogSink m_Log;
    LoginService m_Login;
    GameTcpServer m_Tcp;
    GameHttpEndpoint m_Endpoint;
    std::unique_ptr<UpdateFiles> m_Files;
    std::unique_ptr<Http> m_Http;
    int m_HttpPort = 0;
};

}  // namespace DevServer
