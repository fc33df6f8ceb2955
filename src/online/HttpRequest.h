// HttpRequest: one HTTP or HTTPS request of the online services, carried by libcurl and
// finished on the main thread by HttpClient::Pump.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/online/HttpRequestState.h"
#include "kestrel/online/HttpResponse.h"

namespace KTOV_Lumen::Slot
{

// http and https only, redirects too; TLS peers and host names verified. Made, sent and finished
// on the main thread. The finished handler runs once, inside HttpClient::Pump, with the answer or
// null when none arrived (State() then tells why). The client keeps a sent request alive until
// it has finished.
class HttpRequest : public std::enable_shared_from_this<HttpRequest>
{
public:
    using FinishedHandler = std::function<void(HttpRequest& request, const HttpResponse* response)>;

    // Bodies of answers beyond this size end the request with an error.
    static constexpr size_t kMaxResponseBytes = 64u << 20;

    HttpRequest(std::string uri, std::string method, FinishedHandler onFinished);
    virtual ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Uri() const { return m_Uri; }
    const std::string& Method() const { return m_Method; }

    // Headers go out in the order first set; setting a name again (any case) replaces its value
    // in place. Each setter fails with InvalidOperationException once the request was sent.
    void SetHeader(const std::string& name, const std::string& value);
    std::optional<std::string> GetHeader(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return m_Headers; }
    void SetRawData(std::vector<uint8_t> body);
    const std::vector<uint8_t>& RawData() const { return m_Body; }
    void SetKeepAlive(bool keepAlive);
    bool KeepAlive() const { return m_KeepAlive; }
    // Seconds; 0 means none.
    void SetConnectTimeout(double seconds);
    double ConnectTimeout() const { return m_ConnectTimeout; }
    void SetTimeout(double seconds);
    double Timeout() const { return m_Timeout; }
    // Redirects may lead only to https (for requests that carry credentials).
    void SetRedirectsHttpsOnly(bool httpsOnly);
    // Ends the request without sending it: Send then finishes it at the next pump with state
    // Error and this text.
    void Refuse(std::string error);

    // Starts the transfer; a request is sent once (again fails with InvalidOperationException).
    void Send();
    // Stops a running transfer; it finishes at the next pump with state Aborted.
    void Abort();

    HttpRequestState State() const { return m_State; }
    // The failure's text ("" when none).
    const std::string& Exception() const { return m_Error; }
    const HttpResponse* Response() const { return m_Response.get(); }

private:
    friend class HttpClient;

    void CheckNotSent() const;
    // Makes the easy handle; false (with state Error) when libcurl refuses a setting.
    bool Prepare();
    // Called by the client when libcurl is done with the transfer.
    void Complete(CURLcode result);
    void Finish();
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    std::string m_Uri;
    std::string m_Method;
    FinishedHandler m_OnFinished;
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::vector<uint8_t> m_Body;
    bool m_KeepAlive = true;
    double m_ConnectTimeout = 0;
    double m_Timeout = 0;
    bool m_HttpsRedirectsOnly = false;
    std::optional<std::string> m_Refusal;
    bool m_Sent = false;
    HttpRequestState m_State = HttpRequestState::Initial;
    std::string m_Error;

    CURL* m_Easy = nullptr;
    curl_slist* m_HeaderList = nullptr;
    char m_ErrorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<HttpResponse> m_Response;  // filled while the transfer runs
    bool m_BodyTooLarge = false;
};

}  // namespace KTOV_Lumen::Slot
