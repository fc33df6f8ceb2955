// TableConverter: rows set field by field through protobuf reflection.
#include "pack/TableConverter.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"
#include "pack/DescriptorSet.h"

namespace Pack
{

namespace pb = google::protobuf;
using VEX::Kestrel::Core::FormatException;

namespace
{

// The container of a table: one map field, integer keys, message rows.
bool IsContainer(const pb::Descriptor* type)
{
    // FindContainer passes its lookup result straight in, so null is an expected input. is_map
    // must hold before the entry type is asked for its key and value, as only map entries have
    // them.
    if (type == nullptr || type->field_count() != 1 || !type->field(0)->is_map())
    {
        return false;
    }
    const pb::Descriptor* entry = type->field(0)->message_type();
    const pb::FieldDescriptor* key = entry->map_key();
    const pb::FieldDescriptor* value = entry->map_value();
    return (key->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32 ||
            key->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) &&
           value->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE;
}

// Converts a JSON integer to T or throws, without wrapping or rounding. RapidJSON keeps a number
// written with a fraction or exponent as a double, so 1.0 matches neither branch and is refused
// even for an integer field.
template <class T>
T IntegerValue(const rapidjson::Value& value, const std::string& where)
{
    if (value.IsInt64())
    {
        const int64_t v = value.GetInt64();
        // The lower bound is compared as signed and the upper one as unsigned, so that one
        // template serves all four integer types. For uint32_t, -1 fails the first test because
        // the minimum is 0; for int32_t, 3000000000 passes it but exceeds 2147483647.
        if (v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
            (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max())))
        {
            return static_cast<T>(v);
        }
    }
    else if (value.IsUint64())
    {
        // Reached only by values above the int64_t maximum, so in practice only uint64_t can
        // accept them.
        const uint64_t v = value.GetUint64();
        if (v <= static_cast<uint64_t>(std::numeric_limits<T>::max()))
        {
            return static_cast<T>(v);
        }
    }
    throw FormatException(where + " must be an integer that fits the field.");
}

// The Set and Add methods of protobuf reflection share this signature, which lets Put choose
// between them at run time.
template <class T>
using ReflectionSetter = void (pb::Reflection::*)(pb::Message*, const pb::FieldDescriptor*, T) const;

// Sets a singular field or appends to a repeated one.
template <class T>
void Put(pb::Message& row, const pb::FieldDescriptor* field, T value, ReflectionSetter<T> set,
         ReflectionSetter<T> add)
{
    (row.GetReflection()->*(field->is_repeated() ? add : set))(&row, field, std::move(value));
}

// Writes one JSON value into one field, or one element of a repeated field. The C++ type decides
// the branch, so int32, sint32 and sfixed32 fields all take the INT32 one. JSON null matches no
// branch and is refused.
void SetScalar(pb::Message& row, const pb::FieldDescriptor* field, const rapidjson::Value& value,
               const std::string& where)
{
    using R = pb::Reflection;
    switch (field->cpp_type())
    {
        case pb::FieldDescriptor::CPPTYPE_INT32:
            return Put<int32_t>(row, field, IntegerValue<int32_t>(value, where), &R::SetInt32, &R::AddInt32);
        case pb::FieldDescriptor::CPPTYPE_INT64:
            return Put<int64_t>(row, field, IntegerValue<int64_t>(value, where), &R::SetInt64, &R::AddInt64);
        case pb::FieldDescriptor::CPPTYPE_UINT32:
            return Put<uint32_t>(row, field, IntegerValue<uint32_t>(value, where), &R::SetUInt32,
                                 &R::AddUInt32);
        case pb::FieldDescriptor::CPPTYPE_UINT64:
            return Put<uint64_t>(row, field, IntegerValue<uint64_t>(value, where), &R::SetUInt64,
                                 &R::AddUInt64);
        case pb::FieldDescriptor::CPPTYPE_BOOL:
            if (!value.IsBool())
            {
                throw FormatException(where + " must be true or false.");
            }
            return Put<bool>(row, field, value.GetBool(), &R::SetBool, &R::AddBool);
        case pb::FieldDescriptor::CPPTYPE_FLOAT:
        case pb::FieldDescriptor::CPPTYPE_DOUBLE:
            // Integers count as numbers here, so 3 is accepted for a float or double field and
            // stored as 3.0.
            if (!value.IsNumber() || !std::isfinite(value.GetDouble()))
            {
                throw FormatException(where + " must be a finite number.");
            }
            if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_FLOAT)
            {
                return Put<float>(row, field, static_cast<float>(value.GetDouble()), &R::SetFloat,
                                  &R::AddFloat);
            }
            return Put<double>(row, field, value.GetDouble(), &R::SetDouble, &R::AddDouble);
        case pb::FieldDescriptor::CPPTYPE_STRING:
            if (!value.IsString())
            {
                throw FormatException(where + " must be a string.");
            }
            // The explicit length keeps a string whole even if it contains an escaped zero
            // character. Fields of type bytes arrive here too and take the string's bytes as they
            // are.
            return Put<std::string>(row, field, std::string(value.GetString(), value.GetStringLength()),
                                    &R::SetString, &R::AddString);
        // Enum and message fields end up here, so a row can hold only scalars, strings and lists
        // of them.
        default:
            throw FormatException(where + ": fields of this type are not supported in table sources.");
    }
}

