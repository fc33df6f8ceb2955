// SOCKSTAT: the game channel's connection status.
#pragma once

namespace Networks
{

enum class SOCKSTAT
{
    CLOSED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
};

}  // namespace Networks
