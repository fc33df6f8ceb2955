// Url: a CURLU handle per URL; text is checked against the URI grammar before libcurl sees it, and
// the scheme and host after.
#include "kestrel/framework/asset/Url.h"

#include <curl/curl.h>

#include <new>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Turns text into an http or https URL held in a libcurl handle, or throws. Parse starts from an
// empty handle and passes the text to Resolve, which checks the characters and the authority, lets
// libcurl parse into a fresh handle, then checks scheme and host. The accessors all read that
// handle through Part, which copies libcurl's text and frees it. Bad text ends in FormatException
// and failed allocation in std::bad_alloc, so callers can tell the two apart.
[[noreturn]] void Invalid(const std::string& why)
{
    throw FormatException("Invalid URI: " + why);
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// libcurl lets through bytes that no URI may hold (backslashes, non-ASCII, broken escapes).
void CheckGrammar(std::string_view text)
{
    static constexpr std::string_view kAllowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:/?#[]@";
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%')
        {
            // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" passes.
            if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
            {
                Invalid("A percent escape is incomplete.");
            }
            // Skips the two digits; the loop's own increment skips past the escape.
            i += 2;
        }
        else if (kAllowed.find(text[i]) == std::string_view::npos)
        {
            Invalid("The URI contains a character that is not allowed.");
        }
    }
}

// libcurl reads "http:///x" as the host "x"; an empty authority is no host.
void CheckAuthority(std::string_view text)
{
    size_t delimiter = text.find_first_of(":/?#");
    size_t start = delimiter != std::string_view::npos && text[delimiter] == ':' ? delimiter + 1 : 0;
    if (text.substr(start, 3) == "///")
    {
        Invalid("The hostname could not be parsed.");
    }
}

// Maps libcurl's result codes to this class's exceptions; CURLUE_OK passes through silently.
void Check(CURLUcode code)
{
    if (code == CURLUE_OUT_OF_MEMORY)
    {
        throw std::bad_alloc();
    }
    if (code != CURLUE_OK)
    {
        Invalid(std::string(curl_url_strerror(code)) + ".");
    }
}

// Takes ownership of a string allocated by libcurl, which must go back through curl_free, not
// delete or free. The text must not be null.
std::string Taken(char* text)
{
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

void Url::Deleter::operator()(Curl_URL* handle) const
{
    curl_url_cleanup(handle);
}

Url::Url(Handle handle) : m_Handle(std::move(handle)) {}

// Duplicates the handle, so the two objects share nothing and each frees its own.
Url::Url(const Url& other) : m_Handle(curl_url_dup(other.m_Handle.get()))
{
    if (!m_Handle)
    {
        throw std::bad_alloc();
    }
}

// Copies first and then moves the copy in, so a failed duplication leaves this URL as it was.
Url& Url::operator=(const Url& other)
{
    if (this != &other)
    {
        *this = Url(other);
    }
    return *this;
}

// Moving hands over the handle and leaves the source with a null one.
Url::Url(Url&& other) noexcept = default;
Url& Url::operator=(Url&& other) noexcept = default;
Url::~Url() = default;

Url Url::Parse(std::string_view text)
{
    if (text.empty())
    {
        Invalid("The URI is empty.");
    }
    Handle handle(curl_url());
    if (!handle)
    {
        throw std::bad_alloc();
    }
    // This object holds no URL yet, so Resolve has no base and a relative text is refused.
    Url url(std::move(handle));
    return url.Resolve(text);
}

Url Url::Resolve(std::string_view reference) const
{
    CheckGrammar(reference);
    CheckAuthority(reference);
    // Works on a duplicate, because setting the URL changes the handle; this object stays usable
    // as a base for further references.
    Handle target(m_Handle ? curl_url_dup(m_Handle.get()) : curl_url());
    if (!target)
    {
        throw std::bad_alloc();
    }
    // A handle that holds a URL resolves relative references against it; an empty one takes
    // absolute URLs only.
    Check(curl_url_set(target.get(), CURLUPART_URL, std::string(reference).c_str(), 0));
    Url url(std::move(target));
    // Checked after resolution because an absolute reference brings its own scheme and host,
    // whatever the base had.
    const std::string scheme = url.Scheme();
    if (scheme != "http" && scheme != "https")
    {
        Invalid("Only http and https URLs are accepted.");
    }
    if (url.Part(CURLUPART_HOST).value_or("").empty())
    {
        Invalid("The hostname could not be parsed.");
    }
    return url;
}

// Takes an int so that the header need not include curl.h. Flags of 0 leave percent escapes
// undecoded and add no default port. A part that is absent gives nullopt, as does any other error
// except lack of memory.
std::optional<std::string> Url::Part(int part) const
{
    char* text = nullptr;
    CURLUcode code = curl_url_get(m_Handle.get(), static_cast<CURLUPart>(part), &text, 0);
    if (code == CURLUE_OUT_OF_MEMORY)
    {
        throw std::bad_alloc();
    }
    if (code != CURLUE_OK || text == nullptr)
    {
        return std::nullopt;
    }
    return Taken(text);
}

std::string Url::Scheme() const
{
    return Part(CURLUPART_SCHEME).value_or("");
}

std::string Url::Host() const
{
    std::string host = Part(CURLUPART_HOST).value_or("");
    // An unwritten port stays out: "host:8080" keeps its port, and plain "host" comes back as it
    // is.
    if (std::optional<std::string> port = Part(CURLUPART_PORT))
    {
        host += ':' + *port;
    }
    return host;
}

bool Url::IsHttpsOrLoopback() const
{
    const std::string scheme = Scheme();
    // The loopback test gets the bare host, since a trailing ":8080" would make it fail.
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(Part(CURLUPART_HOST).value_or("")));
}

