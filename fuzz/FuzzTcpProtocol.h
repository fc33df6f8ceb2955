// FuzzTcpProtocol: the framed protocol the TCP channel's target speaks, shared with the seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrel/framework/core/IPacketHeader.h"
#include "kestrel/framework/core/Packet.h"

namespace KestrelFuzz
{

// Two big-endian 32-bit integers, body length and then id, open each frame, so the header takes 8
// bytes. PutInt and GetInt write and read the same byte order; Frame joins them into a whole
// frame, and FuzzHeader and FuzzPacket carry the decoded values through the channel's interfaces.
constexpr int kHeaderLength = 8;

inline int32_t GetInt(const uint8_t* p)
{
    // The result is signed and passed on unchecked: 00 00 00 06 gives 6, FF FF FF FE gives -2.
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                p[3]);
}

inline void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// One frame on the wire: body length, id, body.
inline std::vector<uint8_t> Frame(int32_t id, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    // The length counts the body alone, so a 6-byte body makes a 14-byte frame.
    PutInt(out, static_cast<int32_t>(body.size()));
    PutInt(out, id);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class FuzzHeader : public VEX::Kestrel::Core::Net::IPacketHeader
{
public:
    int32_t PacketLength() const override { return m_Length; }
    void SetPacketLength(int32_t value) override { m_Length = value; }
    int32_t PacketId() const override { return m_Id; }
    void SetPacketId(int32_t value) override { m_Id = value; }

private:
    int32_t m_Length = 0;
    int32_t m_Id = 0;
};

class FuzzPacket : public VEX::Kestrel::Core::Net::Packet
{
public:
    explicit FuzzPacket(int32_t id) : m_Id(id) {}
    int32_t PacketId() const override { return m_Id; }

private:
    int32_t m_Id;
};

}  // namespace KestrelFuzz
