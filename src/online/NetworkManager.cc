// NetworkManager: request building, scrambling, signatures and reply handling (HTTP half); the
// launch funnel and its download batch (analytics half).
#include "online/NetworkManager.h"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>

#include <rapidjson/document.h>

#include "engine/device/PlayerPrefs.h"
#include "engine/device/SystemInfo.h"
#include "framework/core/Exceptions.h"
#include "online/DataUtils.h"
#include "online/Digest.h"
#include "online/OnlineLog.h"
#include "platform/AnalyticsSdk.h"
#include "shell/Base64.h"

namespace KTOV_Lumen::Slot
{

using namespace VEX::Kestrel::Core;

namespace
{

std::string Decimal(int64_t value)
{
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Each byte of 128 or more becomes "?", as bytes read as ASCII text.
std::string AsciiOfBytes(std::span<const uint8_t> bytes)
{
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
        size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        size_t k = 1;
        while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80)
        {
            ++k;
        }
        out.push_back('?');
        i += k == length ? length : 1;
    }
    return out;
}

bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "::1" || host == "[::1]")
    {
        return true;
    }
    // 127.0.0.0/8 in dotted form.
    if (host.rfind("127.", 0) != 0)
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

// True when url is https, or http to a loopback host.
bool IsSafeForCredentials(const std::string& url)
{
    CURLU* handle = curl_url();
    if (handle == nullptr)
    {
        return false;
    }
    bool safe = false;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK)
    {
        std::string s = scheme;
        safe = s == "https" || (s == "http" && IsLoopbackHost(host));
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    return safe;
}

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
    return (micros + 500) / 1000;
}

std::vector<uint8_t> NetworkManager::EncryptData(std::span<const uint8_t> bytes)
{
    std::string text = Base64::Encode(XorWithPublicKey({bytes.begin(), bytes.end()}));
    return {text.begin(), text.end()};
}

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

uint8_t NetworkManager::Hex2Char(const std::string& bytes, int index)
{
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
    std::string text = Decimal(offset) + token + AsciiOfBytes(data) + Decimal(sum);
    return ToKtovBase64(Digest::Hex(Digest::Md5(BytesOf(AsciiOfText(text))), false));
}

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
        text += values.empty() ? std::string() : values.front();
        text += ';';
    }
    return text;
}

std::string NetworkManager::MakeNonce(int64_t timestamp)
{
    // 1 to 99 from the secure generator; rejection keeps the values equally likely.
    uint8_t pick = 0;
    do
    {
        if (RAND_bytes(&pick, 1) != 1)
        {
            throw InvalidOperationException("The secure random generator failed.");
        }
    } while (pick >= 198);
    return DataUtils::SignPrefix() + Decimal(timestamp) + Decimal(pick % 99 + 1);
}

std::shared_ptr<KTOV_LumenHTTPRequest> NetworkManager::CreateKTOV_LumenHTTPRequest(
    std::vector<uint8_t> bytes, SendMessageType type, int64_t offset, const std::string& token,
    const std::optional<std::string>& rid, KTOV_LumenHTTPRequest::LuaSuccessHandler callback,
    const std::string& url, RequestFailureHandler requestFailure, ResponseFailureHandler responseFailure,
    const std::string& requestKey)
{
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
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        {
            refused = true;
            return;
        }
        request->SetHeader(name, value);
    };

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
            request->SetHeader("Sign", GetLogSign(bytes, nonce));
            request->SetHeader("Nonce", nonce);
            request->SetRawData(std::move(bytes));
            break;
        }
        case SendMessageType::Data:
        case SendMessageType::Login:
        {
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
    if (refused)
    {
        request->Refuse("[NetworkManager] A header value holds a line break or a NUL.");
    }
    return request;
}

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
        auto data = decode(raw || status == 502, failed);
        responseFailure(status, headers, data, requestKey);
    }
}

// ---- Analytics half: the launch funnel.

namespace
{

rapidjson::Value JsonText(rapidjson::Document::AllocatorType& alloc, const std::string& value)
{
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), alloc);
}

}  // namespace

NetworkManager::NetworkManager() : m_LastLoadId(-1), m_ReasonMaxCount(10) {}

int64_t NetworkManager::Now() const
{
    return m_Now ? m_Now() : GetTimeStamp();
}

void NetworkManager::SetTimeSource(TimeSource now)
{
    m_Now = std::move(now);
}

std::string NetworkManager::CreateSSIDForName(const std::string& logName)
{
    return ::Engine::SystemInfo::deviceUniqueIdentifier() + "_" + logName + "_" + Decimal(Now());
}

std::string NetworkManager::CreateLoginSSID()
{
    std::string ssid = CreateSSIDForName("login");
    if (!m_LoginSSID)
    {
        ::Engine::PlayerPrefs::SetString(kLoginSsidPrefKey, ssid);
    }
    return ssid;
}

void NetworkManager::StartDownLoadInfo()
{
    m_FileAllNum = 0;
    m_FileAllSize = 0;
    // Cleared with the counts, so a report's records always match its file count.
    m_FileInfoList.clear();
    m_FileLastCost = Now();
}

void NetworkManager::AddDownLoadInfo(const std::string& fileName, int64_t size)
{
    const int64_t now = Now();
    m_FileInfoList.push_back(fileName + "-" + Decimal(size) + "-" + Decimal(now - m_FileLastCost));
    m_FileLastCost = now;
    ++m_FileAllNum;
    m_FileAllSize += size;
}

void NetworkManager::SendTgaLoginLogData(int loadId, bool result, const std::string& reason)
{
    if (!reason.empty())
    {
        int& count = m_ReasonList[reason];
        if (count < m_ReasonMaxCount)
        {
            ++count;
        }
        else
        {
            // Held at the cap rather than counted on, so the count cannot wrap.
            return;
        }
    }
    if (!m_LoginSSID)
    {
        m_LoginSSID = CreateLoginSSID();
    }

    rapidjson::Document properties(rapidjson::kObjectType);
    auto& alloc = properties.GetAllocator();
    properties.AddMember("start_type", "1", alloc);
    properties.AddMember("start_link", "Loading", alloc);
    properties.AddMember("ssid", JsonText(alloc, *m_LoginSSID), alloc);
    properties.AddMember("load_id", JsonText(alloc, Decimal(loadId)), alloc);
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
    properties.AddMember("last_load_id", JsonText(alloc, Decimal(m_TgaLastLoadId)), alloc);
    if (loadId != kFailureLoadId)
    {
        m_TgaLastLoadId = loadId;
    }
    if (loadId == kFailureLoadId)
    {
        properties.AddMember("result", JsonText(alloc, reason), alloc);
    }
    const int64_t now = Now();
    const int64_t cost = m_LastCost > 0 ? now - m_LastCost : 0;
    m_LastCost = now;
    properties.AddMember("cost", cost, alloc);
    properties.AddMember("apps", JsonText(alloc, logApps), alloc);
    properties.AddMember("is_new_bag", ::Engine::PlayerPrefs::GetInt("nb", 1) == 1, alloc);
    Platform::AnalyticsSdk::Track("gameload", properties);
}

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

void NetworkManager::SendConversionDataSuccessData(const std::string& result) {}

}  // namespace KTOV_Lumen::Slot
