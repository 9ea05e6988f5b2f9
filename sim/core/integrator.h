#pragma once
// The meter's integrator: watt-hours and ampere-hours accumulated in simulated time while it runs,
// up to its set time in standard mode.

namespace zem::sim {

class Integrator {
public:
    // TimedOut: a timed run reached its set time; like Stopped, but only a reset starts anew.
    enum class State { Reset, Running, Stopped, TimedOut };

    State state() const { return state_; }
    void start(); // starts, or resumes a stopped run
    void stop();
    void reset();

    // `seconds` more of integration at this power (W) and current (A). `limitSeconds` above 0 ends
    // the integration there (the timed mode); the part of the step beyond it is not counted.
    void advance(double seconds, double watts, double amps, int limitSeconds);

    double elapsed() const { return elapsed_; }
    // WH, WHP, WHM, AH, AHP, AHM by function code (20 to 25); 0 for any other code.
    double value(int function) const;

private:
    State state_ = State::Reset;
    double elapsed_ = 0;
    double wattHours_[3]{};  // total, positive, negative
    double ampHours_[3]{};
};

} // namespace zem::sim
