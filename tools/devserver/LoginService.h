// LoginService: the devserver's login exchange, the same over the TCP channel and over HTTP:
// a RawPacket naming a user in, a RawPacket carrying a fresh session token out.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "kestrel/online/Netutils.h"

namespace DevServer
{

// Request: a netutils.RawPacket whose rawAny.uri is "login" and whose metadata holds
// "user=NAME" (1 to 64 printable ASCII characters); rawAny.passThrough is handed back.
// Answer: a RawPacket with metadata ["user=NAME", "token=TOKEN"] (32 lower-case hex digits from
// the secure generator) and rawAny {uri "netutils.NormalAck", raw: an encoded NormalAck,
// passThrough}. A refused request yields a netutils.ErrorResponse instead: code MessageCastError
// when the bytes are no RawPacket, NotImplement for another uri, Unknown when no user is named.
// Issued tokens are remembered (the newest kMaxTokens) for the Data requests. Safe from any thread.
class LoginService
{
public:
    static constexpr const char* kLoginUri = "login";
    static constexpr const char* kAckUri = "netutils.NormalAck";
    static constexpr const char* kErrorUri = "netutils.ErrorResponse";
    static constexpr size_t kMaxTokens = 4096;
    static constexpr size_t kMaxUserLength = 64;

    struct Result
    {
        bool ok = false;
        Netutils::RawPacket reply;      // when ok
        Netutils::ErrorResponse error;  // when not
        std::string passThrough;        // the request's, for wrapping an error
    };

    Result Login(std::span<const uint8_t> request);
    bool IsToken(const std::string& token) const;

private:
    std::string IssueToken();

    mutable std::mutex m_Lock;
    std::unordered_set<std::string> m_Tokens;
    std::deque<std::string> m_Order;  // oldest first
};

}  // namespace DevServer
