// DownloadTaskImpl: one web request per transfer; the receive hook appends to the outer buffer,
// which grows to the next power of two when a frame brings more than it holds.
#include "kestrel/framework/asset/engine/DownloadTaskImpl.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine
{

namespace
{

// The first byte position of a Content-Range value "bytes X-Y/Z", or -1.
int64_t RangeStart(const std::string& contentRange)
{
    std::string_view text(contentRange);
    if (!text.starts_with("bytes "))
    {
        return -1;
    }
    text.remove_prefix(6);
    int64_t start = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), start);
    // The end test comes before *end is read, so a value that stops right after its digits is not
    // read past its end.
    if (ec != std::errc() || end == text.data() + text.size() || *end != '-')
    {
        return -1;
    }
    return start;
}

}  // namespace

// The base class works in a span over the owner's m_InnerBuffer, so that vector must not be
// resized or freed while a request can still deliver data.
DownloadTaskImpl::DownloadHandler::DownloadHandler(DownloadTaskImpl* owner)
    : ::Engine::WebRequest::DownloadHandler(std::span<uint8_t>(owner->m_InnerBuffer)), m_Owner(owner)
{
}

bool DownloadTaskImpl::DownloadHandler::ReceiveData(const uint8_t* data, int dataLength)
{
    return m_Owner->ReceiveData(data, dataLength);
}

DownloadTaskImpl::DownloadTaskImpl(float connectTimeout, int lowSpeedTimeout)
    : m_InnerBuffer(InnerBufferSize),
      m_OuterBuffer(InnerBufferSize),
      m_ConnectTimeout(connectTimeout),
      m_LowSpeedTimeout(lowSpeedTimeout)
{
}

DownloadTaskImpl::~DownloadTaskImpl() = default;

// Reads false again once DisposeRequest has run, so a transfer refused for its status shows up in
// ErrorCode and not here.
bool DownloadTaskImpl::IsDone() const
{
    return m_WebRequestAsyncOperation && m_WebRequestAsyncOperation->isDone();
}

int64_t DownloadTaskImpl::RealDownloadedSize() const
{
    return m_WebRequestAsyncOperation ? static_cast<int64_t>(m_WebRequestAsyncOperation->downloadedBytes())
                                      : 0;
}

bool DownloadTaskImpl::ReceiveData(const uint8_t* data, int dataLength)
{
    int64_t status = m_WebRequestAsyncOperation ? m_WebRequestAsyncOperation->responseCode() : 0;
    if (status < 200 || status >= 300)
    {
        return false;  // an error page is not worth receiving; Update reports the status
    }
    // The offset is both the count of unwritten bytes and the place where the next ones go. With
    // 500000 held and 100000 arriving, 600000 are needed, so a 524288-byte buffer is replaced by
    // one of 1048576 and only the 500000 held bytes are copied over.
    size_t needed = static_cast<size_t>(m_OuterBufferOffset) + static_cast<size_t>(dataLength);
    if (m_OuterBuffer.size() < needed)
    {
        std::vector<uint8_t> larger(std::bit_ceil(needed));
        std::memcpy(larger.data(), m_OuterBuffer.data(), static_cast<size_t>(m_OuterBufferOffset));
        m_OuterBuffer = std::move(larger);
    }
    std::memcpy(m_OuterBuffer.data() + m_OuterBufferOffset, data, static_cast<size_t>(dataLength));
    m_OuterBufferOffset += dataLength;
    return true;
}

void DownloadTaskImpl::OnStart(const std::string& urlStr, int64_t startByteIndex)
{
    // Has to come first: it drops any earlier request and zeroes m_StartByteIndex, which is set
    // next.
    OnReset();
    m_StartByteIndex = startByteIndex;
    auto request = std::make_unique<::Engine::WebRequest>(urlStr, "GET");
    request->SetDownloadHandler(std::make_shared<DownloadHandler>(this));
    // The range is open-ended: a start of 1000 sends "bytes=1000-". A start of 0 sends no Range
    // header and asks for the whole file.
    if (startByteIndex > 0)
    {
        request->SetRequestHeader("Range", Core::Utility::Text::Format("bytes={0}-", startByteIndex));
    }
    request->SetConnectTimeout(m_ConnectTimeout);
    request->SetLowSpeedTimeout(m_LowSpeedTimeout);
    request->SendWebRequest();
    m_WebRequestAsyncOperation = std::move(request);
}

