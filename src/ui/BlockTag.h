// BlockTag: the key of one input-blocking rect within its pool.
#pragma once

#include "engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Put on each block by UIScreenBlocker. Registered as "BlockTag" (scene field "key").
class BlockTag : public ::Engine::ScriptBehaviour
{
public:
    int key = 0;

    int Key() const { return key; }
    void SetKey(int value) { key = value; }

    static void RegisterType();
};

}  // namespace KTOV_Lumen::Slot
