// NetworkManager: request building, scrambling, signatures and reply handling (HTTP half); the
// launch funnel and its download batch (analytics half).
#include "kestrel/online/NetworkManager.h"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <random>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/Digest.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/shell/Base64.h"

namespace KTOV_Lumen::Slot
{

using namespace VEX::Kestrel::Core;

namespace
{

// Builds and signs HTTP requests, routes their replies, and assembles analytics events and log
// records as JSON. CreateKTOV_LumenHTTPRequest scrambles a Data or Login body and signs the
// result; on completion OnRequestFinished undoes the scrambling and picks a handler. InitLogData
// gathers a device block that GetLogData copies for each record. StartDownLoadInfo,
// AddDownLoadInfo and SendTgaLoginLogData share the download counters and are meant to run in that
// order. Wall time stamps records, while monotonic time measures durations, and both clocks can be
// replaced.
std::string Decimal(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion fits and ec
    // needs no check.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Borrows the string's bytes without copying. A temporary may be passed, as the signature methods
// do, because it lives until the whole calling expression ends; the span must not be kept beyond
// that.
std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Each byte of 128 or more becomes "?", as bytes read as ASCII text.
std::string AsciiOfBytes(std::span<const uint8_t> bytes)
{
    // Starting from "?" throughout means just the ASCII bytes need writing, and the length stays
    // that of the input: bytes 41 FF 42 give "A?B".
    std::string text(bytes.size(), '?');
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] < 128)
        {
            text[i] = static_cast<char>(bytes[i]);
        }
    }
    return text;
}

// Each character of 128 or more (one UTF-8 sequence, or a stray byte) becomes one "?".
std::string AsciiOfText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
        {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length; a stray continuation byte or an
        // invalid lead counts as 1.
        size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        size_t k = 1;
        while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80)
        {
            ++k;
        }
        out.push_back('?');
        // A complete sequence is skipped whole, so C3 A9 gives one "?". A broken one advances a
        // single byte: E2 82 41 gives "?" for E2, "?" for 82 and then "A", so the ASCII character
        // behind it is kept.
        i += k == length ? length : 1;
    }
    return out;
}

// True when url is https, or http to a loopback host.
bool IsSafeForCredentials(const std::string& url)
{
    CURLU* handle = curl_url();
    if (handle == nullptr)
    {
        return false;
    }
    bool safe = false;
    // Both start as null because a failed step leaves the later ones unset, and curl_free accepts
    // null.
    char* scheme = nullptr;
    char* host = nullptr;
    // With flags of 0 curl does not guess a scheme, so "host/path" fails to parse and the answer
    // stays false.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK)
    {
        std::string s = scheme;
        safe = s == "https" || (s == "http" && VEX::Kestrel::Core::Asset::Url::IsLoopbackHost(host));
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    return safe;
}

// XOR undoes itself, so EncryptData and DecryptData share this step. The key repeats over the
// input: with a key of 3 bytes, byte 4 meets key byte 1. The key must not be empty while there are
// bytes, since its size is the divisor.
std::vector<uint8_t> XorWithPublicKey(std::vector<uint8_t> bytes)
{
    const std::string key = DataUtils::PublicKey();
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] ^= static_cast<uint8_t>(key[i % key.size()]);
    }
    return bytes;
}

}  // namespace

int64_t NetworkManager::GetTimeStamp()
{
    using namespace std::chrono;
    int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Adding half a millisecond rounds to the nearest one instead of cutting off: 1499
    // microseconds give 1, 1500 give 2.
    return (micros + 500) / 1000;
}

// The XOR can yield any byte value, and Base64 turns the result into plain ASCII. Three bytes
// become four characters, with the last group padded, so 4 input bytes give 8.
std::vector<uint8_t> NetworkManager::EncryptData(std::span<const uint8_t> bytes)
{
    std::string text = Base64::Encode(XorWithPublicKey({bytes.begin(), bytes.end()}));
    return {text.begin(), text.end()};
}

// Reverses EncryptData, Base64 first and then the XOR. An empty reply gives nullopt rather than an
// empty vector, and bad Base64 throws, which OnRequestFinished catches to hand the bytes on as
// they came.
std::optional<std::vector<uint8_t>> NetworkManager::DecryptData(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
    {
        return std::nullopt;
    }
    auto decoded =
        Base64::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!decoded)
    {
        throw FormatException("The reply is not valid Base64.");
    }
    return XorWithPublicKey(std::move(*decoded));
}

