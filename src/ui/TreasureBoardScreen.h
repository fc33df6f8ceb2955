// TreasureBoardScreen: the board display the treasure placement test screens share: one image
// cell per board cell, coloured by treasure id.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"

// A board is 6 rows of 6 ints: -1 for an empty cell, else the id of the treasure covering it.
// Each id keeps the colour of its place in HasTreasureIdList (the order ids were first shown,
// never cleared); ids past the colour list keep the template's colour. A screen without its
// template, root or the template's image and rect fails with an engine error (a scene fault).
// Main thread only.
class TreasureBoardScreen : public ::Engine::ScriptBehaviour
{
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 6;
    using Board = std::array<std::array<int, kColumns>, kRows>;

    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("block", &TreasureBoardScreen::block)
            .Field("Root", &TreasureBoardScreen::Root)
            .Method("ClearAllBlocks", &TreasureBoardScreen::ClearAllBlocks)
            .Method("SetTreasureVisual", &TreasureBoardScreen::SetTreasureVisual);
    }

    // Copies the template under Root for every cell, named "block<column>x<row>" (from 1) at
    // (120 * row, -120 * column), and colours the covered ones; the template is off afterwards.
    void CreateBlock(const Board& board);
    // Destroys every cell copy on display.
    void ClearAllBlocks();
    void SetTreasureVisual(::Engine::GameObject* block, int id);

    ::Engine::Ref<::Engine::GameObject> block;
    ::Engine::Ref<::Engine::Transform> Root;
    // (row, column) -> the copy shown there.
    std::map<std::pair<int, int>, ::Engine::Ref<::Engine::GameObject>> BlockDic;
    std::vector<int> HasTreasureIdList;
    std::vector<::Engine::Color> ClolorList{{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1},
                                            {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 0.9215686f, 0.0156863f, 1},
                                            {0, 0, 0, 1}};

protected:
    TreasureBoardScreen() = default;
};
