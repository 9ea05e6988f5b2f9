/*
 * Simulates the signals at the meter's terminals and what the meter reports from them. signalsOf
 * turns the source model into per-order RMS values with repeatable noise for one measurement
 * frame, and sourceAt first rescales the current when a standby load is on, so that the real power
 * follows the load's decaying transient. measure samples one period for peaks, computes RMS and
 * power order by order, picks the ranges, applies the measure mode and the PT and CT factors, and
 * clears the values a clipped waveform cannot give. warningDigits renders the four over-range
 * flags.
 */
#include "source_model.h"

#include "notation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zem::sim {

namespace {

// Peaks come from 4096 evenly spaced points over one fundamental period.
constexpr int peakSamples = 4096; // per period; the harmonics' peaks are found to well below a digit

// A value in [-1, 1] that depends only on the seed, the measurement and the quantity, so that a
// run can be repeated reading for reading.
double jitter(std::uint64_t seed, std::uint64_t frame, int channel)
{
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL ^ (frame + 1) * 0xBF58476D1CE4E5B9ULL
        ^ (static_cast<std::uint64_t>(channel) + 1) * 0x94D049BB133111EBULL;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    // The top 53 bits times 2^-52 span [0, 2), so subtracting 1 gives a value in [-1, 1).
    return static_cast<double>(x >> 11) * 0x1.0p-52 - 1.0;
}

// Sums from order `from` upward. From 1 it gives the AC RMS squared, and from 2 only the harmonic
// content that THD uses.
double sumOfSquares(const OrderArray &rms, int from)
{
    double sum = 0;
    for (int n = from; n <= highestOrder; ++n)
        sum += rms[static_cast<std::size_t>(n)] * rms[static_cast<std::size_t>(n)];
    return sum;
}

// RMS per order from the total RMS and the harmonics in percent of the fundamental.
OrderArray ordersOf(double total, const OrderArray &percent, double noise, std::uint64_t seed,
                    std::uint64_t frame, int channel)
{
    // The fundamental starts at relative 1 and each harmonic at its percent over 100, every one
    // varied by its own jitter channel.
    OrderArray relative{};
    relative[1] = 1.0;
    for (int n = 2; n <= highestOrder; ++n)
        relative[static_cast<std::size_t>(n)] = percent[static_cast<std::size_t>(n)] / 100.0
            * (1 + noise * jitter(seed, frame, channel + n));
    // Scales so that the root of the sum of squares equals the varied total. For example, 230 V
    // with 10 % third harmonic gives a fundamental of 230/√1.01 ≈ 228.86 and a third of ≈ 22.89.
    const double fundamental = total * (1 + noise * jitter(seed, frame, channel)) / std::sqrt(sumOfSquares(relative, 1));
    for (double &r : relative)
        r *= fundamental;
    return relative;
}

// Each order n adds √2·rms·sin(nθ), so all harmonics start in phase with the fundamental's sine.
double waveAt(double dc, const OrderArray &rms, double theta)
{
    double value = dc;
    for (int n = 1; n <= highestOrder; ++n)
        if (rms[static_cast<std::size_t>(n)] != 0)
            value += std::numbers::sqrt2 * rms[static_cast<std::size_t>(n)] * std::sin(n * theta);
    return value;
}

// The smallest range (among the enabled ones while range skipping is on) that takes both the RMS
// value and the peak; the highest when none does.
template <typename RangeValue, std::size_t N>
int autoRange(RangeValue value, const std::array<bool, N> &enabled, bool skipping, int crestFactor, double rms,
              double peak)
{
    // Disabled ranges are passed over only while skipping is on, and the last range is always
    // tested, so the loop can still land on it.
    for (int r = 0; r < static_cast<int>(N); ++r) {
        if (skipping && !enabled[static_cast<std::size_t>(r)] && r + 1 < static_cast<int>(N))
            continue;
        const double range = value(r, crestFactor);
        // A range fits when the RMS is within the range value and the peak within crest factor
        // times that value.
        if (rms <= range && peak <= crestFactor * range)
            return r;
    }
    return static_cast<int>(N) - 1;
}

} // namespace

double Signals::voltAt(double theta) const { return waveAt(voltDc, volt, theta); }

double Signals::currentAt(double theta) const
{
    // Shifting θ delays order n of the current by n·φ, which is why power uses cos(nφ) per order.
    return waveAt(currentDc, current, theta - phaseDegrees * std::numbers::pi / 180.0);
}

