// DescriptorSet: the schemas a deployment ships for the "pb" Lua module, as a serialised
// FileDescriptorSet (what `protoc --include_imports --descriptor_set_out` writes).
#pragma once

#include <cstdint>
#include <vector>

namespace google::protobuf
{
class FileDescriptor;
}

namespace Pack
{

// Made from the schemas compiled into the pipeline, so the set always matches the message
// classes the system was built with.
class DescriptorSet
{
public:
    DescriptorSet() = delete;

    // The schema files of the config tables (package rawdata) and the network envelope (package
    // netutils), in a fixed order; naming each one links its classes into the pipeline.
    static const std::vector<const google::protobuf::FileDescriptor*>& GameSchemaFiles();

    // Those files, each after the files it imports and each once.
    static std::vector<uint8_t> GameSchemas();
};

}  // namespace Pack