bool Url::IsLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "::1" || host == "[::1]")
    {
        return true;
    }
    // 127.0.0.0/8 in dotted form.
    if (host.substr(0, 4) != "127.")
    {
        return false;
    }
    int parts = 2;  // "127" and what follows its dot
    for (char c : host.substr(4))
    {
        if (c == '.')
        {
            ++parts;
        }
        else if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return parts == 4;
}

std::string Url::Path() const
{
    return Part(CURLUPART_PATH).value_or("/");
}

std::optional<std::string> Url::Query() const
{
    return Part(CURLUPART_QUERY);
}

std::optional<std::string> Url::Fragment() const
{
    return Part(CURLUPART_FRAGMENT);
}

std::string Url::ToString() const
{
    return Part(CURLUPART_URL).value_or("");
}

std::string Url::ToDisplayString() const
{
    // The parts are cleared on a copy, as this URL still needs its user information for requests.
    Url shown(*this);
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
    {
        Check(curl_url_set(shown.m_Handle.get(), part, nullptr, 0));
    }
    return shown.ToString();
}

// Trims only the local views and validates nothing. "root//" and "/a" give "root/a"; an empty path
// leaves "root/".
std::string Url::JoinPath(std::string_view base, std::string_view path)
{
    while (base.ends_with('/'))
    {
        base.remove_suffix(1);
    }
    while (path.starts_with('/'))
    {
        path.remove_prefix(1);
    }
    std::string joined(base);
    joined += '/';
    joined += path;
    return joined;
}

std::string Url::WithoutUserInfo(std::string_view text)
{
    // Text that parses takes the display form. FormatException is swallowed to reach the textual
    // cut below, so messages can quote bad input; std::bad_alloc still passes through.
    try
    {
        return Parse(text).ToDisplayString();
    }
    catch (const FormatException&)
    {
    }
    size_t start = text.find("://");
    if (start == std::string_view::npos)
    {
        return std::string(text);
    }
    start += 3;
    size_t at = text.substr(0, text.find_first_of("/?#", start)).rfind('@');
    if (at == std::string_view::npos || at < start)
    {
        return std::string(text);
    }
    return std::string(text.substr(0, start)) + std::string(text.substr(at + 1));
}

}  // namespace VEX::Kestrel::Core::Asset
