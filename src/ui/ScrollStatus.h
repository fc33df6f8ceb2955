// ScrollStatus: what a horizontal bar is doing.
#pragma once

namespace KTOV_Lumen::Slot
{

enum class ScrollStatus
{
    Static = 0,
    Open = 1,   // opening
    Close = 2,  // closing
};

}  // namespace KTOV_Lumen::Slot
