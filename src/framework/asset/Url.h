// Url: a URI split into its RFC 3986 components, with reference resolution and recomposition.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace VEX::Kestrel::Core::Asset
{

// How the update check turns its server roots into the platform's folder on the server: a root is
// parsed once, every later URL is resolved against it or appended to its text.
// Parsing is strict: characters outside the URI grammar and broken percent-escapes are refused.
class Url
{
public:
    // Any URI reference (absolute or relative). FormatException "Invalid URI: ..." when malformed.
    static Url ParseReference(std::string_view text);
    // A URI with a scheme; the scheme is lower-cased. FormatException when malformed or relative.
    static Url ParseAbsolute(std::string_view text);
    // An absolute http or https URL with a host, as an update-server root must be.
    static Url ParseHttp(std::string_view text);

    // The target of reference resolved against this (absolute) URI: RFC 3986 section 5.2, strict.
    Url Resolve(const Url& reference) const;
    Url Resolve(std::string_view reference) const { return Resolve(ParseReference(reference)); }

    const std::optional<std::string>& Scheme() const { return m_Scheme; }
    const std::optional<std::string>& Authority() const { return m_Authority; }
    const std::string& Path() const { return m_Path; }
    const std::optional<std::string>& Query() const { return m_Query; }
    const std::optional<std::string>& Fragment() const { return m_Fragment; }
    // The authority without "userinfo@" (host and port); empty when there is no authority.
    std::string Host() const;

    // The recomposed text (section 5.3).
    std::string ToString() const;
    // The same without the user information, for logs and messages.
    std::string ToDisplayString() const;

    // base and a relative path joined by exactly one "/", whatever slashes end base or start path.
    static std::string JoinPath(std::string_view base, std::string_view path);

    // text with any "userinfo@" of its authority cut out, without checking the rest of it.
    static std::string WithoutUserInfo(std::string_view text);

    friend bool operator==(const Url&, const Url&) = default;

private:
    static std::string RemoveDotSegments(std::string_view path);
    std::string Compose(bool withUserInfo) const;

    std::optional<std::string> m_Scheme;
    std::optional<std::string> m_Authority;
    std::string m_Path;
    std::optional<std::string> m_Query;
    std::optional<std::string> m_Fragment;
};

}  // namespace VEX::Kestrel::Core::Asset
