// KtovTcpNetwork: the game channel over TCP: 20-byte big-endian frame headers with a CRC-32,
// RC4-enciphered payloads, a send thread and the receive-side frame cutter.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/online/KtovNetworkBase.h"
#include "kestrel/online/KtovRc4Keystream.h"
#include "kestrel/online/KtovSemaphore.h"
#include "kestrel/online/MessageQueue.h"

namespace Networks
{

// A frame: length (payload + 16), message id (16 bits), sequence, two zero bytes, the CRC-32 of
// header bytes 0-9 and the plain payload (8 bytes, high half 0), then the enciphered payload.
// The cipher key is the deployment's ACCESS_KEY (DataUtils), copied when the channel is made.
// The cipher is what the game server speaks, not protection: confidentiality needs TLS in front.
class KtovTcpNetwork : public KtovNetworkBase
{
public:
    static constexpr int kHeaderLength = 20;
    // Message id handed to ReceivePkgHandle for a frame whose CRC does not match; outside the
    // 16-bit id range, so it never collides with a real id.
    static constexpr int kCrcErrorMsgId = 99999;

    // Fails with InvalidOperationException when ACCESS_KEY is not set, and for a
    // maxReceiveBuffer of 0 or less.
    KtovTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer);
    ~KtovTcpNetwork() override;

    void Dispose() override;
    void StartAllThread() override;
    void StopAllThread() override;
    // Frames and enciphers on the caller's thread and queues the frame; a closed channel keeps it
    // queued until connected. An id outside -32768..65535 or a payload too long for the length
    // field is refused with an error log line.
    void SendMessage(int msgID, int sendSeqIndex, std::span<const uint8_t> msgObj) override;
    // Parses one whole frame, checks its CRC and calls ReceivePkgHandle (99999 on a mismatch).
    // A frame whose size does not match its length field fails with ArgumentException.
    void RecvMessage(const std::vector<uint8_t>& data) override;

    // RC4 with the channel key; a new array of the same length.
    std::vector<uint8_t> EncryptData(std::span<const uint8_t> bytes) const;
    std::vector<uint8_t> DecryptData(std::span<const uint8_t> bytes) const;
    // Writes msg to the engine log at error level.
    void SendErrorMsg(const std::string& msg) const;
    static int GetMessageConstLen() { return 16; }

    // A frame as SendMessage builds it, in a pool array of exactly 20 + payload bytes (SendMessage
    // itself packs small frames into the send queue's chunks).
    std::vector<uint8_t> GetKtovBuffer(int msgID, int sendSeqIndex,
                                       std::span<const uint8_t> orgResponse) const;

protected:
    void DoConnect() override;
    bool DoReceive(CustomDataStruct::StreamBuffer& streamBuffer, int& bufferCurLen) override;
    // Each frame of a single frame or a chunk, in order.
    void RecvQueued(const std::vector<uint8_t>& entry) override;

private:
    void SendThread(int socket);
    // The 20 + payload bytes of a frame at at.
    void WriteFrame(uint8_t* at, int msgID, int sendSeqIndex, std::span<const uint8_t> orgResponse) const;
    void RecvFrame(std::span<const uint8_t> data);

    std::thread mSendThread;
    std::atomic<bool> mSendWork{false};
    KtovSemaphore mSendSemaphore;
    uint8_t redundant = 0;
    uint8_t zipFlag = 0;
    MessageQueue mSendMsgQueue{10};
    std::vector<uint8_t> mAccessKey;
    mutable KtovRc4Keystream mKeystream;           // enciphering is const to the callers
    std::vector<std::vector<uint8_t>> mCutFrames;  // receive thread only
    std::vector<uint8_t> mPayload;                 // main thread only: the payload lent to the handler
    int mRecvDepth = 0;
};

}  // namespace Networks
