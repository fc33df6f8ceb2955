// HostRun: runs the kestrel-host executable with arguments and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace HostTesting
{

struct HostRun
{
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

inline HostRun RunHost(const std::string& arguments)
{
    const std::string command = std::string("'") + KESTREL_HOST_EXE + "' " + arguments + " 2>&1";
    HostRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        return run;
    }
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    {
        run.output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace HostTesting
