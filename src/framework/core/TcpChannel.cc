// TcpChannel: one I/O thread per connection connects, then waits on the socket and a wake handle.
// Send only queues and wakes it; every batch is serialised and written there, so the streams
// have one owner, and Close from another thread joins that thread before releasing them.
#include "kestrel/framework/core/TcpChannel.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Net
{

// The channel goes one way through Disconnected, Connecting, Connected, Closing and Closed, so a
// new connection needs a new object. Outgoing packets move from the send queue into one batch, and
// m_IsSending marks that a batch is under way. Incoming bytes gather in m_ReceiveStream, are cut
// into packets and wait in a second queue for Update. Three locks guard the state and the two
// queues, and none is held while the handler is called. m_Detached tells the I/O thread to stop,
// so it is read again after handler calls that may have closed the channel.
TcpChannel::TcpChannel(const std::string& name, std::shared_ptr<INetChannelHandler> handler,
                       int32_t receivePacketHeaderLength, int32_t maxPacketLength)
{
    if (name.empty())
    {
        throw ArgumentException("Name is invalid.", "name");
    }
    if (receivePacketHeaderLength <= 0)
    {
        throw ArgumentOutOfRangeException("receivePacketHeaderLength", "Must be positive.");
    }
    if (!handler)
    {
        throw ArgumentNullException("handler");
    }
    if (maxPacketLength < 0)
    {
        throw ArgumentOutOfRangeException("maxPacketLength", "Must be non-negative.");
    }
    m_Handler = std::move(handler);
    m_ReceivePacketHeaderLength = receivePacketHeaderLength;
    m_MaxPacketLength = maxPacketLength;
    m_Name = name;
    m_SendingStream = std::make_unique<MemoryStream>();
    m_ReceiveStream.reserve(ReceiveBufferSize);
    m_SendBufferList.reserve(8);
}

// When the I/O thread has closed the channel itself, Close leaves m_IoThread joinable and the wake
// handle open, and both are dealt with here. Destroying a joinable std::thread would end the
// program, and a thread cannot join itself, hence the two branches.
TcpChannel::~TcpChannel()
{
    Dispose();
    if (m_IoThread.joinable())
    {
        if (OnIoThread())
        {
            m_IoThread.detach();
        }
        else
        {
            m_IoThread.join();
        }
    }
    SocketUtil::ShutdownAndClose(m_Socket);
    SocketUtil::CloseHandle(m_WakeHandle);
}

NetChannelState TcpChannel::State() const
{
    return m_State.load();
}

std::optional<IPEndPoint> TcpChannel::RemoteEndPoint() const
{
    std::lock_guard lock(m_StateLock);
    return m_RemoteEndPoint;
}

std::optional<IPEndPoint> TcpChannel::LocalEndPoint() const
{
    std::lock_guard lock(m_StateLock);
    return m_LocalEndPoint;
}

// The id is empty before IoMain starts and after it ends, and an empty id matches no running
// thread, so the answer is then false for every caller.
bool TcpChannel::OnIoThread() const
{
    return m_IoThreadId.load() == std::this_thread::get_id();
}

void TcpChannel::Connect(std::optional<IPAddress> remoteIP, int32_t port)
{
    if (!remoteIP)
    {
        throw ArgumentNullException("remoteIP");
    }
    // The cast turns a negative port into a huge value, so one comparison covers both ends: -1
    // becomes 4294967295 and is refused, while 0 and 65535 pass.
    if (static_cast<uint32_t>(port) >= 65536u)
    {
        throw ArgumentOutOfRangeException("port");
    }
    std::unique_lock lock(m_StateLock);
    NetChannelState state = m_State.load();
    if (state != NetChannelState::Disconnected)
    {
        // The state mutex is not re-entrant, and the handler may ask for an end point, which locks
        // it.
        lock.unlock();
        m_Handler->OnError(Utility::Text::Format("Cannot connect under state '{0}'.", state), std::any());
        return;
    }
    m_State.store(NetChannelState::Connecting);
    m_RemoteEndPoint = IPEndPoint{*remoteIP, port};

    // The whole set-up runs under the state lock, so a Close on another thread sees either no
    // I/O thread or a running one.
    int error = 0;
    m_Socket = SocketUtil::OpenTcpSocket(*remoteIP, error);
    if (m_Socket >= 0)
    {
        m_WakeHandle = SocketUtil::OpenWakeHandle(error);
    }
    if (m_Socket >= 0 && m_WakeHandle >= 0)
    {
        try
        {
            // The new thread may finish connecting at once, but OnConnectCompleted needs the state
            // lock and so waits until this method has returned.
            m_IoThread = std::thread(&TcpChannel::IoMain, this);
            return;
        }
        catch (const std::system_error& e)
        {
            error = e.code().value();
        }
    }
    // Close takes the same lock. It also moves the state from Connecting to Closed, so the handler
    // already sees a closed channel when the error arrives.
    lock.unlock();
    Close();
    ReportError("Connection failed. Error data is a SocketError.", error);
}

void TcpChannel::IoMain()
{
    m_IoThreadId.store(std::this_thread::get_id());
    // The remote end point is set before this thread starts and never changes afterwards.
    try
    {
        int error = SocketUtil::Connect(m_Socket, *m_RemoteEndPoint, m_WakeHandle);
        // A connect result that arrives after Close is dropped without a report, because the
        // caller ended the attempt itself.
        if (!m_Detached.load())
        {
            OnConnectCompleted(error);
        }
    }
    catch (...)
    {
        // Handler errors are caught where they happen; this is the channel's own failure (memory).
        std::exception_ptr failure = std::current_exception();
        Close();
        ReportError("The channel's I/O thread failed. Error data is an exception.", failure);
    }
    // This covers a Close made on this thread, which leaves the streams alone. If another thread
    // is closing, it releases them again after the join, which does no harm on emptied members.
    if (m_Detached.load())
    {
        ReleaseStreams();
    }
    // The system may give a finished thread's id to a new thread, which OnIoThread would then
    // mistake for this one.
    m_IoThreadId.store(std::thread::id());
}

void TcpChannel::OnConnectCompleted(int error)
{
    if (error != 0)
    {
        Close();
        ReportError("Connection failed. Error data is a SocketError.", error);
        return;
    }
    {
        std::lock_guard lock(m_StateLock);
        // Another thread may have begun closing since the connect finished. Storing Connected
        // without this check would overwrite its Closing state.
        if (m_State.load() != NetChannelState::Connecting)
        {
            return;
        }
        m_LocalEndPoint = SocketUtil::LocalEndPoint(m_Socket);
        m_State.store(NetChannelState::Connected);
    }
    try
    {
        // The state is already Connected, so the handler may call Send from here. The wake-up
        // stays pending until the first poll. An exception is reported but does not end the
        // connection.
        m_Handler->OnConnected();
    }
    catch (...)
    {
        ReportError("Handler failed in OnConnected. Error data is an exception.", std::current_exception());
    }
    if (!m_Detached.load())
    {
        RunConnection();
    }
}

void TcpChannel::RunConnection()
{
    bool receiving = true;
    while (!m_Detached.load())
    {
        // POLLOUT is asked for only while a batch is unfinished. An idle socket is normally
        // writable, so poll would otherwise return at once on every round.
        short events = static_cast<short>((receiving ? POLLIN : 0) | (m_SendInFlight ? POLLOUT : 0));
        // A descriptor of -1 makes poll skip the entry. With events at 0 it would still report
        // errors and hang-ups, and the loop would spin instead of sleeping until the wake handle
        // fires.
        pollfd fds[2] = {{m_WakeHandle, POLLIN, 0}, {events != 0 ? m_Socket : -1, events, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            int error = errno;
            Close();
            ReportError("Receiving data failed. Error data is a SocketError.", error);
            return;
        }
        // Close shuts the socket down before it wakes this thread: what the socket reports then
        // is the channel's own closing, not a completion.
        if (m_Detached.load())
        {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0)
        {
            // Drain first, then read the request flag. In the opposite order, a Send falling
            // between the two steps would have its wake-up swallowed and its batch would wait.
            SocketUtil::DrainWake(m_WakeHandle);
            if (m_Detached.load())
            {
                return;
            }
            bool start = false;
            {
                std::lock_guard lock(m_SendLock);
                std::swap(start, m_SendRequested);
            }
            if (start)
            {
                DoSend();
                PumpSend();
                if (m_Detached.load())
                {
                    return;
                }
            }
        }
        const short ready = fds[1].revents;
        // Errors and hang-ups count as readable, so the read itself returns the error code or the
        // zero that marks the end of the stream.
        if (receiving && (ready & (POLLIN | POLLERR | POLLHUP)) != 0)
        {
            int error = 0;
            std::ptrdiff_t received = SocketUtil::ReceiveSome(m_Socket, m_ReceiveBuffer, error);
            // EAGAIN means that there was nothing to read after all, so the loop just polls again.
            if (received >= 0 || error != EAGAIN)
            {
                receiving = OnReceiveCompleted(received, error);
                if (m_Detached.load())
                {
                    return;
                }
            }
        }
        if (m_SendInFlight && (ready & (POLLOUT | POLLERR | POLLHUP)) != 0)
        {
            PumpSend();
        }
    }
}

bool TcpChannel::OnReceiveCompleted(std::ptrdiff_t received, int error)
{
    if (m_Detached.load())
    {
        return false;
    }
    if (received < 0)
    {
        Close();
        ReportError("Receiving data failed. Error data is a SocketError.", error);
        return false;
    }
    if (received == 0)
    {
        Close();
        ReportError("Server stops this connection.", std::any());
        return false;
    }
    // New bytes go behind the unconsumed ones: 5 kept and 4096 received give an end of 4101. The
    // vector only grows here, so its size is storage, and m_ReceiveStreamLength alone says how
    // much is valid.
    size_t end = m_ReceiveStreamLength + static_cast<size_t>(received);
    if (m_ReceiveStream.size() < end)
    {
        m_ReceiveStream.resize(end);
    }
    std::memcpy(m_ReceiveStream.data() + m_ReceiveStreamLength, m_ReceiveBuffer.data(),
                static_cast<size_t>(received));
    m_ReceiveStreamLength = end;
    if (!CutPackets())
    {
        return false;
    }
    return m_State.load() == NetChannelState::Connected;
}

// Cuts as many whole packets as the bytes allow, header first, then body. The parsed header stays
// in m_CurrentPacketHeader while its body is incomplete. Take a 4-byte header announcing 10 bytes,
// and a handler that reads exactly those amounts: after 9 bytes the header is parsed and 5 bytes
// are kept. With 7 more, 12 are there, the body takes 10, and 2 wait for the next header.
bool TcpChannel::CutPackets()
{
    // The handler reads through a view that ends at the last received byte.
    const size_t end = m_ReceiveStreamLength;
    MemoryStream source(std::span<const uint8_t>(m_ReceiveStream.data(), end));
    const auto headerLength = static_cast<size_t>(m_ReceivePacketHeaderLength);
    try
    {
        while (true)
        {
            // The position is moved by the handler. Capping it at the end gives 0 remaining for a
            // position outside the data, where the unsigned subtraction would otherwise wrap.
            size_t remaining = end - std::min(static_cast<size_t>(source.Position()), end);
            if (!m_CurrentPacketHeader)
            {
                if (remaining < headerLength)
                {
                    break;
                }
                std::shared_ptr<IPacketHeader> header = m_Handler->DeserializePacketHeader(source);
                if (m_Detached.load())
                {
                    return false;
                }
                if (!header)
                {
                    throw InvalidOperationException("DeserializePacketHeader returned no header.");
                }
                int32_t length = header->PacketLength();
                // Both limits are inclusive: a length of 0 is a packet without a body, and one
                // equal to m_MaxPacketLength is accepted.
                if (length < 0 || length > m_MaxPacketLength)
                {
                    // Refused before anything is buffered for it.
                    Close();
                    ReportError(Utility::Text::Format("Packet length {0} is out of range.", length),
                                std::any());
                    return false;
                }
                m_CurrentPacketHeader = std::move(header);
                continue;
            }
            if (remaining < static_cast<size_t>(std::max(m_CurrentPacketHeader->PacketLength(), 0)))
            {
                break;
            }
            std::shared_ptr<IPacketHeader> header = std::move(m_CurrentPacketHeader);
            m_CurrentPacketHeader.reset();
            PacketPtr packet = m_Handler->Deserialize(std::move(header), source);
            bool accepted = false;
            if (!m_Detached.load())
            {
                std::lock_guard lock(m_ReceiveLock);
                // Close sets this flag and takes the queue under the same lock. A packet therefore
                // either is in the queue that Close hands back or is refused here, and cannot be
                // stranded between the two.
                accepted = !m_ReceiveClosed;
                if (accepted)
                {
                    m_PacketsToReceive.push_back(packet);
                }
            }
            if (!accepted)
            {
                // Closed meanwhile: the queue was already handed back, so this one goes too.
                RecycleSafely(packet);
                return false;
            }
        }
    }
    catch (...)
    {
        std::exception_ptr failure = std::current_exception();
        Close();
        ReportError("Deserializing packets failed. Error data is an exception.", failure);
        return false;
    }
    size_t consumed = std::min(static_cast<size_t>(source.Position()), end);
    size_t tail = end - consumed;
    // The tail moves to the front so that the next read can append to it. Source and target may
    // overlap, which memmove allows and memcpy does not.
    if (consumed > 0 && tail > 0)
    {
        std::memmove(m_ReceiveStream.data(), m_ReceiveStream.data() + consumed, tail);
    }
    m_ReceiveStreamLength = tail;
    return true;
}

void TcpChannel::Send(std::shared_ptr<Packet> packet)
{
    auto refuse = []
    {
        throw InvalidOperationException(
            Utility::Text::Format("Send() can be called only on state '{0}'.", NetChannelState::Connected));
    };
    // This first look needs no lock and refuses early. m_SendClosed, read under the lock below,
    // decides when Close runs at the same time.
    if (m_State.load() != NetChannelState::Connected)
    {
        refuse();
    }
    if (!packet)
    {
        throw ArgumentNullException("packet");
    }
    std::lock_guard lock(m_SendLock);
    if (m_SendClosed)
    {
        refuse();
    }
    m_PacketsToSend.push_back(std::move(packet));
    int32_t idle = 0;
    // Only the caller that turns 0 into 1 starts a batch. If A is being sent when B arrives, the
    // exchange fails and B stays queued until OnSendCompleted collects it, with the value still 1.
    if (!m_IsSending.compare_exchange_strong(idle, 1))
    {
        return;
    }
    CopyPacketsToSend();
    m_SendRequested = true;
    // Under the send lock, so the wake handle is still open: Close takes this lock first.
    SocketUtil::Wake(m_WakeHandle);
}

// The caller must hold m_SendLock, and the previous batch must be finished, because its list is
// overwritten. Packet order is kept.
void TcpChannel::CopyPacketsToSend()
{
    m_PacketsToSendList.clear();
    m_PacketsToSendList.insert(m_PacketsToSendList.end(), std::make_move_iterator(m_PacketsToSend.begin()),
                               std::make_move_iterator(m_PacketsToSend.end()));
    m_PacketsToSend.clear();
}

// Serialises the whole batch into one reused stream before a byte is written. If the handler
// throws, nothing of the batch has reached the socket, and all its packets are recycled, including
// those already serialised.
void TcpChannel::DoSend()
{
    m_SendingStream->SetPosition(0);
    m_SendBufferList.clear();
    try
    {
        for (const PacketPtr& packet : m_PacketsToSendList)
        {
            m_Handler->Serialize(*packet, *m_SendingStream);
            if (m_Detached.load())
            {
                return;
            }
        }
    }
    catch (...)
    {
        std::exception_ptr failure = std::current_exception();
        for (const PacketPtr& packet : m_PacketsToSendList)
        {
            RecycleSafely(packet);
        }
        m_PacketsToSendList.clear();
        Close();
        ReportError("Serializing packets failed. Error data is an exception.", failure);
        return;
    }
    std::span<const uint8_t> bytes = m_SendingStream->View();
    // The view may be longer than this batch, so the position marks its end: with a view of 300
    // bytes and a position of 120, only 120 are sent.
    size_t length =
        std::min(static_cast<size_t>(std::max<int64_t>(m_SendingStream->Position(), 0)), bytes.size());
    // The span points into m_SendingStream, so the stream must stay untouched until the batch is
    // complete.
    m_SendBufferList.push_back(bytes.first(length));
    m_SendOffset = 0;
    m_SendInFlight = true;
}

// Follow-up batches run in this loop rather than by recursion: OnSendCompleted prepares the next
// one and returns true.
void TcpChannel::PumpSend()
{
    while (m_SendInFlight && !m_Detached.load())
    {
        std::span<const uint8_t> range = m_SendBufferList.front();
        int error = 0;
        // The offset outlives the call. If 600 of 1000 bytes go out before the socket is full, the
        // next call resumes at 600. An empty batch skips the loop and completes at once.
        while (m_SendOffset < range.size())
        {
            std::ptrdiff_t sent = SocketUtil::SendSome(m_Socket, range.subspan(m_SendOffset), error);
            if (sent < 0)
            {
                break;
            }
            if (sent == 0)
            {
                return;  // the socket is full: wait until it can take more
            }
            m_SendOffset += static_cast<size_t>(sent);
        }
        m_SendInFlight = false;
        if (!OnSendCompleted(error))
        {
            return;
        }
    }
}

bool TcpChannel::OnSendCompleted(int error)
{
    // A batch that Close caught in flight is not handed back.
    if (m_Detached.load())
    {
        return false;
    }
    // The packets are handed back before the error is looked at, so a failed write recycles its
    // batch too.
    for (const PacketPtr& packet : m_PacketsToSendList)
    {
        RecycleSafely(packet);
    }
    m_PacketsToSendList.clear();
    if (m_Detached.load())
    {
        return false;
    }
    if (error != 0)
    {
        Close();
        ReportError("Sending data failed. Error data is a SocketError.", error);
        return false;
    }
    {
        std::lock_guard lock(m_SendLock);
        // The check and the reset to 0 share the send lock. Otherwise a Send between them could
        // queue a packet, find the value still 1, and leave that packet with nobody to start it.
        if (m_PacketsToSend.empty())
        {
            m_IsSending.store(0);
            return false;
        }
        CopyPacketsToSend();
    }
    DoSend();
    return m_SendInFlight && !m_Detached.load();
}

void TcpChannel::Update(TimeStruct)
{
    // Packets are taken above what an outer call (a handler ticking the channel again) still
    // delivers, and only those are dropped afterwards.
    const size_t base = m_PacketsToReceiveMainThread.size();
    {
        std::lock_guard lock(m_ReceiveLock);
        m_PacketsToReceiveMainThread.insert(m_PacketsToReceiveMainThread.end(),
                                            std::make_move_iterator(m_PacketsToReceive.begin()),
                                            std::make_move_iterator(m_PacketsToReceive.end()));
        m_PacketsToReceive.clear();
    }
    // The destructor also runs when OnReceive throws, so the list always returns to its old
    // length. If an outer call holds 3 packets and a nested one takes 2, the nested call delivers
    // indexes 3 and 4 and cuts the list back to 3.
    struct Drop
    {
        std::vector<PacketPtr>& list;
        size_t base;
        ~Drop() { list.erase(list.begin() + static_cast<ptrdiff_t>(base), list.end()); }
    } drop{m_PacketsToReceiveMainThread, base};
    const size_t end = m_PacketsToReceiveMainThread.size();
    for (size_t i = base; i < end; ++i)
    {
        // The packet is moved out first because a nested Update may grow the vector and move its
        // elements.
        PacketPtr packet = std::move(m_PacketsToReceiveMainThread[i]);
        m_Handler->OnReceive(std::move(packet));
    }
}

// The first caller to store Closing under the lock does the teardown. A channel that is
// Disconnected or already Closed is left as it is.
void TcpChannel::Close()
{
    const bool onIoThread = OnIoThread();
    std::thread ioThread;
    {
        std::unique_lock lock(m_StateLock);
        NetChannelState state = m_State.load();
        if (state == NetChannelState::Closing && !onIoThread)
        {
            // The I/O thread is closing the channel itself (a refused connect, a peer that went
            // away): the caller gets a closed channel back, as from any other Close.
            ioThread = std::move(m_IoThread);
        }
        if (state != NetChannelState::Connecting && state != NetChannelState::Connected)
        {
            lock.unlock();
            if (ioThread.joinable())
            {
                ioThread.join();
            }
            return;
        }
        m_State.store(NetChannelState::Closing);
        if (!onIoThread)
        {
            // Taking the thread object under the lock leaves one caller to join it. The join comes
            // after the lock is released, since the I/O thread may need that lock to finish.
            ioThread = std::move(m_IoThread);
        }
    }

    std::deque<PacketPtr> unsent;
    std::deque<PacketPtr> undelivered;
    {
        std::lock_guard lock(m_SendLock);
        m_SendClosed = true;
        m_SendRequested = false;
        unsent.swap(m_PacketsToSend);
    }
    {
        std::lock_guard lock(m_ReceiveLock);
        m_ReceiveClosed = true;
        undelivered.swap(m_PacketsToReceive);
    }
    // The queues were emptied under their locks, but recycling runs handler code and so happens
    // outside them.
    for (const PacketPtr& packet : unsent)
    {
        RecycleSafely(packet);
    }
    for (const PacketPtr& packet : undelivered)
    {
        RecycleSafely(packet);
    }

    m_IsSending.store(0);
    // The flag is set before the wake-up, so the woken thread finds it and leaves its loop.
    m_Detached.store(true);
    if (ioThread.joinable())
    {
        // The socket is only shut down here, not closed: the I/O thread may still be polling it,
        // and a closed descriptor number could be reused. The close follows the join.
        SocketUtil::Shutdown(m_Socket);
        SocketUtil::Wake(m_WakeHandle);
        ioThread.join();
    }
    if (!onIoThread)
    {
        // On the I/O thread a completion further up may still hold them; that thread releases
        // them when it ends.
        ReleaseStreams();
        SocketUtil::CloseHandle(m_WakeHandle);
        m_WakeHandle = -1;
    }
    SocketUtil::ShutdownAndClose(m_Socket);
    m_Socket = -1;

    // Closed is published last, once the socket is gone. The remote end point is kept and can
    // still be read.
    std::lock_guard lock(m_StateLock);
    m_LocalEndPoint.reset();
    m_State.store(NetChannelState::Closed);
}

// Call this only on the I/O thread as it ends, or when no such thread is running, because no lock
// protects these members.
void TcpChannel::ReleaseStreams()
{
    m_SendingStream.reset();
    m_SendBufferList.clear();
    m_PacketsToSendList.clear();
    m_ReceiveStream = {};
    m_ReceiveStreamLength = 0;
    m_CurrentPacketHeader.reset();
}

void TcpChannel::Dispose()
{
    Dispose(true);
}

void TcpChannel::Dispose(bool disposing)
{
    // The exchange lets one caller through even when several dispose at once. The others return
    // immediately, possibly before Close has finished.
    if (m_Disposed.exchange(true))
    {
        return;
    }
    if (disposing)
    {
        Close();
    }
}

// Catching here keeps one failing OnRecycle from stopping the loops that hand back the remaining
// packets.
void TcpChannel::RecycleSafely(const PacketPtr& packet)
{
    try
    {
        m_Handler->OnRecycle(packet);
    }
    catch (...)
    {
        ReportError("Handler failed in OnRecycle. Error data is an exception.", std::current_exception());
    }
}

// The data is a socket error number, an exception pointer or empty, depending on the message.
// Nothing may escape from here, since an exception leaving the I/O thread would end the program.
void TcpChannel::ReportError(const std::string& errorMessage, const std::any& errorData)
{
    try
    {
        m_Handler->OnError(errorMessage, errorData);
    }
    catch (...)
    {
        // A failing error handler has nowhere further to report to.
    }
}

}  // namespace VEX::Kestrel::Core::Net
