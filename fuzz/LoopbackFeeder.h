// LoopbackFeeder: a one-connection loopback peer that writes given bytes in small pieces, so a
// channel under test cuts frames out of many partial receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace KestrelFuzz
{

class LoopbackFeeder
{
public:
    // Listens on a free 127.0.0.1 port.
    LoopbackFeeder();
    ~LoopbackFeeder();

    LoopbackFeeder(const LoopbackFeeder&) = delete;
    LoopbackFeeder& operator=(const LoopbackFeeder&) = delete;

    int Port() const { return m_Port; }
    // Accepts the next connection, writes bytes in pieces of pieceSize (at least 1) and closes it.
    // False when no client connected in time.
    bool Feed(std::span<const uint8_t> bytes, size_t pieceSize);
    // Feed, then pump until ended says so; five seconds at most.
    void FeedAndPump(std::span<const uint8_t> bytes, size_t pieceSize, const std::function<void()>& pump,
                     const std::function<bool()>& ended);

private:
    int m_Listener = -1;
    int m_Port = 0;
};

}  // namespace KestrelFuzz
