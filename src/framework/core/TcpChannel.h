// TcpChannel: a framed TCP client channel. Sends are batched while one is in flight, received
// bytes are cut into packets through the handler, and packets are delivered by Update.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/INetChannel.h"
#include "kestrel/framework/core/MemoryStream.h"

namespace VEX::Kestrel::Core::Net
{

// Socket work runs on one I/O thread per connection, which also runs the handler's OnConnected,
// Serialize, Deserialize*, OnRecycle and error reports; OnReceive runs in Update. The channel must
// not be destroyed from inside its handler's calls.
class TcpChannel final : public INetChannel
{
public:
    static constexpr int32_t DefaultMaxPacketLength = 16 * 1024 * 1024;
    static constexpr int32_t ReceiveBufferSize = 4096;

    // An incoming header announcing a negative body length, or one above maxPacketLength, closes
    // the channel with an error report.
    TcpChannel(const std::string& name, std::shared_ptr<INetChannelHandler> handler,
               int32_t receivePacketHeaderLength, int32_t maxPacketLength = DefaultMaxPacketLength);
    ~TcpChannel() override;

    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    const std::shared_ptr<INetChannelHandler>& Handler() const override { return m_Handler; }
    const std::string& Name() const override { return m_Name; }
    int32_t ReceivePacketHeaderLength() const override { return m_ReceivePacketHeaderLength; }
    int32_t MaxPacketLength() const { return m_MaxPacketLength; }
    NetChannelState State() const override;
    std::optional<IPEndPoint> RemoteEndPoint() const override;
    std::optional<IPEndPoint> LocalEndPoint() const override;

    void Connect(std::optional<IPAddress> remoteIP, int32_t port) override;
    void Close() override;
    void Send(std::shared_ptr<Packet> packet) override;
    void Update(TimeStruct timeStruct) override;
    void Dispose() override;
    void Dispose(bool disposing);

private:
    using PacketPtr = std::shared_ptr<Packet>;

    void IoMain();
    void OnConnectCompleted(int error);
    void RunConnection();
    // The receive completion; false when the channel stops receiving.
    bool OnReceiveCompleted(std::ptrdiff_t received, int error);
    bool CutPackets();
    void CopyPacketsToSend();
    void DoSend();
    // Writes the batch in flight as far as the socket takes it.
    void PumpSend();
    // The send completion; true when a further batch was started.
    bool OnSendCompleted(int error);
    void RecycleSafely(const PacketPtr& packet);
    void ReportError(const std::string& errorMessage, const std::any& errorData);
    bool OnIoThread() const;
    void ReleaseStreams();

    // m_Socket and the streams belong to the I/O thread while it runs; Close on another thread
    // joins it before releasing them.
    int m_Socket = -1;
    int m_WakeHandle = -1;
    std::thread m_IoThread;
    std::atomic<std::thread::id> m_IoThreadId{};

    std::mutex m_SendLock;
    std::deque<PacketPtr> m_PacketsToSend;
    bool m_SendRequested = false;  // a batch waits for the I/O thread to serialise it
    bool m_SendClosed = false;     // Close has taken the queue; no more packets are accepted

    std::mutex m_ReceiveLock;
    std::deque<PacketPtr> m_PacketsToReceive;
    bool m_ReceiveClosed = false;

    std::vector<PacketPtr> m_PacketsToReceiveMainThread;
    std::vector<PacketPtr> m_PacketsToSendList;
    std::unique_ptr<MemoryStream> m_SendingStream;
    std::array<uint8_t, ReceiveBufferSize> m_ReceiveBuffer{};
    // Received bytes not yet consumed: the first m_ReceiveStreamLength bytes of m_ReceiveStream.
    std::vector<uint8_t> m_ReceiveStream;
    size_t m_ReceiveStreamLength = 0;
    std::vector<std::span<const uint8_t>> m_SendBufferList;
    size_t m_SendOffset = 0;
    bool m_SendInFlight = false;
    std::atomic<int32_t> m_IsSending{0};
    std::shared_ptr<IPacketHeader> m_CurrentPacketHeader;
    // Set by Close: completions stop at their next step and touch nothing more.
    std::atomic<bool> m_Detached{false};

    mutable std::mutex m_StateLock;
    std::shared_ptr<INetChannelHandler> m_Handler;
    int32_t m_ReceivePacketHeaderLength;
    int32_t m_MaxPacketLength;
    std::atomic<NetChannelState> m_State{NetChannelState::Disconnected};
    std::optional<IPEndPoint> m_RemoteEndPoint;
    std::optional<IPEndPoint> m_LocalEndPoint;
    std::string m_Name;
    std::atomic<bool> m_Disposed{false};
};

}  // namespace VEX::Kestrel::Core::Net
