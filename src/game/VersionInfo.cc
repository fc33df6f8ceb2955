// VersionInfo: reading and checking the update server's version file.
#include "kestrel/game/VersionInfo.h"

#include <charconv>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/DottedVersion.h"

namespace
{

using VEX::Kestrel::Core::FormatException;

// Tests the input from the broadest property to the narrowest: size, JSON syntax, an object at the
// root, presence and type of the three members, then the form of each text. Each rejection is
// thrown as FormatException, so a caller gets either a checked object or none. The bundle version
// stays stored as text and is converted anew on each request.
std::string Member(const rapidjson::Document& document, const char* name)
{
    const auto found = document.FindMember(name);
    if (found == document.MemberEnd())
    {
        throw FormatException(std::string("The version file has no \"") + name + "\".");
    }
    if (!found->value.IsString())
    {
        throw FormatException(std::string("The version file's \"") + name + "\" is not a string.");
    }
    // Passing the length keeps a text with an embedded NUL whole, so the later checks see all of
    // it.
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

void CheckVersion(const std::string& text, const char* name)
{
    if (!DottedVersion::Parse(text))
    {
        throw FormatException(std::string("The version file's \"") + name + "\" is not a dotted version.");
    }
}

}  // namespace

VersionInfo VersionInfo::Parse(std::string_view json)
{
    if (json.size() > kMaxBytes)
    {
        throw FormatException("The version file is too large.");
    }
    rapidjson::Document document;
    // The iterative parser keeps its state on the heap, so deep nesting can't exhaust the call
    // stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError())
    {
        throw FormatException(std::string("The version file is not JSON: ") +
                              rapidjson::GetParseError_En(document.GetParseError()));
    }
    // FindMember needs an object; an array or a bare number is valid JSON too.
    if (!document.IsObject())
    {
        throw FormatException("The version file is not a JSON object.");
    }
    VersionInfo info(Member(document, "NewAppVersion"), Member(document, "ForceUpgradeAppVersion"),
                     Member(document, "AppBundleVersion"));
    CheckVersion(info.NewAppVersion, "NewAppVersion");
    CheckVersion(info.ForceUpgradeAppVersion, "ForceUpgradeAppVersion");
    // Called only for its exception; the number is dropped.
    info.AppBundleVersionNumber();
    return info;
}

int VersionInfo::AppBundleVersionNumber() const
{
    const std::string& text = AppBundleVersion;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Decimal digits, an optional leading minus; nothing else (no "+", spaces or exponent).
    const char* digits = (begin != end && *begin == '-') ? begin + 1 : begin;
    bool allDigits = digits != end;
    for (const char* p = digits; p != end; ++p)
    {
        allDigits = allDigits && *p >= '0' && *p <= '9';
    }
    int value = 0;
    const auto result = std::from_chars(begin, end, value);
    // "2147483648" passes the digit test, but from_chars reports it as out of range for a 32-bit
    // int.
    if (!allDigits || result.ec != std::errc() || result.ptr != end)
    {
        throw FormatException("The version file's \"AppBundleVersion\" is not an integer.");
    }
    return value;
}
