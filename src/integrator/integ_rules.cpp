/*
 * Turns the integrator's set-time texts, settings and states into the meter's command words and
 * the tab's texts and button states; each function works only on its arguments and shares no
 * state.
 */
#include "integ_rules.h"

namespace zem {

bool SetTimeValue(std::string_view text, int &value)
{
    // Four digits at most keep the number below 10000, so the loop cannot overflow an int; "0012"
    // reads as 12.
    if (text.empty() || text.size() > 4)
        return false;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    // The value is written only on success and is left as it was on false.
    value = number;
    return true;
}

bool SetTimeInRange(SetTimeField field, int value)
{
    // Any field but Hours gets the limit 60.
    const int upper = field == SetTimeField::Hours ? 10000 : 60;
    return value >= 0 && value < upper;
}

std::string SetTimeRangeWarning(SetTimeField field)
{
    switch (field) {
    case SetTimeField::Hours:
        return " ''HH'' over  range!  0 <= HH  < 10000 !";
    case SetTimeField::Minutes:
        return " ''MM'' over  range!  0 <= MM  < 60 !";
    default:
        return " ''SS'' over  range!  0 <= SS  < 60 !";
    }
}

std::string IntegModeArgument(int item)
{
    return item == 0 ? "MANU" : "STAN";
}

std::string IntegFunctionArgument(int item)
{
    return item == 1 ? "AMPERE" : "WATT";
}

std::string IntegTimerArgument(int hours, int minutes, int seconds)
{
    return std::to_string(hours) + ',' + std::to_string(minutes) + ',' + std::to_string(seconds);
}

std::uint32_t IntegSetTimeSeconds(int hours, int minutes, int seconds)
{
    // Unsigned arithmetic: 9999, 59, 59 gives 35996400 + 3540 + 59 = 35999999.
    return static_cast<std::uint32_t>(hours) * 3600U + static_cast<std::uint32_t>(minutes) * 60U
           + static_cast<std::uint32_t>(seconds);
}

std::array<std::string_view, 3> IntegValueNames(bool ampere)
{
    if (ampere)
        return {"q", "q+", "q-"};
    return {"WP", "WP+", "WP-"};
}

IntegAction IntegActionFor(std::string_view action)
{
    if (action == "Start")
        return {":INTEGRATE:START", "Running"};
    if (action == "Stop")
        return {":INTEGRATE:STOP", "Stop"};
    return {":INTEGRATE:RESET", "Reset"};
}

IntegButtons IntegButtonsFor(std::string_view state)
{
    if (state == "Start")
        return {false, true, false};
    if (state == "Stop")
        return {true, false, true};
    if (state == "Timeout")
        return {false, false, true};
    // Any state not named above, such as "Reset", leaves only Start.
    return {true, false, false};
}

} // namespace zem
