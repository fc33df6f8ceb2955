// WebManager: the retry procedure as a coroutine over the engine's web requests.
#include "kestrel/shell/WebManager.h"

#include <strings.h>

#include <exception>
#include <optional>
#include <span>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/shell/Base64.h"
#include "kestrel/shell/CappedBody.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using ::Engine::Debug;
using ::Engine::WebRequest;

// Runs HTTP requests with retries and hands each outcome to a callback. Get and Post wrap the
// request in a generator and pass it through Start to the coroutine Send, which builds a new
// request per attempt, polls it until done, and either delivers the body or waits and tries again.
// The Lua forms only convert the callback and then take the same path. Everything a request needs
// is held in the coroutine's own copies, while the timeout and size limit are read from the
// component for each attempt.
constexpr float kPollInterval = 0.05f;

// Resumes once the unscaled clock has moved on by seconds.
::Engine::WaitUntil Delay(float seconds)
{
    // The end time is fixed here, once; the lambda only compares the clock with it each time it is
    // asked. The sum is kept in double so that adding a short wait to a large clock value is not
    // rounded away.
    const double until = static_cast<double>(::Engine::Time::unscaledTime()) + seconds;
    return ::Engine::WaitUntil{[until]
                               { return static_cast<double>(::Engine::Time::unscaledTime()) >= until; }};
}

WebManager::ResponseCallback LuaResponseCallback(const Script::LuaFunction& fn)
{
    // A nil function becomes an empty callback, which Deliver skips. Otherwise the lambda keeps
    // its own copy of the function, because the answer comes after the Lua call has returned.
    if (!fn)
    {
        return {};
    }
    return [fn](const std::shared_ptr<ResponseData>& response) { fn.Call(response); };
}

bool IsWebUrl(const std::string& url)
{
    return (url.size() > 7 && ::strncasecmp(url.c_str(), "http://", 7) == 0) ||
           (url.size() > 8 && ::strncasecmp(url.c_str(), "https://", 8) == 0);
}

void Deliver(const WebManager::ResponseCallback& callback, const std::shared_ptr<ResponseData>& response)
{
    if (!callback)
    {
        return;
    }
    // An exception from the callback ends here in the log, so it neither breaks the coroutine nor
    // looks like a failed request that should be retried.
    try
    {
        callback(response);
    }
    catch (const std::exception& e)
    {
        Debug::LogException(e);
    }
}

}  // namespace

// WebManager catches and logs what its callback raises itself.
void WebManager::LuaGet(WebManager& web, const std::string& url, const Script::LuaFunction& callback,
                        ResponseType responseType)
{
    web.Get(url, LuaResponseCallback(callback), responseType);
}

void WebManager::LuaPost(WebManager& web, const std::string& url, std::vector<uint8_t> data,
                         const Script::LuaFunction& callback, ResponseType responseType)
{
    web.Post(url, std::move(data), LuaResponseCallback(callback), responseType);
}

void WebManager::Get(const std::string& url, ResponseCallback callback, ResponseType responseType)
{
    Debug::Log("Get = " + UrlForLog(url));
    // The true lets a GET be repeated even after the server has answered with a failure.
    Start(
        url, [url] { return std::make_unique<WebRequest>(url, "GET"); }, true, std::move(callback),
        responseType);
}

void WebManager::Post(const std::string& url, std::vector<uint8_t> data, ResponseCallback callback,
                      ResponseType responseType)
{
    Debug::Log("Post = " + UrlForLog(url));
    Start(
        url,
        [url, data = std::move(data)]
        {
            auto request = std::make_unique<WebRequest>(url, "POST");
            // The lambda is not mutable, so its captured data cannot be moved out and is still
            // complete when a retry calls the generator again.
            request->SetUploadData(data);
            return request;
        },
        false, std::move(callback), responseType);
}

std::string WebManager::UrlForLog(const std::string& url)
{
    std::string shown = VEX::Kestrel::Core::Asset::Url::WithoutUserInfo(url);
    // Whichever mark comes first decides the cut: "a/b?x=1#y" becomes "a/b", and so does
    // "a/b#y?x=1".
    const size_t cut = shown.find_first_of("?#");
    if (cut != std::string::npos)
    {
        shown.resize(cut);
    }
    return shown;
}

