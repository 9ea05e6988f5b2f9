/*
 * Holds the one table of measurement functions and the lookups over it. FindMeasFunction checks
 * the code's range. ListName, UnitOfFunction and ListNameChoices all go through it, so a code
 * outside 0 to 28 gives empty text instead of reading past the array. LookUpFunction works the
 * other way, from a list name back to a code, and only searches the codes the user can choose.
 */
#include "functions.h"

namespace zem {

// A row's position is its code. Inserting or moving a row would shift every code after it, and the
// role constants in the header would then point at the wrong functions.
const std::array<MeasFunction, MeasFunctionCount> MeasFunctions = {{
    // DC name, AC name, instrument code, header, unit
    {"Vdc", "Vrms", "U", "Urms", "V"},             // 0
    {"V+pk", "V+pk", "UPP", "U+pK", "V"},          // 1
    {"V-pk", "V-pk", "UMP", "U-pK", "V"},          // 2
    {"Idc", "Irms", "I", "Irms", "A"},             // 3
    {"I+pk", "I+pk", "IPP", "I+pK", "A"},          // 4
    {"I-pk", "I-pk", "IMP", "I-pK", "A"},          // 5
    {"P", "P", "P", "P", "W"},                     // 6
    {"P+pk", "P+pk", "PPP", "P+pK", "W"},          // 7
    {"P-pk", "P-pk", "PMP", "P-pK", "W"},          // 8
    {"VA", "VA", "S", "S", "VA"},                  // 9
    {"VAR", "VAR", "Q", "Q", "var"},               // 10
    {"PF", "PF", "LAMB", "PF", ""},                // 11
    {"CFV", "CFV", "CFU", "CFU", ""},              // 12
    {"CFI", "CFI", "CFI", "CFI", ""},              // 13
    {"DEG", "DEG", "PHI", "deg", "deg"},           // 14
    {"VHz", "VHz", "FU", "fU", "Hz"},              // 15
    {"IHz", "IHz", "FI", "fI", "Hz"},              // 16
    {"THDV", "THDV", "UTHD", "Uthd", "%"},         // 17
    {"THDI", "THDI", "ITHD", "Ithd", "%"},         // 18
    {"Time", "Time", "TIME", "Time", ""},          // 19
    {"WP", "WP", "WH", "WP", "Wh"},                // 20
    {"WP+", "WP+", "WHP", "WP+", "Wh"},            // 21
    {"WP-", "WP-", "WHM", "WP-", "Wh"},            // 22
    {"q", "q", "AH", "q", "Ah"},                   // 23
    {"q+", "q+", "AHP", "q+", "Ah"},               // 24
    {"q-", "q-", "AHM", "q-", "Ah"},               // 25
    {"V_Range", "V_Range", "URAN", "URange", "V"}, // 26
    {"I_Range", "I_Range", "IRAN", "IRange", "A"}, // 27
    {"", "", "WARN", "WARN", ""},                  // 28: reported, never listed
}};

const MeasFunction *FindMeasFunction(int code)
{
    // Covers both ends of the range: -1 and 29 both give nullptr.
    if (code < 0 || code >= MeasFunctionCount)
        return nullptr;
    return &MeasFunctions[static_cast<std::size_t>(code)];
}

std::string_view ListName(int code, int measMode)
{
    const MeasFunction *function = FindMeasFunction(code);
    if (!function)
        return {};
    // Any mode other than DcMeasMode picks the AC name, so code 0 under mode 1 or 2 gives "Vrms".
    return measMode == DcMeasMode ? function->DcName : function->AcName;
}

std::string_view UnitOfFunction(int code)
{
    const MeasFunction *function = FindMeasFunction(code);
    return function ? function->Unit : std::string_view{};
}

std::optional<int> LookUpFunction(std::string_view listName)
{
    if (listName.empty())
        return std::nullopt; // the warning code has no list name
    // Stops before the warning code 28, and the first match wins. "Vdc" and "Vrms" both give 0,
    // and "P" gives 6.
    for (int code = 0; code < ListableFunctionCount; ++code) {
        const MeasFunction &function = MeasFunctions[static_cast<std::size_t>(code)];
        if (listName == function.DcName || listName == function.AcName)
            return code;
    }
    return std::nullopt;
}

std::array<std::string_view, ListableFunctionCount> ListNameChoices(int measMode)
{
    std::array<std::string_view, ListableFunctionCount> names{};
    // Every code from 0 to 27 has both names, so no entry stays empty.
    for (int code = 0; code < ListableFunctionCount; ++code)
        names[static_cast<std::size_t>(code)] = ListName(code, measMode);
    return names;
}

} // namespace zem
