#pragma once
// The meter's measurement functions, by the function code the application indexes its arrays with:
// the code the numeric item list and the screen items take, and the name the header list answers.

#include <optional>
#include <string_view>

namespace zem::sim {

inline constexpr int functionCount = 29;
// Functions the meter's own screen can show (codes 0 to 18).
inline constexpr int screenFunctionCount = 19;

namespace func {
inline constexpr int volt = 0, voltPeakPos = 1, voltPeakNeg = 2;
inline constexpr int current = 3, currentPeakPos = 4, currentPeakNeg = 5;
inline constexpr int power = 6, powerPeakPos = 7, powerPeakNeg = 8;
inline constexpr int apparent = 9, reactive = 10, powerFactor = 11, crestVolt = 12, crestCurrent = 13;
inline constexpr int phase = 14, freqVolt = 15, freqCurrent = 16, thdVolt = 17, thdCurrent = 18;
inline constexpr int time = 19, wattHour = 20, wattHourPos = 21, wattHourNeg = 22;
inline constexpr int ampHour = 23, ampHourPos = 24, ampHourNeg = 25;
inline constexpr int voltRange = 26, currentRange = 27, warning = 28;
} // namespace func

struct MeterFunction {
    std::string_view code;   // "U", "LAMB", "WARN": argument of :NUMERIC:ITEM and :DISPLAY:ITEM
    std::string_view header; // "Urms", "PF": field of the :NUMERIC:HEADER? reply
};

const MeterFunction &meterFunction(int function);

// Function of an item code, any letter case; nullopt for a code the meter does not know.
std::optional<int> functionOfCode(std::string_view code);

// The set-up record stores the screen items in the screen's own numbering, which skips a few
// values and has two codes for each harmonic distortion; these give the first of each.
int screenCodeOfFunction(int function);

} // namespace zem::sim
