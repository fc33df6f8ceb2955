// UpdateFiles: the path check as a pre-routing handler, the mount point for plain answers, and a
// content provider for faulted ones (cpp-httplib applies the range to both).
#include "devserver/UpdateFiles.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"

namespace DevServer
{

namespace fs = std::filesystem;
using VEX::Kestrel::Core::IOException;

namespace
{

// cpp-httplib states a range's last byte as asked even past the end ("bytes 4990-9999/5000"
// for 10 bytes); the header must name the last byte sent. Nothing when value needs no change.
std::optional<std::string> ClampedContentRange(const std::string& value)
{
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t total = 0;
    const char* at = value.data();
    const char* end = value.data() + value.size();
    // Reads one number at the cursor, demands the given character right after it and steps past
    // both; '\0' demands the end of the text instead. On "4990-9999/5000" the three calls leave
    // 4990, 9999 and 5000.
    auto number = [&](uint64_t& into, char after)
    {
        auto [next, error] = std::from_chars(at, end, into);
        if (error != std::errc() || (after != '\0' && (next == end || *next != after)) ||
            (after == '\0' && next != end))
        {
            return false;
        }
        at = after == '\0' ? next : next + 1;
        return true;
    };
    if (!value.starts_with("bytes "))
    {
        return std::nullopt;
    }
    at += 6;
    if (!number(first, '-') || !number(last, '/') || !number(total, '\0') || total == 0 || last < total)
    {
        return std::nullopt;
    }
    return "bytes " + std::to_string(first) + "-" + std::to_string(total - 1) + "/" + std::to_string(total);
}

}  // namespace

// State shared by the request handlers and the owner's calls. lock guards stopping and faults;
// root is set in the constructor and only read afterwards, so it is used without the lock.
struct UpdateFiles::Impl
{
    fs::path root;  // canonical
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, FileFault> faults;

    // False when the existing file behind relative lies outside the folder (through a link).
    bool InsideRoot(const std::string& relative) const
    {
        std::error_code error;
        // canonical follows symbolic links, which a check of the path's text can't see. The
        // comparison below relies on root being canonical too.
        fs::path real = fs::canonical(root / relative, error);
        if (error)
        {
            return true;  // nothing there: the mount point answers 404
        }
        return VEX::Kestrel::Core::SafePath::IsAtOrBelow(real, root);
    }

    // The file's fault, counted as used; nothing when it has none.
    std::optional<FileFault> TakeFault(const std::string& relative)
    {
        // Lookup, copy and countdown happen under one lock, so two requests at once can't both
        // take the last use.
        std::lock_guard guard(lock);
        auto it = faults.find(relative);
        if (it == faults.end())
        {
            return std::nullopt;
        }
        // Copied before the countdown, because the erase below destroys the entry. With times 2
        // the first answer leaves 1, and the second reaches 0 and removes the entry but still gets
        // its fault. A times of 0 skips the countdown and stays for good.
        FileFault fault = it->second;
        if (it->second.times > 0 && --it->second.times == 0)
        {
            faults.erase(it);
        }
        return fault;
    }

