// SignalSender: the upper-cased name to Lua.
#include "kestrel/ui/SignalSender.h"

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/shell/CarSceneMessages.h"

// Upper-cases a local copy of the object's name, so the object keeps its own, and sends it on:
// "Door_2a" goes out as "DOOR_2A".
void SignalSender::SendToLua()
{
    std::string name = gameObject()->name();
    for (char& c : name)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    CarSceneMessages::SendMessageToLuaCarView(name);
}
