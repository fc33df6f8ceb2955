// LoopbackPeer: a plain blocking TCP peer on a free 127.0.0.1 port, driven by the test thread
// (accept, read, write, close), with an optional echo thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace OnlineTest
{

// Every wait is bounded (timeoutMs); a failed wait returns false / nothing instead of hanging.
class LoopbackPeer
{
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return m_Port; }
    // A port that refuses connections (bound, never listening).
    static int RefusingPort(int& holder);

    // Accepts the next connection, dropping the current one.
    bool Accept(int timeoutMs = 5000);
    bool ReadExactly(size_t count, std::vector<uint8_t>& into, int timeoutMs = 5000);
    // One whole frame: the 4-byte big-endian length, then that many bytes.
    std::optional<std::vector<uint8_t>> ReadFrame(int timeoutMs = 5000);
    // True when the connection ended (read returned 0 or failed) within the time.
    bool WaitForEnd(int timeoutMs = 5000);
    // Until the peer has read everything the other side sent and is idle for idleMs.
    std::vector<uint8_t> ReadAvailable(int idleMs);
    void Send(std::span<const uint8_t> bytes);
    void CloseConnection();
    int Connection() const { return m_Conn; }

    // Echoes everything received on the current connection from its own thread, through a
    // fixed buffer (no allocation per message), until the connection ends or StopEcho.
    void StartEcho();
    void StopEcho();

private:
    bool WaitReadable(int fd, int timeoutMs);

    int m_Listen = -1;
    int m_Conn = -1;
    int m_Port = 0;
    std::thread m_Echo;
    std::atomic<bool> m_EchoStop{false};
};

}  // namespace OnlineTest
