// WebRequest: libcurl easy handles on one multi handle, advanced without blocking by Pump on the
// main thread, so every callback and completion happens there.
#include "kestrel/engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Player.h"

namespace Engine
{

namespace
{

// libcurl's receive buffer: large blocks keep the per-block work low on fast transfers.
constexpr long kReceiveBufferSize = 256 * 1024;

// Shared by all requests: one multi handle, plus queues for work asked for while
// curl_multi_perform runs. SendWebRequest and Detach fill the queues when inPerform is set, and
// Pump empties them once libcurl has returned.
struct MultiState
{
    CURLM* multi = nullptr;
    // Requests sent but not done, those waiting in pendingAdds included. SendWebRequest raises it;
    // Complete or Detach lowers it, once per request.
    int inFlight = 0;
    // libcurl refuses multi calls from inside its callbacks; what a callback asks for waits here.
    bool inPerform = false;
    std::vector<CURL*> pendingAdds;
    std::vector<CURL*> pendingRemovals;
};

// Made on first use and kept for the process: requests may outlive any one player.
MultiState& Multi()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static MultiState* state = []
    {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            throw EngineException("WebRequest: libcurl could not be initialised.");
        }
        auto* s = new MultiState();
        s->multi = curl_multi_init();
        if (s->multi == nullptr)
        {
            throw EngineException("WebRequest: libcurl could not be initialised.");
        }
        // Every frame moves the transfers on before the behaviours run.
        Player::AddPreUpdateHook([] { WebRequest::Pump(); });
        return s;
    }();
    return *state;
}

std::string ToLower(std::string_view text)
{
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, so each char goes in as unsigned.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The handle has to leave the multi handle before it is cleaned up. Callers free the header list
// only afterwards, because libcurl uses that list without copying it.
void RemoveAndClean(MultiState& m, CURL* easy)
{
    curl_multi_remove_handle(m.multi, easy);
    curl_easy_cleanup(easy);
}

}  // namespace

// What libcurl points to while the request runs. It is separate from WebRequest so that it can
// outlive it: Detach may leave it to Pump, which frees it after the perform.
struct WebRequest::Transfer
{
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Cleared when the request lets go of a transfer that libcurl still runs (inside a callback).
    WebRequest* owner = nullptr;
};

WebRequest::DownloadHandler::DownloadHandler(std::span<uint8_t> buffer) : m_Buffer(buffer)
{
    // With an empty buffer Deliver would copy 0 bytes per round and loop forever.
    if (m_Buffer.empty())
    {
        throw EngineException("DownloadHandler: the receive buffer must not be empty.");
    }
}

