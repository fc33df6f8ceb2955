// FaultServer: an in-test HTTP/1.1 server on a free loopback port that misbehaves on request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KestrelTest
{

// What the server does for one path. A range request "bytes=N-" (or "bytes=N-M") to a 200 route is
// answered with 206 from N unless IgnoringRange, and with 416 when N is past the end; the faults
// then apply to the bytes of that answer.
struct FaultRoute
{
    explicit FaultRoute(std::vector<uint8_t> body = {}, int status = 200)
        : body(std::move(body)), status(status)
    {
    }

    // Sends n bytes of the answer, then closes the connection.
    FaultRoute& CutAfter(size_t n)
    {
        cutAfter = n;
        return *this;
    }
    // Sends n bytes of the answer, then holds the connection open, silent, until ReleaseStalls or
    // the server stops.
    FaultRoute& StallAfter(size_t n)
    {
        stallAfter = n;
        return *this;
    }
    // Announces this Content-Length instead of the body's; the connection closes after the body.
    FaultRoute& DeclareLength(size_t n)
    {
        declaredLength = n;
        return *this;
    }
    // Answers a range request with the whole body and the route's status.
    FaultRoute& IgnoringRange()
    {
        ignoreRange = true;
        return *this;
    }
    FaultRoute& Header(std::string name, std::string value)
    {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    // Sends an interim answer with this 1xx status first, then holds the connection until
    // ReleaseStalls before the answer itself (whole body, no range, no other fault).
    FaultRoute& AfterInterim(int interimStatus)
    {
        interim = interimStatus;
        return *this;
    }

    std::vector<uint8_t> body;
    int status = 200;
    bool ignoreRange = false;
    std::optional<size_t> cutAfter;
    std::optional<size_t> stallAfter;
    std::optional<size_t> declaredLength;
    std::optional<int> interim;
    std::vector<std::pair<std::string, std::string>> headers;
};

// One request as the server saw it.
struct SeenRequest
{
    std::string method;
    std::string path;
    std::string range;  // the Range header, empty when none
    std::map<std::string, std::string> headers;
    std::string body;
};

// Serves its routes on 127.0.0.1, a thread per connection and one request per connection; unknown
// paths are 404.
class FaultServer
{
public:
    FaultServer();
    ~FaultServer();

    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // path starts with "/"; replaces the path's route. Safe while the server runs.
    void Route(const std::string& path, FaultRoute route);
    // Answers every path under fromPrefix with status and a Location of the same path under
    // toPrefix on this server; checked before the routes.
    void Redirect(const std::string& fromPrefix, const std::string& toPrefix, int status = 302);
    int Port() const;
    // "http://127.0.0.1:{port}{path}".
    std::string Url(const std::string& path) const;
    std::vector<SeenRequest> Requests() const;
    // Lets every held connection close.
    void ReleaseStalls();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace KestrelTest
