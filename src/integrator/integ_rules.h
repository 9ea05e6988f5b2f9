#pragma once
// The integrator's words and limits: the arguments of its mode, function and timer commands, the
// limits of the set time and their warnings, the action commands and which buttons each state of a
// run leaves to the user.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zem {

// The three set-time edits.
enum class SetTimeField { Hours, Minutes, Seconds };

// The value of a set-time edit: the digits of a whole number, at most four of them. False for an
// empty text and for anything else, so that no edit content can pass the limits unchecked.
bool SetTimeValue(std::string_view text, int &value);
// True when value is one the meter takes for the field: hours 0 to 9999, minutes and seconds 0 to 59.
bool SetTimeInRange(SetTimeField field, int value);
// The warning for a value out of range, exactly as the user sees it.
std::string SetTimeRangeWarning(SetTimeField field);

// ":INTEGRATE:MODE" argument of the mode item (0 Manual, 1 Standard); also the confirming reply.
std::string IntegModeArgument(int item);
// ":INTEGRATE:FUNCTION" argument of the function item (0 Watt, 1 Ampere).
std::string IntegFunctionArgument(int item);
// ":INTEGRATE:TIMER" argument: the three numbers without leading zeros, joined by ",": 1,30,0.
std::string IntegTimerArgument(int hours, int minutes, int seconds);
// The set time in seconds.
std::uint32_t IntegSetTimeSeconds(int hours, int minutes, int seconds);

// Names of the three integrated values: WP, WP+, WP- for Watt, q, q+, q- for Ampere.
std::array<std::string_view, 3> IntegValueNames(bool ampere);

// An action button's command and the state text the tab shows once it is sent: "Start" gives
// ":INTEGRATE:START" and "Running", "Stop" gives ":INTEGRATE:STOP" and "Stop", anything else
// ":INTEGRATE:RESET" and "Reset".
struct IntegAction {
    std::string_view command;
    std::string_view stateText;
};
IntegAction IntegActionFor(std::string_view action);

// Which of Start, Stop and Reset the user may press in a state: "Start" (running), "Stop",
// "Timeout", or anything else (reset).
struct IntegButtons {
    bool start = false;
    bool stop = false;
    bool reset = false;
    bool operator==(const IntegButtons &) const = default;
};
IntegButtons IntegButtonsFor(std::string_view state);

} // namespace zem
