// GameBaseEventArgs: the base of the game's own event arguments, which are pooled and reset.
#pragma once

#include "kestrel/framework/core/BaseEventArgs.h"

namespace KTOV_Lumen::Slot
{

// Arguments of a game event. After each dispatch the releaser that the composition root installs
// calls Reset and returns the arguments to the reference pool of their exact class.
class GameBaseEventArgs : public VEX::Kestrel::Core::BaseEventArgs
{
public:
    // Puts the arguments back into their freshly constructed state.
    virtual void Reset() = 0;

protected:
    GameBaseEventArgs() = default;
    GameBaseEventArgs(const GameBaseEventArgs&) = default;
    GameBaseEventArgs& operator=(const GameBaseEventArgs&) = default;
};

}  // namespace KTOV_Lumen::Slot
