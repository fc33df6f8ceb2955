// TypeName<T>(): a class's dotted full name ("VEX.Kestrel.Core.EventModule") for messages.
#pragma once

#include <string>
#include <typeinfo>

namespace VEX::Kestrel::Core
{

// The dotted full name of a type given by its type_info (namespaces joined with ".").
std::string TypeNameOf(const std::type_info& type);

template <class T>
const std::string& TypeName()
{
    static const std::string name = TypeNameOf(typeid(T));
    return name;
}

}  // namespace VEX::Kestrel::Core
