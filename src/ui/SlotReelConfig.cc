// SlotReelConfig: the symbol capture checks everything before it stores anything, so a refused
// capture leaves the reel as it was.
#include "kestrel/ui/SlotReelConfig.h"

#include <algorithm>
#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Captures a reel's child objects with their resting positions and works out the position tables
// derived from them, and also orders reels by ID. Init reads the children in order; the positions
// it stores then feed Column, which lays out the reverse and drop-in tables. RefreshSymbolsPos
// later writes the captured positions back to the same objects, so it has nothing to move until a
// capture has filled both lists.
bool Refuse(const SlotReelConfig& reel, const std::string& why)
{
    ::Engine::Debug::LogError("SlotReelConfig.Init on " + reel.gameObject()->name() + ": " + why, &reel);
    return false;
}

// n positions in a column over base: position i is moved in y by step x (i + firstOffset) plus
// gap x i.
std::vector<::Engine::Vector3> Column(::Engine::Vector3 base, int n, float step, float firstOffset, float gap)
{
    std::vector<::Engine::Vector3> positions;
    positions.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const float fi = static_cast<float>(i);
        positions.push_back({base.x, base.y + step * (fi + firstOffset) + gap * fi, base.z});
    }
    return positions;
}

}  // namespace

bool SlotReelConfig::Init(int id, int symbolsCount)
{
    ::Engine::Transform* root = transform();
    const int n = symbolsCount;
    if (n < 2)
    {
        return Refuse(*this, "a reel needs at least 2 symbols, got " + std::to_string(n) + ".");
    }
    if (n > root->childCount())
    {
        return Refuse(*this, std::to_string(n) + " symbols asked for, " + std::to_string(root->childCount()) +
                                 " children.");
    }
    const auto* pitchRect = dynamic_cast<const ::Engine::RectTransform*>(root->GetChild(1));
    if (!pitchRect)
    {
        return Refuse(*this, "the second symbol has no RectTransform.");
    }
    // Sums in 64 bits: the sizes come from the template and may be anything.
    const long long reverseBase = static_cast<long long>(ReelSize) + 2LL * ReelBottomExtendingSize - 1;
    // Keeps the later index into SymbolLocalPositions in range. With ReelSize 3 and a bottom
    // extension of 1 the base is 3 + 2 - 1 = 4, so the reel needs at least 5 symbols.
    if (ReverseEnabled && (reverseBase < 0 || reverseBase >= n))
    {
        return Refuse(*this, "the reverse base position " + std::to_string(reverseBase) +
                                 " is not among its " + std::to_string(n) + " symbols.");
    }
    const long long mixBase = static_cast<long long>(n) - ReelTopExtendingSize - ReelBottomExtendingSize;
    // Free-fall mode takes the last symbol as its base, so this index matters only for a mixed
    // reel without it. Six symbols with extensions 2 and 1 give index 3.
    if (!FreeFallMode && MixMode && (mixBase < 0 || mixBase >= n))
    {
        return Refuse(*this, "the mixed base position " + std::to_string(mixBase) + " is not among its " +
                                 std::to_string(n) + " symbols.");
    }

    ID = id;
    Symbols.clear();
    SymbolLocalPositions.clear();
    for (int i = 0; i < n; ++i)
    {
        ::Engine::Transform* child = root->GetChild(i);
        Symbols.emplace_back(child->gameObject());
        SymbolLocalPositions.push_back(child->localPosition());
    }
    SymbolSizePlusMargin = pitchRect->rect().height * pitchRect->localScale().y;

    SymbolLocalPositionsReverse.clear();
    if (ReverseEnabled)
    {
        // The first entry is the base itself and each next one lies a pitch lower: base y 0 and
        // pitch 186 give 0, -186, -372.
        SymbolLocalPositionsReverse =
            Column(SymbolLocalPositions[static_cast<size_t>(reverseBase)], n, -SymbolSizePlusMargin, 0, 0);
    }

    if (FreeFallMode || MixMode)
    {
        // Overwrites the pixel values set in the scene, and must come before Column, which uses
        // the new spacing: 0.9 units of 186 are 167.4.
        FreeFallSpacing = FreeFallSpacingUnits * UnitSize;
        FreeFallAcceleration = FreeFallAccelerationUnits * UnitSize;
        FreeFallBouncingSpeed = FreeFallBouncingSpeedUnits * UnitSize;
        FreeFallBouncingHeight = FreeFallBouncingHeightUnits * UnitSize;
        const size_t base = FreeFallMode ? static_cast<size_t>(n - 1) : static_cast<size_t>(mixBase);
        // The offset of 1 starts the column one pitch above the base. With base y 0, pitch 186 and
        // gap 167.4 the entries begin at 186 and 539.4.
        FreeFallLocalPositions =
            Column(SymbolLocalPositions[base], n, SymbolSizePlusMargin, 1, FreeFallSpacing);
    }
    return true;
}

void SlotReelConfig::RefreshSymbolsPos()
{
    // Both lists are separate scene fields and may differ in length, so only complete pairs are
    // used.
    const size_t count = std::min(Symbols.size(), SymbolLocalPositions.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (::Engine::GameObject* symbol = Symbols[i].Get())
        {
            symbol->transform()->SetLocalPosition(SymbolLocalPositions[i]);
        }
    }
}

int SlotReelConfigCompare::Compare(const SlotReelConfig* x, const SlotReelConfig* y)
{
    if (!x || !y)
    {
        return (x ? 1 : 0) - (y ? 1 : 0);
    }
    // Subtracting the comparisons, not the IDs, cannot overflow; IDs 3 and 7 give 0 - 1 = -1.
    return (x->ID > y->ID) - (x->ID < y->ID);
}

}  // namespace KTOV_Lumen::Slot
