// WebRequest: one HTTP request of the engine, carried by libcurl and completed on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

// An HTTP or HTTPS request (at most MaxRedirects redirects followed, only to http and https; TLS
// peers verified).
// Made, sent, read and destroyed on the main thread; Pump moves every sent request forward.
class WebRequest
{
public:
    enum class Result
    {
        InProgress,
        Success,
        ConnectionError,      // no answer: refused, cut, timed out, TLS refused, aborted
        ProtocolError,        // an answer with an HTTP status of 400 or more
        DataProcessingError,  // the download handler refused the data
    };

    // Receives the body block by block, on the main thread inside Pump. Each block is copied into
    // the buffer given at construction (which must outlive the handler) before ReceiveData sees it.
    class DownloadHandler
    {
    public:
        explicit DownloadHandler(std::span<uint8_t> buffer);
        virtual ~DownloadHandler() = default;

        DownloadHandler(const DownloadHandler&) = delete;
        DownloadHandler& operator=(const DownloadHandler&) = delete;

    protected:
        // dataLength bytes at the start of data (the handler's buffer); false stops the transfer.
        virtual bool ReceiveData(const uint8_t* data, int dataLength) = 0;

    private:
        friend class WebRequest;
        bool Deliver(const uint8_t* data, size_t size);

        std::span<uint8_t> m_Buffer;
    };

    // method is "GET", "POST" or another HTTP method name.
    static constexpr long MaxRedirects = 5;

    explicit WebRequest(std::string url, std::string method = "GET");
    // Abandons a transfer still running.
    ~WebRequest();

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return m_Url; }
    const std::string& method() const { return m_Method; }

    // Settings; each fails with EngineException once the request has been sent.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // The request body (a POST's form or payload).
    void SetUploadData(std::vector<uint8_t> body);
    // Without a handler the body is kept in memory (data()).
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
    // Whole-request limit in seconds; 0 is none.
    void SetTimeout(double seconds);
    // Limit on connecting (name lookup, TCP and TLS) in seconds; 0 is libcurl's default.
    void SetConnectTimeout(double seconds);
    // Fails the request when fewer than bytesPerSecond arrive for `seconds` whole seconds; 0 is off.
    void SetLowSpeedTimeout(int seconds, int bytesPerSecond = 1);

    // Redirects followed at most (the engine's redirect limit), 0 to MaxRedirects; with 0 a
    // redirect answer is the final one.
    void SetRedirectLimit(int limit);

    // Starts the transfer; it advances in Pump. A request is sent once.
    void SendWebRequest();
    // Stops a running transfer: the request becomes done with a connection error "Request aborted".
    void Abort();

    bool isDone() const { return m_Done; }
    Result result() const { return m_Result; }
    // The final answer's HTTP status: 0 until its body begins or the request ends, so an interim
    // (1xx) or followed redirect (3xx) answer never shows here.
    int64_t responseCode() const { return m_ResponseCode; }
    // A header of the final answer, by case-insensitive name; the last one when repeated.
    std::optional<std::string> GetResponseHeader(const std::string& name) const;
    // Body bytes handed to the download handler (or kept in memory) so far.
    uint64_t downloadedBytes() const { return m_DownloadedBytes; }
    // Empty while in progress and on success; otherwise why the request failed.
    const std::string& error() const { return m_Error; }
    // The body when no download handler was set.
    const std::vector<uint8_t>& data() const { return m_Data; }
    std::string text() const { return std::string(m_Data.begin(), m_Data.end()); }

    // Advances every sent request without blocking and completes those that ended. The player
    // calls it before each frame's update; a test that drives a loop of its own may call it too.
    static void Pump();
    // Blocks until a sent request has network activity or timeoutMs passes; returns at once when
    // nothing is in flight. For loops that must not spin while waiting on the network.
    static void WaitForNetwork(int timeoutMs);
    // Requests sent and not yet done.
    static int InFlightCount();

private:
    struct Transfer;

    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    void Complete(int curlCode);
    // Makes the answer whose headers came last the final one.
    void PublishAnswer();
    void Detach();
    void EnsureNotSent() const;

    std::string m_Url;
    std::string m_Method;
    std::vector<std::pair<std::string, std::string>> m_RequestHeaders;
    std::optional<std::vector<uint8_t>> m_UploadData;
    std::shared_ptr<DownloadHandler> m_Handler;
    double m_Timeout = 0;
    double m_ConnectTimeout = 0;
    int m_LowSpeedTime = 0;
    int m_LowSpeedLimit = 1;
    long m_RedirectLimit = MaxRedirects;

    std::unique_ptr<Transfer> m_Transfer;  // libcurl's side while the request is in flight
    bool m_Sent = false;
    bool m_Done = false;
    bool m_HandlerRefused = false;
    Result m_Result = Result::InProgress;
    int64_t m_ResponseCode = 0;
    std::string m_StatusLine;
    std::map<std::string, std::string> m_ResponseHeaders;  // keys in lower case
    bool m_Published = false;
    // The answer being read; libcurl may still go on to another (after a 1xx or a redirect).
    int64_t m_PendingCode = 0;
    std::string m_PendingStatusLine;
    std::map<std::string, std::string> m_PendingHeaders;
    uint64_t m_DownloadedBytes = 0;
    std::string m_Error;
    std::vector<uint8_t> m_Data;
};

}  // namespace Engine
