// KtovNetworkBase: connect bookkeeping, the receive thread, event reporting and the pump.
#include "kestrel/online/KtovNetworkBase.h"

#include <exception>
#include <system_error>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SocketUtil.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/online/StreamBufferPool.h"

namespace Networks
{

using namespace VEX::Kestrel::Core;
using CustomDataStruct::StreamBufferPool;
using Net::SocketUtil;

namespace
{

std::string ErrorText(int error)
{
    return std::system_category().message(error);
}

const char* WhatOf(std::exception_ptr failure, std::string& storage)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& e)
    {
        storage = e.what();
    }
    catch (...)
    {
        storage = "unknown exception";
    }
    return storage.c_str();
}

}  // namespace

KtovNetworkBase::KtovNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent),
      mMaxReceiveBuffer(maxReceiveBuffer),
      mLink(std::make_shared<Link>())
{
    // The receive thread takes a buffer of this size; it could not run without one.
    if (maxReceiveBuffer <= 0)
    {
        throw ArgumentOutOfRangeException("maxReceiveBuffer");
    }
    mLink->owner = this;
    mTempMsgList.reserve(10);
    mNetworkEvtList.reserve(4);
    mDeliveringEvts.reserve(4);
}

KtovNetworkBase::~KtovNetworkBase()
{
    Teardown();
}

KtovNetworkEvtHandler KtovNetworkBase::ReadHandler(
    const std::shared_ptr<const KtovNetworkEvtHandler>& slot) const
{
    std::lock_guard guard(mNetworkEvtLock);
    return slot ? *slot : KtovNetworkEvtHandler();
}

void KtovNetworkBase::StoreHandler(std::shared_ptr<const KtovNetworkEvtHandler>& slot,
                                   KtovNetworkEvtHandler handler)
{
    auto shared = handler ? std::make_shared<const KtovNetworkEvtHandler>(std::move(handler)) : nullptr;
    std::lock_guard guard(mNetworkEvtLock);
    slot.swap(shared);
    // The old handler dies here, on the caller's thread, unless a queued event still holds it.
}

KtovNetworkEvtHandler KtovNetworkBase::OnConnect() const
{
    return ReadHandler(mOnConnect);
}
void KtovNetworkBase::SetOnConnect(KtovNetworkEvtHandler handler)
{
    StoreHandler(mOnConnect, std::move(handler));
}
KtovNetworkEvtHandler KtovNetworkBase::OnClosed() const
{
    return ReadHandler(mOnClosed);
}
void KtovNetworkBase::SetOnClosed(KtovNetworkEvtHandler handler)
{
    StoreHandler(mOnClosed, std::move(handler));
}

KtovNetworkBase::ReceivePkgHandler KtovNetworkBase::ReceivePkgHandle() const
{
    return mReceivePkgHandle ? *mReceivePkgHandle : ReceivePkgHandler();
}

void KtovNetworkBase::SetReceivePkgHandle(ReceivePkgHandler handler)
{
    mReceivePkgHandle = handler ? std::make_shared<const ReceivePkgHandler>(std::move(handler)) : nullptr;
}

void KtovNetworkBase::SetHostPort(const std::string& ip, int port)
{
    mIp = ip;
    mPort = port;
}

int KtovNetworkBase::ClientSocket() const
{
    std::lock_guard guard(mSocketLock);
    return mClientSocket;
}

void KtovNetworkBase::Connect()
{
    Close();
    try
    {
        DoConnect();
    }
    catch (const std::exception& e)
    {
        mStatus.store(SOCKSTAT::CLOSED, std::memory_order_release);
        ReportSocketConnected(-4, e.what());
    }
}

uint64_t KtovNetworkBase::BeginAttempt(int wakeHandle)
{
    std::lock_guard<std::recursive_mutex> guard(mLink->mutex);
    mLink->pending = true;
    mLink->wakeHandle = wakeHandle;
    return ++mLink->generation;
}

void KtovNetworkBase::CompleteConnect(const std::shared_ptr<Link>& link, uint64_t generation, int socket,
                                      int error)
{
    std::lock_guard<std::recursive_mutex> guard(link->mutex);
    KtovNetworkBase* owner = link->owner;
    if (owner == nullptr || !link->pending || link->generation != generation)
    {
        // Closed, reconnected or destroyed meanwhile: the attempt is void.
        SocketUtil::ShutdownAndClose(socket);
        return;
    }
    link->pending = false;
    link->wakeHandle = -1;
    {
        std::lock_guard socketGuard(owner->mSocketLock);
        owner->mClientSocket = socket;
    }
    if (error != 0)
    {
        // The failed socket stays until Close, which then reports -5 as for any socket.
        owner->mStatus.store(SOCKSTAT::CLOSED, std::memory_order_release);
        owner->ReportSocketClosed(-3, "BeginConnect Error!");
        return;
    }
    try
    {
        owner->OnConnected();
    }
    catch (const std::exception& e)
    {
        owner->mSocketConnected.store(false, std::memory_order_release);
        owner->mStatus.store(SOCKSTAT::CLOSED, std::memory_order_release);
        owner->ReportSocketClosed(-4, e.what());
    }
}

