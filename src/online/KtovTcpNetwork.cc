// KtovTcpNetwork: frame building and checking, the frame cutter, the send thread and the
// asynchronous connect on a worker thread.
#include "kestrel/online/KtovTcpNetwork.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SocketUtil.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/IPv6SupportMidleware.h"
#include "kestrel/online/KtovRc4.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/online/StreamBufferPool.h"

namespace Networks
{

using namespace VEX::Kestrel::Core;
using CustomDataStruct::StreamBufferPool;
using Net::IPAddress;
using Net::IPEndPoint;
using Net::SocketUtil;

namespace
{

std::string ErrorText(int error)
{
    return std::system_category().message(error);
}

// Payloads are checksummed and enciphered in pieces of this size, each while it is in the cache.
constexpr size_t kPiece = 16 * 1024;

void PutBigEndian(uint8_t* at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        at[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

uint64_t GetBigEndian(const uint8_t* at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        value = (value << 8) | at[i];
    }
    return value;
}

int32_t GetInt32(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(GetBigEndian(at, 4)));
}

// A literal address, else the first address the resolver gives for the family.
std::optional<IPEndPoint> Resolve(const std::string& host, int port, bool v6, int& error)
{
    if (auto literal = IPAddress::Parse(host); literal && literal->IsV6() == v6)
    {
        return IPEndPoint{*literal, port};
    }
    addrinfo hints{};
    hints.ai_family = v6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || host.find('\0') != std::string::npos ||
        ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
    {
        error = EHOSTUNREACH;
        return std::nullopt;
    }
    std::optional<IPEndPoint> endPoint = SocketUtil::FromSockAddr(found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (!endPoint)
    {
        error = EAFNOSUPPORT;
        return std::nullopt;
    }
    endPoint->Port = port;
    return endPoint;
}

// Writes the frames whole and in order, as many per call as the system takes (a gather write);
// false with error set when the socket fails. iov is scratch space kept by the caller.
bool SendAll(int socket, const std::vector<std::vector<uint8_t>>& frames, size_t count,
             std::vector<iovec>& iov, int& error)
{
    size_t next = 0;
    while (next < count)
    {
        iov.clear();
        for (size_t k = next; k < count && iov.size() < IOV_MAX; ++k)
        {
            iov.push_back({const_cast<uint8_t*>(frames[k].data()), MessageQueue::UsedBytes(frames[k])});
        }
        size_t first = 0;
        while (first < iov.size())
        {
            msghdr message{};
            message.msg_iov = iov.data() + first;
            message.msg_iovlen = iov.size() - first;
            ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
            if (sent < 0)
            {
                if (errno == EINTR)
                {
                    continue;
                }
                error = errno;
                return false;
            }
            auto left = static_cast<size_t>(sent);
            while (first < iov.size() && left >= iov[first].iov_len)
            {
                left -= iov[first].iov_len;
                ++first;
            }
            if (left > 0)
            {
                iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + left;
                iov[first].iov_len -= left;
            }
        }
        next += iov.size();
    }
    return true;
}

}  // namespace

namespace
{

std::vector<uint8_t> AccessKeyBytes()
{
    std::string key = DataUtils::AccessKey();
    return {key.begin(), key.end()};
}

}  // namespace

KtovTcpNetwork::KtovTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer)
    : KtovNetworkBase(maxBytesOnceSent, maxReceiveBuffer),
      mAccessKey(AccessKeyBytes()),
      mKeystream(mAccessKey)
{
}

KtovTcpNetwork::~KtovTcpNetwork()
{
    // The send thread uses members of this class, so it stops before they go.
    Teardown();
}

void KtovTcpNetwork::Dispose()
{
    mSendMsgQueue.Dispose();
    Close();
}

void KtovTcpNetwork::DoConnect()
{
    std::string newServerIp;
    IPv6SupportMidleware::AddressFamily family = IPv6SupportMidleware::AddressFamily::InterNetwork;
    IPv6SupportMidleware::getIPType(mIp, std::to_string(mPort), newServerIp, family);
    if (!newServerIp.empty())
    {
        mIp = newServerIp;
    }
    if (mPort < 0 || mPort > 65535)
    {
        throw ArgumentOutOfRangeException("port");
    }
    const bool v6 = family == IPv6SupportMidleware::AddressFamily::InterNetworkV6;
    int error = 0;
    int socket = SocketUtil::OpenTcpSocket(v6 ? *IPAddress::Parse("::") : IPAddress(), error);
    if (socket < 0)
    {
        throw IOException(ErrorText(error));
    }
    int wake = SocketUtil::OpenWakeHandle(error);
    if (wake < 0)
    {
        SocketUtil::CloseHandle(socket);
        throw IOException(ErrorText(error));
    }
    mStatus.store(SOCKSTAT::CONNECTING, std::memory_order_release);
    uint64_t generation = BeginAttempt(wake);
    std::shared_ptr<Link> link = LinkState();
    try
    {
        // The worker may outlive the channel; it holds only the shared link and copies.
        std::thread(
            [link, generation, socket, wake, host = mIp, port = mPort, v6]
            {
                int failure = 0;
                if (std::optional<IPEndPoint> remote = Resolve(host, port, v6, failure))
                {
                    failure = SocketUtil::Connect(socket, *remote, wake);
                }
                if (failure == 0)
                {
                    // The channel's threads block in the socket instead of polling it.
                    int flags = ::fcntl(socket, F_GETFL);
                    if (flags < 0 || ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) != 0)
                    {
                        failure = errno;
                    }
                }
                CompleteConnect(link, generation, socket, failure);
                SocketUtil::CloseHandle(wake);
            })
            .detach();
    }
    catch (...)
    {
        {
            std::lock_guard<std::recursive_mutex> guard(link->mutex);
            link->pending = false;
            link->wakeHandle = -1;
        }
        SocketUtil::CloseHandle(socket);
        SocketUtil::CloseHandle(wake);
        throw;
    }
}