    // False when the server stops during the wait.
    bool Delay(int ms)
    {
        std::unique_lock guard(lock);
        // wait_for gives up the lock while it sleeps, so other requests go on. It returns the
        // predicate's value: true once stopping is set, at once if it already was, and false when
        // the time ran out, hence the negation.
        return !wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    void ServeFaulted(const std::string& relative, std::vector<uint8_t> bytes, const FileFault& fault,
                      httplib::Response& res)
    {
        const bool json = relative.size() >= 5 && relative.compare(relative.size() - 5, 5, ".json") == 0;
        // The provider runs after this function has returned, so the bytes and the counter live in
        // shared pointers that its captures keep alive.
        auto body = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        // Bytes of this answer sent so far; offsets of the faults count from the answer's start.
        auto sent = std::make_shared<size_t>(0);
        // offset counts from the start of the file, *sent from the start of the answer. For a
        // range from byte 1000, the first call has offset 1000 and *sent 0, so a corruptAt of 5
        // flips the file's byte 1005.
        res.set_content_provider(
            body->size(), json ? "application/json" : "application/octet-stream",
            [body, sent, fault](size_t offset, size_t length, httplib::DataSink& sink)
            {
                size_t n = std::min<size_t>(length, 64 * 1024);
                if (fault.cutAfter)
                {
                    // The comparison keeps the unsigned subtraction from wrapping. With cutAfter
                    // 100000 and a larger file, the pieces are 65536 and 34464 bytes, and the
                    // third call gets n = 0 and ends the answer.
                    n = std::min(n, *fault.cutAfter > *sent ? *fault.cutAfter - *sent : 0);
                    if (n == 0)
                    {
                        return false;  // closes the connection short of the announced length
                    }
                }
                std::vector<uint8_t> piece(body->begin() + static_cast<std::ptrdiff_t>(offset),
                                           body->begin() + static_cast<std::ptrdiff_t>(offset + n));
                // Only the piece that holds the offset is changed: for corruptAt 70000 after a
                // first piece of 65536 bytes, that is index 4464 of the second.
                if (fault.corruptAt && *fault.corruptAt >= *sent && *fault.corruptAt < *sent + n)
                {
                    piece[*fault.corruptAt - *sent] ^= 0xFF;
                }
                if (!sink.write(reinterpret_cast<const char*>(piece.data()), piece.size()))
                {
                    return false;
                }
                *sent += n;
                return true;
            });
    }
};

UpdateFiles::UpdateFiles(const std::string& root) : m_Impl(std::make_unique<Impl>())
{
    std::error_code error;
    m_Impl->root = fs::canonical(root, error);
    // canonical fails for a path that doesn't exist; the second test refuses one that exists but
    // is not a folder.
    if (error || !fs::is_directory(m_Impl->root, error))
    {
        throw IOException("The folder to serve does not exist: " + root);
    }
}

UpdateFiles::~UpdateFiles() = default;

void UpdateFiles::Install(httplib::Server& server)
{
    // The handler keeps this raw pointer, so the UpdateFiles must outlive the server's handling of
    // requests.
    Impl* impl = m_Impl.get();
    server.set_file_extension_and_mimetype_mapping("dat", "application/octet-stream");
    if (!server.set_mount_point("/", impl->root.string()))
    {
        throw IOException("The folder to serve cannot be mounted: " + impl->root.string());
    }
    server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& res)
        {
            // An answer without the header gives an empty string, which lacks the "bytes " prefix
            // and so is left alone.
            if (auto fixed = ClampedContentRange(res.get_header_value("Content-Range")))
            {
                res.headers.erase("Content-Range");  // set_header adds, never replaces
                res.set_header("Content-Range", *fixed);
            }
        });
    server.set_pre_routing_handler(
        [impl](const httplib::Request& req, httplib::Response& res)
        {
            using Handled = httplib::Server::HandlerResponse;
            if (req.method != "GET" && req.method != "HEAD")
            {
                return Handled::Unhandled;
            }
            // httplib has already decoded the path, so "%2e%2e" arrives here as "..".
            const std::string relative = req.path.empty() ? std::string() : req.path.substr(1);
            // The order matters: the text of the path is checked first, and only a path that
            // passes is looked up on disk by InsideRoot.
            if (req.path.empty() || req.path[0] != '/' ||
                !VEX::Kestrel::Core::SafePath::IsRelative(relative) || !impl->InsideRoot(relative))
            {
                res.status = 403;
                res.set_content("The path is not a file of the served folder.\n", "text/plain");
                return Handled::Handled;
            }
            std::error_code error;
            const fs::path file = impl->root / relative;
            {
                std::lock_guard guard(impl->lock);
                // Only looks, without counting a use: a request for a missing file must not spend
                // one of the fault's times. The lock is dropped again before the disk is touched.
                if (impl->faults.find(relative) == impl->faults.end())
                {
                    return Handled::Unhandled;
                }
            }
            if (!fs::is_regular_file(file, error))
            {
                return Handled::Unhandled;  // the mount point's 404
            }
            std::optional<FileFault> fault = impl->TakeFault(relative);
            // The lock was free since the look above, so another request may have taken the last
            // use, or ClearFileFaults may have run; the mount point then answers normally.
            if (!fault)
            {
                return Handled::Unhandled;
            }
            // The fault's use is already counted here, for HEAD as for GET, even if the wait ends
            // in a 503.
            if (fault->delayMs && !impl->Delay(*fault->delayMs))
            {
                res.status = 503;
                return Handled::Handled;
            }
            // Read after the delay, so the answer holds the file as it is when the wait ends.
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
            {
                res.status = 500;
                return Handled::Handled;
            }
            impl->ServeFaulted(relative, std::move(bytes), *fault, res);
            return Handled::Handled;
        });
}

void UpdateFiles::Stop()
{
    {
        // Setting the flag under the lock keeps a waiter from missing the wake-up between testing
        // it and falling asleep. Nothing resets it, so later delayed answers get 503 at once.
        std::lock_guard guard(m_Impl->lock);
        m_Impl->stopping = true;
    }
    m_Impl->wake.notify_all();
}

void UpdateFiles::SetFileFault(const std::string& path, FileFault fault)
{
    if (!VEX::Kestrel::Core::SafePath::IsRelative(path))
    {
        throw VEX::Kestrel::Core::ArgumentException(
            "The file fault's path must be relative to the served folder.", "path");
    }
    std::lock_guard guard(m_Impl->lock);
    // Replaces the whole entry, its remaining count included. The key is compared with the request
    // path less its leading '/', character by character.
    m_Impl->faults[path] = fault;
}

void UpdateFiles::ClearFileFaults()
{
    // An answer under way works on its own copy of the fault and is not affected.
    std::lock_guard guard(m_Impl->lock);
    m_Impl->faults.clear();
}

}  // namespace DevServer