Signals signalsOf(const SourceModel &source, std::uint64_t frame)
{
    // Noise is given in percent, so 1 means each quantity varies by up to ±1 %. A negative setting
    // counts as 0.
    const double noise = std::max(0.0, source.noise) / 100.0;
    const auto vary = [&](double value, int channel) { return value * (1 + noise * jitter(source.seed, frame, channel)); };
    Signals s;
    s.voltDc = vary(source.voltDc, 0);
    s.currentDc = vary(source.currentDc, 1);
    s.frequency = vary(source.frequency, 2);
    s.phaseDegrees = vary(source.phase, 3);
    // The fundamentals use channels 10 and 30, and the harmonics 12..23 and 32..43. Together with
    // channels 0..3 above, no two quantities share a jitter value.
    s.volt = ordersOf(source.volts, source.voltHarmonics, noise, source.seed, frame, 10);
    s.current = ordersOf(source.amps, source.currentHarmonics, noise, source.seed, frame, 30);
    return s;
}

// Gives the steady watts plus a start surplus that decays with tau. At age equal to tau, the
// surplus is startWatts·e⁻¹ ≈ 0.37·startWatts.
double standbyPower(const StandbyLoad &load, double clock)
{
    // A clock before since counts as age 0. The 1e-9 floor on tau keeps the division finite.
    const double age = std::max(0.0, clock - load.since);
    return load.watts + load.startWatts * std::exp(-age / std::max(load.tau, 1e-9));
}

SourceModel sourceAt(const SourceModel &source, double clock)
{
    if (!source.standby.on)
        return source;
    // P = V1 I1 sum(v_n i_n cos(n phi)) with v_n, i_n relative to the fundamentals, and the totals
    // V = V1 root(sum v_n^2), I = I1 root(sum i_n^2): the total current that gives the power asked.
    OrderArray v = source.voltHarmonics, i = source.currentHarmonics;
    // Fundamentals are set to 100 % so every order is relative to them.
    v[1] = i[1] = 100.0;
    const double phi = source.phase * std::numbers::pi / 180.0;
    double overlap = 0;
    for (int n = 1; n <= highestOrder; ++n)
        overlap += v[static_cast<std::size_t>(n)] * i[static_cast<std::size_t>(n)] / 1e4 * std::cos(n * phi);
    const double vShape = std::sqrt(sumOfSquares(v, 1)) / 100.0, iShape = std::sqrt(sumOfSquares(i, 1)) / 100.0;
    SourceModel now = source;
    if (overlap > 0 && source.volts > 0)
        now.amps = standbyPower(source.standby, clock) * vShape * iShape / (source.volts * overlap);
    return now;
}

