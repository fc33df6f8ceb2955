// The built-in Lua module "rapidjson": JSON text to Lua values and back.
//
//   rapidjson.decode(text)          the value of a JSON text; nil and a message ("... (at offset N)")
//                                   when the text is not JSON, is longer than 16 MiB or nests
//                                   deeper than 128 levels. A non-string argument is a Lua error.
//   rapidjson.encode(value [, opt]) the JSON text of value; opt is a table of booleans: pretty
//                                   (indented with 4 spaces), sort_keys, empty_table_as_array.
//                                   A value JSON cannot hold (function, userdata, NaN, infinity,
//                                   a key that is neither string nor integer, nesting deeper than
//                                   128 levels, a table that contains itself) is a Lua error.
//   rapidjson.null                  the null value (a light userdata NULL); decode gives it for
//                                   JSON null, encode writes null for it and for nil.
//   rapidjson.array([t]), rapidjson.object([t])
//                                   mark t (or a new table) to encode as an array or object.
//
// Which tables are arrays: a table marked by rapidjson.array (decode marks the arrays it makes)
// is an array of t[1..#t]; one marked by rapidjson.object (decode marks its objects) is an
// object; an unmarked table is an array when its keys are exactly 1..n, and an empty unmarked
// table is an object ("{}") unless empty_table_as_array is set. Object keys that are integers
// are written as their decimal text.
//
// Numbers: Lua integers are written as integers; JSON numbers without fraction or exponent that
// fit in 64 bits signed decode to Lua integers, every other number to a float.
#pragma once

#include <lua.hpp>

extern "C" int luaopen_rapidjson(lua_State* L);
