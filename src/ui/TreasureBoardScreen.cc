// TreasureBoardScreen: cell copies, their names, places and colours.
#include "kestrel/ui/TreasureBoardScreen.h"

#include <algorithm>
#include <string>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace
{

constexpr float kCellStep = 120;

template <class T>
T& Required(::Engine::Ref<T>& ref, const char* what)
{
    if (!ref)
    {
        throw ::Engine::EngineException(std::string("The treasure board has no ") + what + ".");
    }
    return *ref.Get();
}

}  // namespace

void TreasureBoardScreen::CreateBlock(const Board& board)
{
    ClearAllBlocks();
    ::Engine::GameObject& cell = Required(block, "block");
    ::Engine::Transform& root = Required(Root, "Root");
    // The previous call left the template switched off, and a copy takes over its active state, so
    // it is on while the copies are made.
    cell.SetActive(true);
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            ::Engine::GameObject* copy = ::Engine::Instantiator::Instantiate(cell, &root);
            copy->SetName("block" + std::to_string(c + 1) + "x" + std::to_string(r + 1));
            auto* rect = copy->GetComponent<::Engine::RectTransform>();
            if (rect == nullptr)
            {
                throw ::Engine::EngineException("The treasure board's block has no RectTransform.");
            }
            // Board rows run to the right and columns downwards: board[2][1] becomes "block2x3" at
            // (240, -120).
            rect->SetAnchoredPosition(
                {kCellStep * static_cast<float>(r), -kCellStep * static_cast<float>(c)});
            BlockDic[{r, c}] = copy;
            const int id = board[r][c];
            if (id != -1)
            {
                // The id must be in the list before SetTreasureVisual looks it up there, or the
                // cell would stay uncoloured. If ids 4 and then 2 are met first, 4 holds place 0
                // (green) and 2 place 1 (red) on later boards too.
                if (std::find(HasTreasureIdList.begin(), HasTreasureIdList.end(), id) ==
                    HasTreasureIdList.end())
                {
                    HasTreasureIdList.push_back(id);
                }
                SetTreasureVisual(copy, id);
            }
        }
    }
    cell.SetActive(false);
}

void TreasureBoardScreen::ClearAllBlocks()
{
    for (auto& [cell, copy] : BlockDic)
    {
        if (copy)
        {
            ::Engine::Object::Destroy(copy.Get());
        }
    }
    BlockDic.clear();
}

void TreasureBoardScreen::SetTreasureVisual(::Engine::GameObject* cell, int id)
{
    if (cell == nullptr)
    {
        throw ::Engine::EngineException("SetTreasureVisual needs a block.");
    }
    const auto found = std::find(HasTreasureIdList.begin(), HasTreasureIdList.end(), id);
    // For an unlisted id this equals the list's size, so the not-found test stands beside the
    // range test before place is used. With the seven default colours, place 6 is the last one
    // coloured. Both cases return before the Image is looked for.
    const auto place = static_cast<size_t>(found - HasTreasureIdList.begin());
    if (found == HasTreasureIdList.end() || place >= ClolorList.size())
    {
        return;
    }
    auto* image = cell->GetComponent<::Engine::Image>();
    if (image == nullptr)
    {
        throw ::Engine::EngineException("The treasure board's block has no Image.");
    }
    image->SetColor(ClolorList[place]);
}
