// LowMemoryEventArgs: its event id.
#include "kestrel/game/LowMemoryEventArgs.h"

#include "kestrel/framework/core/EventIdToTypeMap.h"

namespace KTOV_Lumen::Slot
{

// The id is generated on the first call and kept, so later calls return the same value.
int LowMemoryEventArgs::TheEventId()
{
    static const int s_Id = VEX::Kestrel::Core::EventIdToTypeMap::Generate<LowMemoryEventArgs>();
    return s_Id;
}

}  // namespace KTOV_Lumen::Slot
