// KtovNetworkBase: the game channel's socket client: status, handlers, the receive thread, the
// connect and close events and the main-thread pump that hands packets and events to Lua.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/online/KtovNetworkEvt.h"
#include "kestrel/online/MessageQueue.h"
#include "kestrel/online/SOCKSTAT.h"
#include "kestrel/online/StreamBuffer.h"

namespace Networks
{

// Threads: the caller of Connect, Close, SendMessage and UpdateNetwork (the main thread, where
// Lua runs), a receive thread per connection, the subclass's send thread, and a worker that
// completes the asynchronous connect. Handlers run only inside UpdateNetwork (or a direct
// RecvMessage) on the calling thread; the other threads never touch them beyond taking a
// shared reference. Each connect attempt carries a generation, so an attempt that completes
// after Close or a newer Connect is discarded. Close shuts the socket down, joins the threads,
// then closes the descriptor; it must not run on the channel's own threads.
class KtovNetworkBase
{
public:
    // (message id, sequence, deciphered payload). The payload is lent for the call: a handler
    // that keeps it copies it (a Lua handler receives its own string).
    using ReceivePkgHandler = std::function<void(int msgID, int seq, const std::vector<uint8_t>& payload)>;

    KtovNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer);
    virtual ~KtovNetworkBase();
    KtovNetworkBase(const KtovNetworkBase&) = delete;
    KtovNetworkBase& operator=(const KtovNetworkBase&) = delete;

    // Handlers the scripts assign; an empty function clears one.
    KtovNetworkEvtHandler OnConnect() const;
    void SetOnConnect(KtovNetworkEvtHandler handler);
    KtovNetworkEvtHandler OnClosed() const;
    void SetOnClosed(KtovNetworkEvtHandler handler);
    ReceivePkgHandler ReceivePkgHandle() const;
    void SetReceivePkgHandle(ReceivePkgHandler handler);

    void SetHostPort(const std::string& ip, int port);
    // Closes any current connection (as Close), then starts an asynchronous connect.
    void Connect();
    // With a socket (or a connect in progress): close it and report -5 "Disconnected!" (or -4
    // with the error); without one: nothing.
    virtual void Close();
    virtual void Dispose();
    bool IsConnect() const { return Status() == SOCKSTAT::CONNECTED; }
    SOCKSTAT Status() const { return mStatus.load(std::memory_order_acquire); }

    // The main-thread pump: packets first, then connect and close events. The events are taken
    // before the packets, so a frame received before an event is never handed out after it (a
    // channel thread queues a connection's frames before it reports that connection's end). A pump
    // from inside a handler delivers no events; the outer pump delivers them in order.
    virtual void UpdateNetwork();
    virtual void SendMessage(int msgID, int sendSeqIndex, std::span<const uint8_t> msgObj);
    // Base form: hands the frame unchanged to ReceivePkgHandle with id 0 and sequence 0.
    virtual void RecvMessage(const std::vector<uint8_t>& data);

    virtual void StartAllThread();
    virtual void StopAllThread();

    void SetSkipClearSocket(bool flag) { mIsSkipClearSocket.store(flag, std::memory_order_release); }
    // The socket's descriptor, or -1.
    int ClientSocket() const;
    void ReceiveTimeout(int ms) { mReceiveTimeout = ms; }
    void SendTimeout(int ms) { mSendTimeout = ms; }
    int ReceiveTimeout() const { return mReceiveTimeout; }
    int SendTimeout() const { return mSendTimeout; }
    int MaxBytesOnceSent() const { return mMaxBytesOnceSent; }
    int MaxReceiveBuffer() const { return mMaxReceiveBuffer; }
    const std::string& Ip() const { return mIp; }
    int Port() const { return mPort; }

    // Queue a connect or close event for the next pump, when the matching handler is set.
    void ReportSocketConnected(int result, const std::string& msg);
    void ReportSocketClosed(int result, const std::string& msg);

protected:
    // Shared with the connect worker, which may outlive the channel: the worker acts only while
    // the channel is alive and its attempt is still the current one.
    struct Link
    {
        // Held by the worker while it completes a connect (status, event, starting the threads),
        // and by whoever starts or stops the threads, so those never overlap.
        std::recursive_mutex mutex;
        KtovNetworkBase* owner = nullptr;
        uint64_t generation = 0;
        bool pending = false;  // an attempt is running; it owns its socket until it completes
        int wakeHandle = -1;   // the running attempt's cancel handle
    };

