/*
 * Holds the constant table behind the meter's plain settings and the text helpers built on it.
 * SettingSpec looks up a setting's entry by the enum's value. SettingLine and SettingQuery build
 * the outgoing lines from the entry's command and a choice's argument, and ConfirmsSetting
 * compares a reply with that choice's reply text. A choice index outside a setting's list gives an
 * empty line or false, because every choice lookup goes through the bounds check in Choice.
 * RatioThousandths, RatioInRange and RatioRangeWarning handle the PT and CT ratio text apart from
 * the table.
 */
#include "config/setting_table.h"

#include <array>
#include <climits>
#include <cstdint>

namespace zem {

namespace {

constexpr std::array<SettingChoice, 3> kMode{{{"DC", "DC", "DC"}, {"AC", "AC", "AC"}, {"AC+DC", "ACDC", "ACDC"}}};
constexpr std::array<SettingChoice, 3> kSync{{{"V", "VOLT", "VOLT"}, {"I", "CURR", "CURR"}, {"Off", "OFF", "OFF"}}};
// The On/Off groups list "On" first, the meter's switches take 1 for on.
constexpr std::array<SettingChoice, 2> kOnOff{{{"On", "1", "1"}, {"Off", "0", "0"}}};
constexpr std::array<SettingChoice, 2> kCrest{{{"CF3", "3", "3"}, {"CF6", "6", "6"}}};
constexpr std::array<SettingChoice, 3> kThd{{{"IEC", "FUND", "FUND"}, {"CSA", "TOT", "TOT"}, {"OFF", "OFF", "OFF"}}};
constexpr std::array<SettingChoice, 7> kAverage{{{"1", "1", "1"},
                                                 {"2", "2", "2"},
                                                 {"4", "4", "4"},
                                                 {"8", "8", "8"},
                                                 {"16", "16", "16"},
                                                 {"32", "32", "32"},
                                                 {"64", "64", "64"}}};
constexpr std::array<SettingChoice, 2> kCheck{{{"", "0", "0"}, {"", "1", "1"}}};
// The meter names two of its pages back differently from how it takes them.
constexpr std::array<SettingChoice, 7> kPage{{{"Measurement", "MEAS", "MEAS"},
                                              {"Enlarge", "ENLA", "ENLA"},
                                              {"Integrator", "INTE", "INTE"},
                                              {"System_Info", "SYST_INFO", "SYST_INFO"},
                                              {"System_Config ", "SYST_CONF", "SYST_CONF"},
                                              {"Setup", "SETU", "SETUP"},
                                              {"Setup1", "SETUP_1", "SETUP1"}}};

// In the order of PlainSetting. The mixed-case words are the meter's own spelling and sent so.
const std::array<PlainSettingSpec, 12> kSettings{{
    {":MODE", kMode, 1},
    {":SYNCHRONIZE", kSync, 0},
    {":FILTER", kOnOff, 1},
    {":ZERO", kOnOff, 1},
    {":CFACTOR", kCrest, 0},
    {":HARMONICS:THD", kThd, 2},
    {":MEASURE:AVERAGING:COUNT", kAverage, 1},
    {":MEASURE:MHOLD", kOnOff, 1},
    {":SCALING:PT:STATE", kCheck, 0},
    {":SCALING:CT:STATE", kCheck, 0},
    {":SYSTem:LCD", kOnOff, 0},
    {":DISPlAY:PAGE", kPage, 0},
}};

// Returns null for a negative or too large item. For example, item 3 of MeasureMode, which has
// three choices, gives null.
const SettingChoice *Choice(PlainSetting setting, int item)
{
    const auto &choices = SettingSpec(setting).choices;
    if (item < 0 || static_cast<std::size_t>(item) >= choices.size())
        return nullptr;
    return &choices[static_cast<std::size_t>(item)];
}

} // namespace

// The enum value is the array index unchecked, so kSettings must keep PlainSetting's order and
// hold all twelve entries.
const PlainSettingSpec &SettingSpec(PlainSetting setting)
{
    return kSettings[static_cast<std::size_t>(setting)];
}

// For example, MeasureMode item 2 gives ":MODE ACDC".
std::string SettingLine(PlainSetting setting, int item)
{
    const SettingChoice *choice = Choice(setting, item);
    if (choice == nullptr)
        return {};
    std::string line(SettingSpec(setting).command);
    line += ' ';
    line += choice->argument;
    return line;
}

std::string SettingQuery(PlainSetting setting)
{
    return std::string(SettingSpec(setting).command) + '?';
}

// An exact comparison: DisplayPage item 5 sends "SETU" but is confirmed only by the reply "SETUP".
bool ConfirmsSetting(PlainSetting setting, int item, std::string_view reply)
{
    const SettingChoice *choice = Choice(setting, item);
    return choice != nullptr && reply == choice->reply;
}

// Traced: "+12.3456" loses its sign, splits into "12" and "3456", takes 1, 2, 3, 4, 5 to give
// 12345, and only checks that the 6 is a digit. A second "." falls into the fraction and fails the
// digit test, giving 0.
int RatioThousandths(std::string_view text)
{
    const bool minus = !text.empty() && text.front() == '-';
    if (!text.empty() && (minus || text.front() == '+'))
        text.remove_prefix(1);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Covers an empty text, a lone sign and a lone ".".
    if (whole.empty() && fraction.empty())
        return 0;
    // Whole digits, then the first three decimals; later decimals are cut off.
    int64_t value = 0;
    auto take = [&value](char c) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // After a clamp the next digit makes at most about 2.1e10, which int64_t holds, so value
        // is clamped again before it can overflow.
        if (value > INT_MAX)
            value = INT_MAX; // no ratio the meter takes is anywhere near; keeps the sum bounded
        return true;
    };
    for (char c : whole)
        if (!take(c))
            return 0;
    // Missing decimals are read as '0': "7" gives 7000 and "7.5" gives 7500.
    for (std::size_t i = 0; i < 3; ++i)
        if (!take(i < fraction.size() ? fraction[i] : '0'))
            return 0;
    // Later decimals are checked but not added: "1.0009" gives 1000.
    for (std::size_t i = 3; i < fraction.size(); ++i)
        if (fraction[i] < '0' || fraction[i] > '9')
            return 0;
    const int result = static_cast<int>(value > INT_MAX ? INT_MAX : value);
    return minus ? -result : result;
}

bool RatioInRange(int thousandths)
{
    // From 1.000 to 9999.999 in thousandths. Zero and every negative result fail.
    return thousandths >= 1000 && thousandths < 10000000;
}

std::string RatioRangeWarning(std::string_view kind)
{
    // For "PT" this builds " ''PT'' over  range!  1 <= PT  < 10000 !", with the doubled blanks
    // kept as written.
    std::string text = " ''";
    text += kind;
    text += "'' over  range!  1 <= ";
    text += kind;
    text += "  < 10000 !";
    return text;
}

} // namespace zem