void KtovTcpNetwork::StartAllThread()
{
    std::lock_guard<std::recursive_mutex> guard(LinkState()->mutex);
    KtovNetworkBase::StartAllThread();
    int socket = ClientSocket();
    if (socket < 0 || mSendThread.joinable())
    {
        return;
    }
    mSendWork.store(true, std::memory_order_release);
    mSendThread = std::thread(&KtovTcpNetwork::SendThread, this, socket);
}

void KtovTcpNetwork::StopAllThread()
{
    std::lock_guard<std::recursive_mutex> guard(LinkState()->mutex);
    KtovNetworkBase::StopAllThread();
    if (mSendThread.joinable())
    {
        CheckNotOwnThread(mSendThread);
        mSendWork.store(false, std::memory_order_release);
        mSendSemaphore.ProduceResrouce();
        mSendThread.join();
    }
    mSendMsgQueue.Dispose();
}

void KtovTcpNetwork::SendThread(int socket)
{
    std::vector<std::vector<uint8_t>> list;
    list.reserve(10);
    std::vector<iovec> iov;
    iov.reserve(64);
    try
    {
        while (mSendWork.load(std::memory_order_acquire))
        {
            // One wake takes every frame queued so far: a burst of sends is one gather write, and
            // the thread does not take the queue's lock once per frame.
            mSendSemaphore.WaitAllResources();
            // Frames wait in the queue while the connection is down; Close drops them.
            if (!mSendWork.load(std::memory_order_acquire) ||
                !mSocketConnected.load(std::memory_order_acquire) || mSendMsgQueue.Empty())
            {
                continue;
            }
            mSendMsgQueue.MoveTo(list);
            int error = 0;
            bool failed = !SendAll(socket, list, list.size(), iov, error);
            StreamBufferPool::RecycleBuffers(list);
            if (failed)
            {
                EndFromThread(mClosing.load(std::memory_order_acquire) ? -1 : -2, ErrorText(error));
                break;
            }
        }
    }
    catch (const std::exception& e)
    {
        StreamBufferPool::RecycleBuffers(list);
        EndFromThread(-2, e.what());
    }
    SOCKSTAT expected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(expected, SOCKSTAT::CLOSED, std::memory_order_acq_rel);
}

std::vector<uint8_t> KtovTcpNetwork::GetKtovBuffer(int msgID, int sendSeqIndex,
                                                   std::span<const uint8_t> orgResponse) const
{
    std::vector<uint8_t> frame =
        StreamBufferPool::GetBufferForOverwrite(static_cast<int>(kHeaderLength + orgResponse.size()));
    WriteFrame(frame.data(), msgID, sendSeqIndex, orgResponse);
    return frame;
}

