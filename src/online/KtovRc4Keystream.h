// KtovRc4Keystream: the channel's RC4 keystream, kept once generated. Every payload is enciphered
// from the start of the keystream of one fixed key, so all payloads share the same keystream and
// enciphering one is an XOR with its prefix: the same bytes as a fresh key schedule per payload.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Networks
{

// Keeps at most kMaxCached keystream bytes (grown to the longest payload seen); bytes beyond are
// generated on the fly. Safe from any thread: bytes once generated never change, so a payload
// within them is enciphered without the lock.
class KtovRc4Keystream
{
public:
    static constexpr size_t kMaxCached = 4u << 20;

    // An empty key fails for "pwd".
    explicit KtovRc4Keystream(std::span<const uint8_t> pwd);

    // output = data XOR the keystream from byte offset on (output may be data itself; both of
    // the same length). A payload may so be done in pieces.
    void Apply(std::span<const uint8_t> data, std::span<uint8_t> output, size_t offset = 0);

private:
    struct State
    {
        std::array<uint8_t, 256> s;
        uint8_t i = 0;
        uint8_t j = 0;
    };
    static void Generate(State& state, uint8_t* into, size_t count);
    // The lock is held.
    void Extend(size_t length);

    std::mutex mLock;
    // Room for kMaxCached bytes, taken at the first use; only the pages written to are backed.
    std::unique_ptr<uint8_t[]> mKeystream;
    size_t mCached = 0;                 // bytes generated; under the lock
    std::atomic<size_t> mPublished{0};  // mCached as readers without the lock may see it
    State mEnd;                         // the cipher state after the cached bytes
};

}  // namespace Networks
