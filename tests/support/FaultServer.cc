// FaultServer: a small HTTP/1.1 server on blocking POSIX sockets, one thread per connection and one
// request per connection. It is compiled with the tests, so a sanitizer sees every access its
// threads make; a prebuilt server library would hide its own synchronisation and draw false reports.
#include "FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace KestrelTest
{

namespace
{

// Read checks this before each recv and only while the head is incomplete, so the data held can
// pass it by up to one 4096-byte buffer.
constexpr size_t kMaxHead = 64 * 1024;

bool SameText(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so a prefix does not match. The cast keeps
    // negative chars away from tolower, where they are undefined behaviour.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

// The value of a header, its name matched without regard to case; empty when absent.
std::string HeaderValue(const std::map<std::string, std::string>& headers, std::string_view name)
{
    // The map's keys keep the case the client sent, so a plain find would miss "range" for
    // "Range"; hence the scan.
    for (const auto& [key, value] : headers)
    {
        if (SameText(key, name))
        {
            return value;
        }
    }
    return "";
}

// One send may take only part of the bytes, so this repeats until none are left. MSG_NOSIGNAL
// turns a write to a closed peer into an error instead of a SIGPIPE that would end the test
// process.
bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
        {
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Falls back to a neutral word, so a route may use a status outside the table.
const char* Reason(int status)
{
    static const std::map<int, const char*> kReasons = {
        {100, "Continue"},           {103, "Early Hints"},           {200, "OK"},
        {206, "Partial Content"},    {301, "Moved Permanently"},     {302, "Found"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"},    {400, "Bad Request"},
        {404, "Not Found"},          {416, "Range Not Satisfiable"}, {500, "Internal Server Error"},
        {501, "Not Implemented"},    {503, "Service Unavailable"}};
    auto it = kReasons.find(status);
    return it != kReasons.end() ? it->second : "Status";
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The status line and headers of an answer that ends its connection.
std::string Head(int status, const HeaderList& headers)
{
    // No Content-Length is added here; each caller supplies it with the other headers.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [name, value] : headers)
    {
        head += name + ": " + value + "\r\n";
    }
    return head + "Connection: close\r\n\r\n";
}

// Decodes "%" plus two hex digits and copies the rest unchanged: "a%20b" becomes "a b", while
// "%4g" stays as it is because only one digit parses. A "+" is not turned into a space.
std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3)
        {
            out.push_back(char(value));
            i += 2;
        }
        else
        {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Accepts only a whole decimal number: empty text, signs, spaces, trailing characters ("12x") and
// values too large for size_t give nothing.
std::optional<size_t> ParseSize(std::string_view text)
{
    size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
    {
        return std::nullopt;
    }
    return value;
}

// Bytes [first, last] of a body of total bytes from "bytes=first-" or "bytes=first-last"; nothing
// when the range is malformed or starts past the end.
std::optional<std::pair<size_t, size_t>> ParseRange(std::string_view range, size_t total)
{
    constexpr std::string_view kUnit = "bytes=";
    size_t dash = range.find('-');
    if (!range.starts_with(kUnit) || dash == std::string_view::npos)
    {
        return std::nullopt;
    }
    // The unit check above ensures that the dash lies at or after the end of "bytes=", so this
    // subtraction cannot wrap.
    std::optional<size_t> first = ParseSize(range.substr(kUnit.size(), dash - kUnit.size()));
    std::string_view lastText = range.substr(dash + 1);
    // An open end becomes SIZE_MAX and is cut to the last byte below. With total 10, "bytes=4-"
    // gives {4, 9}, "bytes=2-99" gives {2, 9} and "bytes=10-" nothing. A suffix range such as
    // "bytes=-5" or a list of ranges fails in ParseSize.
    std::optional<size_t> last = lastText.empty() ? std::optional<size_t>(SIZE_MAX) : ParseSize(lastText);
    if (!first || !last || *first > *last || *first >= total)
    {
        return std::nullopt;
    }
    return std::pair{*first, std::min(*last, total - 1)};
}

// The headers of a route's answer of length bytes, with the route's own after the defaults.
HeaderList AnswerHeaders(const FaultRoute& route, size_t length)
{
    HeaderList headers;
    // The default type is added only when the route has none of its own, so the client does not
    // get two.
    bool typed = std::any_of(route.headers.begin(), route.headers.end(),
                             [](const auto& header) { return SameText(header.first, "Content-Type"); });
    if (!typed)
    {
        headers.emplace_back("Content-Type", "application/octet-stream");
    }
    headers.emplace_back("Content-Length", std::to_string(length));
    headers.insert(headers.end(), route.headers.begin(), route.headers.end());
    return headers;
}

}  // namespace

// State shared by the accept thread, the connection threads and the test. listenFd and port are
// set before the accept thread starts and are then read without the lock; the mutex guards the
// flags, routes, redirects, requests and open. Neither flag is ever cleared, so once stalls are
// released later ones do not wait.
struct FaultServer::Impl
{
    int listenFd = -1;
    int port = 0;
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::condition_variable released;
    bool releaseStalls = false;
    bool stopping = false;
    // Connections being served, shut down by a stop so that their threads wake; and the threads.
    std::set<int> open;
    // Finished threads stay here until the destructor joins them.
    std::vector<std::thread> connections;
    // Routes are shared and const, so replacing one leaves an answer already using the old one
    // undisturbed.
    std::map<std::string, std::shared_ptr<const FaultRoute>> routes;
    struct Redirection
    {
        std::string from, to;
        int status;
    };
    // Searched in the order added; the first matching prefix wins.
    std::vector<Redirection> redirects;
    std::vector<SeenRequest> requests;

    void Accept();
    void Serve(int fd);
    // Reads one request; false when the connection ended first or the request is malformed
    // (then the answer has been sent).
    bool Read(int fd, SeenRequest& request);
    void Answer(int fd, const SeenRequest& request);
    void AnswerRoute(int fd, const SeenRequest& request, const FaultRoute& route);
    void AnswerAfterInterim(int fd, const FaultRoute& route);
    // Waits until the stalls are released or the server stops.
    void Stall();
};

void FaultServer::Impl::Stall()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a release that came before the wait as well as spurious wakeups.
    released.wait(lock, [this] { return releaseStalls || stopping; });
}

void FaultServer::Impl::Accept()
{
    for (;;)
    {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Saved at once, since taking the lock may change errno.
        int error = errno;
        std::lock_guard<std::mutex> lock(mutex);
        // Checked under the same lock that registers the connection: either the destructor finds
        // the socket in `open` and shuts it down, or it is closed here. Without that, a late
        // connection could leave the destructor waiting in join.
        if (stopping)
        {
            if (fd >= 0)
            {
                ::close(fd);
            }
            return;
        }
        if (fd < 0)
        {
            // These errors concern one call or one lost connection, so accepting goes on; others
            // end the loop.
            if (error == EINTR || error == ECONNABORTED)
            {
                continue;
            }
            return;
        }
        open.insert(fd);
        connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void FaultServer::Impl::Serve(int fd)
{
    SeenRequest request;
    if (Read(fd, request))
    {
        Answer(fd, request);
    }
    // Erasing and closing happen under one lock because the system may reuse the number as soon as
    // it is closed. Otherwise a new connection's entry could be erased, or a stop could shut down
    // the wrong socket.
    std::lock_guard<std::mutex> lock(mutex);
    open.erase(fd);
    ::close(fd);
}

bool FaultServer::Impl::Read(int fd, SeenRequest& request)
{
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    // Searches all the data received so far, as the blank line may be split between two reads.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        if (data.size() > kMaxHead)
        {
            SendAll(fd, Head(400, {{"Content-Length", "0"}}));
            return false;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
        {
            return false;
        }
        data.append(buffer, size_t(n));
    }
    // The views below point into data, which must not change while they are in use. The head
    // excludes its final line break, so the last header field ends at npos and stops the loop.
    std::string_view head(data.data(), headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    size_t space1 = line.find(' ');
    size_t space2 = line.rfind(' ');
    // Needs a first and a different last space; anything between them is the target, even if it
    // contains spaces.
    if (space1 == std::string_view::npos || space2 == space1 ||
        !line.substr(space2 + 1).starts_with("HTTP/1."))
    {
        SendAll(fd, Head(400, {{"Content-Length", "0"}}));
        return false;
    }
    request.method = std::string(line.substr(0, space1));
    std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path.
    request.path = PercentDecoded(target.substr(0, target.find('?')));
    while (lineEnd != std::string_view::npos)
    {
        size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string_view field =
            head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0)
        {
            SendAll(fd, Head(400, {{"Content-Length", "0"}}));
            return false;
        }
        std::string_view value = field.substr(colon + 1);
        // For a blank value find_first_not_of gives npos, which min turns into the full size; the
        // next line then removes nothing, as npos + 1 is 0.
        value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
        value.remove_suffix(value.size() - (value.find_last_not_of(" \t") + 1));
        request.headers[std::string(field.substr(0, colon))] = std::string(value);
    }
    request.range = HeaderValue(request.headers, "Range");
    // Bodies are read by Content-Length alone, so a transfer coding such as chunked is refused.
    if (!HeaderValue(request.headers, "Transfer-Encoding").empty())
    {
        SendAll(fd, Head(501, {{"Content-Length", "0"}}));
        return false;
    }
    std::string lengthText = HeaderValue(request.headers, "Content-Length");
    std::optional<size_t> length = lengthText.empty() ? std::optional<size_t>(0) : ParseSize(lengthText);
    if (!length)
    {
        SendAll(fd, Head(400, {{"Content-Length", "0"}}));
        return false;
    }
    // The reads for the head may already have brought in part of the body.
    request.body = data.substr(headEnd + 4);
    // A client that sent this header may hold its body back until it gets the interim answer, and
    // the loop below would wait for it. Nothing is sent when the body is already here.
    if (request.body.size() < *length && SameText(HeaderValue(request.headers, "Expect"), "100-continue") &&
        !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
    {
        return false;
    }
    while (request.body.size() < *length)
    {
        ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, *length - request.body.size()), 0);
        if (n <= 0)
        {
            return false;
        }
        request.body.append(buffer, size_t(n));
    }
    // Drops bytes received beyond the declared length; the loop above ensures that this never
    // lengthens the body.
    request.body.resize(*length);
    return true;
}

void FaultServer::Impl::Answer(int fd, const SeenRequest& request)
{
    std::shared_ptr<const FaultRoute> route;
    std::optional<Redirection> redirect;
    {
        // The lock covers only the recording and the lookup. Stall takes the same mutex and sends
        // can block, so answering must happen after it is released. Recording first means that a
        // test holding the answer also finds its request in Requests().
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
        auto r = std::find_if(redirects.begin(), redirects.end(),
                              [&](const Redirection& r) { return request.path.starts_with(r.from); });
        if (r != redirects.end())
        {
            redirect = *r;
        }
        auto it = routes.find(request.path);
        if (it != routes.end())
        {
            route = it->second;
        }
    }
    // A redirect takes precedence over a route for the same path.
    if (redirect)
    {
        // The rest of the path after the matched prefix is kept: with "/old/" to "/new/",
        // "/old/a.dat" leads to "/new/a.dat" on this server.
        std::string location = "http://127.0.0.1:" + std::to_string(port) + redirect->to +
                               request.path.substr(redirect->from.size());
        SendAll(fd, Head(redirect->status, {{"Location", location}, {"Content-Length", "0"}}));
    }
    else if (!route)
    {
        SendAll(fd, Head(404, {{"Content-Type", "text/plain"}, {"Content-Length", "9"}}) + "not found");
    }
    else if (route->interim)
    {
        AnswerAfterInterim(fd, *route);
    }
    else
    {
        AnswerRoute(fd, request, *route);
    }
}

void FaultServer::Impl::AnswerRoute(int fd, const SeenRequest& request, const FaultRoute& route)
{
    // A declared length replaces the body's real size in Content-Length and in range checks, so a
    // route can promise more bytes than it sends.
    size_t total = route.declaredLength.value_or(route.body.size());
    size_t first = 0;
    size_t end = total;
    int status = route.status;
    HeaderList headers;
    // Only a plain 200 becomes a partial answer; routes with another status ignore the range.
    if (status == 200 && !route.ignoreRange && !request.range.empty())
    {
        auto range = ParseRange(request.range, total);
        if (!range)
        {
            SendAll(fd, Head(416, {{"Content-Range", "bytes */" + std::to_string(total)},
                                   {"Content-Length", "0"}}));
            return;
        }
        first = range->first;
        // `end` is exclusive while the parsed range is inclusive. For "bytes=4-" of 10 bytes,
        // first is 4 and end 10, giving "bytes 4-9/10" and a Content-Length of 6.
        end = range->second + 1;
        status = 206;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(range->second) + "/" +
                                                  std::to_string(total));
    }
    HeaderList answerHeaders = AnswerHeaders(route, end - first);
    headers.insert(headers.begin(), answerHeaders.begin(), answerHeaders.end());
    // HEAD gets the same headers as GET but no body, so cuts and stalls do not apply to it.
    if (!SendAll(fd, Head(status, headers)) || request.method == "HEAD")
    {
        return;
    }
    // The faults count the bytes of this answer, from the first byte of the range.
    size_t available =
        std::min(end, route.body.size()) > first ? std::min(end, route.body.size()) - first : 0;
    // An unset fault counts as SIZE_MAX, so the nearer one decides. With cutAfter 30 and
    // stallAfter 60 on a 100-byte body, 30 bytes go out and the connection closes without a stall.
    size_t limit = std::min(route.cutAfter.value_or(SIZE_MAX), route.stallAfter.value_or(SIZE_MAX));
    size_t count = std::min(available, limit);
    // With a count of 0, first may lie past the real body, so no pointer is formed then.
    if (count > 0 &&
        !SendAll(fd, std::string_view(reinterpret_cast<const char*>(route.body.data()) + first, count)))
    {
        return;
    }
    // Stalls only when the stall point was really reached; a body shorter than stallAfter ends
    // normally. After the wait no further bytes follow and Serve closes the connection, so with
    // stallAfter 40 of 100 the client gets 40.
    if (count == limit && route.stallAfter && count >= *route.stallAfter)
    {
        Stall();
    }
}

void FaultServer::Impl::AnswerAfterInterim(int fd, const FaultRoute& route)
{
    std::string interim =
        "HTTP/1.1 " + std::to_string(*route.interim) + " " + Reason(*route.interim) + "\r\n\r\n";
    if (!SendAll(fd, interim))
    {
        return;
    }
    // The client has only the interim answer until the stalls are released; the full answer
    // follows, without range, cut or declared length.
    Stall();
    {
        // Stall returns for a release and for a stop alike, so the flag is read again, under the
        // lock, to tell them apart.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
        {
            return;
        }
    }
    std::string answer = Head(route.status, AnswerHeaders(route, route.body.size()));
    answer.append(route.body.begin(), route.body.end());
    SendAll(fd, answer);
}

FaultServer::FaultServer() : m_Impl(std::make_unique<Impl>())
{
    Impl* impl = m_Impl.get();
    impl->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(impl->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one and getsockname reads it back; servers can
    // thus run side by side.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (impl->listenFd < 0 ||
        ::bind(impl->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl->listenFd, 64) != 0 ||
        ::getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (impl->listenFd >= 0)
        {
            ::close(impl->listenFd);
        }
        throw std::runtime_error("FaultServer: cannot listen on a loopback port");
    }
    impl->port = ntohs(address.sin_port);
    // Started last, once the socket and port are final, because the thread reads listenFd without
    // the lock.
    impl->acceptThread = std::thread([impl] { impl->Accept(); });
}

FaultServer::~FaultServer()
{
    {
        // Sockets are only shut down here, which wakes blocked reads and sends; closing stays with
        // Serve. The flag is set under the lock so that a thread about to stall cannot miss it.
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->stopping = true;
        for (int fd : m_Impl->open)
        {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    m_Impl->released.notify_all();
    // A listening socket that is shut down makes a waiting accept return.
    ::shutdown(m_Impl->listenFd, SHUT_RDWR);
    // Once this thread has ended no connection can be added, so the list is walked without the
    // lock. Holding it would deadlock, as each Serve needs it to finish. The listening socket is
    // closed last, when no thread uses it.
    m_Impl->acceptThread.join();
    for (std::thread& connection : m_Impl->connections)
    {
        connection.join();
    }
    ::close(m_Impl->listenFd);
}

void FaultServer::Route(const std::string& path, FaultRoute route)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // Replaces an earlier route for the path, matched exactly against the decoded path without its
    // query.
    m_Impl->routes[path] = std::make_shared<const FaultRoute>(std::move(route));
}

void FaultServer::Redirect(const std::string& fromPrefix, const std::string& toPrefix, int status)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // toPrefix follows the port directly in the Location, so it needs its leading "/". If it
    // begins with fromPrefix, the new path matches again and the client is redirected once more.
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
    // Returns a copy, as connection threads may still be adding requests. Ones that were refused
    // or broke off while being read are not included.
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->requests;
}

void FaultServer::ReleaseStalls()
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        // Set under the lock so that a thread between its check and its wait cannot miss the
        // notification.
        m_Impl->releaseStalls = true;
    }
    m_Impl->released.notify_all();
}

}  // namespace KestrelTest
