// HttpClient: a process-wide curl multi handle, pumped on the main thread.
#include "kestrel/online/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/HttpRequest.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Moves requests through three lists: Start puts a request in running, a transfer that ends or is
// stopped goes to done, and Pump swaps done into finishing and runs the handlers. A request that
// cannot start goes straight to done, so its handler still runs from a pump and not inside Send.
// The lists share ownership of the requests, which keeps each easy handle alive while the multi
// handle uses it.
struct ClientState
{
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> running;
    std::vector<std::shared_ptr<HttpRequest>> done;
    std::vector<std::shared_ptr<HttpRequest>> finishing;
    bool pumping = false;
    bool hooked = false;
};

// Never destroyed: requests may still be referenced while static objects are torn down.
ClientState& State()
{
    // If this initialiser throws, the next call runs it again; the once_flag then keeps
    // curl_global_init from being repeated.
    static ClientState* state = []
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        auto* made = new ClientState();
        made->multi = curl_multi_init();
        if (made->multi == nullptr)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("libcurl could not make its transfer set.");
        }
        return made;
    }();
    return *state;
}

}  // namespace

void HttpClient::Start(std::shared_ptr<HttpRequest> request)
{
    ClientState& state = State();
    if (!state.hooked)
    {
        state.hooked = true;
        Engine::Player::AddPreUpdateHook([] { HttpClient::Pump(); });
    }
    if (!request->Prepare())
    {
        state.done.push_back(std::move(request));
        return;
    }
    CURLMcode rc = curl_multi_add_handle(state.multi, request->m_Easy);
    if (rc != CURLM_OK)
    {
        request->m_State = HttpRequestState::Error;
        request->m_Error = curl_multi_strerror(rc);
        request->m_Response.reset();
        state.done.push_back(std::move(request));
        return;
    }
    state.running.push_back(std::move(request));
}

void HttpClient::Stop(HttpRequest& request)
{
    ClientState& state = State();
    auto it = std::find_if(state.running.begin(), state.running.end(),
                           [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; });
    if (it == state.running.end())
    {
        return;
    }
    // The easy handle has to leave the multi handle before the request can be destroyed. Moving
    // the request to done lets its handler still run at a later pump.
    curl_multi_remove_handle(state.multi, request.m_Easy);
    request.m_State = HttpRequestState::Aborted;
    request.m_Error = "Request aborted";
    request.m_Response.reset();
    state.done.push_back(std::move(*it));
    state.running.erase(it);
}

void HttpClient::Pump()
{
    ClientState& state = State();
    // A handler run below may call Pump; returning here keeps finishing unchanged while the loop
    // walks it.
    if (state.pumping)
    {
        return;
    }
    state.pumping = true;
    if (!state.running.empty())
    {
        int stillRunning = 0;
        curl_multi_perform(state.multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(state.multi, &queued))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            // Both values are copied first because the message is no longer valid after
            // curl_multi_remove_handle.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            auto it = std::find_if(state.running.begin(), state.running.end(),
                                   [&](const std::shared_ptr<HttpRequest>& r) { return r->m_Easy == easy; });
            curl_multi_remove_handle(state.multi, easy);
            if (it != state.running.end())
            {
                (*it)->Complete(result);
                state.done.push_back(std::move(*it));
                state.running.erase(it);
            }
        }
    }
    // Handlers run after libcurl is left alone, so they may send new requests.
    state.finishing.swap(state.done);
    // A request that a handler sends or aborts lands in running or done, not in finishing, so the
    // loop's iterators stay valid.
    for (auto& request : state.finishing)
    {
        request->Finish();
    }
    state.finishing.clear();
    state.pumping = false;
}

void HttpClient::Wait(int timeoutMs)
{
    ClientState& state = State();
    // Requests in done need a pump, not network activity, so waiting would only delay their
    // handlers.
    if (state.running.empty() || !state.done.empty())
    {
        return;
    }
    curl_multi_poll(state.multi, nullptr, 0, timeoutMs, nullptr);
}

int HttpClient::RunningCount()
{
    ClientState& state = State();
    // Requests in done count because their handlers have yet to run; a batch already swapped into
    // finishing is in neither list.
    return static_cast<int>(state.running.size() + state.done.size());
}

}  // namespace KTOV_Lumen::Slot
