/*
 * Builds the meter's long replies from its settings, a Measurement, the range calibration and the
 * integrator. The set-up record fills a fixed array of 199 small integers, mostly 1/2 on/off codes
 * and enum values plus one, and writes each as three digits. Numeric fields pick their formatting
 * by function number, scaling range-based readings by any PT/CT ratio. The waveform block turns
 * the measured signals into calibrated A/D counts, one period wide.
 */
#include "records.h"

#include "notation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace zem::sim {

namespace {

// Writes high byte then low byte into two consecutive fields: 300 gives 1 then 44.
void putHighLow(std::array<int, setupFieldCount> &f, int first, int value)
{
    f[static_cast<std::size_t>(first)] = (value >> 8) & 0xFF;
    f[static_cast<std::size_t>(first) + 1] = value & 0xFF;
}

// A ratio in thousandths as whole part and thousandths, each a high and a low byte.
void putRatio(std::array<int, setupFieldCount> &f, int first, int thousandths)
{
    // For example 1500 thousandths gives fields 0,1 (whole part 1) and 1,244 (500 thousandths).
    putHighLow(f, first, thousandths / 1000);
    putHighLow(f, first + 2, thousandths % 1000);
}

// On is 1 and off is 2, never 0.
int onOff(bool on) { return on ? 1 : 2; }

std::string fixed(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A relative harmonic value as the harmonics reply writes it: no sign, no exponent, five
// significant digits; "ERROR" where the meter has none.
std::string orderField(const std::optional<double> &value)
{
    if (!value)
        return "ERROR";
    const double v = std::fabs(*value);
    // Counts digits before the decimal point, at least one; the small epsilon keeps exact powers
    // of ten such as 1000 at four digits. 123.4 gives 3 digits and "123.40"; 0.5 gives "0.5000".
    // Values of 100000 and above get no decimals.
    const int digits = v < 1 ? 1 : static_cast<int>(std::floor(std::log10(v) + 1e-12)) + 1;
    return fixed(v, std::max(0, 5 - digits));
}

} // namespace

Calibration::Calibration()
{
    for (int r = 0; r < voltRangeCount + currentRangeCount; ++r) {
        // Each range, volt ranges first, gets gains just above and below 1 and a zero near 32768
        // that grows with the index: r = 0 gives 1.00013, 0.99989 and 32756.
        RangeCalibration c{1.0 + 0.00013 * (r + 1), 1.0 - 0.00011 * (r + 1), 32768 - 12 + 3 * r};
        if (r < voltRangeCount)
            volt[static_cast<std::size_t>(r)] = c;
        else
            current[static_cast<std::size_t>(r - voltRangeCount)] = c;
    }
}

std::string setupRecord(const MeterSettings &meter)
{
    // Fields not set below stay 0 and are written as "000".
    std::array<int, setupFieldCount> f{};
    // Enum values are shifted by one, so the first choice is written as 1.
    f[40] = static_cast<int>(meter.sync) + 1;
    f[41] = onOff(meter.filter);
    f[42] = meter.crestFactor == 6 ? 2 : 1;
    f[43] = onOff(meter.autoZero);
    f[44] = meter.averaging + 1;
    f[45] = static_cast<int>(meter.thd) + 1;
    f[46] = onOff(meter.ptOn);
    putRatio(f, 47, meter.ptRatio);
    f[51] = onOff(meter.ctOn);
    putRatio(f, 52, meter.ctRatio);
    f[60] = static_cast<int>(meter.integMode) + 1;
    f[61] = static_cast<int>(meter.integFunction) + 1;
    // The timer is split into hours (two bytes), minutes and seconds: 3725 s gives 0,1 then 2 then
    // 5.
    putHighLow(f, 62, meter.integTimerSeconds / 3600);
    f[64] = meter.integTimerSeconds / 60 % 60;
    f[65] = meter.integTimerSeconds % 60;
    // 0 means auto ranging; otherwise the fixed range index plus one.
    f[70] = meter.voltAuto ? 0 : meter.voltRange + 1;
    f[71] = meter.currentAuto ? 0 : meter.currentRange + 1;
    f[72] = static_cast<int>(meter.mode) + 1;
    for (int k = 0; k < screenItemCount; ++k)
        f[static_cast<std::size_t>(73 + k)] = screenCodeOfFunction(meter.screenItems[static_cast<std::size_t>(k)]);
    f[81] = onOff(meter.maxHold);
    f[180] = onOff(meter.rangeSkip);
    for (int r = 0; r < voltRangeCount; ++r)
        f[static_cast<std::size_t>(181 + r)] = onOff(meter.voltRangeOn[static_cast<std::size_t>(r)]);
    for (int r = 0; r < currentRangeCount; ++r)
        f[static_cast<std::size_t>(187 + r)] = onOff(meter.currentRangeOn[static_cast<std::size_t>(r)]);

    std::string record;
    char text[8];
    for (int value : f) {
        // Each field is clamped to 0..255 and zero-padded, so the record is always 597 characters.
        std::snprintf(text, sizeof text, "%03d", std::clamp(value, 0, 255));
        record += text;
    }
    return record;
}

std::string calibrationRecord(const Calibration &cal)
{
    std::string out;
    // One flat comma list, three values per range (two gains with five decimals, then the zero);
    // the comma is added only between groups.
    const auto group = [&out](const RangeCalibration &c) {
        if (!out.empty())
            out += ',';
        out += fixed(c.gainPos, 5) + ',' + fixed(c.gainNeg, 5) + ',' + std::to_string(c.zero);
    };
    std::for_each(cal.volt.begin(), cal.volt.end(), group);
    std::for_each(cal.current.begin(), cal.current.end(), group);
    return out;
}

std::string numericField(int function, const Measurement &m, const MeterSettings &meter, const Integrator &integ)
{
    const int cf = meter.crestFactor;
    // Checks come before the measurement table lookup. Elapsed time is truncated to whole seconds
    // and written without exponent.
    if (function == func::time)
        return std::to_string(static_cast<long>(integ.elapsed()));
    if (function >= func::wattHour && function <= func::ampHourNeg)
        return formatSignificant(integ.value(function));
    if (function == func::voltRange)
        return std::string(voltRangeField(m.voltRange, cf));
    if (function == func::currentRange)
        return std::string(currentRangeField(m.currentRange, cf));
    if (function == func::warning)
        return warningDigits(m);
    const auto &value = m.value.at(static_cast<std::size_t>(function));
    if (!value)
        return "NAN";
    // PT and CT ratios are stored in thousandths and scale the range: ptRatio 2000 doubles it, so
    // readings keep the resolution of the scaled range. These comparisons rely on the function
    // numbers' order: voltage up to voltPeakNeg, then current, then power through reactive on the
    // product of both ranges.
    const double pt = meter.ptOn ? meter.ptRatio / 1000.0 : 1.0, ct = meter.ctOn ? meter.ctRatio / 1000.0 : 1.0;
    const double vr = voltRangeValue(m.voltRange, cf) * pt, ir = currentRangeValue(m.currentRange, cf) * ct;
    if (function <= func::voltPeakNeg)
        return formatForRange(*value, vr);
    if (function <= func::currentPeakNeg)
        return formatForRange(*value, ir);
    if (function <= func::reactive)
        return formatForRange(*value, vr * ir);
    if (function == func::freqVolt || function == func::freqCurrent)
        return formatSignificant(*value);
    return formatPlain(*value);
}

std::string numericValues(const Measurement &m, const MeterSettings &meter, const Integrator &integ)
{
    std::string out;
    // Only the first numericCount items are written, joined by commas with no trailing comma.
    for (int k = 0; k < meter.numericCount; ++k) {
        if (k > 0)
            out += ',';
        out += numericField(meter.numericItems[static_cast<std::size_t>(k)], m, meter, integ);
    }
    return out;
}

std::string numericHeaders(const MeterSettings &meter)
{
    std::string out;
    for (int k = 0; k < meter.numericCount; ++k) {
        if (k > 0)
            out += ',';
        out += meterFunction(meter.numericItems[static_cast<std::size_t>(k)]).header;
    }
    return out;
}

std::string harmonicsReply(const Measurement &m)
{
    // The marker is followed directly by the first value, and the end marker directly by the last:
    // "V_S1.0000,...,0.0123V_E".
    const auto half = [](const auto &orders, std::string_view start, std::string_view end) {
        std::string out(start);
        for (std::size_t n = 0; n < orders.size(); ++n)
            out += (n > 0 ? "," : "") + orderField(orders[n]);
        return out + std::string(end);
    };
    return half(m.voltOrders, "V_S", "V_E") + "," + half(m.currentOrders, "A_S", "A_E");
}

std::string waveformBlock(const Measurement &m, const Calibration &cal, WaveKind kind, bool hex)
{
    const bool volt = kind == WaveKind::Volt;
    // The calibration of the range the measurement used; at() throws if that index is outside the
    // table.
    const RangeCalibration &c = volt ? cal.volt.at(static_cast<std::size_t>(m.voltRange))
                                     : cal.current.at(static_cast<std::size_t>(m.currentRange));
    // A count is worth the range's crest-factor-3 value (V, or mA for current) x 3 x 1.414 / 2^15,
    // whatever the crest factor: at crest factor 6 the ranges halve and the peaks they take stay.
    const double fullScale = volt ? voltRangeValue(m.voltRange, 3) : currentRangeValue(m.currentRange, 3) * 1000.0;
    // With a 150 V crest-factor-3 range, one count is 150 × 3 × 1.414 / 32768 ≈ 0.0194 V, so +100
    // V at unit gain sits about 5150 counts above the zero.
    const double perCount = fullScale * 3.0 * 1.414 / 32768.0;
    std::string out = volt ? "V_S" : "A_S";
    char text[8];
    for (int k = 0; k < waveSamples; ++k) {
        // k = 0..480 spans 0 to 2π inclusive, so the first and last samples are at the same phase.
        const double theta = 2 * std::numbers::pi * k / (waveSamples - 1);
        const double value = volt ? m.signals.voltAt(theta) : m.signals.currentAt(theta) * 1000.0;
        // Positive and negative half-waves use separate gains.
        const double gain = value > 0 ? c.gainPos : c.gainNeg;
        // Count 0 stands for "no sample" in the hexadecimal form, so a clipped wave stops at 1.
        const long count = std::clamp(std::lround(c.zero + value / (gain * perCount)), 1L, 65535L);
        if (hex) {
            std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(count));
            out += text;
        } else {
            // The raw form is written high byte first.
            out += static_cast<char>((count >> 8) & 0xFF);
            out += static_cast<char>(count & 0xFF);
        }
    }
    return out + (volt ? "V_E" : "A_E");
}

} // namespace zem::sim
