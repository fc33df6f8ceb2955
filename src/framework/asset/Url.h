// Url: an absolute http or https URL held by libcurl's URL API, for the update-server roots and
// every URL made from them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Curl_URL;  // libcurl's CURLU

namespace VEX::Kestrel::Core::Asset
{

// Parsing and resolution are libcurl's; on top of them only http and https with a host are
// accepted, and characters outside the URI grammar or broken percent escapes are refused, each
// with FormatException "Invalid URI: ...". User information is kept for requests and left out
// of the display text that logs and messages use.
class Url
{
public:
    static Url Parse(std::string_view text);

    // reference (a relative reference, or an absolute http or https URL) resolved against this.
    Url Resolve(std::string_view reference) const;

    Url(const Url& other);
    Url& operator=(const Url& other);
    Url(Url&& other) noexcept;
    Url& operator=(Url&& other) noexcept;
    ~Url();

    // "http" or "https".
    std::string Scheme() const;
    // The host with the port when one is written, without user information.
    std::string Host() const;
    // The path, "/" at least.
    std::string Path() const;
    std::optional<std::string> Query() const;
    std::optional<std::string> Fragment() const;

    // True for an https URL, or an http one to a loopback host.
    bool IsHttpsOrLoopback() const;
    // "localhost", "::1" (bracketed or not) or a dotted 127.0.0.0/8 address; host without a port.
    static bool IsLoopbackHost(std::string_view host);

    std::string ToString() const;
    // The same without the user information, for logs and messages.
    std::string ToDisplayString() const;

    // base and a relative path joined by exactly one "/", whatever slashes end base or start path.
    static std::string JoinPath(std::string_view base, std::string_view path);
    // The display text of a URL given as text; for text that is no URL, the text with anything
    // between "://" and an "@" before the path cut out.
    static std::string WithoutUserInfo(std::string_view text);

    friend bool operator==(const Url& a, const Url& b) { return a.ToString() == b.ToString(); }

private:
    struct Deleter
    {
        void operator()(Curl_URL* handle) const;
    };
    using Handle = std::unique_ptr<Curl_URL, Deleter>;

    explicit Url(Handle handle);
    std::optional<std::string> Part(int part) const;

    Handle m_Handle;
};

}  // namespace VEX::Kestrel::Core::Asset
