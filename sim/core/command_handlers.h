#pragma once
// Handlers of the command table beyond the identity and communication commands, one per entry.

#include "instrument.h"
#include "scpi.h"

#include <array>
#include <string_view>

namespace zem::sim::handlers {

// An on/off setting of the meter: 1, 0, ON, OFF; the query answers "1" or "0".
template <bool MeterSettings::*Flag>
void setMeterFlag(CommandContext &ctx)
{
    const auto value = parseBoolean(ctx.args.front());
    if (!value) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    ctx.state.meter.*Flag = *value;
}

template <bool MeterSettings::*Flag>
void queryMeterFlag(CommandContext &ctx)
{
    ctx.text(ctx.state.meter.*Flag ? "1" : "0");
}

// A setting that takes one of a list of words, in the order of its enumeration, written like
// keywords: the meter accepts the long or the short form and answers with the short form.
template <typename T, std::size_t N>
void setWord(CommandContext &ctx, T &target, const std::array<std::string_view, N> &words)
{
    const std::string arg = toUpper(trim(ctx.args.front()));
    for (std::size_t i = 0; i < N; ++i)
        if (keywordMatches(words[i], arg)) {
            target = static_cast<T>(i);
            return;
        }
    ctx.error(scpi_errors::illegalParameter);
}

template <typename T, std::size_t N>
void queryWord(CommandContext &ctx, T value, const std::array<std::string_view, N> &words)
{
    ctx.text(shortForm(words.at(static_cast<std::size_t>(value))));
}

// Numeric item list, screen items, display page, hold (list_commands.cpp).
void setNumericCount(CommandContext &ctx);
void queryNumericCount(CommandContext &ctx);
void setNumericItem(CommandContext &ctx);
void queryNumericItem(CommandContext &ctx);
void queryNumericHeader(CommandContext &ctx);
void setScreenItem(CommandContext &ctx);
void queryScreenItem(CommandContext &ctx);
void setDisplayPage(CommandContext &ctx);
void queryDisplayPage(CommandContext &ctx);
void setMaxHold(CommandContext &ctx);
void queryMaxHold(CommandContext &ctx);
void setHold(CommandContext &ctx);
void queryHold(CommandContext &ctx);

// The integrator: mode, function, set time, start, stop, reset and state (integrator_commands.cpp).
void setIntegMode(CommandContext &ctx);
void queryIntegMode(CommandContext &ctx);
void setIntegFunction(CommandContext &ctx);
void queryIntegFunction(CommandContext &ctx);
void setIntegTimer(CommandContext &ctx);
void queryIntegTimer(CommandContext &ctx);
void startIntegration(CommandContext &ctx);
void stopIntegration(CommandContext &ctx);
void resetIntegration(CommandContext &ctx);
void queryIntegState(CommandContext &ctx);

// Measurement settings with a word or a number (setting_commands.cpp).
void setMode(CommandContext &ctx);
void queryMode(CommandContext &ctx);
void setSync(CommandContext &ctx);
void querySync(CommandContext &ctx);
void setCrestFactor(CommandContext &ctx);
void queryCrestFactor(CommandContext &ctx);
void setThdStandard(CommandContext &ctx);
void queryThdStandard(CommandContext &ctx);
void setAveraging(CommandContext &ctx);
void queryAveraging(CommandContext &ctx);
void setPtRatio(CommandContext &ctx);
void queryPtRatio(CommandContext &ctx);
void setCtRatio(CommandContext &ctx);
void queryCtRatio(CommandContext &ctx);

// Ranges, auto ranging and range skipping (range_commands.cpp).
void setVoltRange(CommandContext &ctx);
void queryVoltRange(CommandContext &ctx);
void setCurrentRange(CommandContext &ctx);
void queryCurrentRange(CommandContext &ctx);
void setVoltAuto(CommandContext &ctx);
void queryVoltAuto(CommandContext &ctx);
void setCurrentAuto(CommandContext &ctx);
void queryCurrentAuto(CommandContext &ctx);
void setVoltConfig(CommandContext &ctx);
void queryVoltConfig(CommandContext &ctx);
void setCurrentConfig(CommandContext &ctx);
void queryCurrentConfig(CommandContext &ctx);

// Readings and records (record_commands.cpp).
void queryNumericValues(CommandContext &ctx);
void querySetupRecord(CommandContext &ctx);
void queryCalibrationRecord(CommandContext &ctx);
void queryWarning(CommandContext &ctx);
void queryHarmonics(CommandContext &ctx);
void queryWaveAll(CommandContext &ctx);
void queryWaveVolt(CommandContext &ctx);
void queryWaveCurrent(CommandContext &ctx);

} // namespace zem::sim::handlers
