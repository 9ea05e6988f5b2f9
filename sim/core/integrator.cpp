/*
 * Accumulates watt-hours and ampere-hours while running. start, stop and reset move it between
 * states, and advance adds one time step and can end a timed run. value reads the totals and
 * signed parts by function code.
 */
#include "integrator.h"

#include "meter_functions.h"

#include <algorithm>

namespace zem::sim {

void Integrator::start()
{
    // A running or timed-out integrator ignores start, so a finished timed run only starts again
    // after reset.
    if (state_ == State::Reset || state_ == State::Stopped)
        state_ = State::Running;
}

void Integrator::stop()
{
    if (state_ == State::Running)
        state_ = State::Stopped;
}

// Back to the defaults: state Reset, elapsed time and every sum zero.
void Integrator::reset() { *this = Integrator{}; }

void Integrator::advance(double seconds, double watts, double amps, int limitSeconds)
{
    if (state_ != State::Running || seconds <= 0)
        return;
    bool ended = false;
    // Example: limit 10 s, elapsed 8 s, step 5 s; only 2 s are counted, elapsed becomes 10 and the
    // state TimedOut.
    if (limitSeconds > 0 && elapsed_ + seconds >= limitSeconds) {
        seconds = std::max(0.0, limitSeconds - elapsed_);
        ended = true;
    }
    elapsed_ += seconds;
    // Each rate adds to the total and to the positive or negative part by its sign, so the
    // negative part holds a negative number; 1000 W over 36 s adds 10 Wh to total and positive.
    const auto add = [hours = seconds / 3600.0](double (&sums)[3], double rate) {
        sums[0] += rate * hours;
        sums[rate >= 0 ? 1 : 2] += rate * hours;
    };
    add(wattHours_, watts);
    add(ampHours_, amps);
    if (ended)
        state_ = State::TimedOut;
}

double Integrator::value(int function) const
{
    // Codes 20 to 22 and 23 to 25 run total, positive, negative, the same order as the arrays.
    if (function >= func::wattHour && function <= func::wattHourNeg)
        return wattHours_[function - func::wattHour];
    if (function >= func::ampHour && function <= func::ampHourNeg)
        return ampHours_[function - func::ampHour];
    return 0;
}

} // namespace zem::sim
