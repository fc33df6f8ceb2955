// HttpTestSupport: a fixture with a player, a NetworkManager and the signing settings; the
// signature recipes written out again with OpenSSL, apart from the code under test.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/HttpClient.h"
#include "kestrel/online/NetworkManager.h"

namespace OnlineTest
{

// Gives HTTP tests a way to send one request and see which handler ended it, plus a second
// computation of the signatures to compare against. The constants here feed both sides: SetUp
// installs them in DataUtils, and the Ref functions read them directly, so the two must stay in
// step. Make builds a request whose handlers write into the fixture's outcome, and SendAndFinish
// sends it and pumps HttpClient until it ends. The Ref functions take and return raw bytes in
// std::string.
inline const std::string kPublicKey = "Pk!0123456789abc";
inline const std::string kSignPrefix = "ktov";
inline const int64_t kAddend = 1357;
inline const std::string kLogSignText = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C";

inline std::string Str(const std::vector<uint8_t>& b)
{
    return {b.begin(), b.end()};
}
inline std::vector<uint8_t> Vec(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Base64 gives 4 characters for every 3 bytes begun, and EVP_EncodeBlock also writes a terminating
// zero, hence the extra byte. For 16 bytes the buffer is 4 * 6 + 1 = 25 and n is 24, so the resize
// drops the terminator.
inline std::string RefB64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Returns the raw digest, 16 bytes for MD5 or 32 for SHA-256. The explicit length n keeps zero
// bytes inside the digest from ending the string early.
inline std::string RefDigest(const EVP_MD* md, const std::string& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &n, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), n);
}

// Two digits per byte, high half first: 0xAF gives "AF" or "af". The loop variable is unsigned
// because a negative char would index before the digit table.
inline std::string RefHex(const std::string& bytes, bool upper)
{
    static const char* lo = "0123456789abcdef";
    static const char* up = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += (upper ? up : lo)[c >> 4];
        out += (upper ? up : lo)[c & 15];
    }
    return out;
}

// XORs each byte with the key byte at the same position, wrapping every 16 bytes, the length of
// kPublicKey, then base64-encodes the result. A leading '{' (0x7B) meets 'P' (0x50) and becomes
// 0x2B.
inline std::string RefScramble(const std::string& body)
{
    std::string x = body;
    for (size_t i = 0; i < x.size(); ++i) x[i] = char(x[i] ^ kPublicKey[i % 16]);
    return RefB64(x);
}

// The recipes: Login over the scrambled body and the timestamp, Data over offset, token, body
// and offset + addend, Log over the JSON body and the nonce.
inline std::string RefLoginSign(const std::string& body, int64_t t)
{
    // The SHA-256 enters the second hash as its 44 base64 characters, not as 32 raw bytes.
    std::string s1 = RefB64(RefDigest(EVP_sha256(), body));
    return RefB64(RefDigest(EVP_md5(), s1 + kSignPrefix + std::to_string(t)));
}

// The parts are joined with no separators, numbers in decimal. Offset 5, token "T" and body "B"
// hash the text "5TB1362", since 5 + 1357 = 1362.
inline std::string RefDataSign(const std::string& asciiBody, int64_t offset, const std::string& asciiToken)
{
    std::string text = std::to_string(offset) + asciiToken + asciiBody + std::to_string(offset + kAddend);
    return RefB64(RefDigest(EVP_md5(), text));
}

// Here the digests are turned into uppercase hex before base64, unlike the other two recipes. The
// letter case matters: lowercase hex would give a different inner text and so a different
// signature.
inline std::string RefLogSign(const std::string& body, const std::string& nonce)
{
    std::string h1 = RefHex(RefDigest(EVP_md5(), body), true);
    std::string s = RefB64(h1) + kLogSignText + nonce;
    return RefB64(RefHex(RefDigest(EVP_md5(), s), true));
}

