// ComponentType: field lookup and kind names for messages.
#include "kestrel/engine/object/ComponentType.h"

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

// Does not return, so code after a call is not reached. The view is copied into a std::string
// because + cannot join a literal to a string_view.
void ThrowWrongValueKind(std::string_view field)
{
    throw EngineException("Field '" + std::string(field) + "' got a value of the wrong kind.");
}

// Searches one level: this field's own record fields, not those of records nested deeper. Null
// when the name is absent or there are no record fields.
const FieldInfo* FieldInfo::FindRecordField(std::string_view fieldName) const
{
    for (const FieldInfo& field : recordFields)
    {
        if (field.name == fieldName)
        {
            return &field;
        }
    }
    return nullptr;
}

// Exact, case-sensitive match; null when absent. The pointer is into m_Fields, so do not keep it
// across AddField, whose push_back can move the elements.
const FieldInfo* FieldList::FindField(std::string_view name) const
{
    for (const FieldInfo& field : m_Fields)
    {
        if (field.name == name)
        {
            return &field;
        }
    }
    return nullptr;
}

void FieldList::AddField(FieldInfo field)
{
    // Checked before the push, so a refused duplicate leaves the list as it was.
    if (FindField(field.name))
    {
        throw EngineException("Field '" + field.name + "' is declared twice for " + m_Owner + ".");
    }
    m_Fields.push_back(std::move(field));
}

const char* FieldKindName(FieldKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a kind added without a name. The return after the switch covers values outside the
    // cases.
    switch (kind)
    {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::StringList:
            return "string list";
        case FieldKind::Object:
            return "object reference";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Vector4:
            return "Vector4";
        case FieldKind::Color:
            return "Color";
        case FieldKind::ObjectList:
            return "object reference list";
        case FieldKind::RecordList:
            return "record list";
        case FieldKind::Asset:
            return "asset reference";
        case FieldKind::AssetList:
            return "asset reference list";
        case FieldKind::IntList:
            return "int list";
        case FieldKind::FloatList:
            return "float list";
        case FieldKind::Vector3List:
            return "Vector3 list";
        case FieldKind::Record:
            return "record";
    }
    return "unknown";
}

}  // namespace Engine
