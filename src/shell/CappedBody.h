// CappedBody: a web request's body kept in memory, the transfer stopped once it would pass a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kestrel/engine/web/WebRequest.h"

namespace KTOV_Lumen::Slot
{

// For answers small enough to read whole (JSON, short texts) from servers that might send more:
// a body over the cap is never held, and the request ends with DataProcessingError.
class CappedBody final : public ::Engine::WebRequest::DownloadHandler
{
public:
    static std::shared_ptr<CappedBody> Make(size_t cap);

    std::vector<uint8_t> body;
    // Whether the answer was longer than the cap.
    bool exceeded = false;

protected:
    bool ReceiveData(const uint8_t* data, int dataLength) override;

private:
    CappedBody(std::unique_ptr<uint8_t[]> block, size_t cap);

    std::unique_ptr<uint8_t[]> m_Block;
    size_t m_Cap;
};

}  // namespace KTOV_Lumen::Slot
