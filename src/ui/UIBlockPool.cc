// UIBlockPool: dispatch to the pool of the asked kind.
#include "kestrel/ui/UIBlockPool.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace KTOV_Lumen::Slot
{

using TextUtil = VEX::Kestrel::Core::Utility::Text;

void UIBlockPool::Awake()
{
    for (const BlockerListEntry& entry : m_BlockerEntries)
    {
        // The cast cuts the entry down to the pool's settings, its Key having become the map key.
        // emplace leaves an existing pool alone, so the first entry of a kind wins.
        if (!_blockerDict.emplace(entry.Key, static_cast<const UIScreenBlocker&>(entry)).second)
        {
            ::Engine::Debug::LogWarning(TextUtil::Format("UIBlockPool: a second pool for {0} is ignored.",
                                                         BlockerTypeName(entry.Key)));
        }
    }
    // The map holds copies, so they are the ones initialised, not the scene's entries, and a
    // repeated kind is initialised once.
    for (auto& [type, blocker] : _blockerDict)
    {
        blocker.InitBlocker(BlockerTypeName(type));
    }
}

int UIBlockPool::PopScreenUIBlock(BlockerType key, ::Engine::Transform* parentTransform)
{
    if (!parentTransform)
    {
        ::Engine::Debug::LogWarning("parent transform is invalid");
        return -1;
    }
    auto found = _blockerDict.find(key);
    if (found == _blockerDict.end())
    {
        ::Engine::Debug::LogWarning(TextUtil::Format("Get blocker fail for key {0}", BlockerTypeName(key)));
        return -1;
    }
    // PushScreenUIBlock asks only the pool of the kind it is given, so the caller has to keep the
    // kind together with this key.
    return found->second.Pop(parentTransform);
}

bool UIBlockPool::PushScreenUIBlock(BlockerType key, int blockKey)
{
    auto found = _blockerDict.find(key);
    if (found == _blockerDict.end())
    {
        ::Engine::Debug::LogWarning(TextUtil::Format("Get blocker fail for key {0}", BlockerTypeName(key)));
        return false;
    }
    return found->second.Push(blockKey);
}

}  // namespace KTOV_Lumen::Slot
