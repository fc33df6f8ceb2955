// GameTcpServer: a listener thread, a blocking thread per connection, faults applied to replies.
#include "devserver/GameTcpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "devserver/FrameCodec.h"
#include "devserver/LoginService.h"
#include "kestrel/framework/core/Exceptions.h"

namespace DevServer
{

using namespace VEX::Kestrel::Core;
using Net::IPAddress;
using Net::IPEndPoint;
using Net::SocketUtil;

namespace
{

std::string ErrorText(int error)
{
    return std::system_category().message(error);
}

// The length field is big-endian and read as signed: FF FF FF FF gives -1, not 4294967295, so it
// fails the lower bound in Serve. Widening to int64_t lets Serve compare it and add 4 without
// overflow.
int64_t ReadLength(const uint8_t* at)
{
    uint32_t value = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
    return static_cast<int32_t>(value);
}

// Writes the same big-endian form that ReadLength reads: shifts of 24, 16, 8 and 0 turn 5 into 00
// 00 00 05. The caller supplies at least four writable bytes.
void WriteLength(uint8_t* at, int32_t length)
{
    auto value = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i)
    {
        at[i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
    }
}

// A send may take only part of the bytes, so the loop resumes at done until everything is handed
// over. On false, errno still holds the send error for the caller's log line.
bool SendAll(int socket, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would
        // by default end the whole process.
        ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

const char* FaultName(TcpFault::Kind kind)
{
    switch (kind)
    {
        case TcpFault::Kind::CorruptFrame:
            return "corrupt frame";
        case TcpFault::Kind::BadLength:
            return "bad length";
        case TcpFault::Kind::Close:
            return "close";
    }
    return "fault";
}

}  // namespace

GameTcpServer::GameTcpServer(LoginService& login, LogSink log) : m_Login(login), m_Log(std::move(log)) {}

GameTcpServer::~GameTcpServer()
{
    Stop();
}

void GameTcpServer::Log(const std::string& line) const
{
    if (m_Log)
    {
        m_Log(line);
    }
}

// m_Listen doubles as the "started" mark, so the members are assigned only once every handle is
// open. A failed start leaves them untouched and Start may be called again.
int GameTcpServer::Start(const IPAddress& address, int port)
{
    if (m_Listen >= 0)
    {
        throw InvalidOperationException("The game server is already started.");
    }
    if (port < 0 || port > 65535)
    {
        throw ArgumentOutOfRangeException("port");
    }
    int error = 0;
    int listen = SocketUtil::OpenTcpSocket(address, error);
    if (listen < 0)
    {
        throw IOException("tcp: socket: " + ErrorText(error));
    }
    int one = 1;
    ::setsockopt(listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage{};
    unsigned length = SocketUtil::ToSockAddr(IPEndPoint{address, port}, storage);
    if (::bind(listen, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(listen, 64) != 0)
    {
        // errno is saved first because closing the handle may overwrite it before the message is
        // built.
        error = errno;
        SocketUtil::CloseHandle(listen);
        throw IOException("tcp: cannot listen on " + IPEndPoint{address, port}.ToString() + ": " +
                          ErrorText(error));
    }
    std::optional<IPEndPoint> local = SocketUtil::LocalEndPoint(listen);
    int wake = SocketUtil::OpenWakeHandle(error);
    if (!local || wake < 0)
    {
        SocketUtil::CloseHandle(listen);
        SocketUtil::CloseHandle(wake);
        throw IOException("tcp: " + ErrorText(error));
    }
    m_Listen = listen;
    m_Wake = wake;
    // Taken from the bound socket, not the argument, so that port 0 yields the port the system
    // picked.
    m_Port = local->Port;
    // Cleared before the thread starts, since an earlier Stop leaves the flag set and AcceptLoop
    // would then return at once.
    m_Stopping.store(false);
    m_AcceptThread = std::thread(&GameTcpServer::AcceptLoop, this);
    return m_Port;
}

// The order matters: flag and wake first, then join the accept thread so that no connection can be
// added, then end the connections, and only then close the handles their threads were polling. A
// second call, or one without a Start, returns at once.
void GameTcpServer::Stop()
{
    if (m_Listen < 0)
    {
        return;
    }
    m_Stopping.store(true);
    SocketUtil::Wake(m_Wake);
    if (m_AcceptThread.joinable())
    {
        m_AcceptThread.join();
    }
    ReapFinished(true);
    SocketUtil::CloseHandle(m_Listen);
    SocketUtil::CloseHandle(m_Wake);
    m_Listen = -1;
    m_Wake = -1;
}

void GameTcpServer::SetFaultPlan(std::optional<TcpFault> fault, int atMessage)
{
    if (atMessage < 1)
    {
        throw ArgumentOutOfRangeException("atMessage");
    }
    std::lock_guard guard(m_Lock);
    m_PlanFault = fault;
    m_PlanAt = atMessage;
}

void GameTcpServer::ArmFault(TcpFault fault)
{
    std::lock_guard guard(m_Lock);
    m_ArmedFault = fault;
}

// An armed fault goes first and is used up by whichever connection asks next. The planned one
// stays set, so it strikes once per connection, when that connection's own count equals m_PlanAt.
// If an armed fault is taken at that very message, the plan is passed over for that connection.
std::optional<TcpFault> GameTcpServer::TakeFault(int messageNumber)
{
    std::lock_guard guard(m_Lock);
    if (m_ArmedFault)
    {
        std::optional<TcpFault> fault = m_ArmedFault;
        m_ArmedFault.reset();
        return fault;
    }
    if (m_PlanFault && messageNumber == m_PlanAt)
    {
        return m_PlanFault;
    }
    return std::nullopt;
}

// Moves the connections to end into a local list under the lock, then joins them without it. Serve
// takes m_Lock through TakeFault, so joining while holding it could deadlock. With all set,
// running threads are ended too; otherwise just those that have marked themselves done.
void GameTcpServer::ReapFinished(bool all)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard guard(m_Lock);
        for (auto it = m_Connections.begin(); it != m_Connections.end();)
        {
            if (all || (*it)->done.load())
            {
                if (all)
                {
                    // Wakes a thread blocked in a send to a peer that does not read.
                    ::shutdown((*it)->socket, SHUT_RDWR);
                }
                // it++ steps to the next node before splice moves the current one out, so the loop
                // goes on in m_Connections.
                finished.splice(finished.end(), m_Connections, it++);
            }
            else
            {
                ++it;
            }
        }
    }
    for (auto& connection : finished)
    {
        if (connection->thread.joinable())
        {
            connection->thread.join();
        }
        // Closed only after the join, so the descriptor number cannot be reused while the
        // connection's thread still works with it.
        SocketUtil::CloseHandle(connection->socket);
    }
}

void GameTcpServer::AcceptLoop()
{
    while (!m_Stopping.load())
    {
        // Waits without a timeout; the wake handle is what lets Stop interrupt it. The handle is
        // not read here or in Serve, so one wake is there for all the polling threads to see.
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            Log("tcp: poll: " + ErrorText(errno));
            return;
        }
        if (fds[1].revents != 0)
        {
            return;
        }
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        int socket = ::accept4(m_Listen, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        if (socket < 0)
        {
            continue;
        }
        // Finished connections are collected here, on the next accept, or in Stop; until then
        // their sockets and thread objects stay in the list.
        ReapFinished(false);
        // Small replies go out at once instead of waiting to be merged with later data.
        int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::optional<IPEndPoint> from =
            SocketUtil::FromSockAddr(reinterpret_cast<sockaddr*>(&peer), peerLength);
        Log("tcp: connection from " + (from ? from->ToString() : std::string("?")));

        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection* raw = connection.get();
        {
            // The list owns the connection before its thread starts. raw stays valid because list
            // changes move the unique_ptr, not the object, and the accept thread, the one that
            // reaps during normal running, is still busy here.
            std::lock_guard guard(m_Lock);
            m_Connections.push_back(std::move(connection));
        }
        try
        {
            raw->thread = std::thread([this, raw] { Serve(*raw); });
        }
        catch (const std::system_error& e)
        {
            Log(std::string("tcp: cannot start a connection thread: ") + e.what());
            ::shutdown(raw->socket, SHUT_RDWR);
            // No thread will run Serve for this entry, so it is marked done here; the next reap
            // skips the join and closes the socket.
            raw->done.store(true);
        }
    }
}

// Runs on the connection's own thread: gathers received bytes in pending, cuts whole frames from
// them and passes each to handle. One frame is answered before the next is looked at, so replies
// keep the order of the requests.
void GameTcpServer::Serve(Connection& connection)
{
    const int socket = connection.socket;
    try
    {
        FrameCodec codec;
        std::vector<uint8_t> pending;
        std::vector<uint8_t> chunk(64 * 1024);
        int messages = 0;
        bool open = true;

        // Replies, or the planned fault in their place; false once the connection is to end.
        auto handle = [&](const std::vector<uint8_t>& frame) -> bool
        {
            FrameCodec::Message message = codec.Parse(frame);
            if (message.msgId == Networks::KtovTcpNetwork::kCrcErrorMsgId)
            {
                Log("tcp: a frame (sequence " + std::to_string(message.seq) + ", " +
                    std::to_string(frame.size()) + " bytes) failed its CRC check; dropped");
                return true;
            }
            // Frames dropped for a bad CRC are not counted. With a plan at message 2 and the
            // frames good, bad, good, the third frame gets the fault.
            ++messages;
            int replyId = message.msgId;
            // Declared outside the branch because reply is only a view; the string must live until
            // Build has used it.
            std::string loginReply;
            std::span<const uint8_t> reply = message.payload;
            if (message.msgId == kLoginRequestId)
            {
                LoginService::Result result = m_Login.Login(message.payload);
                Netutils::RawPacket packet;
                if (result.ok)
                {
                    packet = std::move(result.reply);
                }
                else
                {
                    Netutils::RawAny* any = packet.mutable_rawany();
                    any->set_uri(LoginService::kErrorUri);
                    any->set_raw(result.error.SerializeAsString());
                    any->set_passthrough(result.passThrough);
                }
                Log(std::string("tcp: login ") +
                    (result.ok ? "accepted" : "refused: " + result.error.message()));
                loginReply = packet.SerializeAsString();
                replyId = kLoginReplyId;
                reply = {reinterpret_cast<const uint8_t*>(loginReply.data()), loginReply.size()};
            }
            // Asked for after the login is handled, so a login whose reply is lost or damaged has
            // still issued its token.
            std::optional<TcpFault> fault = TakeFault(messages);
            if (fault)
            {
                Log(std::string("tcp: fault instead of the reply to message ") + std::to_string(messages) +
                    ": " + FaultName(fault->kind));
            }
            if (fault && fault->kind == TcpFault::Kind::Close)
            {
                return false;
            }
            // The frame is built whole and damaged afterwards, so its CRC and length are not
            // recomputed to match the fault.
            std::vector<uint8_t> out = codec.Build(replyId, message.seq, reply);
            if (fault && fault->kind == TcpFault::Kind::CorruptFrame)
            {
                // The payload's first byte, or the CRC's last when there is no payload.
                out[out.size() > 20 ? 20 : 19] ^= 0xFF;
            }
            if (fault && fault->kind == TcpFault::Kind::BadLength)
            {
                WriteLength(out.data(), fault->badLength);
            }
            if (!SendAll(socket, out))
            {
                Log("tcp: send failed: " + ErrorText(errno));
                return false;
            }
            return true;
        };

        while (open && !m_Stopping.load())
        {
            pollfd fds[2] = {{socket, POLLIN, 0}, {m_Wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                {
                    continue;
                }
                break;
            }
            if (fds[1].revents != 0)
            {
                break;
            }
            ssize_t got = ::recv(socket, chunk.data(), chunk.size(), 0);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                Log(got == 0 ? std::string("tcp: peer closed the connection")
                             : "tcp: receive failed: " + ErrorText(errno));
                break;
            }
            pending.insert(pending.end(), chunk.data(), chunk.data() + got);
            // One receive may hold several frames or part of one. With 50 bytes pending and two
            // 20-byte frames, start reaches 40 and the last 10 bytes stay for the next receive.
            // Erasing once after the loop avoids shifting the buffer for each frame.
            size_t start = 0;
            while (open && pending.size() - start >= 4)
            {
                const int64_t length = ReadLength(pending.data() + start);
                // Checked before anything is allocated for the frame.
                if (length < 16 || length > kMaxFrameLength)
                {
                    Log("tcp: frame length " + std::to_string(length) + " outside 16.." +
                        std::to_string(kMaxFrameLength) + "; closing");
                    open = false;
                    break;
                }
                // The length field does not count its own four bytes: the smallest length, 16,
                // means 20 bytes in all, a frame with no payload.
                const auto whole = static_cast<size_t>(length + 4);
                if (pending.size() - start < whole)
                {
                    break;
                }
                std::vector<uint8_t> frame(pending.begin() + static_cast<std::ptrdiff_t>(start),
                                           pending.begin() + static_cast<std::ptrdiff_t>(start + whole));
                start += whole;
                open = handle(frame);
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
        }
    }
    catch (const std::exception& e)
    {
        // An exception leaving a thread function would terminate the process, so a failure in
        // parsing or login ends just this connection.
        Log(std::string("tcp: ") + e.what() + "; closing the connection");
    }
    ::shutdown(socket, SHUT_RDWR);
    // Set last: from here on the accept thread may join this thread and free the connection. The
    // socket is only shut down above; ReapFinished closes it.
    connection.done.store(true);
}

}  // namespace DevServer