void DownloadTaskImpl::CheckResponse()
{
    int64_t status = m_WebRequestAsyncOperation->responseCode();
    // No status has arrived yet; m_ResponseChecked stays false, so the next Update asks again.
    if (status == 0)
    {
        return;
    }
    m_ResponseChecked = true;
    if (m_StartByteIndex > 0 && (status == 200 || status == 416))
    {
        // The whole file again, or a range past the end of what the server has: either way the
        // temp file's bytes do not belong in front of this answer.
        m_DiscardsResumedBytes = true;
    }
    // A 416 to a resumed request sets the discard flag above and also fails here, whereas a 200
    // sets only the flag and carries on receiving.
    if (status < 200 || status >= 300)
    {
        m_ErrorCode = Core::DownloadErrorCode::Web;
        m_ErrorMessage = Core::Utility::Text::Format("HTTP status {0}", status);
        DisposeRequest();
        return;
    }
    // A partial answer must begin at the byte asked for, or its data would be joined at the wrong
    // place. When resuming at 1000, "bytes 1000-4999/5000" passes; a missing or unreadable header
    // counts as -1 and fails.
    if (status == 206)
    {
        auto contentRange = m_WebRequestAsyncOperation->GetResponseHeader("Content-Range");
        int64_t start = contentRange ? RangeStart(*contentRange) : -1;
        if (start != m_StartByteIndex)
        {
            m_ErrorCode = Core::DownloadErrorCode::Web;
            m_ErrorMessage = Core::Utility::Text::Format("Partial answer starts at '{0}' instead of '{1}'",
                                                         contentRange.value_or(""), m_StartByteIndex);
            DisposeRequest();
        }
    }
}

void DownloadTaskImpl::Update(Core::TimeStruct)
{
    // The first error sticks: nothing is examined again until OnReset clears it.
    if (!m_WebRequestAsyncOperation || m_ErrorCode)
    {
        return;
    }
    if (!m_ResponseChecked)
    {
        CheckResponse();
        // CheckResponse may have disposed of the request, so going on would dereference null
        // below.
        if (m_ErrorCode)
        {
            return;
        }
    }
    // Runs after the status check, so a finished request with a bad HTTP status is reported as Web
    // and not as Network.
    if (m_WebRequestAsyncOperation->isDone() &&
        m_WebRequestAsyncOperation->result() != ::Engine::WebRequest::Result::Success)
    {
        m_ErrorCode = Core::DownloadErrorCode::Network;
        m_ErrorMessage = m_WebRequestAsyncOperation->error();
    }
}

void DownloadTaskImpl::WriteDownloadedContent(Core::Stream& stream, int64_t offset, int64_t size)
{
    // Checked before the write, so a bad size leaves both the stream and the buffer untouched.
    if (size < 0 || size > m_OuterBufferOffset)
    {
        throw Core::InvalidOperationException("More bytes asked for than were received.");
    }
    stream.Write(m_OuterBuffer.data(), static_cast<int>(size));
    // Normally everything received is written at once; anything left moves to the front.
    size_t rest = static_cast<size_t>(m_OuterBufferOffset - size);
    // If 300 of 1000 bytes were written, the other 700 move to the front and the next ReceiveData
    // appends at 700. Source and target can overlap, hence memmove.
    if (rest > 0)
    {
        std::memmove(m_OuterBuffer.data(), m_OuterBuffer.data() + size, rest);
    }
    m_OuterBufferOffset = static_cast<int>(rest);
}

// Only the request goes; the error, the flags and the buffered bytes stay readable until OnReset.
void DownloadTaskImpl::DisposeRequest()
{
    m_WebRequestAsyncOperation.reset();
}

void DownloadTaskImpl::OnStop()
{
    DisposeRequest();
}

void DownloadTaskImpl::OnTimeOut()
{
    DisposeRequest();
}

void DownloadTaskImpl::OnDownloadError()
{
    DisposeRequest();
}

void DownloadTaskImpl::OnReset()
{
    m_ErrorCode.reset();
    m_ErrorMessage.clear();
    // Zeroing the offset is enough to forget old bytes; the buffer keeps its grown size for the
    // next transfer.
    m_OuterBufferOffset = 0;
    m_StartByteIndex = 0;
    m_ResponseChecked = false;
    m_DiscardsResumedBytes = false;
    DisposeRequest();
}

}  // namespace VEX::Kestrel::Engine
