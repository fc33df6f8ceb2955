// FrameCodec: the game channel's frames on the server side, built and checked by the client's
// own channel code so both ends always agree on header, CRC and cipher.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kestrel/online/KtovTcpNetwork.h"

namespace DevServer
{

// Wraps a never-connected KtovTcpNetwork: its frame builder and its frame checker are the code
// the client runs. The key is the deployment's ACCESS_KEY (DataUtils). One codec per thread.
class FrameCodec
{
public:
    struct Message
    {
        int msgId = 0;  // signed 16 bits as received; KtovTcpNetwork::kCrcErrorMsgId on a CRC mismatch
        int seq = 0;
        std::vector<uint8_t> payload;  // deciphered
    };

    // Fails with InvalidOperationException when ACCESS_KEY is not set.
    FrameCodec();

    // A whole frame: 20-byte header, enciphered payload. msgId keeps its low 16 bits.
    std::vector<uint8_t> Build(int msgId, int seq, std::span<const uint8_t> payload) const;
    // One whole frame as cut from the stream (its size matches its length field).
    Message Parse(const std::vector<uint8_t>& frame);

private:
    Networks::KtovTcpNetwork m_Channel;
    Message m_Last;
};

}  // namespace DevServer
