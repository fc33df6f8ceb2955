// UIBlockPool: the pools of input-blocking rects by kind, which screens borrow from through Lua.
#pragma once

#include <map>
#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/ui/BlockerType.h"
#include "kestrel/ui/UIScreenBlocker.h"

namespace KTOV_Lumen::Slot
{

// In the first scene. When created, every pool of _blockerDict is initialised with its kind's
// name. Registered as "UIBlockPool"; a scene gives _blockerDict as a list of entries
// {"Key": <BlockerType>, "_blockTemplate": <path>, "_blockPreInsCount": 3, "_blockPoolRoot": <path>}.
// Failures are warnings on the engine log, never errors. Main thread only.
class UIBlockPool : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("_blockerDict", &UIBlockPool::m_BlockerEntries,
                [](auto& entry)
                {
                    entry.Field("Key", &BlockerListEntry::Key)
                        .Field("_blockTemplate", &UIScreenBlocker::_blockTemplate)
                        .Field("_blockPreInsCount", &UIScreenBlocker::_blockPreInsCount)
                        .Field("_blockPoolRoot", &UIScreenBlocker::_blockPoolRoot);
                })
            .Method("PopScreenUIBlock", &UIBlockPool::PopScreenUIBlock)
            .Method("PushScreenUIBlock", &UIBlockPool::PushScreenUIBlock);
    }

    using BlockerList = std::map<BlockerType, UIScreenBlocker>;

    // One entry of the scene's list: the pool's settings and its kind.
    struct BlockerListEntry : UIScreenBlocker
    {
        BlockerType Key = BlockerType::FullScreen;
    };

    // A block of that kind under `parentTransform`; its key, -1 on failure.
    int PopScreenUIBlock(BlockerType key, ::Engine::Transform* parentTransform);
    bool PushScreenUIBlock(BlockerType key, int blockKey);

    BlockerList& BlockerDict() { return _blockerDict; }

    // The scene's settings, turned into _blockerDict when the component is created.
    std::vector<BlockerListEntry> m_BlockerEntries;

protected:
    void Awake() override;

private:
    BlockerList _blockerDict;
};

}  // namespace KTOV_Lumen::Slot
