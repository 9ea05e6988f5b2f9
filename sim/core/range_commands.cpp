// Voltage and current ranges: a fixed range, auto ranging, and the ranges range skipping may use.
// Ranges are named by their command spellings for the present crest factor ("150.0V", "500.0mA",
// "10.0000A"); a query answers the number of that spelling with an exponent ("150.0E+0").

#include "command_handlers.h"
#include "notation.h"
#include "scpi.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zem::sim::handlers {

namespace {

enum class Kind { Volt, Current };

int rangeCount(Kind k) { return k == Kind::Volt ? voltRangeCount : currentRangeCount; }

std::string_view spelling(Kind k, int index, int crestFactor)
{
    return k == Kind::Volt ? voltRangeCommand(index, crestFactor) : currentRangeCommand(index, crestFactor);
}

bool &autoRanging(MeterSettings &meter, Kind k) { return k == Kind::Volt ? meter.voltAuto : meter.currentAuto; }
int &fixedRange(MeterSettings &meter, Kind k) { return k == Kind::Volt ? meter.voltRange : meter.currentRange; }

std::span<bool> enabledRanges(MeterSettings &meter, Kind k)
{
    if (k == Kind::Volt)
        return meter.voltRangeOn;
    return meter.currentRangeOn;
}

std::span<const int> unskippable(Kind k)
{
    if (k == Kind::Volt)
        return unskippableVoltRanges;
    return unskippableCurrentRanges;
}

// Only the spellings of the crest factor in use name a range; letter case does not matter.
std::optional<int> rangeOfSpelling(Kind k, std::string_view arg, int crestFactor)
{
    const std::string upper = toUpper(trim(arg));
    for (int r = 0; r < rangeCount(k); ++r)
        if (upper == toUpper(spelling(k, r, crestFactor)))
            return r;
    return std::nullopt;
}

// The range the meter measures on now: the fixed one, or the one auto ranging chose for the
// present signal. Asking does not take a new measurement.
int rangeInUse(InstrumentState &state, Kind k)
{
    const Measurement m = measure(sourceAt(state.source, state.clock), state.meter, state.frame);
    return k == Kind::Volt ? m.voltRange : m.currentRange;
}

void setRange(CommandContext &ctx, Kind k)
{
    MeterSettings &meter = ctx.state.meter;
    const auto range = rangeOfSpelling(k, ctx.args.front(), meter.crestFactor);
    if (!range) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    fixedRange(meter, k) = *range;
    autoRanging(meter, k) = false;
}

void queryRange(CommandContext &ctx, Kind k)
{
    ctx.text(rangeQueryText(spelling(k, rangeInUse(ctx.state, k), ctx.state.meter.crestFactor)));
}

// Switching auto ranging off keeps the range auto ranging had chosen.
void setAuto(CommandContext &ctx, Kind k)
{
    const auto on = parseBoolean(ctx.args.front());
    if (!on) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    if (!*on && autoRanging(ctx.state.meter, k))
        fixedRange(ctx.state.meter, k) = rangeInUse(ctx.state, k);
    autoRanging(ctx.state.meter, k) = *on;
}

void queryAuto(CommandContext &ctx, Kind k) { ctx.text(autoRanging(ctx.state.meter, k) ? "1" : "0"); }

// "ALL", or the complete list of ranges to enable; one element the meter does not know refuses
// the whole list. The ranges that cannot be skipped stay enabled whatever the list says.
void setConfig(CommandContext &ctx, Kind k)
{
    MeterSettings &meter = ctx.state.meter;
    std::vector<bool> on(static_cast<std::size_t>(rangeCount(k)), false);
    if (ctx.args.size() == 1 && toUpper(trim(ctx.args.front())) == "ALL") {
        on.assign(on.size(), true);
    } else if (meter.refuseRangeLists) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    } else {
        for (const std::string &arg : ctx.args) {
            const auto range = rangeOfSpelling(k, arg, meter.crestFactor);
            if (!range) {
                ctx.error(scpi_errors::illegalParameter);
                return;
            }
            on[static_cast<std::size_t>(*range)] = true;
        }
    }
    for (int r : unskippable(k))
        on[static_cast<std::size_t>(r)] = true;
    std::ranges::copy(on, enabledRanges(meter, k).begin());
}

void queryConfig(CommandContext &ctx, Kind k)
{
    MeterSettings &meter = ctx.state.meter;
    const auto enabled = enabledRanges(meter, k);
    if (std::ranges::all_of(enabled, [](bool on) { return on; })) {
        ctx.text("ALL");
        return;
    }
    std::string list;
    for (int r = 0; r < rangeCount(k); ++r)
        if (enabled[static_cast<std::size_t>(r)])
            list += (list.empty() ? "" : ",") + rangeQueryText(spelling(k, r, meter.crestFactor));
    ctx.text(list);
}

} // namespace

void setVoltRange(CommandContext &ctx) { setRange(ctx, Kind::Volt); }
void queryVoltRange(CommandContext &ctx) { queryRange(ctx, Kind::Volt); }
void setCurrentRange(CommandContext &ctx) { setRange(ctx, Kind::Current); }
void queryCurrentRange(CommandContext &ctx) { queryRange(ctx, Kind::Current); }
void setVoltAuto(CommandContext &ctx) { setAuto(ctx, Kind::Volt); }
void queryVoltAuto(CommandContext &ctx) { queryAuto(ctx, Kind::Volt); }
void setCurrentAuto(CommandContext &ctx) { setAuto(ctx, Kind::Current); }
void queryCurrentAuto(CommandContext &ctx) { queryAuto(ctx, Kind::Current); }
void setVoltConfig(CommandContext &ctx) { setConfig(ctx, Kind::Volt); }
void queryVoltConfig(CommandContext &ctx) { queryConfig(ctx, Kind::Volt); }
void setCurrentConfig(CommandContext &ctx) { setConfig(ctx, Kind::Current); }
void queryCurrentConfig(CommandContext &ctx) { queryConfig(ctx, Kind::Current); }

} // namespace zem::sim::handlers
