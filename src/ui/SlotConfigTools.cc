// SlotConfigTools: reel numbering from the children's names.
#include "kestrel/ui/SlotConfigTools.h"

#include <charconv>
#include <cstdint>
#include <regex>
#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// The number, or 0 when it does not fit in 32 bits.
int ParseIndex(const std::string& digits)
{
    // std::from_chars leaves value alone and reports an error when the digits overflow, so
    // "99999999999" takes the 0 branch. The end check also refuses text with anything left after
    // the number.
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

// 32-bit arithmetic that wraps instead of overflowing: templates may hold any indices.
int Wrapped(int64_t value)
{
    // Narrowing through unsigned types keeps the low 32 bits, so 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

bool SlotConfigTools::MakeReels(std::vector<::Engine::Ref<SlotReelConfig>>& reelConfigs,
                                ::Engine::Transform* reelsRoot, int columnCount)
{
    if (!reelsRoot)
    {
        ::Engine::Debug::LogError("SlotConfigTools.MakeReels: no reels root.");
        return false;
    }
    // Static, so the pattern is compiled once. It is searched for rather than matched whole, so a
    // name such as "Left_Reel_0_2 (1)" also counts.
    static const std::regex kReelName("Reel_\\d+_\\d+");
    int counter = 0;
    for (int i = 0; i < reelsRoot->childCount(); ++i)
    {
        ::Engine::Transform* child = reelsRoot->GetChild(i);
        // match keeps iterators into name, so name has to stay alive and unchanged while match is
        // used.
        const std::string& name = child->gameObject()->name();
        std::smatch match;
        if (!std::regex_search(name, match, kReelName))
        {
            continue;
        }
        // Drops the five characters of "Reel_": "Reel_1_2" leaves "1_2", which splits into row 1
        // and column 2.
        const std::string numbers = match.str().substr(5);
        const size_t split = numbers.find('_');
        const int row = ParseIndex(numbers.substr(0, split));
        const int column = ParseIndex(numbers.substr(split + 1));

        auto* reel = child->gameObject()->GetComponent<SlotReelConfig>();
        if (!reel)
        {
            ::Engine::Debug::LogError("Please add SlotReelConfig.cs Component on gameObject: " + name,
                                      child->gameObject());
            // This also drops entries the caller had in the list before the call. Reels handled
            // earlier in the loop keep the values already written to them.
            reelConfigs.clear();
            return false;
        }
        // Counts matching children only, so skipped siblings leave no gap in the ids given to
        // FillSymbolsForReel.
        ++counter;
        if (!FillSymbolsForReel(reel, counter))
        {
            reelConfigs.clear();
            return false;
        }
        // Written after FillSymbolsForReel, so these values replace anything Init may have put in
        // the same fields.
        reel->RowIndex = Wrapped(int64_t{row} + 1);
        reel->ColumnIndex = Wrapped(int64_t{column} + 1);
        // With 5 columns, row 1 and column 2 give 5 * 1 + 2 + 1 = 8. The product is taken in 64
        // bits and wrapped only at the end.
        reel->ID = Wrapped(int64_t{columnCount} * row + column + 1);
        reelConfigs.emplace_back(reel);
    }
    return true;
}

bool SlotConfigTools::FillSymbolsForReel(SlotReelConfig* reelConfig, int id)
{
    if (!reelConfig)
    {
        ::Engine::Debug::LogError("SlotConfigTools.FillSymbolsForReel: no reel.");
        return false;
    }
    const int count = reelConfig->transform()->childCount();
    reelConfig->Symbols.clear();
    // Summed in 64 bits so that large sizes cannot overflow. A ReelSize of 3 with one extra symbol
    // at each end expects 5 children.
    const int64_t expected = int64_t{reelConfig->ReelSize} + reelConfig->ReelTopExtendingSize +
                             reelConfig->ReelBottomExtendingSize;
    // A reel that is not normal goes to Init with whatever number of children it has.
    if (count == expected || !reelConfig->IsNormal())
    {
        return reelConfig->Init(id, count);
    }
    ::Engine::Debug::LogError("Symbols count is " + std::to_string(count) + ", expecting count is " +
                                  std::to_string(expected) + ".",
                              reelConfig);
    return false;
}

void SlotConfigTools::LogNegativeLength(int len)
{
    ::Engine::Debug::LogError("SlotConfigTools.FillReelGroupLen: a length of " + std::to_string(len) +
                              " is not possible.");
}

}  // namespace KTOV_Lumen::Slot
