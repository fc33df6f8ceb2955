// NginxServer: a real nginx serving a folder on a free loopback port, for as long as the object lives.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace KestrelTest
{

// Runs nginx in the foreground as one process with a generated configuration; its pid, logs and
// temp folders live in a private temp folder. Static files with range requests, 404s, keep-alive.
// nginx ends with the thread that started it, so a killed test leaves none behind.
class NginxServer
{
public:
    struct Options
    {
        // Serve HTTPS with a freshly made self-signed certificate (which a verifying client refuses).
        bool tls = false;
        // Directives added to the server block, such as locations that redirect.
        std::string serverConfig;
    };

    // Starts at once and returns when nginx listens; throws when it cannot be started.
    explicit NginxServer(std::string rootDir, Options options);
    explicit NginxServer(std::string rootDir) : NginxServer(std::move(rootDir), Options{}) {}
    ~NginxServer();

    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:{port}/{path}" (https with the tls option).
    std::string Url(const std::string& path) const;
    // What nginx wrote to its error log so far.
    std::string Log() const;
    // Stops nginx (also done by the destructor).
    void Stop();

private:
    bool TryStart(int port);
    void ReadLog(int fd);

    std::string m_Root;
    Options m_Options;
    TempDir m_Work{"kestrel-nginx"};
    int m_Port = 0;
    pid_t m_Pid = -1;
    std::thread m_Reader;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Log;
    bool m_Ready = false;
    bool m_Ended = false;
};

// A port that was free on 127.0.0.1 a moment ago (the OS picked it).
int FreeLoopbackPort();

}  // namespace KestrelTest
