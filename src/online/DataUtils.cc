// DataUtils: conversions, the query parser, and the deployment settings behind one lock.
#include "kestrel/online/DataUtils.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstring>
#include <mutex>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/shell/Base64.h"

using namespace VEX::Kestrel::Core;

namespace
{

// Holds byte and text conversions, a query parser and one process-wide set of deployment settings.
// A setting arrives through LoadDeploymentSettings or its own setter, passes the same Check
// function either way, and is stored under SettingsLock. An empty optional means not set, and
// reading such a setting throws. The getters return copies made under the lock, so callers hold
// nothing that a later load could change.
struct Settings
{
    std::optional<std::vector<uint8_t>> scriptKey;
    std::optional<std::string> accessKey;
    std::optional<std::string> publicKey;
    std::optional<std::string> signPrefix;
    std::optional<int64_t> dataSignAddend;
    std::optional<std::string> logSignText;
    std::optional<std::vector<std::string>> serverUrls;
};

// Guards every use of Current(). The mutex is not recursive, so code that holds it must not call a
// getter or setter. As a function-local static it is ready even for calls made during static
// setup.
std::mutex& SettingsLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a bare reference, so the caller must hold SettingsLock for as long as it uses it.
Settings& Current()
{
    static Settings settings;
    return settings;
}

// The message names the setting and the form wanted but leaves out the rejected value, which may
// be a key.
[[noreturn]] void ThrowBadForm(const char* name, const char* form)
{
    throw ArgumentException(std::string("The deployment setting ") + name + " must be " + form + ".", name);
}

[[noreturn]] void ThrowNotSet(const char* name)
{
    throw InvalidOperationException(std::string("The deployment setting ") + name + " is not set.");
}

std::vector<uint8_t> CheckScriptKey(std::span<const uint8_t> key)
{
    if (key.size() != DataUtils::kScriptKeyLength)
    {
        // The length is written out in this text and again in LoadDeploymentSettings, so both must
        // follow a change of kScriptKeyLength.
        ThrowBadForm("SCRIPT_KEY", "31 bytes");
    }
    return {key.begin(), key.end()};
}

std::string CheckAccessKey(std::string_view key)
{
    if (key.size() != 10)
    {
        ThrowBadForm("ACCESS_KEY", "10 ASCII characters");
    }
    for (char c : key)
    {
        // Where char is signed, bytes from 128 up are negative and would pass the comparison
        // without the cast. NUL is ASCII but is refused as well.
        if (static_cast<unsigned char>(c) >= 128 || c == '\0')
        {
            ThrowBadForm("ACCESS_KEY", "10 ASCII characters");
        }
    }
    return std::string(key);
}

std::string CheckPublicKey(std::string_view key)
{
    if (key.size() != 16)
    {
        ThrowBadForm("PUBLIC_KEY", "16 printable ASCII characters");
    }
    for (char c : key)
    {
        // Needs no cast: a byte from 0x80 up is either negative and below 0x20, or, where char is
        // unsigned, above 0x7E.
        if (c < 0x20 || c > 0x7E)
        {
            ThrowBadForm("PUBLIC_KEY", "16 printable ASCII characters");
        }
    }
    return std::string(key);
}

std::string CheckSignPrefix(std::string_view prefix)
{
    if (prefix.size() != 4)
    {
        ThrowBadForm("SIGN_PREFIX", "4 lower-case ASCII letters");
    }
    for (char c : prefix)
    {
        if (c < 'a' || c > 'z')
        {
            ThrowBadForm("SIGN_PREFIX", "4 lower-case ASCII letters");
        }
    }
    return std::string(prefix);
}

int64_t CheckDataSignAddend(int64_t addend)
{
    if (addend <= 0)
    {
        ThrowBadForm("DATA_SIGN_ADDEND", "a positive integer");
    }
    return addend;
}

// Four characters of three UTF-8 bytes each (the CJK characters the server mixes in).
std::string CheckLogSignText(std::string_view text)
{
    // The size test also keeps the loop in range: with exactly 12 bytes, i is 0, 3, 6 and 9, so i
    // + 2 is at most 11.
    bool ok = text.size() == 12;
    for (size_t i = 0; ok && i < text.size(); i += 3)
    {
        auto b0 = static_cast<unsigned char>(text[i]);
        auto b1 = static_cast<unsigned char>(text[i + 1]);
        auto b2 = static_cast<unsigned char>(text[i + 2]);
        // The masks ask for a lead byte 1110xxxx and two continuation bytes 10xxxxxx; E4 B8 AD
        // passes. The two exclusions refuse E0 80 80, which spells a character that needs fewer
        // bytes, and ED A0 80, which is the surrogate U+D800.
        ok = (b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 &&
             // no overlong forms, no UTF-16 surrogates
             !(b0 == 0xE0 && b1 < 0xA0) && !(b0 == 0xED && b1 >= 0xA0);
    }
    if (!ok)
    {
        ThrowBadForm("LOG_SIGN_TEXT", "4 characters of 3 UTF-8 bytes each");
    }
    return std::string(text);
}

std::vector<std::string> CheckServerUrls(std::vector<std::string> urls)
{
    for (const std::string& url : urls)
    {
        bool http = url.rfind("http://", 0) == 0 && url.size() > 7;
        bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
        if ((!http && !https) || url.find('\0') != std::string::npos)
        {
            ThrowBadForm("SERVER_URLS", "http or https URLs");
        }
    }
    return urls;
}

// Null means the member is absent. A member whose JSON value is null does exist, so it goes on to
// the type check and fails there.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string_view StringOf(const rapidjson::Value& value, const char* name)
{
    if (!value.IsString())
    {
        throw FormatException(std::string("The deployment setting ") + name + " must be a text.");
    }
    // The view points into the JSON document and is valid only while that lives. The explicit
    // length keeps an embedded NUL, so the Check functions get to see it.
    return {value.GetString(), value.GetStringLength()};
}

}  // namespace

void DataUtils::CopyBytes(std::span<uint8_t> copyTo, int offsetTo, std::span<const uint8_t> copyFrom,
                          int offsetFrom, int count)
{
    if (offsetTo < 0)
    {
        throw ArgumentOutOfRangeException("offsetTo");
    }
    if (offsetFrom < 0)
    {
        throw ArgumentOutOfRangeException("offsetFrom");
    }
    // A negative count must be caught first, as it would turn into a huge unsigned number. The
    // sums are made in 64 bits and cannot overflow: with 10 bytes in copyTo and offsetTo 8, a
    // count of 2 fits and 3 gives 11 and throws.
    if (count < 0 || static_cast<uint64_t>(offsetTo) + count > copyTo.size() ||
        static_cast<uint64_t>(offsetFrom) + count > copyFrom.size())
    {
        throw ArgumentOutOfRangeException("count");
    }
    // An empty span may have a null pointer, which memmove does not allow even for zero bytes.
    if (count > 0)
    {
        // memmove, because both spans may lie in the same buffer and overlap.
        std::memmove(copyTo.data() + offsetTo, copyFrom.data() + offsetFrom, static_cast<size_t>(count));
    }
}

std::vector<uint8_t> DataUtils::StringToBytes(std::string_view str)
{
    return {str.begin(), str.end()};
}

std::vector<uint8_t> DataUtils::StringToUTFBytes(std::string_view str)
{
    return {str.begin(), str.end()};
}

std::string DataUtils::BytesToString(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::string(Utility::Text::Trim(text));
}

// Splits at '&' and then at '=', without decoding percent escapes. "a=1&b=2=3&a=9&c" gives a=1 and
// b=2: the second a is ignored and c has no '='. Empty input gives nullopt, while text without any
// pair gives an empty map.
std::optional<std::map<std::string, std::string>> DataUtils::HttpGetInfo(std::string_view info)
{
    if (info.empty())
    {
        return std::nullopt;
    }
    std::map<std::string, std::string> table;
    size_t start = 0;
    // After a trailing '&' start equals the size; substr still accepts that and gives an empty
    // piece, which is skipped.
    while (start <= info.size())
    {
        size_t amp = info.find('&', start);
        std::string_view piece =
            info.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        size_t eq = piece.find('=');
        if (eq != std::string_view::npos)
        {
            std::string_view key = piece.substr(0, eq);
            std::string_view rest = piece.substr(eq + 1);
            // The value ends at a second '='; without one, find gives npos and the whole rest is
            // taken.
            std::string_view value = rest.substr(0, rest.find('='));
            table.emplace(std::string(key), std::string(value));  // keeps the first occurrence
        }
        if (amp == std::string_view::npos)
        {
            break;
        }
        start = amp + 1;
    }
    return table;
}

std::vector<uint8_t> DataUtils::GetBundleEncryptData()
{
    std::lock_guard guard(SettingsLock());
    if (!Current().scriptKey)
    {
        ThrowNotSet("SCRIPT_KEY");
    }
    return *Current().scriptKey;
}

void DataUtils::ParseDeploymentConfiguration(std::string_view json, rapidjson::Document& document)
{
    // The size is checked before parsing, so an oversized text costs no parsing work or memory.
    if (json.size() > kMaxDeploymentConfigurationBytes)
    {
        throw FormatException("The deployment configuration is too large.");
    }
    // The iterative parser keeps its state on the heap, so deeply nested JSON cannot exhaust the
    // call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError())
    {
        throw FormatException(std::string("The deployment configuration is not valid JSON: ") +
                              rapidjson::GetParseError_En(document.GetParseError()));
    }
    if (!document.IsObject())
    {
        throw FormatException("The deployment configuration must be a JSON object.");
    }
}

void DataUtils::LoadDeploymentSettings(std::string_view json)
{
    rapidjson::Document document;
    ParseDeploymentConfiguration(json, document);
    LoadDeploymentSettings(document);
}

void DataUtils::LoadDeploymentSettings(const rapidjson::Value& document)
{
    // Repeated here because this overload can be called with any value, and FindMember requires an
    // object.
    if (!document.IsObject())
    {
        throw FormatException("The deployment configuration must be a JSON object.");
    }
    // Check everything first, so a bad member leaves the settings as they were.
    Settings next;
    // A member that is absent leaves its field in next empty, which the merge below takes as no
    // change.
    if (const auto* v = Member(document, "ScriptKey"))
    {
        auto key = KTOV_Lumen::Slot::Base64::Decode(StringOf(*v, "SCRIPT_KEY"));
        if (!key)
        {
            ThrowBadForm("SCRIPT_KEY", "Base64 of 31 bytes");
        }
        next.scriptKey = CheckScriptKey(*key);
    }
    if (const auto* v = Member(document, "AccessKey"))
    {
        next.accessKey = CheckAccessKey(StringOf(*v, "ACCESS_KEY"));
    }
    if (const auto* v = Member(document, "PublicKey"))
    {
        next.publicKey = CheckPublicKey(StringOf(*v, "PUBLIC_KEY"));
    }
    if (const auto* v = Member(document, "SignPrefix"))
    {
        next.signPrefix = CheckSignPrefix(StringOf(*v, "SIGN_PREFIX"));
    }
    if (const auto* v = Member(document, "DataSignAddend"))
    {
        // True only for whole numbers that fit a signed 64-bit value, which GetInt64 requires; 5.0
        // is parsed as a double and refused.
        if (!v->IsInt64())
        {
            ThrowBadForm("DATA_SIGN_ADDEND", "a positive integer");
        }
        next.dataSignAddend = CheckDataSignAddend(v->GetInt64());
    }
    if (const auto* v = Member(document, "LogSignText"))
    {
        next.logSignText = CheckLogSignText(StringOf(*v, "LOG_SIGN_TEXT"));
    }
    if (const auto* v = Member(document, "ServerUrls"))
    {
        if (!v->IsArray())
        {
            ThrowBadForm("SERVER_URLS", "an array of http or https URLs");
        }
        std::vector<std::string> urls;
        for (const auto& url : v->GetArray())
        {
            urls.emplace_back(StringOf(url, "SERVER_URLS"));
        }
        next.serverUrls = CheckServerUrls(std::move(urls));
    }

    // Locked only now, so parsing and checking do not hold up the getters. The whole merge runs
    // under one lock, so a single getter call falls before or after it, though two calls in a row
    // can straddle a load.
    std::lock_guard guard(SettingsLock());
    Settings& current = Current();
    // Only the fields that were given are replaced: loading just a SignPrefix keeps the other
    // settings. A load therefore cannot unset anything; ClearDeploymentSettings does that.
    if (next.scriptKey)
        current.scriptKey = std::move(next.scriptKey);
    if (next.accessKey)
        current.accessKey = std::move(next.accessKey);
    if (next.publicKey)
        current.publicKey = std::move(next.publicKey);
    if (next.signPrefix)
        current.signPrefix = std::move(next.signPrefix);
    if (next.dataSignAddend)
        current.dataSignAddend = next.dataSignAddend;
    if (next.logSignText)
        current.logSignText = std::move(next.logSignText);
    if (next.serverUrls)
        current.serverUrls = std::move(next.serverUrls);
}

void DataUtils::SetScriptKey(std::span<const uint8_t> key)
{
    // The check comes before the lock, here and in the setters below, so a bad value throws with
    // the old setting still in place.
    auto checked = CheckScriptKey(key);
    std::lock_guard guard(SettingsLock());
    Current().scriptKey = std::move(checked);
}

void DataUtils::SetAccessKey(std::string_view key)
{
    auto checked = CheckAccessKey(key);
    std::lock_guard guard(SettingsLock());
    Current().accessKey = std::move(checked);
}

void DataUtils::SetPublicKey(std::string_view key)
{
    auto checked = CheckPublicKey(key);
    std::lock_guard guard(SettingsLock());
    Current().publicKey = std::move(checked);
}

void DataUtils::SetSignPrefix(std::string_view prefix)
{
    auto checked = CheckSignPrefix(prefix);
    std::lock_guard guard(SettingsLock());
    Current().signPrefix = std::move(checked);
}

void DataUtils::SetDataSignAddend(int64_t addend)
{
    auto checked = CheckDataSignAddend(addend);
    std::lock_guard guard(SettingsLock());
    Current().dataSignAddend = checked;
}

void DataUtils::SetLogSignText(std::string_view text)
{
    auto checked = CheckLogSignText(text);
    std::lock_guard guard(SettingsLock());
    Current().logSignText = std::move(checked);
}

void DataUtils::SetServerUrls(std::vector<std::string> urls)
{
    // The list is moved through the check and into the settings, so its texts are not copied. An
    // empty list passes and counts as set.
    auto checked = CheckServerUrls(std::move(urls));
    std::lock_guard guard(SettingsLock());
    Current().serverUrls = std::move(checked);
}

namespace
{

// The member pointer picks the field and fixes T, so the getters share one lock-and-check path;
// &Settings::dataSignAddend makes T int64_t.
template <class T>
T Get(std::optional<T> Settings::*field, const char* name)
{
    std::lock_guard guard(SettingsLock());
    const auto& value = Current().*field;
    if (!value)
    {
        ThrowNotSet(name);
    }
    // The copy is made before guard is destroyed, so a setter on another thread cannot change the
    // value halfway through.
    return *value;
}

}  // namespace

std::string DataUtils::AccessKey()
{
    return Get(&Settings::accessKey, "ACCESS_KEY");
}
std::string DataUtils::PublicKey()
{
    return Get(&Settings::publicKey, "PUBLIC_KEY");
}
std::string DataUtils::SignPrefix()
{
    return Get(&Settings::signPrefix, "SIGN_PREFIX");
}
int64_t DataUtils::DataSignAddend()
{
    return Get(&Settings::dataSignAddend, "DATA_SIGN_ADDEND");
}
std::string DataUtils::LogSignText()
{
    return Get(&Settings::logSignText, "LOG_SIGN_TEXT");
}
std::vector<std::string> DataUtils::ServerUrls()
{
    return Get(&Settings::serverUrls, "SERVER_URLS");
}

void DataUtils::ClearDeploymentSettings()
{
    std::lock_guard guard(SettingsLock());
    // A fresh Settings has every optional empty, so the getters throw until the values are set
    // again. Copies already handed out stay as they are.
    Current() = Settings();
}
