#pragma once
// Readings of the meter: one field of a :NUMERIC:VALUE? reply ("+1.2345E+03") becomes the text the
// displays show ("+1.2345 kW") and, while a measurement runs, the latest, maximum and minimum value of
// its function. A reading is kept as mantissa and exponent code, never multiplied out; the exponent
// code is the signed integer after "E" (E+03 gives 3, E-03 gives -3, E-06 gives -6).
//
// Also the character check and decimal-comma repair that every numeric entry and reply check uses.
// No conversion here consults the user's locale: "." is always the decimal point.

#include "functions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zem {

// Latest, maximum and minimum reading of every function, indexed by function code. Starts zeroed.
struct Tracking {
    std::array<std::string, FuncArraySize> MeasText, MeasMaxText, MeasMinText;
    std::array<double, FuncArraySize> MeasValue{}, MeasMaxValue{}, MeasMinValue{};
    std::array<int32_t, FuncArraySize> MeasExp{}, MeasMaxExp{}, MeasMinExp{};
    // A number has been taken into maximum and minimum since the last restart. A reading of exactly
    // 0 (power at no load) is a reading like any other, and an "Error" reading leaves the extremes
    // as they are, so neither may restart them.
    std::array<bool, FuncArraySize> HasReading{};
    // Last smoothed mantissa of a standby-power test and its exponent code.
    std::array<double, FuncArraySize> ReportPrevValue{};
    std::array<int32_t, FuncArraySize> ReportPrevExp{};
    // The integrator's elapsed time as last reported by the Time field.
    uint32_t IntegElapsedSeconds = 0;
};

// The window's flags that decide tracking and smoothing, copied in once per reply. The decoder sets
// ReportStableSeen when it restarts tracking for the stable phase of a test; the caller copies it back.
struct TrackingFlags {
    bool Measuring = false;              // readings are tracked only while set
    bool TrackingRestartPending = false; // the next reading of every function restarts max and min
    bool ReportMode = false;             // standby-power test: readings are smoothed
    int ReportMethod = 0;                // 1: max and min stay frozen until the stable phase
    bool ReportStable = false;           // the test's stable phase has begun
    bool ReportStableSeen = false;       // tracking has been restarted for the stable phase
};

// Character check of a numeric text: true when the text is not empty and every character is allowed by
// the mode: 1 digits, 2 digits and ".", 3 digits, ".", "+" and "-". Only the characters are checked, so
// "1.2.3" passes mode 2. Any other mode allows nothing.
bool CheckNumberText(int mode, std::string_view text);

// Repair of a typed number: an empty text becomes "0". When the locale uses a decimal comma, every ","
// becomes "." and leading and trailing blanks are removed; otherwise the text is returned as it is.
std::string FixDecimalComma(std::string_view text, bool localeUsesComma);

// The whole text as a decimal number: an optional sign, digits and at most one "."; at least one digit.
// Anything else (blanks, exponents, "-+", "1.2.3") is no number.
std::optional<double> NumberValue(std::string_view text);

// value in fixed notation with `decimals` decimals and at most `precision` significant digits (the
// digits beyond them written as 0), or in scientific notation ("1.23457E+06") when the integer part
// alone needs more than `precision` digits.
std::string FormatSignificant(double value, int precision, int decimals);

// Integration time as hours:minutes:seconds without leading zeros: 3725 gives "1:2:5".
std::string IntegTimeText(uint32_t seconds);

// Orders two readings kept as mantissa and exponent code by the quantities they stand for, whatever
// prefix each was written in: 450.00E-03 lies above 0.4000E+00, -5.0000E+03 below 2.0000E+00. A zero
// mantissa is zero whatever its code. Returns a negative number, 0 or a positive number as the first
// reading is below, equal to or above the second. Maximum and minimum are kept by it.
int CompareReadings(double value, int32_t code, double otherValue, int32_t otherCode);

// Decodes one reply field for the function code of its slot and returns the display text; the caller
// stores it as MeasText of the function. Updates IntegElapsedSeconds for the Time field and, while
// flags.Measuring is set, the latest, maximum and minimum of the function (smoothed in report mode).
// Codes outside 0 to 34 are decoded without unit and not tracked. Never throws.
//
// Choices where the meter's format leaves room:
// - A mantissa made of allowed characters that is no number ("-+", "1.2.3", "+") is treated like a
//   mantissa with a foreign character: empty text, value 0.0, the display shows a blank and the unit.
// - Every negative exponent counts negative, so E-06 has code -6 and orders below E-03 readings; the
//   prefixes are "m" (E-03), "u" (E-06), "n" (E-09) and "p" (E-12). "u" rather than the micro sign
//   keeps the texts plain ASCII: log columns are padded by byte count and files are read back on
//   machines with other code pages, and "u" is what bench software and SPICE write for micro.
//   Exponents that are not multiples of three get no prefix, as positive ones do.
// - A reading without a number ("NAN" or an empty mantissa) is not smoothed in report mode: it keeps
//   showing Error or the blank and never turns into half of the previous reading. It never restarts,
//   extends or shrinks maximum and minimum either; only a restart request takes its text.
// - Maximum and minimum restart at the first number after a restart request (or ever), not whenever
//   the stored value happens to be 0, and are ordered by CompareReadings, so 450 mW ranks above 0.4 W.
std::string DecodeMeasValue(int func, std::string_view field, Tracking &tracking, TrackingFlags &flags);

} // namespace zem
