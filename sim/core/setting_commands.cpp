// Measurement settings whose argument is a word or a number: measure mode, synchronisation source,
// crest factor, harmonics standard, averaging count and the PT and CT ratios. The on/off settings
// use the flag handlers of command_handlers.h directly.

#include "command_handlers.h"
#include "scpi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zem::sim::handlers {

namespace {

// The words a setting takes, in the order of its enumeration (setWord, queryWord).
constexpr std::array<std::string_view, 3> modeWords{"DC", "AC", "ACDC"};
constexpr std::array<std::string_view, 3> syncWords{"VOLTage", "CURRent", "OFF"};
// FUND relates the distortion to the fundamental (IEC), TOT to the total RMS value (CSA).
constexpr std::array<std::string_view, 3> thdWords{"FUNDamental", "TOTal", "OFF"};
constexpr std::array<int, 7> averagingCounts{1, 2, 4, 8, 16, 32, 64};

// 1 <= ratio < 10000, kept in thousandths (the meter's display has three decimals).
void setRatio(CommandContext &ctx, int &thousandths)
{
    const auto ratio = parseDecimal(ctx.args.front());
    if (!ratio || *ratio < 1 || *ratio >= 10000) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    thousandths = std::min(9999999, static_cast<int>(std::floor(*ratio * 1000 + 1e-6)));
}

void queryRatio(CommandContext &ctx, int thousandths)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
    ctx.text(text);
}

} // namespace

void setMode(CommandContext &ctx) { setWord(ctx, ctx.state.meter.mode, modeWords); }
void queryMode(CommandContext &ctx) { queryWord(ctx, ctx.state.meter.mode, modeWords); }
void setSync(CommandContext &ctx) { setWord(ctx, ctx.state.meter.sync, syncWords); }
void querySync(CommandContext &ctx) { queryWord(ctx, ctx.state.meter.sync, syncWords); }
void setThdStandard(CommandContext &ctx) { setWord(ctx, ctx.state.meter.thd, thdWords); }
void queryThdStandard(CommandContext &ctx) { queryWord(ctx, ctx.state.meter.thd, thdWords); }

// A fixed range keeps its index: at the other crest factor it is the range of half or twice the value.
void setCrestFactor(CommandContext &ctx)
{
    const auto cf = parseWholeNumber(ctx.args.front());
    if (!cf || (*cf != 3 && *cf != 6)) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    ctx.state.meter.crestFactor = *cf;
}

void queryCrestFactor(CommandContext &ctx) { ctx.text(std::to_string(ctx.state.meter.crestFactor)); }

void setAveraging(CommandContext &ctx)
{
    const auto count = parseWholeNumber(ctx.args.front());
    for (std::size_t i = 0; count && i < averagingCounts.size(); ++i)
        if (averagingCounts[i] == *count) {
            ctx.state.meter.averaging = static_cast<int>(i);
            return;
        }
    ctx.error(scpi_errors::illegalParameter);
}

void queryAveraging(CommandContext &ctx)
{
    ctx.text(std::to_string(averagingCounts.at(static_cast<std::size_t>(ctx.state.meter.averaging))));
}

void setPtRatio(CommandContext &ctx) { setRatio(ctx, ctx.state.meter.ptRatio); }
void queryPtRatio(CommandContext &ctx) { queryRatio(ctx, ctx.state.meter.ptRatio); }
void setCtRatio(CommandContext &ctx) { setRatio(ctx, ctx.state.meter.ctRatio); }
void queryCtRatio(CommandContext &ctx) { queryRatio(ctx, ctx.state.meter.ctRatio); }

} // namespace zem::sim::handlers
