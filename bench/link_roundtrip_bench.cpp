// One command and its reply through SendCommand and ReadResponse against zem-sim, over loopback TCP,
// a pseudo-terminal and the test GPIB library. The protocol's own fixed wait after a command is
// 200 ms; everything the program adds on top should stay under 5 % of it.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link_rig.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr double kFixedWaitMs = 200.0; // SendCommand's wait for an ordinary command

void RoundTrip(benchmark::State &state)
{
    LinkRig rig(static_cast<int>(state.range(0)));
    if (!rig.form) {
        state.SkipWithError("zem-sim or the link did not come up");
        return;
    }
    std::string reply;
    for (auto _ : state) {
        rig.form->SendCommand("*IDN?");
        reply = rig.form->ReadResponse();
        benchmark::DoNotOptimize(reply);
    }
    if (reply.empty())
        state.SkipWithError("no reply");
    state.counters["fixed_wait_ms"] = kFixedWaitMs;
    state.counters["ratio"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFixedWaitMs / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(RoundTrip)->ArgName("link")->Arg(1)->Arg(3)->Arg(4)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
