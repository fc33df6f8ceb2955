// Netutils: the network envelope messages (schema package netutils) under the name the system's
// code uses, and the parse that drops unknown fields as the envelope's readers expect.
#pragma once

#include <cstdint>
#include <span>

#include "netutils.pb.h"

namespace Netutils = ::netutils;

namespace netutils
{

// Parses bytes into message (cleared first) and drops the fields this schema does not know, so
// re-encoding never carries them on. False when the bytes are not a valid encoding.
bool ParseDroppingUnknown(google::protobuf::Message& message, std::span<const uint8_t> bytes);

}  // namespace netutils
