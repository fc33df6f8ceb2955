// FrameCodec: GetKtovBuffer and RecvMessage of a channel that never connects.
#include "devserver/FrameCodec.h"

namespace DevServer
{

namespace
{

// The channel's buffers are never used: it neither connects nor receives.
constexpr int kUnusedSize = 16;

}  // namespace

FrameCodec::FrameCodec() : m_Channel(kUnusedSize, kUnusedSize)
{
    m_Channel.SetReceivePkgHandle(
        [this](int msgId, int seq, const std::vector<uint8_t>& payload)
        {
            m_Last.msgId = msgId;
            m_Last.seq = seq;
            m_Last.payload.assign(payload.begin(), payload.end());
        });
}

std::vector<uint8_t> FrameCodec::Build(int msgId, int seq, std::span<const uint8_t> payload) const
{
    return m_Channel.GetKtovBuffer(msgId, seq, payload);
}

FrameCodec::Message FrameCodec::Parse(const std::vector<uint8_t>& frame)
{
    m_Last = Message();
    m_Channel.RecvMessage(frame);
    return std::move(m_Last);
}

}  // namespace DevServer
