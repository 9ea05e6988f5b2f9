#include "decode.h"

#include "app/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zem {

namespace {

constexpr std::string_view ErrorText = "Error";

// SI prefix of an exponent code; engineering notation only uses multiples of three.
std::string_view PrefixOfExponent(int32_t code)
{
    switch (code) {
    case -12:
        return "p";
    case -9:
        return "n";
    case -6:
        return "u";
    case -3:
        return "m";
    case 3:
        return "k";
    case 6:
        return "M";
    case 9:
        return "G";
    case 12:
        return "T";
    default:
        return {};
    }
}

// Digits only, fitting the type; anything else is no value.
template <typename Int> std::optional<Int> DigitsValue(std::string_view text)
{
    if (!CheckNumberText(1, text))
        return std::nullopt;
    Int value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

void AppendDecimal(std::string &text, uint32_t number)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        text += digits[--count];
}

void ComposeDisplay(std::string &display, std::string_view mantissa, std::string_view prefix, std::string_view unit)
{
    display.assign(mantissa);
    if (!prefix.empty() || !unit.empty()) {
        display += ' ';
        display += prefix;
        display += unit;
    }
}

// The mantissa rewritten in fixed notation with `decimals` decimals and at most `precision`
// significant digits (further digits written as 0), or in scientific notation when the integer part
// alone needs more than `precision` digits. Writes into `out` and returns the length.
std::size_t FormatSmoothed(double value, int precision, int decimals, char (&out)[64])
{
    char *const end = out + sizeof out;
    // Rounding to the significant digits first tells how many integer digits the result has.
    const auto sci = std::to_chars(out, end, value, std::chars_format::scientific, precision - 1);
    if (sci.ec != std::errc())
        return 0;
    const char *e = static_cast<const char *>(std::memchr(out, 'e', static_cast<std::size_t>(sci.ptr - out)));
    if (!e) // inf or nan: nothing to round
        return static_cast<std::size_t>(sci.ptr - out);
    int exponent = 0;
    const char *digits = e + 1;
    if (*digits == '+')
        ++digits;
    std::from_chars(digits, sci.ptr, exponent);
    if (exponent + 1 > precision) {
        out[e - out] = 'E'; // as the meter writes it
        return static_cast<std::size_t>(sci.ptr - out);
    }
    const int written = decimals < precision - 1 - exponent ? decimals : precision - 1 - exponent;
    const auto fixed = std::to_chars(out, end, value, std::chars_format::fixed, written);
    if (fixed.ec != std::errc())
        return 0;
    char *p = fixed.ptr;
    if (written == 0 && decimals > 0 && p < end)
        *p++ = '.';
    for (int pad = written; pad < decimals && p < end; ++pad)
        *p++ = '0';
    return static_cast<std::size_t>(p - out);
}

int SmoothedDecimals(double avg)
{
    if (avg > -10 && avg < 10)
        return 4;
    if (avg > -100 && avg < 100)
        return 3;
    if (avg > -1000 && avg < 1000)
        return 2;
    return 1;
}

} // namespace

std::string FormatSignificant(double value, int precision, int decimals)
{
    char text[64];
    return std::string(text, FormatSmoothed(value, precision, decimals, text));
}

bool CheckNumberText(int mode, std::string_view text)
{
    if (text.empty() || mode < 1 || mode > 3)
        return false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool allowed = digit || (mode >= 2 && c == '.') || (mode == 3 && (c == '+' || c == '-'));
        if (!allowed)
            return false;
    }
    return true;
}

std::string FixDecimalComma(std::string_view text, bool localeUsesComma)
{
    if (text.empty())
        return "0";
    if (!localeUsesComma)
        return std::string(text);
    std::string fixed(TrimBlanks(text));
    for (char &c : fixed) {
        if (c == ',')
            c = '.';
    }
    return fixed;
}

std::optional<double> NumberValue(std::string_view text)
{
    // One optional sign, then digits with at most one "." and at least one digit. from_chars takes no
    // "+" and would accept "inf", so the form is checked here and only the body is converted.
    const bool minus = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || minus))
        text.remove_prefix(1);
    if (text.empty() || !CheckNumberText(2, text) || text.find('.') != text.rfind('.') || text == ".")
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return minus ? -value : value;
}

std::string IntegTimeText(uint32_t seconds)
{
    std::string text;
    AppendDecimal(text, seconds / 3600);
    text += ':';
    AppendDecimal(text, (seconds % 3600) / 60);
    text += ':';
    AppendDecimal(text, seconds % 60);
    return text;
}

int CompareReadings(double value, int32_t code, double otherValue, int32_t otherCode)
{
    // The meter writes a reading in the prefix of its range, so one quantity comes as 0.4000E+00 on a
    // 1.5 W range and as 400.00E-03 on a 0.75 W range: readings are ordered by what they stand for,
    // brought to the smaller of the two prefixes. A relative difference below 1e-9 is the rounding of
    // that scaling (a reading has six significant digits at most) and counts as equal.
    double x = value;
    double y = otherValue;
    if (code > otherCode)
        x *= std::pow(10.0, code - otherCode);
    else if (otherCode > code)
        y *= std::pow(10.0, otherCode - code);
    if (std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y)))
        return 0;
    return x < y ? -1 : 1;
}

