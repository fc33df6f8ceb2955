// DescriptorSet: imports first, each file once, written deterministically.
#include "pack/DescriptorSet.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <set>
#include <string>

#include "netutils.pb.h"
#include "rawdata.pb.h"

namespace Pack
{

namespace pb = google::protobuf;

namespace
{

void AddFile(const pb::FileDescriptor* file, std::set<std::string>& added, pb::FileDescriptorSet& set)
{
    if (!added.insert(file->name()).second)
    {
        return;
    }
    for (int i = 0; i < file->dependency_count(); ++i)
    {
        AddFile(file->dependency(i), added, set);
    }
    file->CopyTo(set.add_file());
}

}  // namespace

std::vector<uint8_t> DescriptorSet::GameSchemas()
{
    pb::FileDescriptorSet set;
    std::set<std::string> added;
    AddFile(rawdata::asset_conf::descriptor()->file(), added, set);
    AddFile(netutils::RawPacket::descriptor()->file(), added, set);
    std::string bytes = set.SerializeAsString();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace Pack
