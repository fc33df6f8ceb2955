// HttpRequest: the libcurl easy handle, header and body capture, and the end states.
#include "kestrel/online/HttpRequest.h"

#include <strings.h>

#include <exception>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/HttpClient.h"
#include "kestrel/online/OnlineLog.h"

namespace KTOV_Lumen::Slot
{

using namespace VEX::Kestrel::Core;

// Carries one request from its settings to its end state. The setters only record values until
// Send passes the request to HttpClient, which calls Prepare to build the libcurl handle, Complete
// to turn libcurl's result into a state, and Finish to run the handler. While the transfer runs,
// OnHeader and OnBody fill m_Response through the pointer to this object that Prepare registered.
// A request that fails in Prepare skips Complete but still reaches Finish.
std::string_view ToString(HttpRequestState state)
{
    switch (state)
    {
        case HttpRequestState::Initial:
            return "Initial";
        case HttpRequestState::Processing:
            return "Processing";
        case HttpRequestState::Finished:
            return "Finished";
        case HttpRequestState::Error:
            return "Error";
        case HttpRequestState::Aborted:
            return "Aborted";
        case HttpRequestState::ConnectionTimedOut:
            return "ConnectionTimedOut";
        case HttpRequestState::TimedOut:
            return "TimedOut";
    }
    return "Error";
}

namespace
{

// The lengths are compared first, so strncasecmp gets one length that fits both: "Accept" and
// "accept" match, "Accept" and "Accept-Encoding" do not.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A header made of outside text must not be able to start another header or end the block.
bool IsHeaderSafe(const std::string& text)
{
    // The explicit length 3 keeps the NUL in the search set; without it the string would end
    // before the NUL.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

long Milliseconds(double seconds)
{
    // Adding 0.5 rounds to the nearest millisecond: 0.0007 s becomes 1.2 and is cut to 1. Zero and
    // negative values give 0.
    return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0;
}

}  // namespace

HttpRequest::HttpRequest(std::string uri, std::string method, FinishedHandler onFinished)
    : m_Uri(std::move(uri)), m_Method(std::move(method)), m_OnFinished(std::move(onFinished))
{
}

HttpRequest::~HttpRequest()
{
    // The easy handle goes before the header list because it still points at the list. The
    // client's shared_ptr keeps this destructor from running while the transfer is in the multi
    // handle.
    if (m_Easy != nullptr)
    {
        curl_easy_cleanup(m_Easy);
    }
    curl_slist_free_all(m_HeaderList);
}

void HttpRequest::CheckNotSent() const
{
    if (m_Sent)
    {
        throw InvalidOperationException("The request has been sent already.");
    }
}

void HttpRequest::SetHeader(const std::string& name, const std::string& value)
{
    CheckNotSent();
    if (name.empty() || !IsHeaderSafe(name) || name.find(':') != std::string::npos || !IsHeaderSafe(value))
    {
        throw ArgumentException("A header name or value holds a line break, a NUL or (in the name) a colon.",
                                "name");
    }
    // A repeated name keeps its first spelling and position: setting "X-Key" and then "x-key"
    // leaves one "X-Key" entry with the second value.
    for (auto& header : m_Headers)
    {
        if (SameName(header.first, name))
        {
            header.second = value;
            return;
        }
    }
    m_Headers.emplace_back(name, value);
}

std::optional<std::string> HttpRequest::GetHeader(const std::string& name) const
{
    for (const auto& header : m_Headers)
    {
        if (SameName(header.first, name))
        {
            return header.second;
        }
    }
    return std::nullopt;
}

void HttpRequest::SetRawData(std::vector<uint8_t> body)
{
    // libcurl reads the body straight from m_Body during the transfer, so the vector must not
    // change once the request is sent.
    CheckNotSent();
    m_Body = std::move(body);
}

void HttpRequest::SetKeepAlive(bool keepAlive)
{
    CheckNotSent();
    m_KeepAlive = keepAlive;
}

void HttpRequest::SetConnectTimeout(double seconds)
{
    CheckNotSent();
    m_ConnectTimeout = seconds;
}

void HttpRequest::SetTimeout(double seconds)
{
    CheckNotSent();
    m_Timeout = seconds;
}

void HttpRequest::SetRedirectsHttpsOnly(bool httpsOnly)
{
    CheckNotSent();
    m_HttpsRedirectsOnly = httpsOnly;
}

void HttpRequest::Refuse(std::string error)
{
    // The text is only stored here; Prepare checks it before creating any libcurl handle.
    CheckNotSent();
    m_Refusal = std::move(error);
}

void HttpRequest::Send()
{
    CheckNotSent();
    // Both fields are set before Start, which may replace Processing with Error at once. m_Sent is
    // not reset, so even a failed request cannot be sent again. shared_from_this needs the request
    // to be owned by a shared_ptr.
    m_Sent = true;
    m_State = HttpRequestState::Processing;
    HttpClient::Start(shared_from_this());
}

void HttpRequest::Abort()
{
    // Aborting before Send or after the request has ended does nothing, so an earlier end state is
    // not overwritten.
    if (m_State == HttpRequestState::Processing)
    {
        HttpClient::Stop(*this);
    }
}

bool HttpRequest::Prepare()
{
    if (m_Refusal)
    {
        m_State = HttpRequestState::Error;
        m_Error = *m_Refusal;
        return false;
    }
    // The URL is passed as a C string, which a NUL would cut short, and the method becomes part of
    // the request line, where a line break would start a new line.
    if (m_Uri.find('\0') != std::string::npos || !IsHeaderSafe(m_Method) || m_Method.empty())
    {
        m_State = HttpRequestState::Error;
        m_Error = "The request's URL or method is malformed.";
        return false;
    }
    m_Easy = curl_easy_init();
    if (m_Easy == nullptr)
    {
        m_State = HttpRequestState::Error;
        m_Error = "libcurl could not make a transfer.";
        return false;
    }
    m_Response = std::make_unique<HttpResponse>();
    for (const auto& [name, value] : m_Headers)
    {
        // "Name;" is libcurl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // curl_slist_append copies the text, so the local line may go out of scope.
        m_HeaderList = curl_slist_append(m_HeaderList, line.c_str());
    }
    // No "Expect: 100-continue" round trip for larger bodies.
    m_HeaderList = curl_slist_append(m_HeaderList, "Expect:");

    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value)
    {
        // The first failure stays in rc and later options are skipped, so one check after the last
        // option reports the setting that failed.
        if (rc == CURLE_OK)
        {
            rc = curl_easy_setopt(m_Easy, option, value);
        }
    };
    set(CURLOPT_URL, m_Uri.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, m_HttpsRedirectsOnly ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    set(CURLOPT_PRIVATE, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_ConnectTimeout));
    set(CURLOPT_TIMEOUT_MS, Milliseconds(m_Timeout));
    set(CURLOPT_FORBID_REUSE, m_KeepAlive ? 0L : 1L);
    // libcurl copies this string, so the local encoding need not outlive the block.
    if (auto encoding = GetHeader("Accept-Encoding"))
    {
        // With the header also in the list, libcurl sends ours (in its place) and still decodes
        // the compressed answers it asked for.
        set(CURLOPT_ACCEPT_ENCODING, encoding->c_str());
    }
    // A body set on a GET request is not sent, since only the other branch attaches m_Body.
    if (m_Method == "GET")
    {
        set(CURLOPT_HTTPGET, 1L);
    }
    else
    {
        if (m_Method == "POST")
        {
            set(CURLOPT_POST, 1L);
        }
        else
        {
            set(CURLOPT_CUSTOMREQUEST, m_Method.c_str());
        }
        // An empty POST still sets size 0 and an empty string; otherwise libcurl would ask its
        // read callback for the body. The explicit size lets a body hold NUL bytes. Other methods
        // get these options only when there is a body.
        if (m_Method == "POST" || !m_Body.empty())
        {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
            set(CURLOPT_POSTFIELDS, m_Body.empty() ? "" : reinterpret_cast<const char*>(m_Body.data()));
        }
    }
    set(CURLOPT_HTTPHEADER, m_HeaderList);
    if (rc != CURLE_OK)
    {
        m_State = HttpRequestState::Error;
        m_Error = curl_easy_strerror(rc);
        return false;
    }
    return true;
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<HttpRequest*>(self);
    // The data has no terminating NUL, so the length must be given. Each return gives the full
    // count, since any other value makes libcurl end the transfer.
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    {
        line.pop_back();
    }
    if (line.rfind("HTTP/", 0) == 0)
    {
        // A new status line: a redirect or an interim answer came before; keep the last only.
        request->m_Response->Headers.clear();
        return size * count;
    }
    size_t colon = line.find(':');
    // The blank line that ends the header block is empty by now and leaves here, as does a line
    // without a name.
    if (colon == std::string::npos || colon == 0)
    {
        return size * count;
    }
    std::string name = line.substr(0, colon);
    // Blanks around the value are dropped: "Set-Cookie:  a=1 " gives the name "Set-Cookie" and the
    // value "a=1". A value of blanks alone becomes empty.
    size_t start = line.find_first_not_of(" \t", colon + 1);
    std::string value = start == std::string::npos ? "" : line.substr(start);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
    {
        value.pop_back();
    }
    // Repeated names are gathered, so two Set-Cookie lines make one entry with two values.
    for (auto& header : request->m_Response->Headers)
    {
        if (SameName(header.first, name))
        {
            header.second.push_back(std::move(value));
            return size * count;
        }
    }
    request->m_Response->Headers.push_back({std::move(name), {std::move(value)}});
    return size * count;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    auto& body = request->m_Response->Data;
    // The check comes before the insert, so Data cannot pass the limit: exactly 67108864 bytes are
    // accepted, one more ends the transfer.
    if (body.size() + n > kMaxResponseBytes)
    {
        request->m_BodyTooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    return n;
}

void HttpRequest::Complete(CURLcode result)
{
    if (result == CURLE_OK)
    {
        long status = 0;
        curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &status);
        m_Response->StatusCode = static_cast<int>(status);
        m_State = HttpRequestState::Finished;
        return;
    }
    m_Response.reset();
    // Tested before the libcurl result, which would only report a write error and not the reason
    // for it.
    if (m_BodyTooLarge)
    {
        m_State = HttpRequestState::Error;
        m_Error = "The answer is larger than the client accepts.";
        return;
    }
    if (result == CURLE_OPERATION_TIMEDOUT)
    {
        // Connected means the TCP connection and, for https, the TLS handshake stood.
        curl_off_t connected = 0;
        curl_off_t tls = 0;
        curl_easy_getinfo(m_Easy, CURLINFO_CONNECT_TIME_T, &connected);
        curl_easy_getinfo(m_Easy, CURLINFO_APPCONNECT_TIME_T, &tls);
        bool https = m_Uri.size() >= 8 && ::strncasecmp(m_Uri.c_str(), "https://", 8) == 0;
        // For an https URL, a connect time of 30000 with a TLS time of 0 gives ConnectionTimedOut;
        // for plain http the same numbers give TimedOut.
        m_State = (connected == 0 || (https && tls == 0)) ? HttpRequestState::ConnectionTimedOut
                                                          : HttpRequestState::TimedOut;
    }
    else
    {
        m_State = HttpRequestState::Error;
    }
    // The error buffer holds the more detailed text but may be empty, so the general text for the
    // code stands in.
    m_Error = m_ErrorBuffer[0] != '\0' ? std::string(m_ErrorBuffer) : std::string(curl_easy_strerror(result));
}

void HttpRequest::Finish()
{
    if (!m_OnFinished)
    {
        return;
    }
    // Taking the handler out of the member releases what it captured when Finish returns, even a
    // shared_ptr to this request that would otherwise keep it alive.
    FinishedHandler handler = std::move(m_OnFinished);
    try
    {
        handler(*this, m_State == HttpRequestState::Finished ? m_Response.get() : nullptr);
    }
    catch (const std::exception& e)
    {
        Networks::OnlineLog::Error(std::string("[HttpRequest Finish] the finished handler failed: ") +
                                   e.what());
    }
    catch (...)
    {
        Networks::OnlineLog::Error("[HttpRequest Finish] the finished handler failed.");
    }
}

}  // namespace KTOV_Lumen::Slot