bool WebRequest::DownloadHandler::Deliver(const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        // A block larger than the buffer is passed on in pieces: 10 bytes through a 4-byte buffer
        // arrive as 4, 4 and 2. Each piece overwrites the one before, so ReceiveData must use or
        // copy its data before returning.
        size_t n = std::min(size, m_Buffer.size());
        std::memcpy(m_Buffer.data(), data, n);
        if (!ReceiveData(m_Buffer.data(), static_cast<int>(n)))
        {
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

WebRequest::WebRequest(std::string url, std::string method)
    : m_Url(std::move(url)), m_Method(std::move(method))
{
    if (m_Method.empty())
    {
        throw EngineException("WebRequest: the method must not be empty.");
    }
}

WebRequest::~WebRequest()
{
    Detach();
}

// Settings are handed to libcurl at send time, so a later change would not reach the running
// transfer, and replacing the body would free memory libcurl still reads.
void WebRequest::EnsureNotSent() const
{
    if (m_Sent)
    {
        throw EngineException("WebRequest: the request has already been sent.");
    }
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value)
{
    EnsureNotSent();
    // A line break would start another header line, and a null byte would cut the text short at
    // c_str().
    auto bad = [](const std::string& s)
    { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; };
    if (name.empty() || name.find(':') != std::string::npos || bad(name) || bad(value))
    {
        throw EngineException("WebRequest: invalid request header '" + name + "'.");
    }
    m_RequestHeaders.emplace_back(name, value);
}

void WebRequest::SetUploadData(std::vector<uint8_t> body)
{
    EnsureNotSent();
    m_UploadData = std::move(body);
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler)
{
    EnsureNotSent();
    m_Handler = std::move(handler);
}

void WebRequest::SetTimeout(double seconds)
{
    EnsureNotSent();
    m_Timeout = seconds > 0 ? seconds : 0;
}

void WebRequest::SetConnectTimeout(double seconds)
{
    EnsureNotSent();
    m_ConnectTimeout = seconds > 0 ? seconds : 0;
}

void WebRequest::SetLowSpeedTimeout(int seconds, int bytesPerSecond)
{
    EnsureNotSent();
    m_LowSpeedTime = seconds > 0 ? seconds : 0;
    // A rate of 0 or less becomes 1, because no transfer can be slower than 0 bytes per second.
    m_LowSpeedLimit = bytesPerSecond > 0 ? bytesPerSecond : 1;
}

void WebRequest::SetRedirectLimit(int limit)
{
    EnsureNotSent();
    // 20 becomes 5 and -1 becomes 0; libcurl itself would read -1 as no limit.
    m_RedirectLimit = std::clamp<long>(limit, 0, MaxRedirects);
}

// Copies the settings onto a new easy handle and queues it without waiting for the network.
// m_Transfer, m_Sent and inFlight change last, so a request whose sending threw still counts as
// unsent and can be sent again.
void WebRequest::SendWebRequest()
{
    EnsureNotSent();
    MultiState& m = Multi();

    auto transfer = std::make_unique<Transfer>();
    transfer->owner = this;
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        throw EngineException("WebRequest: libcurl could not make a request.");
    }
    transfer->easy = easy;
    for (const auto& [name, value] : m_RequestHeaders)
    {
        // libcurl sends "Name;" as a header with an empty value, whereas "Name:" with nothing
        // after it would remove the header.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure the old list is still intact and has to be freed, so the new head is kept
        // apart until it is known to be valid.
        curl_slist* next = curl_slist_append(transfer->headers, line.c_str());
        if (next == nullptr)
        {
            curl_slist_free_all(transfer->headers);
            curl_easy_cleanup(easy);
            throw EngineException("WebRequest: out of memory for request headers.");
        }
        transfer->headers = next;
    }

    curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
    // Lets Pump get from an easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only the web: no file://, ftp:// or other schemes, neither asked for nor reached by redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_RedirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, m_RedirectLimit);
    // Checks the certificate chain; the value 2 below also requires the certificate to match the
    // host name.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback never goes through a proxy taken from the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    if (transfer->headers != nullptr)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }

    // GET and HEAD leave m_UploadData unsent; the other methods pass it on below.
    if (m_Method == "GET")
    {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    else if (m_Method == "HEAD")
    {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }
    else
    {
        // POSTFIELDS makes libcurl send a POST, and CUSTOMREQUEST replaces just the method name. A
        // PUT therefore sends its body as a POST would, and a DELETE without data sends none.
        if (m_Method != "POST")
        {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
        }
        if (m_UploadData || m_Method == "POST")
        {
            static const char kEmpty[] = "";
            const char* body = m_UploadData && !m_UploadData->empty()
                                   ? reinterpret_cast<const char*>(m_UploadData->data())
                                   : kEmpty;
            // The explicit size lets the body contain null bytes, which would otherwise end it.
            // libcurl keeps the pointer set below rather than a copy, so m_UploadData must stay in
            // place while the transfer runs.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(m_UploadData ? m_UploadData->size() : 0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        }
    }

    if (m_Timeout > 0)
    {
        // At least 1 ms: 0.0004 seconds would truncate to 0, which libcurl takes as no limit.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(m_Timeout * 1000)));
    }
    if (m_ConnectTimeout > 0)
    {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         std::max(1L, static_cast<long>(m_ConnectTimeout * 1000)));
    }
    if (m_LowSpeedTime > 0)
    {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_LowSpeedTime));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_LowSpeedLimit));
    }

    // Sent from inside a callback, so Pump adds the handle after the perform.
    if (m.inPerform)
    {
        m.pendingAdds.push_back(easy);
    }
    else if (curl_multi_add_handle(m.multi, easy) != CURLM_OK)
    {
        curl_slist_free_all(transfer->headers);
        curl_easy_cleanup(easy);
        throw EngineException("WebRequest: libcurl refused the request.");
    }
    m_Transfer = std::move(transfer);
    m_Sent = true;
    ++m.inFlight;
}

