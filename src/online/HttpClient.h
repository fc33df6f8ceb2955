// HttpClient: the one libcurl multi handle that moves every sent HttpRequest forward and finishes
// it on the main thread.
#pragma once

#include <memory>

namespace KTOV_Lumen::Slot
{

class HttpRequest;

// Main thread only. Pump runs once per frame as a pre-update hook of the player (added with the
// first request) and may be called directly; a handler that sends new requests is fine, a
// handler that pumps again does nothing.
class HttpClient
{
public:
    HttpClient() = delete;

    // Advances every transfer without blocking and runs the finished handlers of those done.
    static void Pump();
    // Waits up to timeoutMs for network activity of a running transfer (for hosts and tests that
    // pump in a loop); returns at once when nothing runs.
    static void Wait(int timeoutMs);
    // Requests sent and not yet finished.
    static int RunningCount();

private:
    friend class HttpRequest;
    static void Start(std::shared_ptr<HttpRequest> request);
    static void Stop(HttpRequest& request);
};

}  // namespace KTOV_Lumen::Slot
