// The integrator: its mode, function and set time (settings the set-up record reports), the start,
// stop and reset actions, and its state.

#include "command_handlers.h"
#include "scpi.h"

#include <array>

namespace zem::sim::handlers {

namespace {

// MANU runs until stopped; STAN stops by itself at the set time.
constexpr std::array<std::string_view, 2> modeWords{"MANUal", "STANdard"};
constexpr std::array<std::string_view, 2> functionWords{"WATT", "AMPERE"};
// The set time as the meter's own entry takes it: up to 9999 hours, minutes and seconds below 60.
constexpr std::array<int, 3> timerLimits{9999, 59, 59};

} // namespace

void setIntegMode(CommandContext &ctx) { setWord(ctx, ctx.state.meter.integMode, modeWords); }
void queryIntegMode(CommandContext &ctx) { queryWord(ctx, ctx.state.meter.integMode, modeWords); }
void setIntegFunction(CommandContext &ctx) { setWord(ctx, ctx.state.meter.integFunction, functionWords); }
void queryIntegFunction(CommandContext &ctx) { queryWord(ctx, ctx.state.meter.integFunction, functionWords); }

// Hours, minutes, seconds; all three or nothing changes.
void setIntegTimer(CommandContext &ctx)
{
    int seconds = 0;
    for (std::size_t i = 0; i < timerLimits.size(); ++i) {
        const auto part = parseWholeNumber(ctx.args.at(i));
        if (!part || *part < 0 || *part > timerLimits[i]) {
            ctx.error(scpi_errors::illegalParameter);
            return;
        }
        seconds = seconds * 60 + *part;
    }
    ctx.state.meter.integTimerSeconds = seconds;
}

// "1,30,0": whole numbers without leading zeros, as the application writes the set time.
void queryIntegTimer(CommandContext &ctx)
{
    const int seconds = ctx.state.meter.integTimerSeconds;
    ctx.text(std::to_string(seconds / 3600) + "," + std::to_string(seconds / 60 % 60) + ","
             + std::to_string(seconds % 60));
}

// Starts a reset integrator or resumes a stopped one; a timed run that reached its set time has to
// be reset first.
void startIntegration(CommandContext &ctx) { ctx.state.integrator.start(); }
void stopIntegration(CommandContext &ctx) { ctx.state.integrator.stop(); }
void resetIntegration(CommandContext &ctx) { ctx.state.integrator.reset(); }

void queryIntegState(CommandContext &ctx)
{
    switch (ctx.state.integrator.state()) {
    case Integrator::State::Reset:
        return ctx.text("RESET");
    case Integrator::State::Running:
        return ctx.text("RUNNING");
    case Integrator::State::Stopped:
        return ctx.text("STOP");
    case Integrator::State::TimedOut:
        return ctx.text("TIMEOUT");
    }
}

} // namespace zem::sim::handlers
