// KTOV_LumenHTTPRequest: a game-server HTTP request: the client's request plus the Lua success
// handler, a free text slot for the scripts, its URL and its kind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/online/HttpRequest.h"
#include "kestrel/online/SendMessageType.h"

namespace KTOV_Lumen::Slot
{

// Made by NetworkManager::CreateKTOV_LumenHTTPRequest; the scripts send it.
class KTOV_LumenHTTPRequest : public HttpRequest
{
public:
    // (reply data, or nothing for an empty reply; headers text).
    using LuaSuccessHandler =
        std::function<void(const std::optional<std::vector<uint8_t>>& data, const std::string& headers)>;

    KTOV_LumenHTTPRequest(std::string uri, std::string method, FinishedHandler onFinished)
        : HttpRequest(std::move(uri), std::move(method), std::move(onFinished))
    {
    }

    LuaSuccessHandler LuaCallback;
    std::string jsonString;
    std::string url;
    SendMessageType messageType = SendMessageType::Login;
};

}  // namespace KTOV_Lumen::Slot
