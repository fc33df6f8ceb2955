// DebuggerActiveWindowType: whether the debugger overlay is shown from its start.
#pragma once

namespace VEX::Kestrel::Engine
{

// Auto follows the engine's debug-build flag.
enum class DebuggerActiveWindowType
{
    Auto = 0,
    Close = 1,
    Open = 2,
};

}  // namespace VEX::Kestrel::Engine