// Reads two lower-case hex digits as one byte, high digit first: "a7" gives 10 * 16 + 7 = 167.
uint8_t NetworkManager::Hex2Char(const std::string& bytes, int index)
{
    // The negative test must come first, as the cast would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) + 2 > bytes.size())
    {
        throw ArgumentOutOfRangeException("index");
    }
    unsigned value = 0;
    for (int k = 0; k < 2; ++k)
    {
        char c = bytes[static_cast<size_t>(index + k)];
        if (c >= '0' && c <= '9')
        {
            value = value * 16 + static_cast<unsigned>(c - '0');
        }
        else if (c >= 'a' && c <= 'f')
        {
            value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
        }
    }
    return static_cast<uint8_t>(value);
}

// Encodes the bytes that the hex digits stand for, not the digits: the 64 digits of a SHA-256
// become 32 bytes and then 44 characters. An odd number of digits gives "" instead of an error.
std::string NetworkManager::ToKtovBase64(const std::string& data)
{
    if (data.size() % 2 != 0)
    {
        return "";
    }
    std::vector<uint8_t> bytes(data.size() / 2);
    for (size_t k = 0; k < bytes.size(); ++k)
    {
        bytes[k] = Hex2Char(data, static_cast<int>(2 * k));
    }
    return Base64::Encode(bytes);
}

std::string NetworkManager::ToSha256Str(std::span<const uint8_t> bytes)
{
    return Digest::Hex(Digest::Sha256(bytes), true);
}

// Works in two rounds: the SHA-256 of the body as Base64, then an MD5 over that text, the prefix
// and the decimal time. The time must equal the one in the "Timestamp" header, so
// CreateKTOV_LumenHTTPRequest passes a single reading to both.
std::string NetworkManager::GetLoginSign(std::span<const uint8_t> data, int64_t time)
{
    std::string s1 = ToKtovBase64(Digest::Hex(Digest::Sha256(data), false));
    std::string m =
        Digest::Hex(Digest::Md5(BytesOf(AsciiOfText(s1 + DataUtils::SignPrefix() + Decimal(time)))), false);
    return ToKtovBase64(m);
}

std::string NetworkManager::GetDataSign(std::span<const uint8_t> data, int64_t offset,
                                        const std::string& token)
{
    // The sum wraps like the server's 64-bit arithmetic instead of overflowing.
    auto sum = static_cast<int64_t>(static_cast<uint64_t>(offset) +
                                    static_cast<uint64_t>(DataUtils::DataSignAddend()));
    // The order of the parts is fixed by the signature: offset, token, body, sum. With an offset
    // of 5 and an addend of, say, 10, the text begins with 5 and ends with 15. Body bytes are
    // replaced one by one, while a multi-byte character in the token shrinks to a single "?".
    std::string text = Decimal(offset) + token + AsciiOfBytes(data) + Decimal(sum);
    return ToKtovBase64(Digest::Hex(Digest::Md5(BytesOf(AsciiOfText(text))), false));
}

// Unlike the other two signatures, this one encodes the hex digits themselves, so the 32 digits of
// an MD5 become 44 characters rather than 24. The nonce must be the one sent beside it in the
// "Nonce" header.
std::string NetworkManager::GetLogSign(std::span<const uint8_t> data, const std::string& nonce)
{
    std::string h1 = Digest::Hex(Digest::Md5(data), true);
    std::string s = Base64::Encode(BytesOf(h1)) + DataUtils::LogSignText() + nonce;
    std::string h2 = Digest::Hex(Digest::Md5(BytesOf(s)), true);
    return Base64::Encode(BytesOf(h2));
}

std::string NetworkManager::GetStrHeaders(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& headers)
{
    std::string text;
    for (const auto& [name, values] : headers)
    {
        text += name;
        text += '#';
        // A repeated header keeps just its first value, and one without values still gets its
        // separators: A with 1 and 2, then B with none, give "A#1;B#;".
        text += values.empty() ? std::string() : values.front();
        text += ';';
    }
    return text;
}

std::string NetworkManager::MakeNonce(int64_t timestamp)
{
    // 1 to 99 from the secure generator; rejection keeps the values equally likely.
    uint8_t pick = 0;
    // 198 is twice 99, so the accepted picks 0 to 197 hit each result exactly twice; 150, for
    // example, gives 150 % 99 + 1 = 52. Without the rejection, 198 to 255 would make the results 1
    // to 58 more frequent.
    do
    {
        if (RAND_bytes(&pick, 1) != 1)
        {
            throw InvalidOperationException("The secure random generator failed.");
        }
    } while (pick >= 198);
    return DataUtils::SignPrefix() + Decimal(timestamp) + Decimal(pick % 99 + 1);
}

