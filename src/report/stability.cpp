// Stability of a standby power reading.

#include "report/stability.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zem {

namespace {

// A slope comes out of the fit in watts per second, since the times are in seconds; this turns it
// into a rate per hour.
constexpr double kSecondsPerHour = 3600.0;

// Whether the times of the kept readings spread enough for a line to be fitted through them.
bool Spread(double sxx)
{
    // sxx is the sum of squared time deviations, in s². When it is this close to zero, the kept
    // readings share practically one time, so no slope is formed from sxy / sxx.
    return sxx > 1e-12;
}

// Worked example: a slope of 8.9e-7 W/s times 3600 times 1000 gives about 3.2 mW/h. The same slope
// over a mean of 0.3 W is 0.0032 / 0.3 × 100, about 1.07 %/h. A mean of exactly 0 leaves the
// percentage as NaN, which SlopePercentText shows as "n/a".
StabilityFigures Figures(std::size_t kept, double mean, double slopeWattsPerSecond, double halvesWatts)
{
    StabilityFigures f;
    f.valid = true;
    f.kept = kept;
    f.meanWatts = mean;
    f.slopeMilliwattsPerHour = slopeWattsPerSecond * kSecondsPerHour * 1000.0;
    f.slopePercentPerHour = mean != 0.0 ? slopeWattsPerSecond * kSecondsPerHour / std::fabs(mean) * 100.0
                                        : std::numeric_limits<double>::quiet_NaN();
    f.halvesMilliwatts = halvesWatts * 1000.0;
    f.stable = IsStablePower(mean, f.slopeMilliwattsPerHour);
    return f;
}

// A signed figure with as many decimals as keep it to about four digits, never "-0.000".
std::string Signed(double value, const char *unit)
{
    const double size = std::fabs(value);
    // For example, 3.21 gives "+3.210", 45.6 gives "+45.60" and 1234.4 gives "+1234".
    const int decimals = size < 10.0 ? 3 : size < 100.0 ? 2 : size < 1000.0 ? 1 : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%+.*f", decimals, value);
    std::string out(text);
    // A small negative value such as -0.0004 prints as "-0.000". When only '-', '0' and '.' are
    // left, the sign is flipped to '+'.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.front() = '+';
    return out + ' ' + unit;
}

} // namespace

bool IsStablePower(double meanWatts, double slopeMilliwattsPerHour)
{
    const double slope = std::fabs(slopeMilliwattsPerHour);
    const double mean = std::fabs(meanWatts);
    // Up to a mean of 1 W, the limit is a fixed 10 mW/h. Above it, the limit is mean × 10, so 5 W
    // allows 50 mW/h. The two rules meet at 1 W, where both give 10 mW/h.
    if (mean <= 1.0)
        return slope < 10.0;
    // 1 %/h of the mean, in mW/h: the mean in W times 10.
    return slope < mean * 10.0;
}

StabilityFigures StabilityOf(const std::vector<PowerSample> &samples)
{
    const std::size_t n = samples.size();
    // For example, 10 readings leave out 3 and keep 7. Two readings leave out none, and a single
    // reading keeps fewer than two, which gives the default, invalid figures.
    const std::size_t from = n / 3;
    const std::size_t m = n - from;
    if (m < 2)
        return {};
    // The means are taken first and the deviations summed in a second pass. This is the reference
    // the running track's one-pass sums must agree with.
    double meanT = 0.0;
    double meanP = 0.0;
    for (std::size_t i = from; i < n; ++i) {
        meanT += samples[i].seconds;
        meanP += samples[i].watts;
    }
    meanT /= static_cast<double>(m);
    meanP /= static_cast<double>(m);
    double sxx = 0.0;
    double sxy = 0.0;
    for (std::size_t i = from; i < n; ++i) {
        sxx += (samples[i].seconds - meanT) * (samples[i].seconds - meanT);
        sxy += (samples[i].seconds - meanT) * (samples[i].watts - meanP);
    }
    if (!Spread(sxx))
        return {};
    // With 7 kept readings, the first half is the older 3 and the second half the newer 4. halves
    // is the mean of the second half minus the mean of the first.
    const std::size_t half = m / 2;
    double first = 0.0;
    double second = 0.0;
    for (std::size_t i = 0; i < m; ++i)
        (i < half ? first : second) += samples[from + i].watts;
    const double halves = second / static_cast<double>(m - half) - first / static_cast<double>(half);
    return Figures(m, meanP, sxy / sxx, halves);
}

