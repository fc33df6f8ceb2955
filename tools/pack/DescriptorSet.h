// DescriptorSet: the schemas a deployment ships for the "pb" Lua module, as a serialised
// FileDescriptorSet (what `protoc --include_imports --descriptor_set_out` writes).
#pragma once

#include <cstdint>
#include <vector>

namespace Pack
{

// Made from the schemas compiled into the pipeline, so the set always matches the message
// classes the system was built with.
class DescriptorSet
{
public:
    DescriptorSet() = delete;

    // The config tables (package rawdata) and the network envelope (package netutils), each file
    // after the files it imports, in a fixed order.
    static std::vector<uint8_t> GameSchemas();
};

}  // namespace Pack