void KtovNetworkBase::OnConnected()
{
    // Status and event come before the threads, so the connect event always precedes the close
    // events of the same connection and a thread that ends at once finds the status to clear.
    mSocketConnected.store(true, std::memory_order_release);
    mStatus.store(SOCKSTAT::CONNECTED, std::memory_order_release);
    ReportSocketConnected(0, "Connect successfully");
    StartAllThread();
}

void KtovNetworkBase::Close()
{
    bool hadSocket = false;
    {
        std::lock_guard<std::recursive_mutex> guard(mLink->mutex);
        if (mLink->pending)
        {
            // The worker owns the attempt's socket; waking it makes it give up and close it.
            ++mLink->generation;
            mLink->pending = false;
            SocketUtil::Wake(mLink->wakeHandle);
            mLink->wakeHandle = -1;
            hadSocket = true;
        }
    }
    if (!hadSocket && ClientSocket() < 0)
    {
        return;
    }
    try
    {
        DoClose();
        mStatus.store(SOCKSTAT::CLOSED, std::memory_order_release);
        ReportSocketClosed(-5, "Disconnected!");
    }
    catch (const std::exception& e)
    {
        ReportSocketClosed(-4, e.what());
    }
}

void KtovNetworkBase::Dispose()
{
    Close();
}

void KtovNetworkBase::DoClose()
{
    int socket = ClientSocket();
    if (socket >= 0)
    {
        if (mIsSkipClearSocket.load(std::memory_order_acquire) &&
            mSocketConnected.load(std::memory_order_acquire))
        {
            throw InvalidOperationException("Should close socket first!");
        }
        mClosing.store(true, std::memory_order_release);
        SocketUtil::Shutdown(socket);
    }
    StopAllThread();
    {
        std::lock_guard guard(mSocketLock);
        mClientSocket = -1;
    }
    SocketUtil::CloseHandle(socket);
    mSocketConnected.store(false, std::memory_order_release);
    mClosing.store(false, std::memory_order_release);
}

void KtovNetworkBase::StartAllThread()
{
    std::lock_guard<std::recursive_mutex> guard(mLink->mutex);
    int socket = ClientSocket();
    if (socket < 0 || mReceiveThread.joinable())
    {
        return;
    }
    mReceiveWork.store(true, std::memory_order_release);
    mReceiveThread = std::thread(&KtovNetworkBase::ReceiveThread, this, socket);
}

void KtovNetworkBase::CheckNotOwnThread(const std::thread& thread) const
{
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
    {
        throw InvalidOperationException(
            "The channel's threads cannot be stopped from the channel's own thread.");
    }
}

void KtovNetworkBase::StopReceiveThread()
{
    std::lock_guard<std::recursive_mutex> guard(mLink->mutex);
    if (mReceiveThread.joinable())
    {
        CheckNotOwnThread(mReceiveThread);
        mReceiveWork.store(false, std::memory_order_release);
        // A receive blocked in the socket wakes only when the socket is shut down.
        SocketUtil::Shutdown(ClientSocket());
        mReceiveThread.join();
    }
    // Emptied after the join, so no frame of the old connection slips in afterwards.
    mReceiveMsgQueue.Dispose();
}

void KtovNetworkBase::StopAllThread()
{
    StopReceiveThread();
}

void KtovNetworkBase::Teardown()
{
    {
        std::lock_guard<std::recursive_mutex> guard(mLink->mutex);
        mLink->owner = nullptr;
        ++mLink->generation;
        if (mLink->pending)
        {
            mLink->pending = false;
            SocketUtil::Wake(mLink->wakeHandle);
            mLink->wakeHandle = -1;
        }
    }
    mClosing.store(true, std::memory_order_release);
    int socket = ClientSocket();
    SocketUtil::Shutdown(socket);
    StopAllThread();
    {
        std::lock_guard guard(mSocketLock);
        mClientSocket = -1;
    }
    SocketUtil::CloseHandle(socket);
    mSocketConnected.store(false, std::memory_order_release);
    mStatus.store(SOCKSTAT::CLOSED, std::memory_order_release);
}

void KtovNetworkBase::EndFromThread(int result, const std::string& msg)
{
    mSocketConnected.store(false, std::memory_order_release);
    SOCKSTAT expected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(expected, SOCKSTAT::CLOSED, std::memory_order_acq_rel);
    ReportSocketClosed(result, msg);
}

