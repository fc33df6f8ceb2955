// ComponentType: field lookup and kind names for messages.
#include "engine/ComponentType.h"

#include "engine/EngineException.h"

namespace Engine
{

// Exact, case-sensitive match; nullptr when no field has the name. The pointer leads into
// m_Fields, so a later AddField can leave it dangling when the vector grows.
const FieldInfo* ComponentType::FindField(std::string_view name) const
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

void ComponentType::AddField(FieldInfo field)
{
    // Checked before the push, so a refused duplicate leaves m_Fields as it was and names stay
    // unique.
    if (FindField(field.name))
    {
        throw EngineException("Field '" + field.name + "' is declared twice for component type '" + m_Name +
                              "'.");
    }
    m_Fields.push_back(std::move(field));
}

const char* FieldKindName(FieldKind kind)
{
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
    }
    // Reached only by a value outside the six enumerators, such as a cast integer.
    return "unknown";
}

}  // namespace Engine