// Walks the members of the source rather than the fields of the schema: a misspelt name is an
// error, while a field the source leaves out keeps its default value.
void FillRow(pb::Message& row, const rapidjson::Value& source, const std::string& where)
{
    const pb::Descriptor* type = row.GetDescriptor();
    for (auto member = source.MemberBegin(); member != source.MemberEnd(); ++member)
    {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        const pb::FieldDescriptor* field = type->FindFieldByName(name);
        const std::string fieldWhere = where + " field '" + name + "'";
        if (field == nullptr && name == "id")
        {
            continue;  // the map key only, for a row type that does not repeat its id
        }
        if (field == nullptr)
        {
            throw FormatException(where + ": '" + name + "' is not a field of rawdata." + type->name() + ".");
        }
        if (field->is_repeated())
        {
            if (!member->value.IsArray())
            {
                throw FormatException(fieldWhere + " must be an array.");
            }
            // Each element is appended, because Put picks the Add method for repeated fields. An
            // empty array leaves the field empty.
            for (const rapidjson::Value& item : member->value.GetArray())
            {
                SetScalar(row, field, item, fieldWhere);
            }
        }
        else
        {
            SetScalar(row, field, member->value, fieldWhere);
        }
    }
}

}  // namespace

const pb::Descriptor* TableConverter::FindContainer(const std::string& tableName)
{
    // Looks for the name in each schema file of package rawdata. A message that exists but is not
    // shaped like a container, such as a row type, does not count, and the search goes on.
    for (const pb::FileDescriptor* file : DescriptorSet::GameSchemaFiles())
    {
        if (file->package() != "rawdata")
        {
            continue;
        }
        const pb::Descriptor* type = file->FindMessageTypeByName(tableName);
        if (IsContainer(type))
        {
            return type;
        }
    }
    return nullptr;
}

