// LangChangeEventArgs: its event id, taken once.
#include "kestrel/game/LangChangeEventArgs.h"

#include "kestrel/framework/core/EventIdToTypeMap.h"

int LangChangeEventArgs::TheEventId()
{
    static const int s_Id = VEX::Kestrel::Core::EventIdToTypeMap::Generate<LangChangeEventArgs>();
    return s_Id;
}
