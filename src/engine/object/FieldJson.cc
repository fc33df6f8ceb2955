// FieldJson: one converter per kind; record lists recurse into their sub-fields.
#include "kestrel/engine/object/FieldJson.h"

#include <cmath>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

namespace
{

// Turns a JSON value into the FieldValue alternative that belongs to a field's kind, and throws
// EngineException when the JSON has the wrong shape. Convert picks the converter by kind; for
// records it calls Record, which calls Convert again for each member, so nesting can go to any
// depth the field descriptions allow. Object paths go through the caller's resolver and are
// reported in hasPaths, while asset paths are loaded on the spot.
std::string Text(const rapidjson::Value& value)
{
    // The explicit length keeps a null character inside a JSON string from cutting it short.
    return std::string(value.GetString(), value.GetStringLength());
}

[[noreturn]] void Fail(const std::string& what)
{
    throw EngineException(what);
}

std::string Expected(FieldKind kind)
{
    return std::string("expects a value of type ") + FieldKindName(kind);
}

float FiniteFloat(const rapidjson::Value& json, FieldKind kind)
{
    // A value that is not a number becomes NAN, so the one finite check below rejects it together
    // with numbers too large for a float, such as 1e39. Whole numbers are accepted: 2 gives 2.0f.
    const float value = json.IsNumber() ? static_cast<float>(json.GetDouble()) : NAN;
    if (!std::isfinite(value))
    {
        Fail(std::string("expects a finite value of type ") + FieldKindName(kind));
    }
    return value;
}

// Reads an array of `minCount` to `maxCount` finite numbers.
std::vector<float> Numbers(const rapidjson::Value& json, FieldKind kind, size_t minCount, size_t maxCount)
{
    // IsArray comes first because Size may only be called on an array.
    if (!json.IsArray() || json.Size() < minCount || json.Size() > maxCount)
    {
        Fail(Expected(kind));
    }
    std::vector<float> numbers;
    for (const auto& item : json.GetArray())
    {
        numbers.push_back(FiniteFloat(item, kind));
    }
    return numbers;
}

Object* Reference(const rapidjson::Value& json, const FieldJson::Resolver* resolver, bool& hasPaths,
                  const std::string& expected)
{
    if (json.IsNull())
    {
        return nullptr;
    }
    // An empty string is an error and not another way to write null.
    if (!json.IsString() || json.GetStringLength() == 0)
    {
        Fail(expected);
    }
    // The flag is only ever raised, so it gathers over lists and nested records, and the caller
    // must set it to false beforehand. Without a resolver the path's form is still checked and the
    // flag raised, but the reference comes back null.
    hasPaths = true;
    return resolver ? (*resolver)(Text(json)) : nullptr;
}

Object* Asset(const FieldInfo& field, const rapidjson::Value& json, const std::string& expected)
{
    if (json.IsNull())
    {
        return nullptr;
    }
    if (!json.IsString() || json.GetStringLength() == 0)
    {
        Fail(expected);
    }
    // Loading needs no resolver and leaves hasPaths alone, so converting the same JSON twice asks
    // Resources twice.
    Object* asset = Resources::Load(Text(json), field.objectType);
    // A path with no resource is logged and gives null, so the rest of the data still converts;
    // only JSON of the wrong shape throws.
    if (!asset)
    {
        Debug::LogError("Field '" + field.name + "': no resource at path '" + Text(json) + "'.");
    }
    return asset;
}

FieldRecord Record(const FieldInfo& field, const rapidjson::Value& json, const std::string& where,
                   const FieldJson::Resolver* resolver, bool& hasPaths)
{
    if (!json.IsObject())
    {
        Fail(where + ": a record must be a JSON object");
    }
    FieldRecord record;
    // Members are kept in JSON order. A name that appears twice gives two entries, and a sub-field
    // left out gives none.
    for (const auto& member : json.GetObject())
    {
        const std::string name = Text(member.name);
        const FieldInfo* sub = field.FindRecordField(name);
        if (!sub)
        {
            Fail(where + ": unknown field '" + name + "'");
        }
        try
        {
            record.values.emplace_back(name, FieldJson::Convert(*sub, member.value, resolver, hasPaths));
        }
        catch (const EngineException& e)
        {
            // Each level puts its place in front of the message, so a nested error reads like
            // "record 2: field 'parts': record 0: field 'x': expects ...".
            Fail(where + ": field '" + name + "': " + e.what());
        }
    }
    return record;
}

}  // namespace

