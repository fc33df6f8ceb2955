// FaultServer: cpp-httplib routes whose content providers cut, stall or misstate the body.
#include "FaultServer.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace KestrelTest
{

struct FaultServer::Impl
{
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable released;
    bool releaseStalls = false;
    bool stopping = false;
    std::map<std::string, std::shared_ptr<const FaultRoute>> routes;
    struct Redirection
    {
        std::string from, to;
        int status;
    };
    std::vector<Redirection> redirects;
    std::vector<SeenRequest> requests;

    void Handle(const httplib::Request& req, httplib::Response& res);
    void AnswerAfterInterim(std::shared_ptr<const FaultRoute> route, httplib::Response& res);
    // Waits until the stalls are released; false when the server is stopping.
    void Stall();
};

void FaultServer::Impl::Stall()
{
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [this] { return releaseStalls || stopping; });
}

void FaultServer::Impl::Handle(const httplib::Request& req, httplib::Response& res)
{
    std::shared_ptr<const FaultRoute> route;
    {
        std::lock_guard<std::mutex> lock(mutex);
        SeenRequest seen{
            req.method, req.path, req.has_header("Range") ? req.get_header_value("Range") : "", {}, req.body};
        for (const auto& [name, value] : req.headers)
        {
            seen.headers[name] = value;
        }
        requests.push_back(std::move(seen));
        for (const Redirection& r : redirects)
        {
            if (req.path.starts_with(r.from))
            {
                res.status = r.status;
                res.set_header("Location", "http://127.0.0.1:" + std::to_string(port) + r.to +
                                               req.path.substr(r.from.size()));
                return;
            }
        }
        auto it = routes.find(req.path);
        if (it != routes.end())
        {
            route = it->second;
        }
    }
    if (!route)
    {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    if (route->interim)
    {
        AnswerAfterInterim(route, res);
        return;
    }
    // Left unset for a plain 200 so that httplib answers a range request with 206.
    if (route->status != 200 || route->ignoreRange)
    {
        res.status = route->status;
    }
    for (const auto& [name, value] : route->headers)
    {
        res.set_header(name.c_str(), value);
    }
    if (route->ignoreRange)
    {
        // The request object is not const where httplib made it; dropping its parsed ranges makes
        // httplib send the whole body with the handler's status.
        const_cast<httplib::Request&>(req).ranges.clear();
    }
    if (!route->cutAfter && !route->stallAfter && !route->declaredLength)
    {
        res.set_content(std::string(route->body.begin(), route->body.end()), "application/octet-stream");
        return;
    }
    size_t length = route->declaredLength.value_or(route->body.size());
    // httplib asks for [offset, offset + length) of the answer, already moved to the range start.
    auto sent = std::make_shared<size_t>(0);
    res.set_content_provider(
        length, "application/octet-stream",
        [this, route, sent](size_t offset, size_t length, httplib::DataSink& sink)
        {
            size_t end = std::min(offset + length, route->body.size());
            if (offset >= end)
            {
                return false;  // declared more than there is: close early
            }
            size_t n = end - offset;
            size_t limit = SIZE_MAX;
            if (route->cutAfter)
            {
                limit = *route->cutAfter;
            }
            if (route->stallAfter)
            {
                limit = std::min(limit, *route->stallAfter);
            }
            if (*sent + n > limit)
            {
                n = limit > *sent ? limit - *sent : 0;
            }
            if (n > 0 && !sink.write(reinterpret_cast<const char*>(route->body.data()) + offset, n))
            {
                return false;
            }
            *sent += n;
            if (*sent >= limit)
            {
                if (route->stallAfter && *sent >= *route->stallAfter)
                {
                    Stall();
                }
                return false;
            }
            return true;
        });
}

// httplib sends only one answer per request: the interim status is that answer, and the real one
// goes out raw as its "body", which a client reads as the next answer once the interim ends.
void FaultServer::Impl::AnswerAfterInterim(std::shared_ptr<const FaultRoute> route, httplib::Response& res)
{
    std::string final = "HTTP/1.1 " + std::to_string(route->status) +
                        " Final\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                        std::to_string(route->body.size()) + "\r\n";
    for (const auto& [name, value] : route->headers)
    {
        final += name + ": " + value + "\r\n";
    }
    final += "\r\n";
    final.append(route->body.begin(), route->body.end());
    auto raw = std::make_shared<const std::string>(std::move(final));
    res.status = *route->interim;
    res.set_content_provider(raw->size(), "application/octet-stream",
                             [this, raw](size_t offset, size_t length, httplib::DataSink& sink)
                             {
                                 if (offset == 0)
                                 {
                                     Stall();
                                 }
                                 return sink.write(raw->data() + offset, length);
                             });
}

FaultServer::FaultServer() : m_Impl(std::make_unique<Impl>())
{
    Impl* impl = m_Impl.get();
    // One request per connection: a stop never waits for a client's idle keep-alive connection.
    impl->server.set_keep_alive_max_count(1);
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); };
    impl->server.Get(".*", handler);
    impl->server.Post(".*", handler);
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0)
    {
        throw std::runtime_error("FaultServer: cannot bind a loopback port");
    }
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // httplib's stop() does nothing until the loop runs; a server stopped before that would
    // never end its thread.
    while (!impl->server.is_running())
    {
        std::this_thread::yield();
    }
}

FaultServer::~FaultServer()
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->stopping = true;
    }
    m_Impl->released.notify_all();
    m_Impl->server.stop();
    if (m_Impl->thread.joinable())
    {
        m_Impl->thread.join();
    }
}

void FaultServer::Route(const std::string& path, FaultRoute route)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->routes[path] = std::make_shared<const FaultRoute>(std::move(route));
}

void FaultServer::Redirect(const std::string& fromPrefix, const std::string& toPrefix, int status)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->redirects.push_back({fromPrefix, toPrefix, status});
}

int FaultServer::Port() const
{
    return m_Impl->port;
}

std::string FaultServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Impl->port) + path;
}

std::vector<SeenRequest> FaultServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->requests;
}

void FaultServer::ReleaseStalls()
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->releaseStalls = true;
    }
    m_Impl->released.notify_all();
}

}  // namespace KestrelTest