// Returns a request object even when it was refused, so the caller has no null to handle. The kind
// decides the body's form and the signature: Log goes out as plain JSON, Data and Login are
// scrambled. The offset and token matter for Data alone.
std::shared_ptr<KTOV_LumenHTTPRequest> NetworkManager::CreateKTOV_LumenHTTPRequest(
    std::vector<uint8_t> bytes, SendMessageType type, int64_t offset, const std::string& token,
    const std::optional<std::string>& rid, KTOV_LumenHTTPRequest::LuaSuccessHandler callback,
    const std::string& url, RequestFailureHandler requestFailure, ResponseFailureHandler responseFailure,
    const std::string& requestKey)
{
    // The handlers move into the completion lambda, which keeps them as long as the request holds
    // it. The downcast relies on the request passing itself, and it is created here as a
    // KTOV_LumenHTTPRequest.
    auto request = std::make_shared<KTOV_LumenHTTPRequest>(
        url, "POST",
        [requestFailure = std::move(requestFailure), responseFailure = std::move(responseFailure),
         requestKey](HttpRequest& finished, const HttpResponse* response)
        {
            OnRequestFinished(static_cast<KTOV_LumenHTTPRequest&>(finished), response, requestFailure,
                              responseFailure, requestKey);
        });
    request->SetKeepAlive(true);
    request->LuaCallback = std::move(callback);
    request->url = url;
    request->messageType = type;
    request->SetConnectTimeout(kConnectTimeoutSeconds);
    request->SetTimeout(kRequestTimeoutSeconds);

    // Values from the scripts that could break the header block refuse the request instead.
    bool refused = false;
    auto setOutsideHeader = [&](const char* name, const std::string& value)
    {
        // The length 3 is spelled out because a plain C string would end at the NUL and leave it
        // out of the search.
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        {
            refused = true;
            return;
        }
        request->SetHeader(name, value);
    };

    // One reading serves the "Timestamp" header, the login signature and the log nonce, so they
    // cannot disagree.
    const int64_t timestamp = GetTimeStamp();
    request->SetHeader("Version", "1.0.0");
    if (rid)
    {
        setOutsideHeader("requestId", *rid);
    }
    switch (type)
    {
        case SendMessageType::Log:
        {
            std::string nonce = MakeNonce(timestamp);
            request->SetHeader("Content-Type", "application/json");
            request->SetHeader("Accept", "application/json");
            // Signed while bytes still holds the body; the move into the request below empties it.
            request->SetHeader("Sign", GetLogSign(bytes, nonce));
            request->SetHeader("Nonce", nonce);
            request->SetRawData(std::move(bytes));
            break;
        }
        case SendMessageType::Data:
        case SendMessageType::Login:
        {
            // The signature is taken over the scrambled body, the very bytes that are sent, so it
            // can be checked without decoding them first.
            std::vector<uint8_t> body = EncryptData(bytes);
            request->SetHeader("Content-Type", "application/x-protobuf;charset=UTF-8");
            request->SetHeader("Accept", "application/x-protobuf;charset=UTF-8");
            request->SetHeader("Accept-Encoding", "gzip, deflate, br");
            request->SetHeader("Timestamp", Decimal(timestamp));
            if (type == SendMessageType::Data)
            {
                request->SetHeader("Sign", GetDataSign(body, offset, token));
                request->SetHeader("Offset", Decimal(offset));
                setOutsideHeader("Token", token);
                // The token travels as a header, so a redirect must not carry it to plain http.
                // The URL itself is checked separately below, where http to a loopback host is
                // still accepted.
                request->SetRedirectsHttpsOnly(true);
                if (!IsSafeForCredentials(url))
                {
                    request->Refuse("[NetworkManager] A request that carries a token must use https.");
                }
            }
            else
            {
                request->SetHeader("Sign", GetLoginSign(body, timestamp));
            }
            request->SetRawData(std::move(body));
            break;
        }
    }
    // Applied once after the headers are set, so it covers both the request id and the token.
    if (refused)
    {
        request->Refuse("[NetworkManager] A header value holds a line break or a NUL.");
    }
    return request;
}

