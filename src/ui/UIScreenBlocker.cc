// UIScreenBlocker: blocks are made by copying the template and tagged with their key.
#include "kestrel/ui/UIScreenBlocker.h"

#include <algorithm>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/ui/BlockTag.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::RectTransform;
using TextUtil = VEX::Kestrel::Core::Utility::Text;

// Lends template copies out by integer key. _allBlocksDict keeps each copy made, while
// _blocksPoolList holds just the free ones, so a borrowed block is known by being in the first and
// not the second. Pop takes from the free list and Push gives back to it; InitBlocker has to find
// a template and a root before the stock is made.
void UIScreenBlocker::InitBlocker(const std::string& key)
{
    _blockerKey = key;
    if (!_blockTemplate)
    {
        ::Engine::Debug::LogWarning("block template is invalid !");
        return;
    }
    if (!_blockPoolRoot)
    {
        ::Engine::Debug::LogWarning("cache pool root is invalid !");
        return;
    }
    // Hides the free blocks through their parent: each stays active itself, and shows once it is
    // moved under an active parent.
    _blockPoolRoot->gameObject()->SetActive(false);
    for (int i = 0; i < _blockPreInsCount; ++i)
    {
        RectTransform* block = nullptr;
        const int blockKey = InstantiateNewBlock(block);
        if (block)
        {
            InitBlockTransform(*block, blockKey);
        }
    }
}

int UIScreenBlocker::InstantiateNewBlock(RectTransform*& block)
{
    block = nullptr;
    if (!_blockTemplate || !_blockPoolRoot)
    {
        return -1;
    }
    ::Engine::GameObject* copy =
        ::Engine::Instantiator::Instantiate(*_blockTemplate->gameObject(), _blockPoolRoot->transform());
    block = copy->GetComponent<RectTransform>();
    if (!block)
    {
        block = copy->AddComponent<RectTransform>();
    }
    BlockTag* tag = copy->GetComponent<BlockTag>();
    if (!tag)
    {
        tag = copy->AddComponent<BlockTag>();
    }
    // The map's size serves as the next key because entries are never erased: after keys 0, 1 and
    // 2 the size is 3.
    const int blockKey = static_cast<int>(_allBlocksDict.size());
    tag->SetKey(blockKey);
    // Even a block made on demand enters the free list, from whose back Pop then takes it.
    _blocksPoolList.emplace_back(block);
    _allBlocksDict.emplace(blockKey, block);
    return blockKey;
}

void UIScreenBlocker::InitBlockTransform(RectTransform& uiBlock, int blockKey)
{
    uiBlock.SetPivot({0.5f, 0.5f});
    uiBlock.SetAnchorMin({0.5f, 0.5f});
    uiBlock.SetAnchorMax({0.5f, 0.5f});
    uiBlock.SetLocalScale({1, 1, 1});
    if (RectTransform* root = _blockPoolRoot.Get())
    {
        // Read anew at each call, so a block lent again takes the root's present size.
        const ::Engine::Rect area = root->rect();
        uiBlock.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, area.width);
        uiBlock.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, area.height);
    }
    uiBlock.gameObject()->SetName(TextUtil::Format("UIBlock_{0}", blockKey));
    uiBlock.gameObject()->SetActive(true);
}

int UIScreenBlocker::Pop(::Engine::Transform* parent)
{
    // A free block can only vanish with the pool root; such entries are dropped.
    std::erase_if(_blocksPoolList, [](const ::Engine::Ref<RectTransform>& block) { return !block; });
    if (_blocksPoolList.empty())
    {
        RectTransform* made = nullptr;
        if (InstantiateNewBlock(made) < 0)
        {
            return -1;
        }
    }
    RectTransform* block = _blocksPoolList.back().Get();
    _blocksPoolList.pop_back();
    block->transform()->SetParent(parent);
    // The free list holds no keys, so the tag is what carries the key from one loan to the next.
    const int blockKey = block->GetComponent<BlockTag>()->Key();
    InitBlockTransform(*block, blockKey);
    return blockKey;
}

bool UIScreenBlocker::Push(int blockKey)
{
    auto found = _allBlocksDict.find(blockKey);
    RectTransform* block = found == _allBlocksDict.end() ? nullptr : found->second.Get();
    // A block listed free twice could be lent to two borrowers at once, so a second return is
    // refused.
    const bool alreadyFree =
        block && std::find(_blocksPoolList.begin(), _blocksPoolList.end(), block) != _blocksPoolList.end();
    if (!block || alreadyFree || !_blockPoolRoot)
    {
        ::Engine::Debug::LogWarning(
            TextUtil::Format("push block fail for blocker {0} key {1}", _blockerKey, blockKey));
        return false;
    }
    block->transform()->SetParent(_blockPoolRoot->transform());
    // Size, scale and name are set again by the next Pop, not here.
    _blocksPoolList.emplace_back(block);
    return true;
}

}  // namespace KTOV_Lumen::Slot
