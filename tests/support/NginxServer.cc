// NginxServer: fork and exec of nginx with "daemon off; master_process off;", readiness read from its
// error log on a pipe (nginx reports its version once its sockets listen).
#include "NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace KestrelTest
{

namespace
{

// The constructor optionally writes a self-signed certificate, then tries up to five ports until
// one start succeeds. Each try generates a configuration, forks nginx with its stderr on a pipe
// and starts a thread running ReadLog. That thread appends to m_Log and sets m_Ready or m_Ended
// under m_Mutex, while TryStart waits on m_Changed for either flag. Stop has to kill the process
// before joining the thread, because the reader keeps going until the pipe ends.
void WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok)
    {
        // The version field counts from zero, so 2 means X.509 v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting one minute in the past tolerates a small clock difference; the end is 86400
        // seconds (24 hours) ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the names, dates and key set above.
        // X509_sign returns the signature length, so success is any positive value rather than 1.
        ok = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok)
    {
        BIO* certOut = BIO_new_file(certPath.c_str(), "w");
        BIO* keyOut = BIO_new_file(keyPath.c_str(), "w");
        ok = certOut != nullptr && keyOut != nullptr && PEM_write_bio_X509(certOut, cert) == 1 &&
             PEM_write_bio_PrivateKey(keyOut, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        // The free functions here accept null, so this one path also cleans up after a partial
        // failure before the throw below.
        BIO_free(certOut);
        BIO_free(keyOut);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok)
    {
        throw std::runtime_error("NginxServer: cannot make a self-signed certificate");
    }
}

// A path with a slash is executed as it stands; the bare fallback name makes execvp search PATH.
std::string NginxBinary()
{
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
    {
        if (access(candidate, X_OK) == 0)
        {
            return candidate;
        }
    }
    return "nginx";
}

}  // namespace

int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
    {
        throw std::runtime_error("FreeLoopbackPort: socket failed");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then overwrites addr with the port it picked.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        close(fd);
        throw std::runtime_error("FreeLoopbackPort: bind failed");
    }
    // The socket has to be closed before the port is handed out, or nginx could not bind it.
    close(fd);
    return ntohs(addr.sin_port);
}

NginxServer::NginxServer(std::string rootDir, Options options)
    : m_Root(std::move(rootDir)), m_Options(options)
{
    if (m_Options.tls)
    {
        WriteSelfSignedCertificate(m_Work / "cert.pem", m_Work / "key.pem");
    }
    // The port is free when picked but may be taken before nginx binds it; then try another.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (TryStart(FreeLoopbackPort()))
        {
            return;
        }
    }
    throw std::runtime_error("NginxServer: nginx did not start:\n" + Log());
}

NginxServer::~NginxServer()
{
    Stop();
}

// Returns false when nginx ends or stays silent for 20 seconds, which lets the constructor try
// another port. A failed pipe or fork throws instead, so those are not retried.
bool NginxServer::TryStart(int port)
{
    std::string w = m_Work.Path();
    std::string conf;
    conf += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    if (geteuid() == 0)
    {
        conf += "user root;\n";  // the temp folders are private to the user running the tests
    }
    // The version line that ReadLog looks for is logged at notice level; a stricter level would
    // hide it and every start would time out.
    conf += "pid " + w + "/nginx.pid;\nerror_log stderr notice;\n";
    conf += "events { worker_connections 256; }\n";
    conf += "http {\n  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n";
    conf += "  default_type application/octet-stream;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    {
        std::filesystem::create_directories(m_Work / (std::string("tmp_") + temp));
        conf += std::string("  ") + temp + "_temp_path " + w + "/tmp_" + temp + ";\n";
    }
    conf +=
        "  server {\n    listen 127.0.0.1:" + std::to_string(port) + (m_Options.tls ? " ssl" : "") + ";\n";
    if (m_Options.tls)
    {
        conf += "    ssl_certificate " + w + "/cert.pem;\n    ssl_certificate_key " + w + "/key.pem;\n";
    }
    // serverConfig lands inside the server block, after root; the two closing braces end server
    // and then http.
    conf += "    root " + m_Root + ";\n" + m_Options.serverConfig + "\n  }\n}\n";
    m_Work.Write("nginx.conf", conf);

    int pipeFds[2];
    // Close-on-exec keeps the original pipe descriptors out of the nginx process.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        throw std::runtime_error("NginxServer: pipe failed");
    }
    std::string binary = NginxBinary();
    std::string confPath = m_Work / "nginx.conf";
    std::string prefix = w + "/";
    std::vector<std::string> args = {binary, "-p", prefix, "-c", confPath, "-e", "stderr"};
    // argv points into the strings of args, so args must stay unchanged until exec. Both are built
    // before the fork because allocating in the child is not async-signal-safe.
    std::vector<char*> argv;
    for (auto& a : args)
    {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // fork rather than posix_spawn: the child asks to be ended with the test process, so a test
    // killed by a time-out leaves no nginx behind. Only async-signal-safe calls before exec.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; the changed
        // parent pid reveals that case.
        if (getppid() != parent)
        {
            _exit(127);
        }
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        // The duplicate on descriptor 2 does not inherit close-on-exec, so nginx keeps it as its
        // stderr.
        dup2(pipeFds[1], 2);
        execvp(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, ReadLog would not see end of file after nginx exits,
    // and Stop would hang in join.
    close(pipeFds[1]);
    if (pid < 0)
    {
        close(pipeFds[0]);
        throw std::runtime_error("NginxServer: cannot run " + binary);
    }

    {
        // Cleared before the reader starts, so an m_Ended left by an earlier attempt cannot end
        // this wait at once.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ready = false;
        m_Ended = false;
    }
    m_Pid = pid;
    m_Reader = std::thread([this, fd = pipeFds[0]] { ReadLog(fd); });
    bool ready = false;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_Ready || m_Ended; });
        ready = m_Ready;
    }
    if (ready)
    {
        m_Port = port;
        return true;
    }
    // Joining the old reader here is required: assigning a new thread to a joinable m_Reader on
    // the next attempt would terminate the program.
    Stop();
    return false;
}

void NginxServer::ReadLog(int fd)
{
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            break;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Past 1 MiB the output is still read but dropped, so nginx does not block on a full pipe.
        if (m_Log.size() < (1u << 20))
        {
            m_Log.append(buffer, static_cast<size_t>(n));
        }
        // The search covers the accumulated log, so a marker split across two reads is still
        // found.
        if (!m_Ready && m_Log.find("nginx/") != std::string::npos)
        {
            m_Ready = true;
            m_Changed.notify_all();
        }
    }
    close(fd);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Wakes TryStart early when nginx exits during start-up, for example because the port was
    // taken.
    m_Ended = true;
    m_Changed.notify_all();
}

std::string NginxServer::Url(const std::string& path) const
{
    return std::string(m_Options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + "/" +
           path;
}

std::string NginxServer::Log() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Log;
}

void NginxServer::Stop()
{
    // Setting m_Pid to -1 after reaping makes repeated calls harmless and avoids signalling a
    // reused pid.
    if (m_Pid > 0)
    {
        // Not SIGTERM: one that lands after the start-up notice but before nginx first waits for
        // events only sets its flag, and nginx then waits forever. Nothing of it is kept anyway.
        kill(m_Pid, SIGKILL);
        int status = 0;
        while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        m_Pid = -1;
    }
    if (m_Reader.joinable())
    {
        m_Reader.join();
    }
}

}  // namespace KestrelTest
