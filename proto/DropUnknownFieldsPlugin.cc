// protoc plugin that makes generated C++ message classes drop unknown fields when they decode.
//
// Run in the same protoc call as --cpp_out, after it: it writes into the class_scope insertion
// point of each message class one member per parse and merge function of the protobuf library's
// message base, which runs the library's function and then discards the unknown fields,
// recursively. Calls on the class itself decode as the schema's protocol has it (unknown fields
// skipped, never written back); calls through a base class reference are the library's own.
//
// The plugin protocol is read and written by hand (request fields 1 and 15, response field 15),
// so the plugin needs only libprotobuf.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/wire_format_lite.h>

#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace pb = google::protobuf;
using pb::internal::WireFormatLite;

// The parse and merge functions of MessageLite; each gets a member of the same name that hides it.
constexpr const char* kDecoders[] = {
    "ParseFromCodedStream",
    "ParsePartialFromCodedStream",
    "ParseFromZeroCopyStream",
    "ParsePartialFromZeroCopyStream",
    "ParseFromFileDescriptor",
    "ParsePartialFromFileDescriptor",
    "ParseFromIstream",
    "ParsePartialFromIstream",
    "ParseFromBoundedZeroCopyStream",
    "ParsePartialFromBoundedZeroCopyStream",
    "ParseFromString",
    "ParsePartialFromString",
    "ParseFromArray",
    "ParsePartialFromArray",
    "MergeFromCodedStream",
    "MergePartialFromCodedStream",
    "MergeFromBoundedZeroCopyStream",
    "MergePartialFromBoundedZeroCopyStream",
    "MergeFromString",
};

std::string ClassScopeContent()
{
    std::string content =
        "  // Decoding skips the fields this schema does not know and keeps none of them.\n";
    for (const char* name : kDecoders)
    {
        content += std::string("  template <class... Args>\n  bool ") + name +
                   "(Args&&... args) {\n    const bool ok = ::PROTOBUF_NAMESPACE_ID::MessageLite::" + name +
                   "(static_cast<Args&&>(args)...);\n    DiscardUnknownFields();\n    return ok;\n  }\n";
    }
    return content;
}

struct Insertion
{
    std::string file;
    std::string point;
    std::string content;
};

void AddMessages(const std::string& header, const std::string& scope,
                 const pb::RepeatedPtrField<pb::DescriptorProto>& messages, const std::string& content,
                 std::vector<Insertion>& out)
{
    for (const pb::DescriptorProto& message : messages)
    {
        if (message.options().map_entry())
        {
            continue;  // map entries are the library's own classes
        }
        const std::string name = scope + message.name();
        out.push_back({header, "class_scope:" + name, content});
        AddMessages(header, name + ".", message.nested_type(), content, out);
    }
}

bool ReadRequest(const std::string& bytes, std::vector<std::string>& toGenerate,
                 std::map<std::string, pb::FileDescriptorProto>& files)
{
    pb::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
    while (const uint32_t tag = input.ReadTag())
    {
        const int field = WireFormatLite::GetTagFieldNumber(tag);
        std::string value;
        if (field == 1 || field == 15)
        {
            if (!WireFormatLite::ReadBytes(&input, &value))
            {
                return false;
            }
            if (field == 1)
            {
                toGenerate.push_back(std::move(value));
                continue;
            }
            pb::FileDescriptorProto file;
            if (!file.ParseFromString(value))
            {
                return false;
            }
            files[file.name()] = std::move(file);
        }
        else if (!WireFormatLite::SkipField(&input, tag))
        {
            return false;
        }
    }
    return input.ConsumedEntireMessage();
}

std::string Response(const std::vector<Insertion>& insertions, const std::string& error)
{
    std::string bytes;
    {
        pb::io::StringOutputStream stream(&bytes);
        pb::io::CodedOutputStream output(&stream);
        if (!error.empty())
        {
            WireFormatLite::WriteString(1, error, &output);
        }
        for (const Insertion& insertion : insertions)
        {
            std::string file;
            {
                pb::io::StringOutputStream fileStream(&file);
                pb::io::CodedOutputStream fileOutput(&fileStream);
                WireFormatLite::WriteString(1, insertion.file, &fileOutput);
                WireFormatLite::WriteString(2, insertion.point, &fileOutput);
                WireFormatLite::WriteString(15, insertion.content, &fileOutput);
            }
            WireFormatLite::WriteBytes(15, file, &output);
        }
    }
    return bytes;
}

}  // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    const std::string request(std::istreambuf_iterator<char>(std::cin), {});
    std::vector<std::string> toGenerate;
    std::map<std::string, pb::FileDescriptorProto> files;
    std::vector<Insertion> insertions;
    std::string error;
    if (!ReadRequest(request, toGenerate, files))
    {
        error = "the code generator request does not parse";
    }
    const std::string content = ClassScopeContent();
    for (const std::string& name : toGenerate)
    {
        auto file = files.find(name);
        if (file == files.end())
        {
            error = "no descriptor for " + name;
            break;
        }
        const std::string stem = name.substr(0, name.rfind(".proto"));
        const std::string scope = file->second.package().empty() ? "" : file->second.package() + ".";
        AddMessages(stem + ".pb.h", scope, file->second.message_type(), content, insertions);
    }
    std::cout << Response(error.empty() ? insertions : std::vector<Insertion>{}, error);
    std::cout.flush();
    return std::cout ? 0 : 1;
}
