#pragma once
// How steady the power reading of a standby test is, judged the way the sampling method of standby
// measurements judges it: the first third of the readings is left out as the unit's settling, a
// least-squares line is fitted to the power of the remaining two thirds, and the two halves of those
// readings are compared. The track is updated with every reading from running sums, never by going
// over the readings again, so that a test of a day costs each reading the same as one of a minute.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace zem {

// The stability of the readings taken so far.
struct StabilityFigures {
    bool valid = false;     // at least two readings kept, taken at different times
    std::size_t kept = 0;   // readings after the first third
    double meanWatts = 0.0; // mean power of the kept readings
    double slopeMilliwattsPerHour = 0.0;
    double slopePercentPerHour = 0.0; // of the mean; not a number when the mean is 0
    double halvesMilliwatts = 0.0;    // mean of the second half less the mean of the first
    bool stable = false;
};

// Steady enough: up to a mean of 1 W the slope stays below 10 mW/h, above 1 W below 1 %/h of the
// mean. A falling reading is judged as a rising one.
bool IsStablePower(double meanWatts, double slopeMilliwattsPerHour);

// One power reading: seconds since the test started and watts.
struct PowerSample {
    double seconds = 0.0;
    double watts = 0.0;
};

// The figures worked out from all the readings at once; the running track must agree with it.
StabilityFigures StabilityOf(const std::vector<PowerSample> &samples);

// The running track. The left-out third grows with the readings: each reading moves the start of the
// kept readings and the boundary of their halves on by at most one, and each reading leaves the sums
// at most once, so an update is a fixed number of additions. The kept two thirds stay in memory,
// since each of them leaves the sums later (about 16 bytes a reading: 3 MB for a day at four a
// second).
class StabilityTrack {
public:
    void clear();
    void add(double seconds, double watts);
    StabilityFigures figures() const;
    std::size_t count() const { return count_; }

private:
    struct Sums {
        double t = 0.0, p = 0.0, tt = 0.0, tp = 0.0;
    };
    // Times and powers are taken relative to the first reading, so that the sums stay small and the
    // fit does not lose the slope of a reading of watts to the size of its times.
    PowerSample origin_;
    std::size_t count_ = 0;
    std::deque<PowerSample> kept_; // the readings from the first kept one on
    std::size_t firstHalf_ = 0;    // how many of kept_ form the first half
    Sums keptSums_;
    double firstHalfPower_ = 0.0;
};

// The texts the page and the result file show: "+3.210 mW/h", "+1.07 %/h", "+0.120 mW", "Stable" or
// "Not stable"; "n/a" for a figure not known yet.
std::string SlopeMilliwattsText(const StabilityFigures &figures);
std::string SlopePercentText(const StabilityFigures &figures);
std::string HalvesText(const StabilityFigures &figures);
std::string StabilityVerdictText(const StabilityFigures &figures);

// The line a result file carries after its end line when the user asks for it:
// "Stability:,Slope:,+3.210 mW/h,+1.07 %/h,Halves:,+0.120 mW,Stable,".
std::string StabilityLine(const StabilityFigures &figures);

} // namespace zem
