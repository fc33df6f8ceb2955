// DescriptorSet: imports first, each file once, written deterministically.
#include "pack/DescriptorSet.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <set>
#include <string>

#include "kestrel/online/Netutils.h"
#include "kestrel/proto/rawdata/activity_conf.pb.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/machine_conf.pb.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_card_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"

namespace Pack
{

namespace pb = google::protobuf;

namespace
{

// Collects the descriptors of the compiled-in schemas into one serialised FileDescriptorSet.
// GameSchemaFiles gives the starting files, and GameSchemas passes them through a recursive walk
// that adds a file's imports before the file itself. One set of names spans all the walks, so an
// import shared by several files appears once.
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
    // Comes after the recursion so that a reader building the files in order finds each import
    // already there.
    file->CopyTo(set.add_file());
}

}  // namespace

const std::vector<const pb::FileDescriptor*>& DescriptorSet::GameSchemaFiles()
{
    // A container's file names its row file as its one import.
    static const std::vector<const pb::FileDescriptor*> s_Files = []
    {
        std::vector<const pb::FileDescriptor*> files;
        for (const pb::Descriptor* container :
             {rawdata::asset_conf::descriptor(), rawdata::text_conf::descriptor(),
              rawdata::text_basic_conf::descriptor(), rawdata::text_card_conf::descriptor(),
              rawdata::activity_conf::descriptor(), rawdata::machine_conf::descriptor()})
        {
            // dependency(0) needs that import to exist, so a container added to this list must
            // import its row file first.
            files.push_back(container->file()->dependency(0));
            files.push_back(container->file());
        }
        for (const pb::FileDescriptor* file :
             {Netutils::AckReflection::Descriptor(), Netutils::ErrorReflection::Descriptor(),
              Netutils::PacketReflection::Descriptor(), Netutils::PingReflection::Descriptor()})
        {
            files.push_back(file);
        }
        return files;
    }();
    return s_Files;
}

std::vector<uint8_t> DescriptorSet::GameSchemas()
{
    pb::FileDescriptorSet set;
    std::set<std::string> added;
    for (const pb::FileDescriptor* file : GameSchemaFiles())
    {
        AddFile(file, added, set);
    }
    std::string bytes = set.SerializeAsString();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace Pack