// Without a response the outcome goes to requestFailure. With one, and with LuaCallback set, a
// status of 200 that decodes goes to LuaCallback and the rest goes to responseFailure. An unset
// handler means the outcome is dropped, and for a failed request or a bad status its log line is
// dropped too.
void NetworkManager::OnRequestFinished(KTOV_LumenHTTPRequest& request, const HttpResponse* response,
                                       const RequestFailureHandler& requestFailure,
                                       const ResponseFailureHandler& responseFailure,
                                       const std::string& requestKey)
{
    if (response == nullptr)
    {
        if (requestFailure)
        {
            requestFailure(std::string(ToString(request.State())), requestKey);
            if (!request.Exception().empty())
            {
                Networks::OnlineLog::EngineError("[NetworkManager] " +
                                                 std::string(ToString(request.State())) + ": " +
                                                 request.Exception());
            }
        }
        return;
    }
    if (!request.LuaCallback)
    {
        // Nobody waits for the answer: it goes neither to a success nor to a failure.
        return;
    }

    const std::string headers = GetStrHeaders(response->Headers);
    const int status = response->StatusCode;
    const std::string size = std::to_string(response->Data.size());
    // Log bodies are sent unscrambled, and their replies are likewise handed over as received.
    const bool raw = request.messageType == SendMessageType::Log;
    auto asNullable = [](const std::vector<uint8_t>& bytes) -> std::optional<std::vector<uint8_t>>
    {
        if (bytes.empty())
        {
            return std::nullopt;
        }
        return bytes;
    };
    // Decodes for the kind; an undecodable reply is logged and handed on undecoded.
    auto decode = [&](bool keepRaw, bool& failed) -> std::optional<std::vector<uint8_t>>
    {
        failed = false;
        if (keepRaw)
        {
            // An empty body stays an empty vector here, whereas DecryptData reports an empty one
            // as nullopt.
            return response->Data;
        }
        try
        {
            return DecryptData(response->Data);
        }
        catch (const FormatException&)
        {
            failed = true;
            Networks::OnlineLog::EngineError(
                "[NetworkManager] The reply (status " + std::to_string(status) + ", " + size +
                " bytes) is not valid Base64; it goes to the response failure handler "
                "undecoded.");
            return asNullable(response->Data);
        }
    };

    bool failed = false;
    if (status == 200)
    {
        auto data = decode(raw, failed);
        if (!failed)
        {
            request.LuaCallback(data, headers);
        }
        else if (responseFailure)
        {
            responseFailure(status, headers, data, requestKey);
        }
        return;
    }
    if (responseFailure)
    {
        // Status and length only: error bodies may echo what was sent.
        Networks::OnlineLog::EngineError("[NetworkManager] HTTP status " + std::to_string(status) + ", " +
                                         size + " bytes.");
        // A 502 body is passed on undecoded whatever the kind of request. For other statuses the
        // failed flag needs no test, because the handler is called either way, with the decoded
        // bytes or with the received ones.
        auto data = decode(raw || status == 502, failed);
        responseFailure(status, headers, data, requestKey);
    }
}

// ---- Analytics half: Lua's events, the log block, ids and the launch funnel.

namespace
{

constexpr const char* kVpnHelperMethod = "getDeviceUseVPN";

// Passing the allocator makes the value own a copy, so temporaries may be given. The explicit
// length keeps characters behind an embedded NUL.
rapidjson::Value JsonText(rapidjson::Document::AllocatorType& alloc, const std::string& value)
{
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), alloc);
}

rapidjson::Value JsonNullableText(rapidjson::Document::AllocatorType& alloc,
                                  const std::optional<std::string>& value)
{
    // A missing text becomes a JSON null, so its member is still present in the output.
    return value ? JsonText(alloc, *value) : rapidjson::Value();
}

// Any JSON text; FormatException when it is not JSON or too long.
void ParseJson(const std::string& text, rapidjson::Document& document)
{
    if (text.size() > NetworkManager::kMaxMessageBytes)
    {
        throw FormatException("The JSON text is larger than the limit.");
    }
    // The iterative parser keeps its nesting state on the heap, so deeply nested input does not
    // use up the call stack while parsing.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
    {
        throw FormatException(std::string("The text is not valid JSON: ") +
                              rapidjson::GetParseError_En(document.GetParseError()));
    }
}

// Narrows ParseJson to objects: "[1]" and "5" are valid JSON but throw here, since event
// properties need names.
rapidjson::Document ParseProperties(const std::string& text)
{
    rapidjson::Document properties;
    ParseJson(text, properties);
    if (!properties.IsObject())
    {
        throw FormatException("The event properties are not a JSON object.");
    }
    return properties;
}

std::string JsonOf(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::tm LocalTime(int64_t millisSince1970)
{
    const std::time_t seconds = static_cast<std::time_t>(millisSince1970 / 1000);
    std::tm local{};
    // localtime_r fills the caller's struct, so threads do not overwrite each other's result as
    // they could with localtime.
    localtime_r(&seconds, &local);
    return local;
}

// "yyyy/MM/dd HH:mm:ss" in local time.
std::string LocalTimeText(int64_t millisSince1970)
{
    const std::tm local = LocalTime(millisSince1970);
    char text[32];
    // The text takes 19 characters for a four-digit year, well within the buffer; strftime returns
    // the length without the final NUL.
    const size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, length);
}

