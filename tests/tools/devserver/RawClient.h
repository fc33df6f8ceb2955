// RawClient: a plain blocking TCP client for the tests that write bytes the game channel never
// would; every wait is bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace DevServerTest
{

class RawClient
{
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_Socket >= 0; }
    void Send(std::span<const uint8_t> bytes);
    // One whole frame (4-byte big-endian length, then that many bytes), or nothing when the
    // connection ends or timeoutMs passes first.
    std::optional<std::vector<uint8_t>> ReadFrame(int timeoutMs = 5000);
    // True when the server ends the connection within timeoutMs.
    bool WaitForEnd(int timeoutMs = 5000);

private:
    bool ReadExactly(size_t count, std::vector<uint8_t>& into, int timeoutMs);

    int m_Socket = -1;
};

}  // namespace DevServerTest