    // Starts the asynchronous connect; throws for a failure at once.
    virtual void DoConnect() = 0;
    // Runs on the connect worker when its socket connected: status CONNECTED, event 0, threads.
    virtual void OnConnected();
    // Shuts the socket down, stops the threads, closes the descriptor.
    virtual void DoClose();
    // Cuts whole frames out of the receive buffer into the receive queue; false when it closed
    // the connection (an event has been reported).
    virtual bool DoReceive(CustomDataStruct::StreamBuffer& streamBuffer, int& bufferCurLen) = 0;
    // Delivers one entry of the receive queue (see MessageQueue); the base form takes it as one
    // frame.
    virtual void RecvQueued(const std::vector<uint8_t>& entry) { RecvMessage(entry); }

    // For DoConnect: registers a new attempt and returns its generation; the worker then calls
    // CompleteConnect with its socket, which the channel takes over when the attempt is current.
    uint64_t BeginAttempt(int wakeHandle);
    static void CompleteConnect(const std::shared_ptr<Link>& link, uint64_t generation, int socket,
                                int error);
    std::shared_ptr<Link> LinkState() const { return mLink; }

    // Ends the connection from a channel thread: not connected, status CLOSED, then the event.
    void EndFromThread(int result, const std::string& msg);
    // Detaches from the connect worker and tears everything down without reporting; for the
    // destructors (the subclass calls it first, while its own members still exist).
    void Teardown();
    void StopReceiveThread();
    // Throws when called on one of the channel's own threads, which could never be joined.
    void CheckNotOwnThread(const std::thread& thread) const;

    std::atomic<SOCKSTAT> mStatus{SOCKSTAT::CLOSED};
    std::atomic<bool> mReceiveWork{false};
    // The connection is established and no channel thread has seen it end.
    std::atomic<bool> mSocketConnected{false};
    // Set while Close tears the socket down, so thread failures read as "closed by us".
    std::atomic<bool> mClosing{false};
    std::atomic<bool> mIsSkipClearSocket{false};

    int mMaxBytesOnceSent;
    int mMaxReceiveBuffer;
    std::string mIp;
    int mPort = 0;
    int mReceiveTimeout = 10000;
    int mSendTimeout = 10000;

    MessageQueue mReceiveMsgQueue{10};
    std::shared_ptr<const ReceivePkgHandler> mReceivePkgHandle;  // main thread only

private:
    void ReceiveThread(int socket);
    // Moves the reported events to the delivery list; false when there are none or a handler is
    // running.
    bool TakeEvts();
    void UpdatePacket();
    // Delivers the events TakeEvts moved.
    void UpdateEvt();
    void Report(const std::shared_ptr<const KtovNetworkEvtHandler>& handler, int result,
                const std::string& msg);
    KtovNetworkEvtHandler ReadHandler(const std::shared_ptr<const KtovNetworkEvtHandler>& slot) const;
    void StoreHandler(std::shared_ptr<const KtovNetworkEvtHandler>& slot, KtovNetworkEvtHandler handler);

    mutable std::mutex mSocketLock;  // guards mClientSocket
    int mClientSocket = -1;
    std::thread mReceiveThread;

    mutable std::mutex mNetworkEvtLock;  // guards the event list and the two event handlers
    std::vector<KtovNetworkEvt> mNetworkEvtList;
    // Whether mNetworkEvtList holds events; written under the lock, read before taking it, so an
    // idle pump does not take the lock every frame.
    std::atomic<bool> mHasEvts{false};
    std::vector<KtovNetworkEvt> mDeliveringEvts;
    std::shared_ptr<const KtovNetworkEvtHandler> mOnConnect;
    std::shared_ptr<const KtovNetworkEvtHandler> mOnClosed;

    std::vector<std::vector<uint8_t>> mTempMsgList;
    std::shared_ptr<Link> mLink;
};

}  // namespace Networks
