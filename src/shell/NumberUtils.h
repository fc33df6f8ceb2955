// NumberUtils: integers with thousands grouping ("#,##0") and the short coin notation with the
// suffixes K, M, B, T and Q, for Lua, the UI text labels and the rolling number displays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kestrel/engine/ui/Text.h"
#include "kestrel/shell/BigInteger.h"

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// Texts are culture-invariant: "," groups, "." separates decimals. Floating values round to the
// nearest 64-bit integer, halves to the even neighbour; NaN and values beyond the 64-bit range
// raise OverflowException. A missing label raises NullReferenceException.
class NumberUtils
{
public:
    NumberUtils() = delete;

    static std::string GetFormattedInteger(int64_t value);
    static std::string GetFormattedInteger(int32_t value);
    static std::string GetFormattedInteger(float value);
    static std::string GetFormattedInteger(double value);
    static std::string GetFormattedInteger(const BigInteger& value);
    // The composite format (our own "{0}" formatter, never printf) with the value's plain
    // decimal digits as {0}; a bad format raises FormatException.
    static std::string GetFormattedInteger(const BigInteger& value, const std::string& m_FormatString);

    static void SetFormattedInteger(Engine::Text* label, int64_t value);
    static void SetFormattedInteger(Engine::Text* label, int32_t value);
    static void SetFormattedInteger(Engine::Text* label, float value);
    static void SetFormattedInteger(Engine::Text* label, double value);
    static void SetFormattedBigInteger(Engine::Text* label, const BigInteger& value);

    // Below limit the grouped integer; from 1 000 up one tier letter with at most one decimal,
    // truncated ("1.9K", "12K", "1500Q"); prefix goes in front. No text (prefix alone, or none
    // without a prefix) for NaN and for values at or above a limit below 1 000 that reach no tier.
    // An infinity has no integer and raises OverflowException.
    static std::optional<std::string> GetKMBCoins(double coins, double limit, const std::string& prefix);
    // The label shows GetKMBCoins, the empty text where that gives none.
    static void SetKMBCoins(Engine::Text* label, double coins, double limit, const std::string& prefix);

    // CS.KTOV_Lumen.Slot.NumberUtils, and the setters as methods of the UI text label.
    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
