// Netutils: each reflection class answers with the file of one of its messages.
#include "kestrel/online/Netutils.h"

namespace netutils
{

const google::protobuf::FileDescriptor* AckReflection::Descriptor()
{
    return NormalAck::descriptor()->file();
}

const google::protobuf::FileDescriptor* ErrorReflection::Descriptor()
{
    return ErrorResponse::descriptor()->file();
}

const google::protobuf::FileDescriptor* PacketReflection::Descriptor()
{
    return RawPacket::descriptor()->file();
}

const google::protobuf::FileDescriptor* PingReflection::Descriptor()
{
    return Ping::descriptor()->file();
}

}  // namespace netutils
