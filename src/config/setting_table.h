#pragma once
// The meter's plain settings: for each one the command, and for each choice of its control the
// caption on the page, the argument sent and the reply that confirms it. The page's items, the
// set-and-verify exchange and the status texts all come from this one table.

#include <span>
#include <string>
#include <string_view>

namespace zem {

enum class PlainSetting {
    MeasureMode,
    SyncSource,
    Filter,
    AutoZero,
    CrestFactor,
    Harmonics,
    Averaging,
    MaxHold,
    PtState,
    CtState,
    Lcd,
    DisplayPage,
};

struct SettingChoice {
    std::string_view caption; // item caption; the PT and CT check boxes have none
    std::string_view argument;
    std::string_view reply; // what the query answers once the meter has taken the argument
};

struct PlainSettingSpec {
    std::string_view command;
    std::span<const SettingChoice> choices;
    int designItem; // the choice the page shows before a meter has reported its set-up
};

// The PT and CT check boxes: choice 0 unchecked, 1 checked.
const PlainSettingSpec &SettingSpec(PlainSetting setting);

// The setting line "command argument"; empty for a choice the setting does not have.
std::string SettingLine(PlainSetting setting, int item);
// The query line: the command with "?" appended.
std::string SettingQuery(PlainSetting setting);
// True when the reply confirms the choice: the whole text, case and blanks included.
bool ConfirmsSetting(PlainSetting setting, int item, std::string_view reply);

// Harmonics choice that switches them off; the averaging count 1 (choice 0) is refused otherwise.
inline constexpr int kHarmonicsOffItem = 2;
inline constexpr int kAverageOneItem = 0;
inline constexpr int kAverageTwoItem = 1;

// A PT or CT ratio as whole thousandths, truncated toward zero and computed from the decimal digits
// themselves ("1.001" is 1001, where 1.001 * 1000 in floating point truncates to 1000). Accepts an
// optional sign, digits and at most one "."; anything else, and an empty text, is 0.
int RatioThousandths(std::string_view text);
// The ratios the meter takes: 1 <= ratio < 10000.
bool RatioInRange(int thousandths);
// The warning for a ratio outside that range; kind is "PT" or "CT".
std::string RatioRangeWarning(std::string_view kind);

} // namespace zem
