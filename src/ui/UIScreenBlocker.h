// UIScreenBlocker: one pool of input-blocking rects that screens borrow and return.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// Blocks are copies of the template, keyed 0, 1, 2, ... in the order they are made; free ones
// wait, hidden, under the pool root and are handed out last-in first-out. The pool never
// destroys a block. Warnings go to the engine log. Main thread only.
struct UIScreenBlocker
{
    // Settings.
    ::Engine::Ref<::Engine::RectTransform> _blockTemplate;
    int _blockPreInsCount = 3;
    ::Engine::Ref<::Engine::RectTransform> _blockPoolRoot;

    // The pool's name (its BlockerType's name), the free blocks, and every block made.
    std::string _blockerKey;
    std::vector<::Engine::Ref<::Engine::RectTransform>> _blocksPoolList;
    std::map<int, ::Engine::Ref<::Engine::RectTransform>> _allBlocksDict;

    // Without a template or a pool root the pool stays unusable (a warning); otherwise the root
    // is made inactive and _blockPreInsCount blocks are made.
    void InitBlocker(const std::string& key);
    // A new free block under the pool root; returns its key, or -1 when the pool is unusable.
    int InstantiateNewBlock(::Engine::RectTransform*& block);
    // Centred on and sized like the pool root's rect, named "UIBlock_<key>", shown.
    void InitBlockTransform(::Engine::RectTransform& uiBlock, int blockKey);
    // A free block (a new one when none is free) moved under `parent`; its key, -1 when the pool
    // is unusable.
    int Pop(::Engine::Transform* parent);
    // Returns a borrowed block; false (with a warning) for a key this pool never made, for a
    // block already free and for one destroyed meanwhile.
    bool Push(int blockKey);
};

}  // namespace KTOV_Lumen::Slot
