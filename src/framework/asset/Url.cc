// Url: the component split of RFC 3986 appendix B, checked against the URI grammar, and the
// resolution, dot-segment removal and recomposition of its section 5.
#include "framework/asset/Url.h"

#include "framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUnreserved(char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsSubDelim(char c)
{
    switch (c)
    {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

[[noreturn]] void Invalid(const char* why)
{
    throw FormatException(std::string("Invalid URI: ") + why);
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or starts a valid %XX escape.
void CheckChars(std::string_view part, std::string_view extra)
{
    for (size_t i = 0; i < part.size(); ++i)
    {
        char c = part[i];
        if (c == '%')
        {
            if (i + 2 >= part.size() || !IsHex(part[i + 1]) || !IsHex(part[i + 2]))
            {
                Invalid("A percent escape is incomplete.");
            }
            i += 2;
            continue;
        }
        if (!IsUnreserved(c) && !IsSubDelim(c) && extra.find(c) == std::string_view::npos)
        {
            Invalid("The URI contains a character that is not allowed.");
        }
    }
}

void CheckAuthority(std::string_view authority)
{
    size_t at = authority.rfind('@');
    std::string_view hostPort = authority;
    if (at != std::string_view::npos)
    {
        CheckChars(authority.substr(0, at), ":");
        hostPort = authority.substr(at + 1);
    }
    std::string_view port;
    if (!hostPort.empty() && hostPort.front() == '[')
    {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos)
        {
            Invalid("The hostname could not be parsed.");
        }
        std::string_view literal = hostPort.substr(1, close - 1);
        if (literal.empty())
        {
            Invalid("The hostname could not be parsed.");
        }
        for (char c : literal)
        {
            if (!IsHex(c) && c != ':' && c != '.' && !IsUnreserved(c) && !IsSubDelim(c))
            {
                Invalid("The hostname could not be parsed.");
            }
        }
        std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty())
        {
            if (rest.front() != ':')
            {
                Invalid("The hostname could not be parsed.");
            }
            port = rest.substr(1);
        }
    }
    else
    {
        size_t colon = hostPort.find(':');
        std::string_view host = hostPort.substr(0, colon);
        CheckChars(host, "");
        if (colon != std::string_view::npos)
        {
            port = hostPort.substr(colon + 1);
        }
    }
    for (char c : port)
    {
        if (!IsDigit(c))
        {
            Invalid("Invalid port specified.");
        }
    }
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

Url Url::ParseReference(std::string_view text)
{
    Url url;
    size_t pos = 0;
    size_t delimiter = text.find_first_of(":/?#");
    if (delimiter != std::string_view::npos && text[delimiter] == ':')
    {
        std::string_view scheme = text.substr(0, delimiter);
        if (scheme.empty() || !IsAlpha(scheme.front()))
        {
            Invalid("The URI scheme is not valid.");
        }
        for (char c : scheme)
        {
            if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            {
                Invalid("The URI scheme is not valid.");
            }
        }
        url.m_Scheme = Lower(scheme);
        pos = delimiter + 1;
    }
    if (text.substr(pos, 2) == "//")
    {
        size_t end = text.find_first_of("/?#", pos + 2);
        std::string_view authority =
            text.substr(pos + 2, end == std::string_view::npos ? std::string_view::npos : end - pos - 2);
        CheckAuthority(authority);
        url.m_Authority = std::string(authority);
        pos = end == std::string_view::npos ? text.size() : end;
    }
    size_t pathEnd = text.find_first_of("?#", pos);
    if (pathEnd == std::string_view::npos)
    {
        pathEnd = text.size();
    }
    std::string_view path = text.substr(pos, pathEnd - pos);
    CheckChars(path, ":@/");
    url.m_Path = std::string(path);
    pos = pathEnd;
    if (pos < text.size() && text[pos] == '?')
    {
        size_t end = text.find('#', pos + 1);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        std::string_view query = text.substr(pos + 1, end - pos - 1);
        CheckChars(query, ":@/?");
        url.m_Query = std::string(query);
        pos = end;
    }
    if (pos < text.size() && text[pos] == '#')
    {
        std::string_view fragment = text.substr(pos + 1);
        CheckChars(fragment, ":@/?");
        url.m_Fragment = std::string(fragment);
    }
    return url;
}

Url Url::ParseAbsolute(std::string_view text)
{
    if (text.empty())
    {
        Invalid("The URI is empty.");
    }
    Url url = ParseReference(text);
    if (!url.m_Scheme)
    {
        Invalid("The format of the URI could not be determined.");
    }
    return url;
}

Url Url::ParseHttp(std::string_view text)
{
    Url url = ParseAbsolute(text);
    if (*url.m_Scheme != "http" && *url.m_Scheme != "https")
    {
        Invalid("Only http and https URLs are accepted.");
    }
    // Host() keeps the port; an IP literal was checked non-empty by the parse.
    std::string hostPort = url.Host();
    if (!url.m_Authority || hostPort.empty() || hostPort.front() == ':')
    {
        Invalid("The hostname could not be parsed.");
    }
    return url;
}

Url Url::Resolve(const Url& reference) const
{
    Url target;
    if (reference.m_Scheme)
    {
        target.m_Scheme = reference.m_Scheme;
        target.m_Authority = reference.m_Authority;
        target.m_Path = RemoveDotSegments(reference.m_Path);
        target.m_Query = reference.m_Query;
    }
    else
    {
        if (reference.m_Authority)
        {
            target.m_Authority = reference.m_Authority;
            target.m_Path = RemoveDotSegments(reference.m_Path);
            target.m_Query = reference.m_Query;
        }
        else
        {
            if (reference.m_Path.empty())
            {
                target.m_Path = m_Path;
                target.m_Query = reference.m_Query ? reference.m_Query : m_Query;
            }
            else
            {
                if (reference.m_Path.front() == '/')
                {
                    target.m_Path = RemoveDotSegments(reference.m_Path);
                }
                else
                {
                    std::string merged;
                    if (m_Authority && m_Path.empty())
                    {
                        merged = "/" + reference.m_Path;
                    }
                    else
                    {
                        size_t slash = m_Path.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : m_Path.substr(0, slash + 1)) +
                                 reference.m_Path;
                    }
                    target.m_Path = RemoveDotSegments(merged);
                }
                target.m_Query = reference.m_Query;
            }
            target.m_Authority = m_Authority;
        }
        target.m_Scheme = m_Scheme;
    }
    target.m_Fragment = reference.m_Fragment;
    return target;
}

std::string Url::RemoveDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty())
    {
        if (input.starts_with("../"))
        {
            input.remove_prefix(3);
        }
        else if (input.starts_with("./"))
        {
            input.remove_prefix(2);
        }
        else if (input.starts_with("/./"))
        {
            input.remove_prefix(2);
        }
        else if (input == "/.")
        {
            input = "/";
        }
        else if (input.starts_with("/../") || input == "/..")
        {
            if (input.size() == 3)
            {
                input = "/";
            }
            else
            {
                input.remove_prefix(3);
            }
            size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        }
        else if (input == "." || input == "..")
        {
            input = {};
        }
        else
        {
            size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            if (next == std::string_view::npos)
            {
                next = input.size();
            }
            output.append(input.substr(0, next));
            input.remove_prefix(next);
        }
    }
    return output;
}

std::string Url::Host() const
{
    if (!m_Authority)
    {
        return {};
    }
    size_t at = m_Authority->rfind('@');
    return at == std::string::npos ? *m_Authority : m_Authority->substr(at + 1);
}

std::string Url::Compose(bool withUserInfo) const
{
    std::string text;
    if (m_Scheme)
    {
        text += *m_Scheme;
        text += ':';
    }
    if (m_Authority)
    {
        text += "//";
        text += withUserInfo ? *m_Authority : Host();
    }
    text += m_Path;
    if (m_Query)
    {
        text += '?';
        text += *m_Query;
    }
    if (m_Fragment)
    {
        text += '#';
        text += *m_Fragment;
    }
    return text;
}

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
    size_t start = text.find("://");
    if (start == std::string_view::npos)
    {
        return std::string(text);
    }
    start += 3;
    size_t end = text.find_first_of("/?#", start);
    std::string_view authority =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
    {
        return std::string(text);
    }
    std::string out(text.substr(0, start));
    out.append(text.substr(start + at + 1));
    return out;
}

std::string Url::ToString() const
{
    return Compose(true);
}

std::string Url::ToDisplayString() const
{
    return Compose(false);
}

}  // namespace VEX::Kestrel::Core::Asset
