// WebManager: HTTP GET and POST for Lua, tried up to five times, the result handed over as a ResponseData.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/shell/ResponseData.h"

namespace Engine
{
class WebRequest;
}

namespace KTOV_Lumen::Slot
{

// Get and Post return at once; each request runs as a coroutine of this component and its callback
// (which may be empty) is called exactly once on the main thread: with the body, or with the last
// attempt's error after every attempt failed. Failed attempts are retried after the waits of
// WAIT_TIME_LIST; a POST only when no answer arrived at all, since the server may have acted on
// it. Waits use the unscaled frame clock. A request still running when the game object is
// deactivated or the component destroyed ends with it, without a callback. Main thread only.
class WebManager final : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("timeout", &WebManager::timeout)
            .Field("maxResponseBodySize", &WebManager::maxResponseBodySize)
            .Method("Get", &WebManager::LuaGet)
            .Method("Post", &WebManager::LuaPost);
    }

    enum class ResponseType
    {
        TEXT = 0,        // the body as text
        BYTE_ARRAY = 1,  // the body as bytes
    };

    using ResponseCallback = std::function<void(const std::shared_ptr<ResponseData>& response)>;

    // Seconds waited after a failed attempt before the next; one attempt per entry, and the last
    // entry is never waited.
    static constexpr std::array<int, 5> WAIT_TIME_LIST{1, 2, 3, 5, 8};
    static constexpr int kDefaultTimeout = 30;
    static constexpr int kDefaultMaxResponseBodySize = 64 * 1024 * 1024;

    // Seconds each attempt may take; 0 or less means kDefaultTimeout.
    int timeout = kDefaultTimeout;
    // A body longer than this many bytes fails the request without a retry; 0 or less means
    // kDefaultMaxResponseBodySize.
    int maxResponseBodySize = kDefaultMaxResponseBodySize;

    // Logs "Get = " and the URL without its query, then requests it. Only http and https URLs are
    // sent; any other ends in the callback's error without an attempt.
    void Get(const std::string& url, ResponseCallback callback, ResponseType responseType);
    // The same for a POST whose body is data as given (no content type of its own).
    void Post(const std::string& url, std::vector<uint8_t> data, ResponseCallback callback,
              ResponseType responseType);

    // The URL as logs show it: without user information, query and fragment.
    static std::string UrlForLog(const std::string& url);

private:
    // Lua's forms of Get and Post: the callback is a Lua function (nil for none).
    static void LuaGet(WebManager& web, const std::string& url, const Script::LuaFunction& callback,
                       ResponseType responseType);
    static void LuaPost(WebManager& web, const std::string& url, std::vector<uint8_t> data,
                        const Script::LuaFunction& callback, ResponseType responseType);

    using RequestGenerator = std::function<std::unique_ptr<::Engine::WebRequest>()>;

    void Start(const std::string& url, RequestGenerator generator, bool retryAfterAnswer,
               ResponseCallback callback, ResponseType responseType);
    ::Engine::Coroutine Send(std::string url, RequestGenerator generator, bool retryAfterAnswer,
                             ResponseCallback callback, ResponseType responseType);
};

}  // namespace KTOV_Lumen::Slot
