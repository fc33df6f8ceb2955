// kestrel-devserver: runs the development server until SIGINT, SIGTERM or --seconds.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

#include "devserver/Server.h"

// Loads the settings, starts the server, prints the chosen ports and then sleeps in a signal wait
// until it is time to stop. The stop signals are taken synchronously here instead of in a handler,
// so shutdown is ordinary code on the main thread. An exception from loading, starting or stopping
// is printed and gives exit code 1.
int main(int argc, char** argv)
{
    using DevServer::ServerOptions;
    ServerOptions options;
    if (const std::optional<int> exitCode =
            VEX::Kestrel::Core::CommandLine::Start("kestrel-devserver", argc, argv, options))
    {
        return *exitCode;
    }

    // Blocked before any thread starts, so every thread inherits the mask and only the wait
    // below takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection the peer has closed would kill the process; now the
    // write fails with an error.
    signal(SIGPIPE, SIG_IGN);

    try
    {
        if (!options.settingsFile.empty())
        {
            DevServer::Server::LoadSettingsFile(options.settingsFile);
        }
        else
        {
            std::fputs("kestrel-devserver: no --settings: the game channel and endpoint cannot answer\n",
                       stderr);
        }
        if (options.root.empty())
        {
            std::fputs("kestrel-devserver: no --root: every update-server file answers 404\n", stderr);
        }
        DevServer::Server server(
            options, [](const std::string& line) { std::fprintf(stderr, "devserver: %s\n", line.c_str()); });
        server.Start();
        std::printf("devserver http=%d tcp=%d\n", server.HttpPort(), server.TcpPort());
        // stdout is fully buffered when it is a pipe, so a script waiting for the ports would not
        // see the line without the flush.
        std::fflush(stdout);

        if (options.seconds > 0)
        {
            timespec timeout{};
            timeout.tv_sec = static_cast<time_t>(options.seconds);
            // 2.5 seconds becomes tv_sec 2 and tv_nsec 500000000.
            timeout.tv_nsec = static_cast<long>((options.seconds - std::floor(options.seconds)) * 1e9);
            timespec deadline{};
            // The monotonic clock is not moved by changes to the system time.
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            deadline.tv_sec += timeout.tv_sec;
            deadline.tv_nsec += timeout.tv_nsec;
            // Both parts are below one second, so their sum needs at most one carry.
            if (deadline.tv_nsec >= 1000000000L)
            {
                deadline.tv_sec += 1;
                deadline.tv_nsec -= 1000000000L;
            }
            // A stop signal returns its number and a timeout fails with EAGAIN; both end the loop.
            // Only EINTR goes round again, with the timeout cut to what remains until the
            // deadline.
            while (sigtimedwait(&stopSignals, nullptr, &timeout) < 0 && errno == EINTR)
            {
                // Interrupted by another signal: wait for what is left.
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                long long left =
                    (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
                if (left <= 0)
                {
                    break;
                }
                timeout.tv_sec = static_cast<time_t>(left / 1000000000LL);
                timeout.tv_nsec = static_cast<long>(left % 1000000000LL);
            }
        }
        else
        {
            int taken = 0;
            sigwait(&stopSignals, &taken);
        }
        server.Stop();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kestrel-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
