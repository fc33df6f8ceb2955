// LoginService: request checks, token issue and the bounded token memory.
#include "devserver/LoginService.h"

#include <openssl/rand.h>

#include <climits>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/Digest.h"

namespace DevServer
{

namespace
{

LoginService::Result Refuse(Netutils::ErrorCode code, const std::string& message,
                            std::string passThrough = {})
{
    LoginService::Result result;
    result.error.set_code(code);
    result.error.set_message(message);
    result.passThrough = std::move(passThrough);
    return result;
}

// Works whether char is signed or not: bytes from 0x80 up are either negative, so below 0x20, or
// above 0x7E. Either way, non-ASCII UTF-8 names are refused.
bool IsPrintableAscii(const std::string& text)
{
    for (char c : text)
    {
        if (c < 0x20 || c > 0x7E)
        {
            return false;
        }
    }
    return true;
}

}  // namespace

LoginService::Result LoginService::Login(std::span<const uint8_t> request)
{
    Netutils::RawPacket packet;
    // ParseFromArray takes an int, so the size is checked before the cast.
    if (request.size() > static_cast<size_t>(INT_MAX) ||
        !packet.ParseFromArray(request.data(), static_cast<int>(request.size())))
    {
        return Refuse(Netutils::MessageCastError, "The login request is not a netutils.RawPacket.");
    }
    const std::string& passThrough = packet.rawany().passthrough();
    if (packet.rawany().uri() != kLoginUri)
    {
        return Refuse(Netutils::NotImplement, "The login request's rawAny.uri must be \"login\".",
                      passThrough);
    }
    std::string user;
    for (const std::string& entry : packet.metadata())
    {
        // rfind from position 0 is a prefix test. The first such entry decides, even when it is a
        // bare "user=", which leaves the name empty and is refused below.
        if (entry.rfind("user=", 0) == 0)
        {
            user = entry.substr(5);
            break;
        }
    }
    if (user.empty() || user.size() > kMaxUserLength || !IsPrintableAscii(user))
    {
        return Refuse(
            Netutils::Unknown,
            "The login request must name a user: metadata \"user=NAME\", 1 to 64 printable characters.",
            passThrough);
    }

    Result result;
    result.ok = true;
    result.passThrough = passThrough;
    result.reply.add_metadata("user=" + user);
    result.reply.add_metadata("token=" + IssueToken());
    Netutils::RawAny* any = result.reply.mutable_rawany();
    any->set_uri(kAckUri);
    any->set_raw(Netutils::NormalAck().SerializeAsString());
    any->set_passthrough(passThrough);
    return result;
}

bool LoginService::IsToken(const std::string& token) const
{
    std::lock_guard guard(m_Lock);
    return m_Tokens.count(token) != 0;
}

// The token is drawn and encoded before the lock is taken: 16 random bytes become 32 hex digits.
// Throws instead of falling back to weaker randomness when the generator fails.
std::string LoginService::IssueToken()
{
    uint8_t bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The secure random generator failed.");
    }
    std::string token = KTOV_Lumen::Slot::Digest::Hex(bytes, false);
    std::lock_guard guard(m_Lock);
    // m_Tokens answers lookups and m_Order remembers age; both must hold the same tokens, so they
    // change together under the lock. At 4096 tokens the next login drops the oldest, which
    // IsToken then no longer knows.
    if (m_Order.size() >= kMaxTokens)
    {
        // Erased from the set first, while front() still refers to a live string.
        m_Tokens.erase(m_Order.front());
        m_Order.pop_front();
    }
    m_Tokens.insert(token);
    m_Order.push_back(token);
    return token;
}

}  // namespace DevServer
