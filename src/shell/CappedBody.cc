// CappedBody: blocks copied through a fixed receive block into a growing body.
#include "kestrel/shell/CappedBody.h"

#include <span>

namespace KTOV_Lumen::Slot
{

namespace
{

// Appends received blocks to body until one would pass the cap; that block is dropped whole,
// exceeded is set and false is returned.
constexpr size_t kReceiveBlock = 64 * 1024;

}  // namespace

std::shared_ptr<CappedBody> CappedBody::Make(size_t cap)
{
    return std::shared_ptr<CappedBody>(new CappedBody(std::make_unique<uint8_t[]>(kReceiveBlock), cap));
}

// The base is built before m_Block, so block is read there before the move empties it.
CappedBody::CappedBody(std::unique_ptr<uint8_t[]> block, size_t cap)
    : DownloadHandler(std::span<uint8_t>(block.get(), kReceiveBlock)), m_Block(std::move(block)), m_Cap(cap)
{
}

bool CappedBody::ReceiveData(const uint8_t* data, int dataLength)
{
    const size_t n = static_cast<size_t>(dataLength);
    // Comparing with the room left cannot overflow as a sum could: with a cap of 10 and 8 held, 2
    // bytes fit and 3 do not.
    if (n > m_Cap - body.size())
    {
        exceeded = true;
        return false;
    }
    body.insert(body.end(), data, data + n);
    return true;
}

}  // namespace KTOV_Lumen::Slot
