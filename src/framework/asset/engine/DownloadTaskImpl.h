// DownloadTaskImpl: the download module's transport over the engine's web request: a GET, ranged
// when resuming, whose bytes collect in a growable buffer until the task writes them out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/IDownloadTaskImpl.h"

namespace VEX::Kestrel::Engine
{

// Main thread only. An answer with a status outside 2xx fails with Web and its body is never
// kept; a whole-file 200 (or a refused 416) to a resumed request makes the task drop its temp
// bytes. Connection failures, including the connect and low-speed time-outs, fail with Network.
class DownloadTaskImpl : public Core::IDownloadTaskImpl
{
public:
    static constexpr int InnerBufferSize = 0x80000;

    DownloadTaskImpl(float connectTimeout, int lowSpeedTimeout);
    ~DownloadTaskImpl() override;

    // The request's done flag; false without a request.
    bool IsDone() const override;
    // Bytes the request handed to the receive hook; 0 without a request.
    int64_t RealDownloadedSize() const override;
    int ChunkSizeToSave() const override { return m_ChunkSizeToSave; }
    void SetChunkSizeToSave(int value) override { m_ChunkSizeToSave = value; }
    std::optional<Core::DownloadErrorCode> ErrorCode() const override { return m_ErrorCode; }
    const std::string& ErrorMessage() const override { return m_ErrorMessage; }
    bool DiscardsResumedBytes() const override { return m_DiscardsResumedBytes; }

    void OnReset() override;
    void OnStart(const std::string& urlStr, int64_t startByteIndex) override;
    void OnStop() override;
    void OnTimeOut() override;
    void OnDownloadError() override;
    void WriteDownloadedContent(Core::Stream& stream, int64_t offset, int64_t size) override;
    void Update(Core::TimeStruct timeStruct) override;

    // The outer buffer's current length (it only grows).
    size_t OuterBufferCapacity() const { return m_OuterBuffer.size(); }

private:
    // The engine's receive hook of one request, filled through its owner's inner buffer.
    class DownloadHandler : public ::Engine::WebRequest::DownloadHandler
    {
    public:
        explicit DownloadHandler(DownloadTaskImpl* owner);

    protected:
        bool ReceiveData(const uint8_t* data, int dataLength) override;

    private:
        DownloadTaskImpl* m_Owner;
    };

    bool ReceiveData(const uint8_t* data, int dataLength);
    void CheckResponse();
    void DisposeRequest();

    std::unique_ptr<::Engine::WebRequest> m_WebRequestAsyncOperation;  // the running request
    std::vector<uint8_t> m_InnerBuffer;
    std::vector<uint8_t> m_OuterBuffer;
    int m_OuterBufferOffset = 0;
    std::optional<Core::DownloadErrorCode> m_ErrorCode;
    std::string m_ErrorMessage;
    int m_ChunkSizeToSave = 0;

    float m_ConnectTimeout;
    int m_LowSpeedTimeout;
    int64_t m_StartByteIndex = 0;
    bool m_ResponseChecked = false;
    bool m_DiscardsResumedBytes = false;
};

}  // namespace VEX::Kestrel::Engine