void KtovNetworkBase::ReceiveThread(int socket)
{
    std::shared_ptr<CustomDataStruct::StreamBuffer> streamBuffer;
    try
    {
        streamBuffer = StreamBufferPool::GetStream(mMaxReceiveBuffer, false, true);
        std::vector<uint8_t>& buffer = streamBuffer->GetBuffer();
        const int size = streamBuffer->size();
        int bufferCurLen = 0;
        while (mReceiveWork.load(std::memory_order_acquire))
        {
            int error = 0;
            std::ptrdiff_t readLen = SocketUtil::ReceiveSome(
                socket,
                std::span<uint8_t>(buffer.data() + bufferCurLen, static_cast<size_t>(size - bufferCurLen)),
                error);
            if (readLen == 0)
            {
                EndFromThread(-3, "receive from server 0 bytes,closed it");
                break;
            }
            if (readLen < 0)
            {
                EndFromThread(mClosing.load(std::memory_order_acquire) ? -3 : -4, ErrorText(error));
                break;
            }
            bufferCurLen += static_cast<int>(readLen);
            // A stream that cannot be cut any further ends the connection at once; the descriptor
            // itself is closed by Close, after the threads are joined.
            if (!DoReceive(*streamBuffer, bufferCurLen))
            {
                SocketUtil::Shutdown(socket);
                break;
            }
            if (bufferCurLen == size)
            {
                EndFromThread(-4, "Receive from sever no enough buff size:" + std::to_string(bufferCurLen));
                SocketUtil::Shutdown(socket);
                break;
            }
        }
    }
    catch (...)
    {
        std::string text;
        EndFromThread(-4, WhatOf(std::current_exception(), text));
    }
    StreamBufferPool::RecycleStream(std::move(streamBuffer));
    // Also when stopped without an event: the connection cannot receive any more.
    mSocketConnected.store(false, std::memory_order_release);
    SOCKSTAT expected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(expected, SOCKSTAT::CLOSED, std::memory_order_acq_rel);
}

void KtovNetworkBase::ReportSocketConnected(int result, const std::string& msg)
{
    std::lock_guard guard(mNetworkEvtLock);
    Report(mOnConnect, result, msg);
}

void KtovNetworkBase::ReportSocketClosed(int result, const std::string& msg)
{
    std::lock_guard guard(mNetworkEvtLock);
    Report(mOnClosed, result, msg);
}

void KtovNetworkBase::Report(const std::shared_ptr<const KtovNetworkEvtHandler>& handler, int result,
                             const std::string& msg)
{
    if (handler && *handler)
    {
        mNetworkEvtList.push_back(KtovNetworkEvt{this, result, msg, handler});
        mHasEvts.store(true, std::memory_order_release);
    }
}

void KtovNetworkBase::UpdateNetwork()
{
    // Taking the events after the packets would let a thread queue a frame and report the end of
    // its connection in between: the event would then overtake that frame.
    const bool hasEvents = TakeEvts();
    UpdatePacket();
    if (hasEvents)
    {
        UpdateEvt();
    }
}

bool KtovNetworkBase::TakeEvts()
{
    if (!mDeliveringEvts.empty() || !mTempMsgList.empty())
    {
        return false;
    }
    // An event reported after this read is taken by the next pump, after every frame queued
    // before it, as when it is reported after the lock below.
    if (!mHasEvts.load(std::memory_order_acquire))
    {
        return false;
    }
    std::lock_guard guard(mNetworkEvtLock);
    if (mNetworkEvtList.empty())
    {
        return false;
    }
    mDeliveringEvts.swap(mNetworkEvtList);
    mHasEvts.store(false, std::memory_order_release);
    return true;
}

void KtovNetworkBase::UpdatePacket()
{
    // A handler that pumps again would walk the list being delivered; the outer pump goes on.
    if (!mTempMsgList.empty() || mReceiveMsgQueue.Empty())
    {
        return;
    }
    mReceiveMsgQueue.MoveTo(mTempMsgList);
    try
    {
        for (const auto& entry : mTempMsgList)
        {
            RecvQueued(entry);
        }
    }
    catch (...)
    {
        std::string text;
        OnlineLog::Error(std::string("Got the fucking exception :") + WhatOf(std::current_exception(), text));
    }
    StreamBufferPool::RecycleBuffers(mTempMsgList);
}

void KtovNetworkBase::UpdateEvt()
{
    try
    {
        for (const auto& evt : mDeliveringEvts)
        {
            (*evt.evtHandle)(evt.sender, evt.result, evt.msg);
        }
    }
    catch (...)
    {
        std::string text;
        OnlineLog::Error(std::string("Got the fucking exception :") + WhatOf(std::current_exception(), text));
    }
    mDeliveringEvts.clear();
}

void KtovNetworkBase::SendMessage(int msgID, int sendSeqIndex, std::span<const uint8_t> msgObj) {}

void KtovNetworkBase::RecvMessage(const std::vector<uint8_t>& data)
{
    if (mReceivePkgHandle)
    {
        auto handler = mReceivePkgHandle;  // survives the handler replacing itself
        (*handler)(0, 0, data);
    }
}

}  // namespace Networks
