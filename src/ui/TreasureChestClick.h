// TreasureChestClick: turns a tap on one of its child chests into a message to the Lua view.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

// Its children are the chests, each with a box collider. While no chest is opening, the frame
// in which the primary pointer goes down casts a ray from the main camera; every child named as
// the hit collider's object sends "MSG_C2L_STEALINDEX" with its index to the Lua view and loses
// its collider, so it cannot be picked again. Lua marks a chest opening by broadcasting
// "MSG_L2C_STEALSTATES_TRUE" and the end by "MSG_L2C_STEALSTATES_FALSE". Without a main camera
// a tap fails with an engine error (a scene fault). Registered as "TreasureChestClick". Main
// thread only.
class TreasureChestClick : public ::Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("openingBox", &TreasureChestClick::openingBox)
            .Method("SetBoxStateTrue", &TreasureChestClick::SetBoxStateTrue)
            .Method("SetBoxStateFalse", &TreasureChestClick::SetBoxStateFalse);
    }

    void SetBoxStateTrue() { openingBox = true; }
    void SetBoxStateFalse() { openingBox = false; }

    bool openingBox = false;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool m_Listening = false;
};