void StabilityTrack::clear()
{
    *this = StabilityTrack();
}

void StabilityTrack::add(double seconds, double watts)
{
    // Every later reading is stored relative to the first. A shift changes neither the slope nor
    // the halves difference, and figures() adds origin_.watts back to the mean.
    if (count_ == 0)
        origin_ = {seconds, watts};
    ++count_;
    const PowerSample s{seconds - origin_.seconds, watts - origin_.watts};
    kept_.push_back(s);
    keptSums_.t += s.seconds;
    keptSums_.p += s.watts;
    keptSums_.tt += s.seconds * s.seconds;
    keptSums_.tp += s.seconds * s.watts;
    // The left-out third has grown by at most one reading: the oldest kept one leaves the sums.
    while (count_ - kept_.size() < count_ / 3) {
        const PowerSample &out = kept_.front();
        keptSums_.t -= out.seconds;
        keptSums_.p -= out.watts;
        keptSums_.tt -= out.seconds * out.seconds;
        keptSums_.tp -= out.seconds * out.watts;
        if (firstHalf_ > 0) {
            firstHalfPower_ -= out.watts;
            --firstHalf_;
        }
        kept_.pop_front();
    }
    // The first half is the older half of the kept readings (the smaller one when they are odd).
    while (firstHalf_ < kept_.size() / 2) {
        firstHalfPower_ += kept_[firstHalf_].watts;
        ++firstHalf_;
    }
}

StabilityFigures StabilityTrack::figures() const
{
    const std::size_t m = kept_.size();
    if (m < 2)
        return {};
    const auto count = static_cast<double>(m);
    // These are the centred sums of StabilityOf, written as Σt² − (Σt)²/m and Σtp − Σt·Σp/m so
    // they can come from running totals. m ≥ 2 keeps firstHalf_ at 1 or more, so neither half's
    // mean divides by zero.
    const double sxx = keptSums_.tt - keptSums_.t * keptSums_.t / count;
    const double sxy = keptSums_.tp - keptSums_.t * keptSums_.p / count;
    if (!Spread(sxx))
        return {};
    const double halves = (keptSums_.p - firstHalfPower_) / static_cast<double>(m - firstHalf_)
                          - firstHalfPower_ / static_cast<double>(firstHalf_);
    // The kept mean is relative to the first reading, so origin_.watts is added back to give the
    // absolute mean power.
    return Figures(m, origin_.watts + keptSums_.p / count, sxy / sxx, halves);
}

std::string SlopeMilliwattsText(const StabilityFigures &figures)
{
    return figures.valid ? Signed(figures.slopeMilliwattsPerHour, "mW/h") : "n/a";
}

std::string SlopePercentText(const StabilityFigures &figures)
{
    // Two decimals are always used. A rounded "-0.00 %/h" is shown as "+0.00 %/h".
    if (!figures.valid || std::isnan(figures.slopePercentPerHour))
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%+.2f %%/h", figures.slopePercentPerHour);
    std::string out(text);
    if (out.starts_with("-0.00 "))
        out.front() = '+';
    return out;
}

std::string HalvesText(const StabilityFigures &figures)
{
    return figures.valid ? Signed(figures.halvesMilliwatts, "mW") : "n/a";
}

std::string StabilityVerdictText(const StabilityFigures &figures)
{
    if (!figures.valid)
        return "n/a";
    return figures.stable ? "Stable" : "Not stable";
}

std::string StabilityLine(const StabilityFigures &figures)
{
    // Each cell is followed by a comma, like the grid rows of a result file. An unknown figure
    // still fills its cell, with "n/a".
    return "Stability:,Slope:," + SlopeMilliwattsText(figures) + ',' + SlopePercentText(figures) + ",Halves:,"
           + HalvesText(figures) + ',' + StabilityVerdictText(figures) + ',';
}

} // namespace zem
