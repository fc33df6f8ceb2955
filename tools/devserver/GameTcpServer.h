// GameTcpServer: the devserver's game-server peer: framed, enciphered TCP on a loopback port,
// echoing what it does not know and answering the login exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kestrel/framework/core/SocketUtil.h"

namespace DevServer
{

class LoginService;

// What the server does instead of a normal reply.
struct TcpFault
{
    enum class Kind
    {
        CorruptFrame,  // the reply with one enciphered payload byte flipped (a CRC byte when empty)
        BadLength,     // the reply with its length field replaced by badLength
        Close,         // no reply: the connection is closed
    };
    Kind kind = Kind::CorruptFrame;
    int32_t badLength = 5;
};

// Messages: id kLoginRequestId carries a login request (LoginService) and is answered with id
// kLoginReplyId, the same sequence and a RawPacket: the login answer, or on a refusal a RawPacket
// whose rawAny is {uri "netutils.ErrorResponse", raw: the ErrorResponse, passThrough}. Any other
// id is echoed: same id, sequence and payload. A frame whose CRC fails is logged and dropped; a
// length field outside 16..kMaxFrameLength closes the connection. Each connection has its own
// thread; frames use the deployment's ACCESS_KEY (FrameCodec).
class GameTcpServer
{
public:
    static constexpr int kLoginRequestId = 1001;
    static constexpr int kLoginReplyId = 1002;
    static constexpr int64_t kMaxFrameLength = 16 << 20;

    using LogSink = std::function<void(const std::string& line)>;

    explicit GameTcpServer(LoginService& login, LogSink log = {});
    ~GameTcpServer();
    GameTcpServer(const GameTcpServer&) = delete;
    GameTcpServer& operator=(const GameTcpServer&) = delete;

    // Listens on address:port (0 picks a free port) and returns the port; IOException on failure.
    int Start(const VEX::Kestrel::Core::Net::IPAddress& address, int port);
    // Closes every connection and the listener; waits for their threads.
    void Stop();
    int Port() const { return m_Port; }

    // On every connection, the reply to its atMessage-th message (from 1) is replaced by fault.
    void SetFaultPlan(std::optional<TcpFault> fault, int atMessage = 1);
    // The next reply on any connection is replaced by fault (once).
    void ArmFault(TcpFault fault);

private:
    struct Connection
    {
        int socket = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    std::optional<TcpFault> TakeFault(int messageNumber);
    void ReapFinished(bool all);
    void Log(const std::string& line) const;

    LoginService& m_Login;
    LogSink m_Log;
    int m_Listen = -1;
    int m_Wake = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;

    std::mutex m_Lock;  // guards the connection list and the faults
    std::list<std::unique_ptr<Connection>> m_Connections;
    std::optional<TcpFault> m_PlanFault;
    int m_PlanAt = 1;
    std::optional<TcpFault> m_ArmedFault;
};

}  // namespace DevServer
