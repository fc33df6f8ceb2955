// SlotManagerScript: a Lua SlotManager that records the view messages it is sent, for the tests of
// the messages from the car scene to Lua.
#pragma once

namespace ShellTest
{

// Each call appends "<self is SlotManager>:<name>" or, with a value, ":<Lua type>:<value>" more to
// the global table `calls`.
inline constexpr const char* kSlotManagerScript =
    "SlotManager = {}\n"
    "calls = {}\n"
    "function SlotManager:SendMessageToLuaView(name)\n"
    "  calls[#calls + 1] = tostring(self == SlotManager) .. ':' .. name\n"
    "end\n"
    "function SlotManager:SendMessageAndParamToLuaView(name, value)\n"
    "  calls[#calls + 1] = tostring(self == SlotManager) .. ':' .. name .. ':' .. (math.type(value) or "
    "type(value))\n"
    "    .. ':' .. tostring(value)\n"
    "end\n";

}  // namespace ShellTest
