/*
 * Maps function codes to item codes and header names through one table. meterFunction reads it by
 * code, and functionOfCode searches it by item code. screenCodeOfFunction converts a code to the
 * screen's own numbering.
 */
#include "meter_functions.h"

#include "scpi.h"

#include <array>

namespace zem::sim {

namespace {

// Position in the table is the function code, so the order must follow the func constants: index
// 11 is "LAMB" (powerFactor), index 20 "WH" (wattHour).
constexpr std::array<MeterFunction, functionCount> functions{{
    {"U", "Urms"},   {"UPP", "U+pK"}, {"UMP", "U-pK"}, {"I", "Irms"},     {"IPP", "I+pK"},    {"IMP", "I-pK"},
    {"P", "P"},      {"PPP", "P+pK"}, {"PMP", "P-pK"}, {"S", "S"},        {"Q", "Q"},         {"LAMB", "PF"},
    {"CFU", "CFU"},  {"CFI", "CFI"},  {"PHI", "deg"},  {"FU", "fU"},      {"FI", "fI"},       {"UTHD", "Uthd"},
    {"ITHD", "Ithd"}, {"TIME", "Time"}, {"WH", "WP"},  {"WHP", "WP+"},    {"WHM", "WP-"},     {"AH", "q"},
    {"AHP", "q+"},   {"AHM", "q-"},   {"URAN", "URange"}, {"IRAN", "IRange"}, {"WARN", "WARN"},
}};

} // namespace

// std::array::at throws std::out_of_range for a code outside 0 to 28.
const MeterFunction &meterFunction(int function) { return functions.at(static_cast<std::size_t>(function)); }

std::optional<int> functionOfCode(std::string_view code)
{
    // Trimmed and upper-cased before a linear search, so " lamb" finds 11.
    const std::string upper = toUpper(trim(code));
    for (int f = 0; f < functionCount; ++f)
        if (functions[static_cast<std::size_t>(f)].code == upper)
            return f;
    return std::nullopt;
}

int screenCodeOfFunction(int function)
{
    // The screen numbers its items with gaps after codes 0 and 4, and knows each harmonic
    // distortion under two codes (19 and 21, 20 and 22); the first one is stored.
    if (function >= 1 && function <= 3)
        return function + 1;
    // Worked through: 1 to 3 become 2 to 4, 4 to 16 become 6 to 18, 17 becomes 19 and 18 becomes
    // 20.
    if (function >= 4 && function <= 16)
        return function + 2;
    if (function == func::thdVolt)
        return 19;
    if (function == func::thdCurrent)
        return 20;
    // Code 0 and every code above 18 pass through unchanged.
    return function;
}

} // namespace zem::sim
