// NetworkManager: the app root's component for the game server's HTTP endpoints: builds signed
// Login, Data and Log requests and hands their replies to Lua.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/ScriptBehaviour.h"
#include "online/KTOV_LumenHTTPRequest.h"
#include "online/SendMessageType.h"

namespace KTOV_Lumen::Slot
{

// The keys and texts mixed into bodies and signatures are deployment settings (DataUtils). The
// body scrambling is what the game server speaks, not protection: confidentiality needs TLS. The
// component neither sends, retries nor queues: the scripts send the request it returns, and its
// handlers run on the main thread when the HTTP client finishes it. Main thread only.
class NetworkManager : public Engine::ScriptBehaviour
{
public:
    // (request-state name "Error", "Aborted", "ConnectionTimedOut" or "TimedOut"; request key).
    using RequestFailureHandler = std::function<void(const std::string& stateName, const std::string& requestKey)>;
    // (status, headers text, reply data or nothing, request key).
    using ResponseFailureHandler =
        std::function<void(int statusCode, const std::string& headers, const std::optional<std::vector<uint8_t>>& data,
                           const std::string& requestKey)>;

    static constexpr double kConnectTimeoutSeconds = 10;
    static constexpr double kRequestTimeoutSeconds = 10;

    // A new, unsent POST to url, with body and headers for the kind. A request that carries a
    // "Token" must go over https unless url names a loopback host; otherwise it is refused: once
    // sent it reaches requestFailure with "Error". Its redirects may lead only to https.
    std::shared_ptr<KTOV_LumenHTTPRequest> CreateKTOV_LumenHTTPRequest(
        std::vector<uint8_t> bytes, SendMessageType type, int64_t offset, const std::string& token,
        const std::optional<std::string>& rid, KTOV_LumenHTTPRequest::LuaSuccessHandler callback,
        const std::string& url, RequestFailureHandler requestFailure, ResponseFailureHandler responseFailure,
        const std::string& requestKey);

    // Milliseconds since 1970-01-01 00:00:00 UTC, rounded to the nearest millisecond.
    static int64_t GetTimeStamp();
    // A copy of the bytes XOR PUBLIC_KEY, as the ASCII bytes of its standard Base64 text.
    static std::vector<uint8_t> EncryptData(std::span<const uint8_t> bytes);
    // The reverse; nothing for empty input; FormatException when the bytes are not Base64.
    static std::optional<std::vector<uint8_t>> DecryptData(std::span<const uint8_t> bytes);
    static std::string GetLoginSign(std::span<const uint8_t> data, int64_t time);
    static std::string GetDataSign(std::span<const uint8_t> data, int64_t offset, const std::string& token);
    static std::string GetLogSign(std::span<const uint8_t> data, const std::string& nonce);
    // name + "#" + first value + ";" for each header, in the client's order.
    static std::string GetStrHeaders(const std::vector<std::pair<std::string, std::vector<std::string>>>& headers);
    // 64 upper-case hex digits.
    static std::string ToSha256Str(std::span<const uint8_t> bytes);
    // Hex text (digits and lower-case a-f) to bytes to Base64; "" for an odd length.
    static std::string ToKtovBase64(const std::string& data);
    // One byte from the two characters at index; characters other than 0-9 and a-f are skipped.
    // An index without two characters after it fails for "index".
    static uint8_t Hex2Char(const std::string& bytes, int index);

    // Scene settings the scripts read and write; the component does not use them itself.
    float networkSlowThrehold = 3;
    float timeoutThrehold = 10;

private:
    static std::string MakeNonce(int64_t timestamp);
    static void OnRequestFinished(KTOV_LumenHTTPRequest& request, const HttpResponse* response,
                                  const RequestFailureHandler& requestFailure,
                                  const ResponseFailureHandler& responseFailure, const std::string& requestKey);
};

}  // namespace KTOV_Lumen::Slot
