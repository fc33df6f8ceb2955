// SendMessageType: the three kinds of game-server HTTP requests.
#pragma once

namespace KTOV_Lumen::Slot
{

enum class SendMessageType
{
    Login = 0,
    Data = 1,
    Log = 2,
};

}  // namespace KTOV_Lumen::Slot
