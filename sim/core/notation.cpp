/*
 * Range values, range strings and number text in the meter's engineering notation. Range values
 * come from nominal tables, halved at crest factor 6, and range fields and command strings come
 * from fixed tables chosen by crest factor. The formatters write a signed mantissa with an
 * exponent that is a multiple of 3. The number of decimals comes from the range or from the value
 * itself.
 */
#include "notation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zem::sim {

namespace {

// Nominal ranges at crest factor 3, indexed like MeterSettings' range indexes.
constexpr std::array<double, 6> voltRanges{15, 30, 60, 150, 300, 600};
constexpr std::array<double, 12> currentRanges{0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20};

// Exactly as the meter prints them; the 10 A range of crest factor 6 carries one decimal more
// than its neighbours.
constexpr std::array<std::string_view, 6> voltFieldsCf3{"15.000E+00", "30.000E+00", "60.000E+00",
                                                        "150.00E+00", "300.00E+00", "600.00E+00"};
constexpr std::array<std::string_view, 6> voltFieldsCf6{"7.5000E+00", "15.000E+00", "30.000E+00",
                                                        "75.000E+00", "150.00E+00", "300.00E+00"};
constexpr std::array<std::string_view, 12> currentFieldsCf3{
    "5.0000E-03", "10.000E-03", "20.000E-03", "50.000E-03", "100.00E-03", "200.00E-03",
    "500.00E-03", "1.0000E+00", "2.0000E+00", "5.0000E+00", "10.000E+00", "20.000E+00"};
constexpr std::array<std::string_view, 12> currentFieldsCf6{
    "2.5000E-03", "5.0000E-03", "10.000E-03", "25.000E-03", "50.000E-03", "100.00E-03",
    "250.00E-03", "500.00E-03", "1.0000E+00", "2.5000E+00", "5.0000E+00", "10.0000E+00"};

// The application sends these exactly; the ampere ranges of crest factor 6 carry one decimal more
// than those of crest factor 3.
constexpr std::array<std::string_view, 6> voltCommandsCf3{"15.0V", "30.0V", "60.0V", "150.0V", "300.0V", "600.0V"};
constexpr std::array<std::string_view, 6> voltCommandsCf6{"7.5V", "15.0V", "30.0V", "75.0V", "150.0V", "300.0V"};
constexpr std::array<std::string_view, 12> currentCommandsCf3{"5.0mA",   "10.0mA",  "20.0mA", "50.0mA",
                                                              "100.0mA", "200.0mA", "500.0mA", "1.000A",
                                                              "2.000A",  "5.000A",  "10.000A", "20.000A"};
constexpr std::array<std::string_view, 12> currentCommandsCf6{"2.5mA",   "5.0mA",   "10.0mA",  "25.0mA",
                                                              "50.0mA",  "100.0mA", "250.0mA", "500.0mA",
                                                              "1.0000A", "2.5000A", "5.0000A", "10.0000A"};

// The index is clamped, so -1 gives the first entry and 99 the last.
template <typename T, std::size_t N>
const T &at(const std::array<T, N> &table, int index)
{
    return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

// Example: 0.02 gives log10 -1.699, /3 -0.566, floor -1, exponent -3; the small nudge keeps 1000
// at 3 if log10 lands just under 3. Zero, negative, NaN and infinite give 0.
int engineeringExponent(double magnitude)
{
    if (!(magnitude > 0) || !std::isfinite(magnitude))
        return 0;
    return 3 * static_cast<int>(std::floor(std::log10(magnitude) / 3.0 + 1e-12));
}

int integerDigits(double magnitude)
{
    // 150 gives 3, 7.5 gives 1, and anything below 1 counts as one digit.
    return magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude) + 1e-12)) + 1;
}

} // namespace

double voltRangeValue(int index, int crestFactor)
{
    // Any crest factor other than 6 uses the nominal value; index 3 at crest factor 6 gives 75.
    return at(voltRanges, index) / (crestFactor == 6 ? 2.0 : 1.0);
}

double currentRangeValue(int index, int crestFactor)
{
    return at(currentRanges, index) / (crestFactor == 6 ? 2.0 : 1.0);
}

std::string_view voltRangeField(int index, int crestFactor)
{
    return at(crestFactor == 6 ? voltFieldsCf6 : voltFieldsCf3, index);
}

std::string_view currentRangeField(int index, int crestFactor)
{
    return at(crestFactor == 6 ? currentFieldsCf6 : currentFieldsCf3, index);
}

std::string_view voltRangeCommand(int index, int crestFactor)
{
    return at(crestFactor == 6 ? voltCommandsCf6 : voltCommandsCf3, index);
}

std::string_view currentRangeCommand(int index, int crestFactor)
{
    return at(crestFactor == 6 ? currentCommandsCf6 : currentCommandsCf3, index);
}

// "5.0mA" becomes "5.0E-3"; any other unit drops its last character, so "1.000A" becomes
// "1.000E+0" and "15.0V" "15.0E+0".
std::string rangeQueryText(std::string_view command)
{
    const bool milli = command.ends_with("mA");
    command.remove_suffix(milli ? 2 : 1);
    return std::string(command) + (milli ? "E-3" : "E+0");
}

std::string formatEngineering(double value, int exponent, int decimals)
{
    const double mantissa = value / std::pow(10.0, exponent);
    char text[64];
    // The sign is always printed; a negative value whose text rounds to all zeros, such as
    // -0.00001 with 2 decimals, is shown as "+0.00".
    std::snprintf(text, sizeof text, "%+.*f", decimals, mantissa);
    std::string out = text;
    if (out.front() == '-' && out.find_first_of("123456789") == std::string::npos)
        out.front() = '+';
    // The exponent is written with at least two digits, e.g. "E-03".
    std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + text;
}

std::string formatForRange(double value, double range)
{
    const int exponent = engineeringExponent(range);
    const double mantissa = range / std::pow(10.0, exponent);
    // The decimals keep five digits in the range's mantissa: range 0.02 gives exponent -3,
    // mantissa 20, 3 decimals, so 0.0153 prints "+15.300E-03".
    return formatEngineering(value, exponent, std::max(0, 5 - integerDigits(mantissa)));
}

std::string formatSignificant(double value)
{
    const double magnitude = std::fabs(value);
    // The exponent never goes below -3: 1e-6 gives mantissa 0.001 and 4 decimals, "+0.0010E-03";
    // zero gives "+0.0000E+00".
    int exponent = std::max(-3, engineeringExponent(magnitude));
    double mantissa = magnitude / std::pow(10.0, exponent);
    int decimals = std::max(0, 5 - integerDigits(mantissa));
    // 999.996 rounds up to the next exponent.
    if (std::round(mantissa * std::pow(10.0, decimals)) >= 1000 * std::pow(10.0, decimals)) {
        // 999.996 has exponent 0 and 2 decimals; round(99999.6) is 100000, so it moves to exponent
        // 3 with 4 decimals and prints "+1.0000E+03".
        exponent += 3;
        decimals = 4;
    }
    return formatEngineering(value, exponent, decimals);
}

std::string formatPlain(double value)
{
    // The exponent stays 0 and five digits are kept: 230.5 prints "+230.50E+00", and values of
    // 100000 or more get no decimals.
    return formatEngineering(value, 0, std::max(0, 5 - integerDigits(std::fabs(value))));
}

} // namespace zem::sim