void WebRequest::Abort()
{
    if (!m_Sent || m_Done)
    {
        return;
    }
    // Must come before m_Done is set, because Detach lowers inFlight only for a request that is
    // not done.
    Detach();
    m_Done = true;
    m_Result = Result::ConnectionError;
    m_Error = "Request aborted";
}

// Lets go of libcurl's side of a request still in flight.
void WebRequest::Detach()
{
    if (!m_Transfer)
    {
        return;
    }
    MultiState& m = Multi();
    CURL* easy = m_Transfer->easy;
    if (m.inPerform)
    {
        // libcurl may still call this transfer's callbacks in the current Pump; they now find no
        // owner and stop it. The handle goes once libcurl has returned.
        m_Transfer->owner = nullptr;
        m.pendingRemovals.push_back(easy);
        // A request sent and dropped within the same perform must leave this queue, or Pump would
        // add a handle it has just freed.
        auto it = std::find(m.pendingAdds.begin(), m.pendingAdds.end(), easy);
        if (it != m.pendingAdds.end())
        {
            m.pendingAdds.erase(it);
        }
        m_Transfer.release();  // freed with its handle after the perform
    }
    else
    {
        RemoveAndClean(m, easy);
        curl_slist_free_all(m_Transfer->headers);
        m_Transfer.reset();
    }
    if (!m_Done)
    {
        --m.inFlight;
    }
}

// libcurl's body callback. Returning fewer bytes than were offered ends the transfer with
// CURLE_WRITE_ERROR, which is how a detached request or a refusing handler stops it.
size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<Transfer*>(self);
    WebRequest* request = transfer->owner;
    size_t total = size * count;
    if (request == nullptr)
    {
        return 0;
    }
    // Body bytes belong to the final answer: libcurl passes on no interim or redirect body.
    request->PublishAnswer();
    if (request->m_Handler)
    {
        if (!request->m_Handler->Deliver(reinterpret_cast<const uint8_t*>(data), total))
        {
            // Tells Complete that this write error is the handler's refusal, not a connection
            // failure.
            request->m_HandlerRefused = true;
            return 0;
        }
    }
    else
    {
        request->m_Data.insert(request->m_Data.end(), data, data + total);
    }
    request->m_DownloadedBytes += total;
    return total;
}

// Called by libcurl for each header line, including the status line and the closing blank one,
// which has no colon and is skipped. Lines collect in the pending fields until PublishAnswer takes
// them over.
size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<Transfer*>(self);
    WebRequest* request = transfer->owner;
    size_t total = size * count;
    if (request == nullptr)
    {
        return 0;
    }
    std::string_view line(data, total);
    if (line.starts_with("HTTP/"))
    {
        // A new answer begins (after a redirect or an interim status): its headers replace the old.
        request->m_PendingHeaders.clear();
        request->m_PendingStatusLine = std::string(Trim(line));
        // In "HTTP/1.1 200 OK" the text after the first space is "200 OK", and from_chars stops
        // after 200. Without a number the code stays 0 and PublishAnswer does nothing.
        size_t space = line.find(' ');
        int64_t code = 0;
        if (space != std::string_view::npos)
        {
            std::string_view rest = line.substr(space + 1);
            std::from_chars(rest.data(), rest.data() + rest.size(), code);
        }
        request->m_PendingCode = code;
        return total;
    }
    size_t colon = line.find(':');
    // The first colon splits the line, so a value such as "localhost:80" stays whole.
    if (colon != std::string_view::npos)
    {
        request->m_PendingHeaders[ToLower(Trim(line.substr(0, colon)))] =
            std::string(Trim(line.substr(colon + 1)));
    }
    return total;
}