// Checks the source's outline first, then builds the container message row by row and serialises
// it at the end. The first bad row throws, so a table is never returned with rows missing.
TableConverter::Table TableConverter::Convert(const rapidjson::Value& source, const std::string& origin)
{
    if (!source.IsObject())
    {
        throw FormatException(origin + ": a table source must be a JSON object.");
    }
    const auto tableMember = source.FindMember("table");
    if (tableMember == source.MemberEnd() || !tableMember->value.IsString())
    {
        throw FormatException(origin + ": \"table\" must name the table (for example \"text_conf\").");
    }
    Table table;
    table.name.assign(tableMember->value.GetString(), tableMember->value.GetStringLength());
    const pb::Descriptor* type = FindContainer(table.name);
    if (type == nullptr)
    {
        throw FormatException(origin + ": '" + table.name + "' is not a table of the schema set.");
    }
    const auto rowsMember = source.FindMember("rows");
    if (rowsMember == source.MemberEnd() || !rowsMember->value.IsArray())
    {
        throw FormatException(origin + ": \"rows\" must be an array of row objects.");
    }

    const pb::FieldDescriptor* mapField = type->field(0);
    const pb::FieldDescriptor* keyField = mapField->message_type()->map_key();
    const pb::FieldDescriptor* valueField = mapField->message_type()->map_value();
    // The prototype belongs to the factory and is shared; New makes a separate empty message that
    // the caller must own, hence the unique_ptr.
    const pb::Message* prototype = pb::MessageFactory::generated_factory()->GetPrototype(type);
    std::unique_ptr<pb::Message> container(prototype->New());
    const pb::Reflection* reflection = container->GetReflection();

    // Adding an entry through reflection does not compare its key with earlier ones, so duplicates
    // have to be detected here.
    std::set<int64_t> ids;
    size_t index = 0;
    for (const rapidjson::Value& rowSource : rowsMember->value.GetArray())
    {
        const std::string where = origin + ": row " + std::to_string(index);
        if (!rowSource.IsObject())
        {
            throw FormatException(where + " must be an object.");
        }
        const auto idMember = rowSource.FindMember("id");
        if (idMember == rowSource.MemberEnd())
        {
            throw FormatException(where + " has no \"id\".");
        }
        // The range check follows the key's own type, then both cases widen to int64_t so that one
        // set and one message serve them. An id of 3000000000 is accepted for an int64 key and
        // refused for an int32 key.
        const int64_t id = keyField->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32
                               ? IntegerValue<int32_t>(idMember->value, where + " \"id\"")
                               : IntegerValue<int64_t>(idMember->value, where + " \"id\"");
        if (!ids.insert(id).second)
        {
            throw FormatException(where + ": the id " + std::to_string(id) + " is used by an earlier row.");
        }
        // Reflection presents a map field as a repeated list of entry messages, each with a key
        // and a value. The container owns the new entry.
        pb::Message* entry = reflection->AddMessage(container.get(), mapField);
        const pb::Reflection* entryReflection = entry->GetReflection();
        // The setter must match the field's exact type, as protobuf treats a mismatch as a fatal
        // error. The narrowing cast loses nothing, because the id was range-checked as int32_t
        // above.
        if (keyField->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32)
        {
            entryReflection->SetInt32(entry, keyField, static_cast<int32_t>(id));
        }
        else
        {
            entryReflection->SetInt64(entry, keyField, id);
        }
        // MutableMessage creates the row message inside the entry, so a row that has only an id is
        // still stored, with default values. The id member is passed along with the others and
        // fills the row's own id field where there is one.
        FillRow(*entryReflection->MutableMessage(entry, valueField), rowSource, where);
        ++index;
    }
    // The index was raised once for each completed row, so it now equals the row count; an empty
    // "rows" array gives 0 and a valid empty table.
    table.rows = index;

    std::string bytes;
    {
        // The inner block matters: the coded stream hands back its unused buffer space when
        // destroyed, so bytes has its final length only after the closing brace.
        pb::io::StringOutputStream output(&bytes);
        pb::io::CodedOutputStream coded(&output);
        // Must be set before serialising. Map entries would otherwise be written in hash order,
        // which can differ between runs.
        coded.SetSerializationDeterministic(true);
        if (!container->SerializeToCodedStream(&coded))
        {
            throw FormatException(origin + ": the table cannot be serialised.");
        }
    }
    table.bytes.assign(bytes.begin(), bytes.end());
    return table;
}

}  // namespace Pack
