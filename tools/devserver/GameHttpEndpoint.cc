// GameHttpEndpoint: header checks, signatures recomputed with the client's own recipes
// (NetworkManager), constant-time comparison, and the replies.
#include "devserver/GameHttpEndpoint.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstdint>
#include <span>
#include <vector>

#include "devserver/LoginService.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/Netutils.h"
#include "kestrel/online/NetworkManager.h"

namespace DevServer
{

using KTOV_Lumen::Slot::NetworkManager;
using KTOV_Lumen::Slot::SendMessageType;
using namespace VEX::Kestrel::Core;

namespace
{

// Compared as text, so another spelling such as "1.0" is refused.
constexpr const char* kVersion = "1.0.0";

// A request that fails a check: the status and what the error reply says.
struct Refusal
{
    // The status goes on the HTTP response, while code and message go into the body. Each handler
    // turns a Refusal into its own format, JSON or scrambled protobuf.
    int status;
    int code;
    std::string message;
};

// A view, not a copy: it is valid only while the string lives unchanged.
std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string TextOf(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Throws when the header is absent, so callers can list their checks in sequence. A header that is
// present but empty passes here.
std::string Require(const GameHttpEndpoint::HeaderLookup& header, const std::string& name)
{
    std::optional<std::string> value = header(name);
    if (!value)
    {
        throw Refusal{400, Netutils::Unknown, "The header " + name + " is missing."};
    }
    return *value;
}

// The match is exact: a content type followed by a parameter such as a charset is refused.
void RequireValue(const GameHttpEndpoint::HeaderLookup& header, const std::string& name,
                  const std::string& expected)
{
    if (Require(header, name) != expected)
    {
        throw Refusal{400, Netutils::Unknown, "The header " + name + " must be " + expected + "."};
    }
}

// The whole text must be one number that fits 64 bits. "-5" is accepted; "+5", " 5", "12a" and an
// overflowing value are not.
int64_t RequireDecimal(const GameHttpEndpoint::HeaderLookup& header, const std::string& name)
{
    const std::string text = Require(header, name);
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use and still reports success, so "12a" is
    // caught only by comparing the stop position with the end.
    if (text.empty() || error != std::errc() || at != end)
    {
        throw Refusal{400, Netutils::Unknown, "The header " + name + " must be a decimal number."};
    }
    return value;
}

void RequireSign(const GameHttpEndpoint::HeaderLookup& header, const std::string& expected)
{
    const std::string sign = Require(header, "Sign");
    // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from
    // both sides. Its running time does not depend on where they differ.
    if (sign.size() != expected.size() || CRYPTO_memcmp(sign.data(), expected.data(), sign.size()) != 0)
    {
        throw Refusal{403, Netutils::Unknown, "The Sign header does not match the request."};
    }
}

// The writer escapes quotes and control characters, so any message text can be passed as it is.
std::string JsonReply(int code, const std::string& message)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("code");
    writer.Int(code);
    writer.Key("message");
    writer.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    writer.EndObject();
    return {text.GetString(), text.GetSize()};
}

// Replies are scrambled with the client's own EncryptData, the counterpart of the DecryptData
// applied to request bodies.
GameHttpEndpoint::Reply Scrambled(int status, const std::string& protobuf)
{
    return {status, GameHttpEndpoint::kProtobufType, TextOf(NetworkManager::EncryptData(BytesOf(protobuf)))};
}

GameHttpEndpoint::Reply ScrambledError(int status, int code, const std::string& message)
{
    Netutils::ErrorResponse error;
    error.set_code(code);
    error.set_message(message);
    return Scrambled(status, error.SerializeAsString());
}

}  // namespace

GameHttpEndpoint::GameHttpEndpoint(LoginService& login) : m_Login(login) {}

// Log requests are answered in JSON, Login and Data in scrambled protobuf. Both handlers catch
// their own refusals, so what is caught here is a setting error, answered in plain text.
GameHttpEndpoint::Reply GameHttpEndpoint::Handle(SendMessageType kind, const HeaderLookup& header,
                                                 const std::string& body)
{
    try
    {
        return kind == SendMessageType::Log ? HandleLog(header, body) : HandleScrambled(kind, header, body);
    }
    catch (const InvalidOperationException& e)
    {
        // A deployment setting is missing: the message names it, never a value.
        return {500, "text/plain", std::string(e.what()) + "\n"};
    }
}

GameHttpEndpoint::Reply GameHttpEndpoint::HandleLog(const HeaderLookup& header, const std::string& body)
{
    try
    {
        RequireValue(header, "Version", kVersion);
        RequireValue(header, "Content-Type", kJsonType);
        RequireValue(header, "Accept", kJsonType);
        const std::string nonce = Require(header, "Nonce");
        const std::string prefix = DataUtils::SignPrefix();
        // The prefix, the timestamp and the random part 1-99, all digits after the prefix.
        bool digits = nonce.size() >= prefix.size() + 2 && nonce.compare(0, prefix.size(), prefix) == 0;
        // Runs only if the prefix matched, and stops at the first character that is not a digit.
        // With a prefix of 4 characters the shortest accepted nonce has 6.
        for (size_t i = prefix.size(); digits && i < nonce.size(); ++i)
        {
            digits = nonce[i] >= '0' && nonce[i] <= '9';
        }
        if (!digits)
        {
            throw Refusal{400, Netutils::Unknown, "The header Nonce must be SIGN_PREFIX followed by digits."};
        }
        // The signature covers the body bytes as received and is checked before parsing, so a
        // wrongly signed body gets 403 whether or not it is JSON.
        RequireSign(header, NetworkManager::GetLogSign(BytesOf(body), nonce));
        rapidjson::Document document;
        // The iterative parser keeps deep nesting off the call stack. The document is only checked
        // for syntax; its content is not used.
        document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
        if (document.HasParseError())
        {
            throw Refusal{400, Netutils::MessageCastError, "The body is not JSON."};
        }
        return {200, kJsonType, JsonReply(Netutils::OK, "ok")};
    }
    catch (const Refusal& refusal)
    {
        return {refusal.status, kJsonType, JsonReply(refusal.code, refusal.message)};
    }
}

GameHttpEndpoint::Reply GameHttpEndpoint::HandleScrambled(SendMessageType kind, const HeaderLookup& header,
                                                          const std::string& body)
{
    try
    {
        RequireValue(header, "Version", kVersion);
        RequireValue(header, "Content-Type", kProtobufType);
        RequireValue(header, "Accept", kProtobufType);
        // Required for both kinds, although only the login signature includes it.
        const int64_t timestamp = RequireDecimal(header, "Timestamp");
        std::string token;
        if (kind == SendMessageType::Data)
        {
            const int64_t offset = RequireDecimal(header, "Offset");
            token = Require(header, "Token");
            // The signature comes before the token lookup: 403 means the two sides computed
            // different signatures, 401 that they agree but no login issued the token.
            RequireSign(header, NetworkManager::GetDataSign(BytesOf(body), offset, token));
            if (!m_Login.IsToken(token))
            {
                throw Refusal{401, Netutils::TokenCheckError, "The token was not issued by a login."};
            }
        }
        else
        {
            RequireSign(header, NetworkManager::GetLoginSign(BytesOf(body), timestamp));
        }

        std::optional<std::vector<uint8_t>> payload;
        try
        {
            // Malformed Base64 surfaces as a FormatException, which is rethrown as a Refusal so
            // that the outer catch answers it like the other failed checks.
            payload = NetworkManager::DecryptData(BytesOf(body));
        }
        catch (const FormatException&)
        {
            throw Refusal{400, Netutils::MessageCastError, "The body is not Base64."};
        }
        // A result without a value is treated as an empty payload, not as an error.
        std::vector<uint8_t> plain = payload ? std::move(*payload) : std::vector<uint8_t>();

        if (kind == SendMessageType::Data)
        {
            // A Data request is echoed: the client gets its own payload back, scrambled anew.
            return Scrambled(200, TextOf(plain));
        }
        // A failed login is not a Refusal. The service supplies its own error message, which is
        // sent with status 400.
        LoginService::Result result = m_Login.Login(plain);
        if (!result.ok)
        {
            return Scrambled(400, result.error.SerializeAsString());
        }
        return Scrambled(200, result.reply.SerializeAsString());
    }
    catch (const Refusal& refusal)
    {
        return ScrambledError(refusal.status, refusal.code, refusal.message);
    }
}

// The installed handlers keep a pointer to this endpoint, so it must stay alive and in place for
// as long as the server can call them.
void GameHttpEndpoint::Install(httplib::Server& server)
{
    auto route = [this](SendMessageType kind)
    {
        // The kind is captured by value because the handler outlives the call to route.
        return [this, kind](const httplib::Request& req, httplib::Response& res)
        {
            auto header = [&req](const std::string& name) -> std::optional<std::string>
            {
                // get_header_value returns an empty string for an absent header, so presence is
                // asked first to keep missing and empty apart.
                if (!req.has_header(name.c_str()))
                {
                    return std::nullopt;
                }
                return req.get_header_value(name.c_str());
            };
            Reply reply = Handle(kind, header, req.body);
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType.c_str());
        };
    };
    server.Post(kLoginPath, route(SendMessageType::Login));
    server.Post(kDataPath, route(SendMessageType::Data));
    server.Post(kLogPath, route(SendMessageType::Log));
}

}  // namespace DevServer