Measurement measure(const SourceModel &source, const MeterSettings &meter, std::uint64_t frame)
{
    Measurement m;
    const Signals s = signalsOf(source, frame);
    m.signals = s;
    const double phi = s.phaseDegrees * std::numbers::pi / 180.0;

    // The extremes start at ±HUGE_VAL so the first sample replaces them.
    double umax = -HUGE_VAL, umin = HUGE_VAL, imax = -HUGE_VAL, imin = HUGE_VAL, pmax = -HUGE_VAL, pmin = HUGE_VAL;
    for (int k = 0; k < peakSamples; ++k) {
        const double theta = 2 * std::numbers::pi * k / peakSamples;
        const double u = s.voltAt(theta), i = s.currentAt(theta);
        umax = std::max(umax, u), umin = std::min(umin, u);
        imax = std::max(imax, i), imin = std::min(imin, i);
        pmax = std::max(pmax, u * i), pmin = std::min(pmin, u * i);
    }
    const double uac = std::sqrt(sumOfSquares(s.volt, 1)), iac = std::sqrt(sumOfSquares(s.current, 1));
    double pac = 0;
    for (int n = 1; n <= highestOrder; ++n)
        pac += s.volt[static_cast<std::size_t>(n)] * s.current[static_cast<std::size_t>(n)] * std::cos(n * phi);

    // Ranging sees the whole signal at the terminals, whatever the measure mode reports.
    const double upeak = std::max(std::fabs(umax), std::fabs(umin)), ipeak = std::max(std::fabs(imax), std::fabs(imin));
    // The true RMS combines DC and AC in quadrature, for example 3 V DC with 4 V AC gives 5 V.
    const double utrue = std::hypot(s.voltDc, uac), itrue = std::hypot(s.currentDc, iac);
    const int cf = meter.crestFactor;
    m.voltRange = meter.voltAuto ? autoRange(voltRangeValue, meter.voltRangeOn, meter.rangeSkip, cf, utrue, upeak)
                                 : meter.voltRange;
    m.currentRange = meter.currentAuto
        ? autoRange(currentRangeValue, meter.currentRangeOn, meter.rangeSkip, cf, itrue, ipeak)
        : meter.currentRange;
    const double vr = voltRangeValue(m.voltRange, cf), ir = currentRangeValue(m.currentRange, cf);
    // RMS over range only raises a warning digit, while a peak over crest factor times the range
    // also invalidates values further down.
    m.voltOver = utrue > vr;
    m.currentOver = itrue > ir;
    m.voltPeakOver = upeak > cf * vr;
    m.currentPeakOver = ipeak > cf * ir;

    const bool dc = meter.mode == MeasureMode::Dc, ac = meter.mode == MeasureMode::Ac;
    // DC mode reports only the DC parts, AC only the AC orders, and ACDC both. The peaks below
    // always come from the whole waveform.
    const double u = dc ? s.voltDc : ac ? uac : utrue;
    const double i = dc ? s.currentDc : ac ? iac : itrue;
    const double p = dc ? s.voltDc * s.currentDc : ac ? pac : s.voltDc * s.currentDc + pac;
    const double va = std::fabs(u * i);
    // Ratios are held in thousandths, so 2500 scales by 2.5. A ratio that is off scales by 1.
    const double pt = meter.ptOn ? meter.ptRatio / 1000.0 : 1.0, ct = meter.ctOn ? meter.ctRatio / 1000.0 : 1.0;
    const double v1 = s.volt[1], i1 = s.current[1];
    auto &v = m.value;
    v[func::volt] = u * pt;
    v[func::voltPeakPos] = umax * pt;
    v[func::voltPeakNeg] = umin * pt;
    v[func::current] = i * ct;
    v[func::currentPeakPos] = imax * ct;
    v[func::currentPeakNeg] = imin * ct;
    v[func::power] = p * pt * ct;
    v[func::powerPeakPos] = pmax * pt * ct;
    v[func::powerPeakNeg] = pmin * pt * ct;
    v[func::apparent] = va * pt * ct;
    // The root of VA² minus P² is clamped at 0 against rounding and takes its sign from sin φ.
    v[func::reactive] = dc ? 0.0 : std::copysign(std::sqrt(std::max(0.0, va * va - p * p)), std::sin(phi)) * pt * ct;
    // A function whose divisor is zero is left empty rather than set to an infinite value.
    if (va > 0)
        v[func::powerFactor] = p / va;
    if (u != 0)
        v[func::crestVolt] = upeak / std::fabs(u);
    if (i != 0)
        v[func::crestCurrent] = ipeak / std::fabs(i);
    if (!dc && v1 > 0 && i1 > 0)
        v[func::phase] = std::remainder(s.phaseDegrees, 360.0);
    if (v1 > 0)
        v[func::freqVolt] = s.frequency;
    if (i1 > 0)
        v[func::freqCurrent] = s.frequency;
    if (meter.thd != ThdStandard::Off) {
        const bool iec = meter.thd == ThdStandard::Iec;
        const auto relate = [&](const OrderArray &rms, double total, auto &orders, int thdFunction) {
            // IEC relates to the fundamental and CSA to the AC RMS. With the 228.86 and 22.89 V
            // example, THD is 10 % by IEC and about 9.95 % by CSA.
            const double base = iec ? rms[1] : total;
            // A missing fundamental leaves the THD and the order list untouched, and the negated
            // comparison also catches NaN.
            if (!(rms[1] > 0))
                return;
            v[static_cast<std::size_t>(thdFunction)] = std::sqrt(sumOfSquares(rms, 2)) / base * 100.0;
            for (int n = 1; n <= highestOrder; ++n)
                orders[static_cast<std::size_t>(n - 1)] = rms[static_cast<std::size_t>(n)] / base * 100.0;
        };
        relate(s.volt, uac, m.voltOrders, func::thdVolt);
        relate(s.current, iac, m.currentOrders, func::thdCurrent);
    }
    v[func::voltRange] = vr;
    v[func::currentRange] = ir;
    v[func::warning] = 0.0;

    // A clipped waveform gives no valid value for anything computed from it.
    const auto invalidate = [&](std::initializer_list<int> functions) {
        for (int f : functions)
            v[static_cast<std::size_t>(f)].reset();
    };
    // A voltage peak overload clears the voltage values, a current one clears the current values,
    // and either one clears every power value.
    if (m.voltPeakOver)
        invalidate({func::volt, func::voltPeakPos, func::voltPeakNeg, func::crestVolt, func::thdVolt});
    if (m.currentPeakOver)
        invalidate({func::current, func::currentPeakPos, func::currentPeakNeg, func::crestCurrent, func::thdCurrent});
    if (m.voltPeakOver || m.currentPeakOver)
        invalidate({func::power, func::powerPeakPos, func::powerPeakNeg, func::apparent, func::reactive,
                    func::powerFactor, func::phase});
    return m;
}

std::string warningDigits(const Measurement &m)
{
    const auto digit = [](bool on) { return on ? '1' : '0'; };
    // Four characters in the order voltage RMS, current RMS, voltage peak and current peak, for
    // example "0010" for a clipped voltage only.
    return {digit(m.voltOver), digit(m.currentOver), digit(m.voltPeakOver), digit(m.currentPeakOver)};
}

} // namespace zem::sim
