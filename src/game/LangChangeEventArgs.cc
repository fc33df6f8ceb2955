// LangChangeEventArgs: its event id, taken once.
#include "game/LangChangeEventArgs.h"

#include "framework/core/EventIdToTypeMap.h"

int LangChangeEventArgs::TheEventId()
{
    static const int s_Id = VEX::Kestrel::Core::EventIdToTypeMap::Generate<LangChangeEventArgs>();
    return s_Id;
}
