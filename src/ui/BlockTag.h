// BlockTag: the key of one input-blocking rect within its pool.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Put on each block by UIScreenBlocker. Registered as "BlockTag" (scene field "key").
class BlockTag : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("key", &BlockTag::key).Property("Key", &BlockTag::Key, &BlockTag::SetKey);
    }

    int key = 0;

    int Key() const { return key; }
    void SetKey(int value) { key = value; }
};

}  // namespace KTOV_Lumen::Slot
