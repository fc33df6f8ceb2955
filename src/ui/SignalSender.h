// SignalSender: reports its object's name, upper-cased, to the Lua car view; bound to scene events
// such as timeline signals and animation events.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

class SignalSender : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Method("SendToLua", &SignalSender::SendToLua);
    }

    // Only ASCII letters change case: other bytes of a UTF-8 name pass unchanged.
    void SendToLua();
};