void WebManager::Start(const std::string& url, RequestGenerator generator, bool retryAfterAnswer,
                       ResponseCallback callback, ResponseType responseType)
{
    // Send takes its parameters by value, so the coroutine frame owns them; a reference to the
    // caller's url could dangle after the first suspension.
    StartCoroutine(Send(url, std::move(generator), retryAfterAnswer, std::move(callback), responseType));
}

::Engine::Coroutine WebManager::Send(std::string url, RequestGenerator generator, bool retryAfterAnswer,
                                     ResponseCallback callback, ResponseType responseType)
{
    std::optional<std::string> lastError;
    const bool refused = !IsWebUrl(url);
    if (refused)
    {
        lastError = "Only http and https URLs are supported.";
        // The callback comes later, as for every request.
        co_await ::Engine::NextFrame{};
    }
    // A refused URL skips the loop and goes straight to the error delivery at the end. Otherwise
    // five failed attempts wait 1 + 2 + 3 + 5 = 11 seconds in between, on top of the time the
    // requests take.
    for (size_t attempt = 0; attempt < WAIT_TIME_LIST.size() && !refused; ++attempt)
    {
        const int wait = WAIT_TIME_LIST[attempt];
        const bool lastAttempt = attempt + 1 == WAIT_TIME_LIST.size();
        const size_t cap =
            static_cast<size_t>(maxResponseBodySize > 0 ? maxResponseBodySize : kDefaultMaxResponseBodySize);
        // Made inside the loop, so bytes received by a failed attempt do not end up in the next
        // one's body.
        auto body = CappedBody::Make(cap);
        std::unique_ptr<WebRequest> request;
        // Tells a request that was started from one that threw while being built or sent. In the
        // second case request may be null, so everything below tests sent before touching it.
        bool sent = false;
        try
        {
            request = generator();
            request->SetDownloadHandler(body);
            request->SetTimeout(timeout > 0 ? timeout : kDefaultTimeout);
            request->SendWebRequest();
            sent = true;
        }
        catch (const std::exception& e)
        {
            lastError = e.what();
        }
        while (sent && !request->isDone())
        {
            co_await Delay(kPollInterval);
        }

        if (sent && request->result() == WebRequest::Result::Success)
        {
            try
            {
                if (responseType == ResponseType::TEXT)
                {
                    std::string text(body->body.begin(), body->body.end());
                    Debug::Log("response: " + text);
                    Deliver(callback, std::make_shared<ResponseData>(std::move(text)));
                }
                else
                {
                    // The log line needs the bytes, so it comes before the move that empties the
                    // body.
                    Debug::Log("response: " + Base64::Encode(body->body));
                    Deliver(callback, std::make_shared<ResponseData>(std::move(body->body)));
                }
            }
            catch (const std::exception& e)
            {
                Debug::LogException(e);
            }
            // Leaves after a success even if delivering it threw; falling through would send the
            // request again or call the callback a second time.
            co_return;
        }

        bool answered = false;
        if (sent)
        {
            // Response code 0 counts as no answer, which is the one case in which a POST may be
            // repeated.
            answered = request->responseCode() != 0;
            lastError = body->exceeded ? "The response body is larger than " + std::to_string(cap) + " bytes."
                                       : request->error();
        }
        // The same answer would come again for a body over the cap.
        const bool retry = !lastAttempt && !body->exceeded && (!answered || retryAfterAnswer);
        // After a failure with response code 500, a GET goes on to its next attempt, while a POST
        // stops at once. An attempt that threw before it was sent counts as unanswered and is
        // retried for both.
        if (!retry)
        {
            break;
        }
        // lastError is set on every path to this line, by the catch block or by the failed
        // request, so it can be dereferenced.
        Debug::Log("retry wait = " + std::to_string(wait) + "lastError = " + *lastError);
        co_await Delay(static_cast<float>(wait));
        request.reset();
    }
    Debug::Log("error = " + lastError.value_or(""));
    // Reached by a refused URL and by the last failure; the response carries just the error and no
    // body.
    auto response = std::make_shared<ResponseData>();
    response->error = lastError;
    Deliver(callback, response);
}

}  // namespace KTOV_Lumen::Slot