// Called for each body block and again by Complete, but takes effect once. Header lines that
// follow the body stay in the pending fields and do not change the published answer.
void WebRequest::PublishAnswer()
{
    if (m_Published || m_PendingCode == 0)
    {
        return;
    }
    m_Published = true;
    m_ResponseCode = m_PendingCode;
    m_StatusLine = std::move(m_PendingStatusLine);
    m_ResponseHeaders = std::move(m_PendingHeaders);
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const
{
    auto it = m_ResponseHeaders.find(ToLower(name));
    if (it == m_ResponseHeaders.end())
    {
        return std::nullopt;
    }
    return it->second;
}

// Called by Pump outside the perform, so the handle can be removed at once. libcurl reports
// CURLE_OK for any complete answer, hence the status check: 404 is a ProtocolError with an error
// such as "HTTP/1.1 404 Not Found", while a 302 under a redirect limit of 0 is a Success.
void WebRequest::Complete(int curlCode)
{
    MultiState& m = Multi();
    if (curlCode == CURLE_OK)
    {
        // A body-less final answer (HEAD, 204, an empty file) is known only now; a transfer that
        // failed between answers has none.
        PublishAnswer();
    }
    if (curlCode == CURLE_OK)
    {
        if (m_ResponseCode >= 400)
        {
            m_Result = Result::ProtocolError;
            m_Error = m_StatusLine.empty() ? "HTTP " + std::to_string(m_ResponseCode) : m_StatusLine;
        }
        else
        {
            m_Result = Result::Success;
        }
    }
    else if (curlCode == CURLE_WRITE_ERROR && m_HandlerRefused)
    {
        m_Result = Result::DataProcessingError;
        m_Error = "The download handler stopped receiving data.";
    }
    else
    {
        m_Result = Result::ConnectionError;
        // Has to be read before the transfer is freed below. libcurl leaves the buffer empty when
        // it has no detail, and the general text for the code is used instead.
        m_Error = m_Transfer->errorBuffer[0] != '\0'
                      ? std::string(m_Transfer->errorBuffer)
                      : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    }
    m_Done = true;
    --m.inFlight;
    RemoveAndClean(m, m_Transfer->easy);
    curl_slist_free_all(m_Transfer->headers);
    m_Transfer.reset();
}

// One step for all requests, in order: run libcurl and its callbacks, free transfers dropped
// meanwhile, add those sent meanwhile, then complete the ones that ended.
void WebRequest::Pump()
{
    MultiState& m = Multi();
    if (m.inPerform)
    {
        return;  // called from a callback of this very pump
    }
    int running = 0;
    m.inPerform = true;
    curl_multi_perform(m.multi, &running);
    m.inPerform = false;

    for (CURL* easy : m.pendingRemovals)
    {
        // Detach released its pointer, so the handle's private field is the last way to the
        // Transfer and must be read before the handle is freed.
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        RemoveAndClean(m, easy);
        if (transfer != nullptr)
        {
            curl_slist_free_all(transfer->headers);
            delete transfer;
        }
    }
    m.pendingRemovals.clear();
    for (CURL* easy : m.pendingAdds)
    {
        curl_multi_add_handle(m.multi, easy);
    }
    m.pendingAdds.clear();

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left))
    {
        if (msg->msg != CURLMSG_DONE)
        {
            continue;
        }
        // Handle and result are copied out first, because msg is no longer valid once Complete
        // removes the handle.
        CURL* easy = msg->easy_handle;
        int result = msg->data.result;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        if (transfer != nullptr && transfer->owner != nullptr)
        {
            transfer->owner->Complete(result);
        }
    }
}

void WebRequest::WaitForNetwork(int timeoutMs)
{
    MultiState& m = Multi();
    // Without a transfer the poll would just sleep out its timeout, and libcurl refuses to be
    // polled from inside its callbacks.
    if (m.inFlight == 0 || m.inPerform)
    {
        return;
    }
    int fds = 0;
    // This only waits; a Pump must follow to move the transfers. A negative timeout becomes 0
    // because libcurl rejects it.
    curl_multi_poll(m.multi, nullptr, 0, std::max(0, timeoutMs), &fds);
}

int WebRequest::InFlightCount()
{
    return Multi().inFlight;
}

}  // namespace Engine
