#pragma once
// What is connected to the meter: a voltage source and a load, described by RMS values, frequency,
// phase angle, harmonics and DC offsets, and the measurement the meter makes of them. A little
// deterministic noise makes successive readings differ so that maximum and minimum move.

#include "meter_functions.h"
#include "meter_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zem::sim {

inline constexpr int highestOrder = 13;
using OrderArray = std::array<double, highestOrder + 1>; // index = harmonic order, 0 unused

// A device in standby: switched on at `since` (simulated seconds), it draws a start-up transient of
// `startWatts` above its standby power that decays with the time constant `tau`, then settles at
// `watts`. While it is on, the current follows from the voltage, phase and harmonics of the source
// so that the active power is that value; the source's noise makes it wander a little.
struct StandbyLoad {
    bool on = false;
    double watts = 0.3;
    double startWatts = 3.0;
    double tau = 2.0;
    double since = 0.0;
};

// The active power of the standby load at simulated time `clock`.
double standbyPower(const StandbyLoad &load, double clock);

struct SourceModel {
    double volts = 230.0;     // RMS of the alternating voltage, fundamental and harmonics together
    double amps = 0.4;        // RMS of the alternating current
    double frequency = 50.0;  // Hz
    double phase = 30.0;      // degrees the current's fundamental lags the voltage
    OrderArray voltHarmonics = defaultHarmonics(2.0, 1.0);     // percent of the fundamental
    OrderArray currentHarmonics = defaultHarmonics(10.0, 5.0); // orders 2 to 13
    double voltDc = 0.0;      // V added to the voltage
    double currentDc = 0.0;   // A added to the current
    double noise = 0.05;      // percent: each reading's source values vary by up to this much
    std::uint64_t seed = 1;
    StandbyLoad standby;

    static constexpr OrderArray defaultHarmonics(double third, double fifth)
    {
        OrderArray h{};
        h[3] = third;
        h[5] = fifth;
        return h;
    }
};

// The signals of one measurement, after the noise of that measurement: RMS value per order.
struct Signals {
    double voltDc = 0;
    double currentDc = 0;
    double frequency = 0;
    double phaseDegrees = 0;
    OrderArray volt{}; // RMS of each order, 1 = fundamental
    OrderArray current{};

    double voltAt(double theta) const;    // instantaneous value at angle theta of the fundamental
    double currentAt(double theta) const;
};

Signals signalsOf(const SourceModel &source, std::uint64_t frame);

// The source at simulated time `clock`: with the standby load on, its current is the one that draws
// the load's power at that moment (AC part only; DC offsets are left as they are).
SourceModel sourceAt(const SourceModel &source, double clock);

struct Measurement {
    // By function code; nullopt where the meter has no valid reading (it then answers NAN). The
    // integrator functions are left to the integrator.
    std::array<std::optional<double>, functionCount> value{};
    int voltRange = 0;    // range index in use
    int currentRange = 0;
    bool voltOver = false;       // RMS above the range
    bool currentOver = false;
    bool voltPeakOver = false;   // peak beyond what the range can take at its crest factor
    bool currentPeakOver = false;
    // Orders 1 to 13 relative to the fundamental (IEC) or to the RMS value (CSA), in percent;
    // nullopt when harmonics are off or there is no fundamental.
    std::array<std::optional<double>, highestOrder> voltOrders{};
    std::array<std::optional<double>, highestOrder> currentOrders{};
    Signals signals;
};

Measurement measure(const SourceModel &source, const MeterSettings &meter, std::uint64_t frame);

// "0000": voltage over range, current over range, voltage peak over, current peak over.
std::string warningDigits(const Measurement &m);

} // namespace zem::sim