std::string DecodeMeasValue(int func, std::string_view field, Tracking &tracking, TrackingFlags &flags)
{
    const bool tracked = func >= 0 && func < FuncArraySize;
    const std::size_t length = field.size();

    // The mantissa text, as a view into the field or into one of the buffers below.
    std::string_view mantissa;
    std::string timeText;
    char smoothed[64];
    double mantissaValue = 0.0;
    int32_t code = 0;
    bool negative = false;

    // Split at "E": mantissa before it, sign and exponent after it.
    const bool split = length >= 4 && func != WarnFunc;
    if (split) {
        for (std::size_t i = 0; i < length; ++i) {
            if (field[i] != 'E')
                continue;
            if (i + 1 < length && field[i + 1] == '-')
                negative = true;
            const std::string_view text = TrimBlanks(field.substr(0, i));
            // Allowed characters that still make no number ("-+", "1.2.3") count as no mantissa.
            const std::optional<double> number = NumberValue(text);
            mantissa = number ? text : std::string_view{};
            mantissaValue = number.value_or(0.0);
            if (i + 2 < length) {
                if (const auto exponent = DigitsValue<int32_t>(field.substr(i + 2)))
                    code = *exponent;
            }
        }
    }
    if (negative)
        code = -code;

    if (!split && length == 3 && field == "NAN")
        mantissa = ErrorText;
    if (func == WarnFunc && length == 4 && CheckNumberText(1, field))
        mantissa = field;
    if (func == TimeFunc) {
        // A time that is no whole number of seconds, or too large for the counter, reads as 0.
        tracking.IntegElapsedSeconds = DigitsValue<uint32_t>(field).value_or(0);
        timeText = IntegTimeText(tracking.IntegElapsedSeconds);
        mantissa = timeText;
    }

    const std::string_view prefix = PrefixOfExponent(code);
    const std::string_view unit = UnitOfFunction(func);
    std::string display;
    ComposeDisplay(display, mantissa, prefix, unit);

    const bool error = mantissa == ErrorText;
    double value = 0.0;
    if (func == TimeFunc)
        value = tracking.IntegElapsedSeconds;
    else if (func != WarnFunc && !error && !mantissa.empty())
        value = mantissaValue;

    if (func == WarnFunc || !flags.Measuring || !tracked)
        return display;

    const auto f = static_cast<std::size_t>(func);
    const bool stableBegins = flags.ReportMode && flags.ReportStable && !flags.ReportStableSeen;
    const bool hasNumber = func == TimeFunc || (!error && !mantissa.empty());
    const bool restart = (!tracking.HasReading[f] && hasNumber) || flags.TrackingRestartPending || stableBegins;
    if (restart) {
        tracking.HasReading[f] = hasNumber;
        tracking.MeasMaxValue[f] = tracking.MeasMinValue[f] = value;
        tracking.MeasMaxExp[f] = tracking.MeasMinExp[f] = code;
        tracking.MeasMaxText[f] = tracking.MeasMinText[f] = display;
        if (flags.ReportMode) {
            if (hasNumber) {
                tracking.ReportPrevValue[f] = value;
                tracking.ReportPrevExp[f] = code;
                tracking.MeasValue[f] = value;
            }
            if (stableBegins)
                flags.ReportStableSeen = true;
        }
    }

    // The first reading after a restart is written as every later one is (no "+", the same decimals).
    if (flags.ReportMode) {
        const bool range = func == VoltRangeFunc || func == CurrentRangeFunc;
        if (!range && hasNumber && tracking.ReportPrevExp[f] == code) {
            // Each reading is averaged with the previous smoothed one of the same prefix to steady a
            // standby reading; phase and distortion are only rounded to their display decimals.
            const double avg = tracking.ReportPrevValue[f] * 0.5 + value * 0.5; // cannot overflow
            const int precision = avg >= 0 ? 6 : 7;
            std::size_t size = 0;
            if (func == PhaseFunc)
                size = FormatSmoothed(value, precision, 1, smoothed);
            else if (func == VoltThdFunc || func == CurrentThdFunc)
                size = FormatSmoothed(value, precision, 2, smoothed);
            else
                size = FormatSmoothed(avg, precision, SmoothedDecimals(avg), smoothed);
            mantissa = std::string_view(smoothed, size);
            // The stored value carries the rounding of the text.
            value = 0.0;
            std::from_chars(smoothed, smoothed + size, value);
        }
        // A reading without a number keeps the last number, both as the base of the next reading
        // and as the value the test is judged by: a meter that answers NAN at the end of a test has
        // not measured 0 W.
        if (hasNumber) {
            tracking.MeasValue[f] = value;
            tracking.MeasExp[f] = code;
            tracking.ReportPrevValue[f] = value;
            tracking.ReportPrevExp[f] = code;
        }
        ComposeDisplay(display, mantissa, prefix, unit);
        // A restart takes the reading as the report shows it, so that maximum and minimum are
        // written as the average is ("0.6000 W", not the meter's "+0.6000 W").
        if (restart && hasNumber) {
            tracking.MeasMaxValue[f] = tracking.MeasMinValue[f] = tracking.MeasValue[f];
            tracking.MeasMaxText[f] = tracking.MeasMinText[f] = display;
        }
    } else {
        tracking.MeasValue[f] = value;
        tracking.MeasExp[f] = code;
    }

    // Method 1 waits for the reading to settle before max and min may move.
    if (flags.ReportMode && flags.ReportMethod == 1 && !flags.ReportStable)
        return display;

    if (!hasNumber || !tracking.HasReading[f])
        return display;
    if (CompareReadings(tracking.MeasValue[f], code, tracking.MeasMaxValue[f], tracking.MeasMaxExp[f]) > 0) {
        tracking.MeasMaxValue[f] = tracking.MeasValue[f];
        tracking.MeasMaxExp[f] = code;
        tracking.MeasMaxText[f] = display;
    }
    if (CompareReadings(tracking.MeasValue[f], code, tracking.MeasMinValue[f], tracking.MeasMinExp[f]) < 0) {
        tracking.MeasMinValue[f] = tracking.MeasValue[f];
        tracking.MeasMinExp[f] = code;
        tracking.MeasMinText[f] = display;
    }
    return display;
}

} // namespace zem
