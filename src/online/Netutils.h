// Netutils: the network envelope messages (schema package netutils) under the name the system's
// code uses, and the reflection classes of their four schema files. The classes decode as the
// envelope's readers expect: fields the schema does not know are skipped and never kept.
#pragma once

#include "kestrel/proto/netutils/ack.pb.h"
#include "kestrel/proto/netutils/error.pb.h"
#include "kestrel/proto/netutils/packet.pb.h"
#include "kestrel/proto/netutils/ping.pb.h"

namespace Netutils = ::netutils;

namespace netutils
{

// Each holds the descriptor of one schema file, built from the file's serialised descriptor when
// first asked for.
struct AckReflection
{
    static const google::protobuf::FileDescriptor* Descriptor();
};
struct ErrorReflection
{
    static const google::protobuf::FileDescriptor* Descriptor();
};
struct PacketReflection
{
    static const google::protobuf::FileDescriptor* Descriptor();
};
struct PingReflection
{
    static const google::protobuf::FileDescriptor* Descriptor();
};

}  // namespace netutils
