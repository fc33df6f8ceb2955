// The built-in Lua module "pb": protobuf encoding and decoding between Lua tables and bytes.
//
//   pb.load(bytes)          loads schemas from a serialized FileDescriptorSet (what
//                           `protoc --include_imports --descriptor_set_out` writes); returns true,
//                           or false and a message (bytes that are not a set, a file that does not
//                           build, a file whose imports are not loaded). Files built before a
//                           failing one stay loaded; loading the same file again is harmless.
//   pb.encode(name, table)  the message `name` ("pkg.Msg", a leading "." allowed) made from table,
//                           as bytes.
//   pb.decode(name, bytes)  the message `name` parsed from bytes, as a table.
//
// Tables use field names as keys. Integers of every width, 64-bit included, are Lua integers
// (uint64 and fixed64 above 2^63-1 read as negative, as Lua shows them); floats are numbers;
// bool is a boolean; string and bytes are Lua strings; enums are taken by name or number and
// read back as names (a number the enum does not name reads back as that number); messages are
// tables; repeated fields are sequences; maps are tables keyed by the map's key. Decoding gives
// every field without presence (proto3 scalars: their default when unset), every repeated and
// map field (an empty table when empty) and the fields with presence (messages, proto2 and
// proto3 `optional` fields, oneof members) that are set.
//
// Errors raise a Lua error, never crash: an unknown message name, bytes that do not parse, a
// field name the message lacks, a value of the wrong type or out of range, a string that is not
// UTF-8 in a proto3 string field, missing proto2 required fields, nesting deeper than 100 levels
// (a table that contains itself included).
#pragma once

#include <lua.hpp>

extern "C" int luaopen_pb(lua_State* L);
