#pragma once
// The meter's ranges and how it writes numbers: engineering notation with a signed two-digit
// exponent ("+230.12E+00", "+12.345E-03"), five significant digits at full range.

#include <string>
#include <string_view>

namespace zem::sim {

// Range value in volts or amperes; crest factor 6 halves every range.
double voltRangeValue(int index, int crestFactor);
double currentRangeValue(int index, int crestFactor);

// The present range as a reading reports it ("150.00E+00", "500.00E-03"). No sign: the
// application matches the decoded text against its range labels.
std::string_view voltRangeField(int index, int crestFactor);
std::string_view currentRangeField(int index, int crestFactor);

// The present range as the range commands spell it ("150.0V", "500.0mA", "10.0000A"); each crest
// factor has its own spellings, and only those select a range.
std::string_view voltRangeCommand(int index, int crestFactor);
std::string_view currentRangeCommand(int index, int crestFactor);

// How a range query answers a range: the command spelling's number, then "E-3" for a milliampere
// range and "E+0" otherwise ("150.0V" gives "150.0E+0", "500.0mA" gives "500.0E-3").
std::string rangeQueryText(std::string_view command);

// A reading of a quantity measured on a range: the exponent and the number of decimals come from
// the range, so every reading on one range has the same resolution.
std::string formatForRange(double value, double range);

// A reading without a range (frequency, energy): five significant digits, the exponent a multiple
// of three chosen by the value (never below -3).
std::string formatSignificant(double value);

// A ratio, angle or percentage: five significant digits, exponent always E+00.
std::string formatPlain(double value);

// Mantissa and exponent as the meter writes them: sign, `decimals` decimals, "E", signed two
// digits. A value that rounds to zero is written with "+".
std::string formatEngineering(double value, int exponent, int decimals);

} // namespace zem::sim
