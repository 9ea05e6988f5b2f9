// Queries that report readings and records: the numeric values, the set-up and calibration
// records, the warning code, the harmonics and the waveform blocks.

#include "command_handlers.h"
#include "records.h"

namespace zem::sim::handlers {

namespace {

// Serial and LAN carry the samples as raw words, GPIB as hexadecimal text; both end with CR LF
// and never carry a command header.
std::string waveBlock(CommandContext &ctx, const Measurement &m, WaveKind kind)
{
    return waveformBlock(m, ctx.state.calibration, kind, ctx.link == "gpib");
}

} // namespace

void queryNumericValues(CommandContext &ctx)
{
    const Measurement m = ctx.state.takeMeasurement();
    ctx.text(numericValues(m, ctx.state.meter, ctx.state.integrator));
}

void querySetupRecord(CommandContext &ctx) { ctx.text(setupRecord(ctx.state.meter)); }

void queryCalibrationRecord(CommandContext &ctx) { ctx.text(calibrationRecord(ctx.state.calibration)); }

void queryWarning(CommandContext &ctx) { ctx.text(warningDigits(ctx.state.takeMeasurement())); }

void queryHarmonics(CommandContext &ctx) { ctx.text(harmonicsReply(ctx.state.takeMeasurement())); }

void queryWaveAll(CommandContext &ctx)
{
    const Measurement m = ctx.state.takeMeasurement();
    ctx.binary(waveBlock(ctx, m, WaveKind::Volt) + waveBlock(ctx, m, WaveKind::Current) + "\r\n");
}

void queryWaveVolt(CommandContext &ctx)
{
    ctx.binary(waveBlock(ctx, ctx.state.takeMeasurement(), WaveKind::Volt) + "\r\n");
}

// The current half belongs to the same period as the voltage half the application asked for just
// before, so it does not start a new measurement.
void queryWaveCurrent(CommandContext &ctx)
{
    const Measurement m = measure(sourceAt(ctx.state.source, ctx.state.clock), ctx.state.meter, ctx.state.frame);
    ctx.binary(waveBlock(ctx, m, WaveKind::Current) + "\r\n");
}

} // namespace zem::sim::handlers