// Each return must yield exactly the type the field's set function asks for, since FieldValueAs
// does not convert between alternatives. Whether an object fits the field's class is not checked
// here; that is left to set.
FieldValue FieldJson::Convert(const FieldInfo& field, const rapidjson::Value& json, const Resolver* resolver,
                              bool& hasPaths)
{
    const FieldKind kind = field.kind;
    switch (kind)
    {
        case FieldKind::Bool:
            if (!json.IsBool())
            {
                Fail(Expected(kind));
            }
            return json.GetBool();
        case FieldKind::Int:
            // IsInt looks at how the number was parsed: 3.0 is a double and is refused, as is
            // 3000000000, which does not fit in 32 bits.
            if (!json.IsInt())
            {
                Fail(Expected(kind));
            }
            return json.GetInt();
        case FieldKind::Float:
            return FiniteFloat(json, kind);
        case FieldKind::String:
            if (!json.IsString())
            {
                Fail(Expected(kind));
            }
            return Text(json);
        case FieldKind::StringList:
        {
            if (!json.IsArray())
            {
                Fail(Expected(kind));
            }
            std::vector<std::string> list;
            for (const auto& item : json.GetArray())
            {
                if (!item.IsString())
                {
                    Fail(Expected(kind));
                }
                list.push_back(Text(item));
            }
            return list;
        }
        case FieldKind::Vector2:
        {
            const auto n = Numbers(json, kind, 2, 2);
            return Vector2{n[0], n[1]};
        }
        case FieldKind::Vector3:
        {
            const auto n = Numbers(json, kind, 3, 3);
            return Vector3{n[0], n[1], n[2]};
        }
        case FieldKind::Vector4:
        {
            const auto n = Numbers(json, kind, 4, 4);
            return Vector4{n[0], n[1], n[2], n[3]};
        }
        case FieldKind::Color:
        {
            const auto n = Numbers(json, kind, 3, 4);
            // Alpha may be left out and is then 1: [1, 0.5, 0] gives Color{1, 0.5, 0, 1}.
            return Color{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
        }
        case FieldKind::Object:
            return Reference(json, resolver, hasPaths, "expects an object path or null");
        case FieldKind::Asset:
            return Asset(field, json, "expects a resource path or null");
        case FieldKind::AssetList:
        {
            const std::string expected = "expects an array of resource paths or nulls";
            if (!json.IsArray())
            {
                Fail(expected);
            }
            std::vector<Object*> list;
            for (const auto& item : json.GetArray())
            {
                // Null entries and missing resources keep their place, so list positions match the
                // JSON. With nothing at "b", ["a", null, "b"] gives the asset at "a" followed by
                // two nulls.
                list.push_back(Asset(field, item, expected));
            }
            return list;
        }
        case FieldKind::ObjectList:
        {
            const std::string expected = "expects an array of object paths or nulls";
            if (!json.IsArray())
            {
                Fail(expected);
            }
            std::vector<Object*> list;
            for (const auto& item : json.GetArray())
            {
                list.push_back(Reference(item, resolver, hasPaths, expected));
            }
            return list;
        }
        case FieldKind::RecordList:
        {
            if (!json.IsArray())
            {
                Fail("expects an array of records");
            }
            std::vector<FieldRecord> records;
            int index = 0;
            for (const auto& item : json.GetArray())
            {
                // The index counts from 0 and serves only the error message.
                records.push_back(Record(field, item, "record " + std::to_string(index), resolver, hasPaths));
                ++index;
            }
            return records;
        }
        case FieldKind::Record:
            // Wrapped in a list of one, so a single record reaches its set function as the same
            // alternative a record list uses.
            return std::vector<FieldRecord>{Record(field, json, "record", resolver, hasPaths)};
        case FieldKind::IntList:
        {
            if (!json.IsArray())
            {
                Fail(Expected(kind));
            }
            std::vector<int> list;
            for (const auto& item : json.GetArray())
            {
                if (!item.IsInt())
                {
                    Fail(Expected(kind));
                }
                list.push_back(item.GetInt());
            }
            return list;
        }
        case FieldKind::FloatList:
            // The array's own size is the upper limit, so any length passes, including empty. A
            // value that is no array gets 0, because its Size may not be read, and Numbers then
            // refuses it.
            return Numbers(json, kind, 0, json.IsArray() ? json.Size() : 0);
        case FieldKind::Vector3List:
        {
            if (!json.IsArray())
            {
                Fail(Expected(kind));
            }
            std::vector<Vector3> list;
            for (const auto& item : json.GetArray())
            {
                // Every entry must itself be an array of exactly three numbers; one bad entry
                // fails the whole list.
                const auto n = Numbers(item, kind, 3, 3);
                list.push_back({n[0], n[1], n[2]});
            }
            return list;
        }
    }
    // Reached only for a kind outside the enumerators above. Fail does not return, so no value is
    // needed here.
    Fail(Expected(kind));
}

}  // namespace Engine