void KtovTcpNetwork::WriteFrame(uint8_t* at, int msgID, int sendSeqIndex,
                                std::span<const uint8_t> orgResponse) const
{
    const size_t length = orgResponse.size();
    PutBigEndian(at, length + 16, 4);
    PutBigEndian(at + 4, static_cast<uint16_t>(msgID), 2);
    PutBigEndian(at + 6, static_cast<uint32_t>(sendSeqIndex), 4);
    at[10] = redundant;
    at[11] = zipFlag;
    uint32_t crc = Algorithm::Crc32::HashInit();
    crc = Algorithm::Crc32::HashCore(crc, std::span<const uint8_t>(at, 10));
    // Checksum and encipher piece by piece, while each piece is in the cache.
    for (size_t done = 0; done < length; done += kPiece)
    {
        size_t n = std::min(kPiece, length - done);
        auto plain = orgResponse.subspan(done, n);
        crc = Algorithm::Crc32::HashCore(crc, plain);
        mKeystream.Apply(plain, std::span<uint8_t>(at + kHeaderLength + done, n), done);
    }
    PutBigEndian(at + 12, Algorithm::Crc32::HashFinal(crc), 8);
}

void KtovTcpNetwork::SendMessage(int msgID, int sendSeqIndex, std::span<const uint8_t> msgObj)
{
    if (msgID < INT16_MIN || msgID > UINT16_MAX)
    {
        OnlineLog::Error("[KtovTcpNetwork SendMessage] message id " + std::to_string(msgID) +
                         " does not fit the 2-byte id field; the message is not sent.");
        return;
    }
    if (msgObj.size() > static_cast<size_t>(INT32_MAX - kHeaderLength))
    {
        OnlineLog::Error("[KtovTcpNetwork SendMessage] a payload of " + std::to_string(msgObj.size()) +
                         " bytes does not fit the length field; the message is not sent.");
        return;
    }
    // The send thread takes the whole queue at each wake, so only a frame that finds the queue
    // empty needs to wake it; the frames queued behind it go out in the same batch.
    const size_t frameLength = kHeaderLength + msgObj.size();
    const bool wasEmpty = frameLength <= MessageQueue::kPackLimit
                              ? mSendMsgQueue.AddPacked(frameLength, [&](uint8_t* at)
                                                        { WriteFrame(at, msgID, sendSeqIndex, msgObj); })
                              : mSendMsgQueue.Push(GetKtovBuffer(msgID, sendSeqIndex, msgObj));
    if (wasEmpty)
    {
        mSendSemaphore.ProduceResrouce();
    }
}

bool KtovTcpNetwork::DoReceive(CustomDataStruct::StreamBuffer& streamBuffer, int& bufferCurLen)
{
    uint8_t* buffer = streamBuffer.GetBuffer().data();
    const int64_t size = streamBuffer.size();
    int start = 0;
    bool keepReceiving = true;
    // The frames of one receive go to the queue together, under one lock, and before any error
    // that ends the connection is reported. Small frames are packed into chunks.
    std::vector<std::vector<uint8_t>>& cut = mCutFrames;
    std::vector<uint8_t>* chunk = nullptr;
    size_t chunkUsed = 0;
    auto endChunk = [&]
    {
        if (chunk != nullptr)
        {
            MessageQueue::MarkEnd(*chunk, chunkUsed);
            chunk = nullptr;
        }
    };
    while (bufferCurLen - start >= 4)
    {
        const int64_t length = GetInt32(buffer + start);
        // A frame must hold its 16 header bytes after the length and fit the buffer; anything
        // else would never complete, so the connection ends now.
        if (length < 16)
        {
            endChunk();
            mReceiveMsgQueue.AddAll(cut);
            OnlineLog::Error("Tcp receive package err : invalid frame length " + std::to_string(length) +
                             "\n ");
            EndFromThread(-4, "Tcp receive package err : invalid frame length " + std::to_string(length));
            keepReceiving = false;
            break;
        }
        if (length + 4 > size)
        {
            endChunk();
            mReceiveMsgQueue.AddAll(cut);
            EndFromThread(-4, "Receive from sever no enough buff size:" + std::to_string(size));
            keepReceiving = false;
            break;
        }
        const int frameLength = static_cast<int>(length + 4);
        if (bufferCurLen - start < frameLength)
        {
            break;
        }
        if (static_cast<size_t>(frameLength) <= MessageQueue::kPackLimit)
        {
            if (chunk == nullptr || chunkUsed + frameLength > chunk->size())
            {
                endChunk();
                cut.push_back(StreamBufferPool::GetBufferForOverwrite(MessageQueue::kChunkBytes));
                chunk = &cut.back();
                chunkUsed = 0;
            }
            std::memcpy(chunk->data() + chunkUsed, buffer + start, static_cast<size_t>(frameLength));
            chunkUsed += static_cast<size_t>(frameLength);
        }
        else
        {
            endChunk();
            std::vector<uint8_t> frame = StreamBufferPool::GetBufferForOverwrite(frameLength);
            std::memcpy(frame.data(), buffer + start, static_cast<size_t>(frameLength));
            cut.push_back(std::move(frame));
        }
        start += frameLength;
    }
    endChunk();
    mReceiveMsgQueue.AddAll(cut);
    if (start > 0)
    {
        std::memmove(buffer, buffer + start, static_cast<size_t>(bufferCurLen - start));
        bufferCurLen -= start;
    }
    return keepReceiving;
}

