// ServerOptions: the command line of kestrel-devserver.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/GameTcpServer.h"
#include "devserver/UpdateFiles.h"
#include "kestrel/framework/core/CommandLine.h"

namespace DevServer
{

// Parse throws std::invalid_argument with a message for the user.
struct ServerOptions
{
    std::string root;          // the folder served over HTTP; empty: no static files
    int httpPort = 0;          // 0: a free port
    int tcpPort = 0;           // 0: a free port
    std::string settingsFile;  // the deployment configuration (DataUtils::LoadDeploymentSettings)
    std::string bind = "127.0.0.1";
    double seconds = 0;  // 0: until SIGINT or SIGTERM
    std::optional<TcpFault> tcpFault;
    int tcpFaultAt = 1;
    std::vector<std::pair<std::string, FileFault>> fileFaults;
    // Help and Version: print, don't serve.
    VEX::Kestrel::Core::CommandLine::Outcome outcome = VEX::Kestrel::Core::CommandLine::Outcome::Run;

    static ServerOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
    // True for a literal loopback address: 127.0.0.0/8 or ::1.
    static bool IsLoopback(const std::string& address);
};

}  // namespace DevServer
