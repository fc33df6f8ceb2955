// Netutils: parse, then discard what the parser kept of unknown fields (recursively).
#include "online/Netutils.h"

#include <climits>

namespace netutils
{

bool ParseDroppingUnknown(google::protobuf::Message& message, std::span<const uint8_t> bytes)
{
    if (bytes.size() > static_cast<size_t>(INT_MAX))
    {
        return false;
    }
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
    {
        return false;
    }
    message.DiscardUnknownFields();
    return true;
}

}  // namespace netutils