void KtovTcpNetwork::RecvQueued(const std::vector<uint8_t>& entry)
{
    const std::span<const uint8_t> frames(entry);
    size_t at = 0;
    while (at < frames.size())
    {
        const std::span<const uint8_t> rest = frames.subspan(at);
        const int64_t length = rest.size() >= 4 ? GetInt32(rest.data()) : -1;
        if (length == 0 && at > 0)
        {
            return;  // the end of a chunk's frames
        }
        if (length < 16 || static_cast<uint64_t>(length) + 4 > rest.size())
        {
            RecvFrame(rest);  // refuses it as a frame that does not match its length
            return;
        }
        RecvFrame(rest.first(static_cast<size_t>(length) + 4));
        at += static_cast<size_t>(length) + 4;
    }
}

void KtovTcpNetwork::RecvMessage(const std::vector<uint8_t>& data)
{
    RecvFrame(data);
}

void KtovTcpNetwork::RecvFrame(std::span<const uint8_t> data)
{
    if (data.size() < static_cast<size_t>(kHeaderLength))
    {
        throw ArgumentException("The frame is shorter than its 20-byte header.", "data");
    }
    const int64_t length = GetInt32(data.data());
    if (length < 16 || static_cast<uint64_t>(length) + 4 != data.size())
    {
        throw ArgumentException("The frame's length field does not match its size.", "data");
    }
    const int msgID = static_cast<int16_t>(static_cast<uint16_t>(GetBigEndian(data.data() + 4, 2)));
    const int seq = GetInt32(data.data() + 6);
    const uint64_t serverCrc = GetBigEndian(data.data() + 12, 8);
    const size_t payloadLength = static_cast<size_t>(length - 16);

    // The payload is lent to the handler for the call, so one array serves every frame; a handler
    // that passes a frame in again gets an array of its own for it.
    struct Lend
    {
        int& depth;
        explicit Lend(int& d) : depth(d) { ++depth; }
        ~Lend() { --depth; }
    } lend{mRecvDepth};
    std::vector<uint8_t> nested;
    std::vector<uint8_t>& payload = mRecvDepth == 1 ? mPayload : nested;
    payload.resize(payloadLength);
    uint32_t crc = Algorithm::Crc32::HashInit();
    crc = Algorithm::Crc32::HashCore(crc, std::span<const uint8_t>(data.data(), 10));
    for (size_t done = 0; done < payloadLength; done += kPiece)
    {
        size_t n = std::min(kPiece, payloadLength - done);
        auto plain = std::span<uint8_t>(payload).subspan(done, n);
        mKeystream.Apply(data.subspan(kHeaderLength + done, n), plain, done);
        crc = Algorithm::Crc32::HashCore(crc, plain);
    }
    const uint64_t clientCrc = Algorithm::Crc32::HashFinal(crc);

    int deliveredId = msgID;
    if (clientCrc != serverCrc)
    {
        // Names the frame, never its bytes: payloads may carry tokens.
        OnlineLog::EngineError(" CrcError! server crc = " + std::to_string(serverCrc) + " client crc = " +
                               std::to_string(clientCrc) + " sendLen = " + std::to_string(length) +
                               " msgID = " + std::to_string(msgID) + " recvIndex = " + std::to_string(seq));
        deliveredId = kCrcErrorMsgId;
    }
    if (mReceivePkgHandle)
    {
        auto handler = mReceivePkgHandle;
        (*handler)(deliveredId, seq, payload);
    }
}

std::vector<uint8_t> KtovTcpNetwork::EncryptData(std::span<const uint8_t> bytes) const
{
    std::vector<uint8_t> output(bytes.size());
    mKeystream.Apply(bytes, output);
    return output;
}

std::vector<uint8_t> KtovTcpNetwork::DecryptData(std::span<const uint8_t> bytes) const
{
    return EncryptData(bytes);
}

void KtovTcpNetwork::SendErrorMsg(const std::string& msg) const
{
    OnlineLog::EngineError(msg);
}

}  // namespace Networks
