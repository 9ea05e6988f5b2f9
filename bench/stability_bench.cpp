// The stability of a standby reading, updated as the page does with every reading: the reading's
// power and the supply fields parsed, the running track moved on and its figures and texts made.
// The budget is 5 microseconds a reading, whatever the length of the test: the track here already
// holds a day of readings at five a second, which is when a recomputation would cost the most.

#include "report/stability.h"
#include "report/supply_marks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr double kInterval = 0.2; // s between readings

void StabilityUpdate(benchmark::State &state)
{
    zem::StabilityTrack track;
    const auto preload = static_cast<int>(state.range(0));
    double t = 0.0;
    for (int i = 0; i < preload; ++i, t += kInterval)
        track.add(t, 0.3 + 1e-4 * std::sin(i * 0.1));
    const zem::SupplyBound volts = zem::BoundOf(zem::SupplyCheck::Voltage, "230V");
    zem::SupplyMark mark = zem::StartMark(volts);
    const std::string power = "+300.12E-03";
    const std::string voltage = "+230.12E+00";
    for (auto _ : state) {
        t += kInterval;
        const std::optional<double> watts = zem::FieldValue(power);
        track.add(t, *watts);
        zem::TakeSupplyReading(mark, volts, zem::FieldValue(voltage), voltage);
        const zem::StabilityFigures f = track.figures();
        std::string texts =
            zem::SlopeMilliwattsText(f) + zem::SlopePercentText(f) + zem::HalvesText(f) + zem::StabilityVerdictText(f);
        benchmark::DoNotOptimize(texts);
    }
}
// A test just started, and one that has run for a day at five readings a second.
BENCHMARK(StabilityUpdate)->Arg(10)->Arg(24 * 3600 * 5);

} // namespace

BENCHMARK_MAIN();