// The local offset from UTC as "+hh:mm" or "-hh:mm".
std::string LocalTimeZone(int64_t millisSince1970)
{
    const std::tm local = LocalTime(millisSince1970);
    // tm_gmtoff counts seconds east of UTC. 19800 becomes 330 minutes and "+05:30"; -12600 becomes
    // 210 and "-03:30". The sign is removed before dividing, as the remainder would otherwise be
    // negative and print a second minus.
    const long offset = local.tm_gmtoff;
    // Zones lie within a day of UTC.
    const int minutes = static_cast<int>(std::min<long>((offset < 0 ? -offset : offset) / 60, 24 * 60 - 1));
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

// The Android network type code to its generation; the code itself when not listed.
std::string NetworkName(const std::string& code)
{
    static const std::map<std::string, const char*> names{
        {"-1", "NONE"}, {"10001", "WIFI"}, {"1", "2G"},  {"2", "2G"},  {"4", "2G"},
        {"7", "2G"},    {"11", "2G"},      {"16", "2G"}, {"3", "3G"},  {"5", "3G"},
        {"6", "3G"},    {"8", "3G"},       {"9", "3G"},  {"10", "3G"}, {"12", "3G"},
        {"14", "3G"},   {"15", "3G"},      {"18", "3G"}, {"13", "4G"}, {"20", "5G"},
    };
    // The map holds string literals, so the found name is converted to a new string; "13" gives
    // "4G", and an unlisted "99" comes back as "99".
    auto found = names.find(code);
    return found == names.end() ? code : found->second;
}

// Treats a missing value and the word "null" in any letter case alike: "NULL" is null, while "nul"
// fails on length and an empty text is not null.
bool IsNullText(const std::optional<std::string>& text)
{
    if (!text)
    {
        return true;
    }
    static constexpr std::string_view kNull = "null";
    if (text->size() != kNull.size())
    {
        return false;
    }
    for (size_t i = 0; i < kNull.size(); ++i)
    {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (std::tolower(static_cast<unsigned char>((*text)[i])) != kNull[i])
        {
            return false;
        }
    }
    return true;
}

}  // namespace

// With a cap of 10, the same failure reason is reported ten times by SendTgaLoginLogData and the
// eleventh report is dropped.
NetworkManager::NetworkManager() : m_LastLoadId(-1), m_ReasonMaxCount(10) {}

NetworkManager::~NetworkManager() = default;

int64_t NetworkManager::Now() const
{
    return m_Now ? m_Now() : GetTimeStamp();
}

