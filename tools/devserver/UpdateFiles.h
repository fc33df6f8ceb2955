// UpdateFiles: the devserver's update-server half: a folder served over HTTP GET and HEAD with
// range requests, paths kept inside the folder, and faults on named files for tests and demos.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib
{
class Server;
}

namespace DevServer
{

// What happens to the answers for one file. Each fault applies to the bytes of the answer
// (after a range is applied).
struct FileFault
{
    std::optional<int> delayMs;       // wait this long before answering
    std::optional<size_t> cutAfter;   // send this many bytes, then close the connection
    std::optional<size_t> corruptAt;  // flip the byte at this offset of the answer
    int times = 0;                    // answers it applies to before it lapses; 0: every answer
};

// A request path is "/" + a path that passes SafePath::IsRelative; anything else is 403, and so is
// a path that leads out of the folder through a link. Files are served by cpp-httplib's mount point (which
// answers ranges with 206); a file with a fault is answered here, ranges included.
class UpdateFiles
{
public:
    // root must be a folder; IOException otherwise.
    explicit UpdateFiles(const std::string& root);
    ~UpdateFiles();

    // Mounts the folder and installs the path check on server (its pre-routing handler).
    void Install(httplib::Server& server);
    // Wakes delayed answers so a stopping server does not wait for them.
    void Stop();

    // path relative to the folder ("res/a_123.dat"); replaces its fault. Safe at any time.
    void SetFileFault(const std::string& path, FileFault fault);
    void ClearFileFaults();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace DevServer