// The reply body gzip-compressed, as a server that compresses would send it.
inline std::string Gzip(const std::string& data)
{
    std::vector<uint8_t> packed = VEX::Kestrel::Core::Asset::Gzip::Compress(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    return std::string(packed.begin(), packed.end());
}

// What a request's handlers received.
struct Outcome
{
    // Set by whichever handler runs; the fields that handler does not fill keep their defaults, so
    // status stays 0 unless path is "response".
    bool finished = false;
    std::string path;  // "success", "response", "request"
    int status = 0;
    std::optional<std::vector<uint8_t>> data;
    std::string headers;
    std::string stateName;
    std::string key;
};

// The DataUtils settings are static, so SetUp writes them again before each test instead of
// relying on what an earlier test left.
class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataUtils::SetPublicKey(kPublicKey);
        DataUtils::SetSignPrefix(kSignPrefix);
        DataUtils::SetDataSignAddend(kAddend);
        DataUtils::SetLogSignText(kLogSignText);
        player = std::make_unique<Engine::Player>();
        manager = Engine::GameObject::Create("App")->AddComponent<KTOV_Lumen::Slot::NetworkManager>();
    }

    void TearDown() override { player.reset(); }

    // Builds a request without sending it. Its handlers capture this fixture, so they must not run
    // after the fixture is gone. They share one outcome, which means two requests in flight at
    // once would overwrite each other's result.
    std::shared_ptr<KTOV_Lumen::Slot::KTOV_LumenHTTPRequest> Make(
        KTOV_Lumen::Slot::SendMessageType type, const std::string& body, const std::string& url,
        int64_t offset = 0, const std::string& token = "", std::optional<std::string> rid = std::nullopt,
        bool withCallback = true)
    {
        // Stays an empty function when withCallback is false, which lets a test cover a request
        // that has no success handler.
        KTOV_Lumen::Slot::KTOV_LumenHTTPRequest::LuaSuccessHandler success;
        if (withCallback)
        {
            success = [this](const std::optional<std::vector<uint8_t>>& data, const std::string& headers)
            {
                outcome.finished = true;
                outcome.path = "success";
                outcome.data = data;
                outcome.headers = headers;
            };
        }
        return manager->CreateKTOV_LumenHTTPRequest(
            Vec(body), type, offset, token, rid, success, url,
            [this](const std::string& state, const std::string& key)
            {
                outcome.finished = true;
                outcome.path = "request";
                outcome.stateName = state;
                outcome.key = key;
            },
            [this](int status, const std::string& headers, const std::optional<std::vector<uint8_t>>& data,
                   const std::string& key)
            {
                outcome.finished = true;
                outcome.path = "response";
                outcome.status = status;
                outcome.headers = headers;
                outcome.data = data;
                outcome.key = key;
            },
            "key-1");
    }

    // Sends and pumps the client (waiting on its sockets) until the request is over, at most
    // 10 s; true when it is. Its handlers, if any are called, run in the pump that ends it.
    bool SendAndFinish(const std::shared_ptr<KTOV_Lumen::Slot::KTOV_LumenHTTPRequest>& request)
    {
        // Cleared before sending, or the finished flag of an earlier request would end the loop at
        // once.
        outcome = Outcome();
        request->Send();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool over = false;
        while (!over && std::chrono::steady_clock::now() < deadline)
        {
            KTOV_Lumen::Slot::HttpClient::Pump();
            // A request can end without calling a handler, so an idle client also counts as over.
            // A true result therefore does not prove that outcome was filled; tests check
            // outcome.finished or path for that.
            over = outcome.finished || KTOV_Lumen::Slot::HttpClient::RunningCount() == 0;
            if (!over)
                KTOV_Lumen::Slot::HttpClient::Wait(50);
        }
        return over;
    }

    std::unique_ptr<Engine::Player> player;
    KTOV_Lumen::Slot::NetworkManager* manager = nullptr;
    Outcome outcome;
};

}  // namespace OnlineTest