// Durations are differences of this clock, so a change of the device's wall time does not make
// them jump or turn negative. Its zero point is arbitrary; a single reading means nothing as a
// date.
int64_t NetworkManager::MonotonicNow() const
{
    if (m_MonotonicNow)
    {
        return m_MonotonicNow();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void NetworkManager::SetTimeSource(TimeSource now)
{
    m_Now = std::move(now);
}

void NetworkManager::SetMonotonicSource(TimeSource now)
{
    m_MonotonicNow = std::move(now);
}

// The properties are parsed before the SDK is called, so bad JSON throws FormatException and no
// event is tracked. The other tracking methods work the same way.
void NetworkManager::SendTgaLog(const std::string& strAction, const std::string& message)
{
    Platform::AnalyticsSdk::Track(strAction, ParseProperties(message));
}

void NetworkManager::SendTgaTrackData(const std::string& action, const std::string& strMessage)
{
    Platform::AnalyticsSdk::Track(action, ParseProperties(strMessage));
}

void NetworkManager::SendTgaTrackFirstEventData(const std::string& action, const std::string& strMessage)
{
    Platform::AnalyticsSdk::TrackFirst(action, ParseProperties(strMessage));
}

void NetworkManager::SendTgaTrackUpdateEventData(const std::string& action, const std::string& strMessage)
{
    const rapidjson::Document properties = ParseProperties(strMessage);
    // Read once, so the event time and the zone offset belong to the same moment, even around a
    // daylight saving change.
    const int64_t now = Now();
    Platform::AnalyticsSdk::TrackUpdatable("UPDATABLE_EVENT", properties, action, now, LocalTimeZone(now));
}

void NetworkManager::SendTgaTrackOverWriteEventData(const std::string& action, const std::string& strMessage)
{
    Platform::AnalyticsSdk::TrackOverwritable("OVERWRITABLE_EVENT", ParseProperties(strMessage), action);
}

void NetworkManager::SetTgaSuperPropertiesData(const std::optional<std::string>& strMessage)
{
    // Returns before parsing: "null" is valid JSON but not an object, so ParseProperties would
    // throw.
    if (IsNullText(strMessage))
    {
        return;
    }
    Platform::AnalyticsSdk::SetSuperProperties(ParseProperties(*strMessage));
}

void NetworkManager::ClearTgaSuperPropertiesData()
{
    Platform::AnalyticsSdk::ClearSuperProperties();
}

void NetworkManager::TgaLogot()
{
    Platform::AnalyticsSdk::Logout();
}

void NetworkManager::UpdateAccountId(const std::string& uuid)
{
    Platform::AnalyticsSdk::Login(uuid);
    Platform::AnalyticsSdk::EnableThirdPartySharing();
}

std::string NetworkManager::GetPresetProperty()
{
    return Platform::AnalyticsSdk::PresetPropertiesJson();
}

std::optional<std::string> NetworkManager::GetDeviceInfo(int64_t index)
{
    // Without the Java bridge the answer is a marker text with the index appended, so callers
    // still get a value to put in the log block.
    if (!Platform::JavaBridge::IsAvailable())
    {
        return kDeviceInfoMarker + Decimal(index);
    }
    return SdkManager::Instance()->CallAndroidStaticString(SdkManager::kHelperClass, "getDeviceInfo",
                                                           {index});
}

bool NetworkManager::checkExistAppStatus(const std::string& _urlKey)
{
    return SdkManager::Instance()->CallAndroidStaticBool(SdkManager::kHelperClass, "checkApkExist",
                                                         {_urlKey});
}

std::string NetworkManager::GetLogApps()
{
    std::string apps;
    // The loop order fixes the order in the text: with the first and the last installed the result
    // is "WeChat|QQ", and with none it is empty.
    for (const char* app : {"WeChat", "AliPay", "QQ"})
    {
        if (checkExistAppStatus(app))
        {
            apps += apps.empty() ? app : std::string("|") + app;
        }
    }
    return apps;
}

int NetworkManager::GetLogVpn()
{
    if (!Platform::JavaBridge::IsAvailable())
    {
        return 0;
    }
    return SdkManager::Instance()->CallAndroidStaticBool(SdkManager::kHelperClass, kVpnHelperMethod, {}) ? 1
                                                                                                         : 0;
}

// The answer is inverted: 1 stands for a real device and 0 for an emulator. InitLogData stores it
// under "st".
int NetworkManager::GetLogEmulator()
{
    return SdkManager::Instance()->CallAndroidStaticBool(SdkManager::kHelperClass, "getIsEmulator", {}) ? 0
                                                                                                        : 1;
}

// Gathers the device, app and user facts once and replaces the kept block at the end. GetLogData
// calls it on demand; calling it again refreshes the facts.
void NetworkManager::InitLogData()
{
    // Every query first: a failing one leaves the earlier block in place.
    const std::optional<std::string> ip = GetDeviceInfo(3);
    const std::optional<std::string> net = GetDeviceInfo(4);
    const std::optional<std::string> dv = GetDeviceInfo(5);
    const std::optional<std::string> av = GetDeviceInfo(6);
    const std::optional<std::string> dn = GetDeviceInfo(7);
    const std::optional<std::string> tz = GetDeviceInfo(9);
    const std::optional<std::string> lg = GetDeviceInfo(10);
    const int vpn = GetLogVpn();
    const int notEmulator = GetLogEmulator();
    std::string apps = GetLogApps();
    const std::string udid = SdkManager::DeviceAccountId();

    auto block = std::make_unique<rapidjson::Document>(rapidjson::kObjectType);
    auto& alloc = block->GetAllocator();
    const std::string platform = ::Engine::Application::platformName();
    // A default value is JSON null, which is what "pf" stays on a platform matching neither
    // branch.
    rapidjson::Value pf;
    if (Platform::JavaBridge::IsAvailable())
    {
        pf.SetString("Android");
    }
    else if (platform == "iOS" && !::Engine::Application::isEditor())
    {
        pf.SetString("Ios");
    }
    rapidjson::Value device(rapidjson::kObjectType);
    device.AddMember("ip", JsonNullableText(alloc, ip), alloc);
    device.AddMember("did", JsonText(alloc, ::Engine::SystemInfo::deviceUniqueIdentifier()), alloc);
    device.AddMember("pf", pf, alloc);
    device.AddMember("dv", JsonNullableText(alloc, dv), alloc);
    device.AddMember("dn", JsonNullableText(alloc, dn), alloc);
    device.AddMember("dm", ::Engine::SystemInfo::systemMemorySize(), alloc);
    device.AddMember("net", net ? JsonText(alloc, NetworkName(*net)) : rapidjson::Value(), alloc);
    device.AddMember("st", notEmulator, alloc);
    device.AddMember("tz", JsonNullableText(alloc, tz), alloc);
    device.AddMember("lg", JsonNullableText(alloc, lg), alloc);
    device.AddMember("vpn", vpn, alloc);
    // AddMember moves its value and leaves device null, so the members must be in place before
    // this line. The same holds for app and user.
    block->AddMember("device", device, alloc);

    rapidjson::Value app(rapidjson::kObjectType);
    app.AddMember("av", JsonNullableText(alloc, av), alloc);
    app.AddMember("rv", ::Engine::PlayerPrefs::GetInt("AppBundleVersion", -1), alloc);
    app.AddMember("pid", "vbs", alloc);
    block->AddMember("app", app, alloc);

    ::Engine::Debug::Log("udid == " + Networks::OnlineLog::IdentifierShape(udid));
    rapidjson::Value user(rapidjson::kObjectType);
    user.AddMember("udid", JsonText(alloc, udid + SdkManager::kAccountSuffix), alloc);
    block->AddMember("user", user, alloc);

    // The members change only from here on, after the queries and the JSON building have
    // succeeded.
    logApps = std::move(apps);
    m_LogData = std::move(block);
    // Called for its effect: while m_LoginSSID is unset it stores a fresh ssid in the preferences.
    // The returned text is not needed here.
    CreateLoginSSID();
}

// Returns one complete log record as JSON text: the kept block plus "event" and "data". The
// message may be any JSON value, not just an object; text that does not parse throws, and the kept
// block is unaffected.
std::string NetworkManager::GetLogData(const std::string& strAction, const std::string& message)
{
    if (!m_LogData)
    {
        InitLogData();
    }
    rapidjson::Document data;
    ParseJson(message, data);
    // Composed in a copy: the block's pool allocator never frees, so writing event and data into
    // it on every record would grow it for the life of the component.
    rapidjson::Document block;
    // The copy has its own allocator, and event and data must use that one rather than the kept
    // block's.
    block.CopyFrom(*m_LogData, block.GetAllocator());
    auto& alloc = block.GetAllocator();
    const int64_t timestamp = Now();
    rapidjson::Value event(rapidjson::kObjectType);
    event.AddMember("action", JsonText(alloc, strAction), alloc);
    event.AddMember("time", JsonText(alloc, LocalTimeText(timestamp)), alloc);
    event.AddMember("tsp", timestamp, alloc);
    event.AddMember("rid", JsonText(alloc, GetRequestID()), alloc);
    block.AddMember("event", event, alloc);
    // A deep copy, because data's memory belongs to its own document and the two documents do not
    // share an allocator.
    block.AddMember("data", rapidjson::Value(data, alloc), alloc);
    return JsonOf(block);
}

std::string NetworkManager::GetRequestID()
{
    // Fifteen symbols, without "0", which is why the picks run from 0 to 14.
    static constexpr char kSymbols[] = "123456789abcdef";
    // Each thread seeds and keeps its own engine, so no lock is needed. These ids tell records
    // apart; the engine is not a cryptographic one.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 14);
    std::string id;
    id.reserve(36);
    for (int i = 0; i < 32; ++i)
    {
        // Dashes before digits 8, 12, 16 and 20 give groups of 8, 4, 4, 4 and 12, so 32 symbols
        // and 4 dashes fill the 36 reserved characters.
        if (i == 8 || i == 12 || i == 16 || i == 20)
        {
            id += '-';
        }
        id += kSymbols[pick(engine)];
    }
    return id;
}

// Joins the device id, the name and the wall time in milliseconds, so two calls within the same
// millisecond for one name give the same text.
std::string NetworkManager::CreateSSIDForName(const std::string& logName)
{
    return ::Engine::SystemInfo::deviceUniqueIdentifier() + "_" + logName + "_" + Decimal(Now());
}

std::string NetworkManager::CreateLoginSSID()
{
    std::string ssid = CreateSSIDForName("login");
    // Once SendTgaLoginLogData has fixed m_LoginSSID, later calls still return a new ssid but
    // leave the stored one alone, so the preference keeps matching the launch reports.
    if (!m_LoginSSID)
    {
        ::Engine::PlayerPrefs::SetString(kLoginSsidPrefKey, ssid);
    }
    return ssid;
}

// Begins a download batch and starts the clock for its first file. It must run before
// AddDownLoadInfo, or the first duration is measured from an older mark.
void NetworkManager::StartDownLoadInfo()
{
    m_FileAllNum = 0;
    m_FileAllSize = 0;
    // Cleared with the counts, so a report's records always match its file count.
    m_FileInfoList.clear();
    m_FileLastCost = MonotonicNow();
}

void NetworkManager::AddDownLoadInfo(const std::string& fileName, int64_t size)
{
    const int64_t now = MonotonicNow();
    // The last number is the time since the previous file or the batch start. With a start at
    // 1000, a.bin of 2048 bytes at 1035 gives "a.bin-2048-35", and a file at 1100 ends in 65.
    m_FileInfoList.push_back(fileName + "-" + Decimal(size) + "-" + Decimal(now - m_FileLastCost));
    m_FileLastCost = now;
    ++m_FileAllNum;
    m_FileAllSize += size;
}

// Sends one step of the launch funnel as "gameload". Reports are tied together by the ssid, the
// previous load id and the time since the previous report, so the order of calls matters. A report
// dropped by the reason cap changes none of these.
void NetworkManager::SendTgaLoginLogData(int loadId, bool result, const std::string& reason)
{
    if (!reason.empty())
    {
        auto counted = m_ReasonList.find(reason);
        if (counted == m_ReasonList.end() && m_ReasonList.size() < kMaxReasonTexts)
        {
            // Starts at 0 because the shared increment below counts this first report as well.
            counted = m_ReasonList.emplace(reason, 0).first;
        }
        // Beyond the table's bound a new text goes out uncounted rather than being lost.
        if (counted != m_ReasonList.end())
        {
            if (counted->second >= m_ReasonMaxCount)
            {
                // Held at the cap rather than counted on, so the count cannot wrap.
                return;
            }
            ++counted->second;
        }
    }
    if (!m_LoginSSID)
    {
        // m_LoginSSID is still unset while CreateLoginSSID runs, so the same ssid is also written
        // to the preferences. From then on the reports of this component reuse it.
        m_LoginSSID = CreateLoginSSID();
    }

    rapidjson::Document properties(rapidjson::kObjectType);
    auto& alloc = properties.GetAllocator();
    properties.AddMember("start_type", "1", alloc);
    properties.AddMember("start_link", "Loading", alloc);
    properties.AddMember("ssid", JsonText(alloc, *m_LoginSSID), alloc);
    properties.AddMember("load_id", JsonText(alloc, Decimal(loadId)), alloc);
    // The download members are left out when no file was counted. The batch is not reset here, so
    // later reports repeat it until StartDownLoadInfo runs again.
    if (m_FileAllNum > 0)
    {
        properties.AddMember("download_size", m_FileAllSize, alloc);
        properties.AddMember("download_num", m_FileAllNum, alloc);
        rapidjson::Value records(rapidjson::kArrayType);
        for (const std::string& record : m_FileInfoList)
        {
            records.PushBack(JsonText(alloc, record), alloc);
        }
        properties.AddMember("download_info", records, alloc);
    }
    properties.AddMember("load_status", result, alloc);
    // Written before the update below, so it names the previous step and not this one.
    properties.AddMember("last_load_id", JsonText(alloc, Decimal(m_TgaLastLoadId)), alloc);
    // A failure does not become the previous step: for ordinary ids 3 and then 4 with a failure
    // between them, the report for 4 still says 3.
    if (loadId != kFailureLoadId)
    {
        m_TgaLastLoadId = loadId;
    }
    if (loadId == kFailureLoadId)
    {
        properties.AddMember("result", JsonText(alloc, reason), alloc);
    }
    const int64_t monotonic = MonotonicNow();
    // The first report has nothing to measure from and says 0; a report at 5200 after one at 5000
    // says 200.
    const int64_t cost = m_LastCostMonotonic ? monotonic - *m_LastCostMonotonic : 0;
    m_LastCostMonotonic = monotonic;
    m_LastCost = Now();
    properties.AddMember("cost", cost, alloc);
    properties.AddMember("apps", JsonText(alloc, logApps), alloc);
    // A missing "nb" preference reads as 1, so a fresh install reports true.
    properties.AddMember("is_new_bag", ::Engine::PlayerPrefs::GetInt("nb", 1) == 1, alloc);
    Platform::AnalyticsSdk::Track("gameload", properties);
}

// The four texts are copied into the event as they are; an empty one is still sent, as an empty
// string.
void NetworkManager::SendNotificationData(const std::string& content, const std::string& type,
                                          const std::string& title, const std::string& param)
{
    rapidjson::Document properties(rapidjson::kObjectType);
    auto& alloc = properties.GetAllocator();
    properties.AddMember("notice_content", JsonText(alloc, content), alloc);
    properties.AddMember("notice_type", JsonText(alloc, type), alloc);
    properties.AddMember("notice_title", JsonText(alloc, title), alloc);
    properties.AddMember("notice_param", JsonText(alloc, param), alloc);
    Platform::AnalyticsSdk::Track("notice_enter", properties);
}

void NetworkManager::SendConversionDataSuccessData(const std::string&) {}

void NetworkManager::SendSplunkLog(const std::string&, const std::string&) {}

void NetworkManager::LuaSendSplunkLog(const std::string&) {}

void NetworkManager::SendLoginLogData(int, const std::string&, const std::string&) {}

void NetworkManager::SendTgaAttrackingData() {}

}  // namespace KTOV_Lumen::Slot
