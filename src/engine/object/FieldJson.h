// FieldJson: turns the JSON value of a scene or asset field into the value the field takes.
#pragma once

#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "kestrel/engine/object/ComponentType.h"

namespace Engine
{

// The JSON forms, by kind: bool, int and float as JSON numbers (float finite); string; string
// list as an array of strings; Vector2/3/4 as an array of 2/3/4 finite numbers; Color as an
// array of 3 or 4 numbers (alpha 1 when left out); an object reference as a path from a root
// or null, an object reference list as an array of such; an asset reference as a built-in
// resource path (Resources::Load of the field's class, at once) or null, an asset list as an
// array of such (a path with no such resource reads as null, with an error entry naming it); a
// record list as an array of JSON objects, each naming some of the record's sub-fields, and a
// single record as one such object; an int or float list as an array of such numbers, a Vector3
// list as an array of Vector3 arrays.
class FieldJson
{
public:
    FieldJson() = delete;

    // Finds the object a path names; throws EngineException "no object at path '<path>'" when
    // there is none. Without a resolver paths are checked for form only and read as null.
    using Resolver = std::function<Object*(const std::string& path)>;

    // Throws EngineException with a message of the form "expects a value of type int" or, for a
    // record's sub-field, "record 2: field 'X': ..." (no final full stop). `hasPaths` is set
    // when the value names at least one object by path.
    static FieldValue Convert(const FieldInfo& field, const rapidjson::Value& json, const Resolver* resolver,
                              bool& hasPaths);
};

}  // namespace Engine
