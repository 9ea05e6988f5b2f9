// The meter's numeric item list, its own screen, its display page and the hold switches.

#include "command_handlers.h"
#include "meter_functions.h"
#include "records.h"
#include "scpi.h"

#include <array>

namespace zem::sim::handlers {

namespace {

// The item a numbered keyword names, 0-based; nullopt (with the error queued) when out of range.
std::optional<std::size_t> itemIndex(CommandContext &ctx, int count)
{
    if (ctx.suffix < 1 || ctx.suffix > count) {
        ctx.error(scpi_errors::headerSuffixOutOfRange);
        return std::nullopt;
    }
    return static_cast<std::size_t>(ctx.suffix - 1);
}

// Page names: what the meter accepts and what it answers. The two set-up pages answer with a
// spelling of their own, which the meter also accepts back.
struct Page {
    std::array<std::string_view, 2> accepted;
    std::string_view reply;
};
constexpr std::array<Page, displayPageCount> pages{{
    {{"MEAS", ""}, "MEAS"},
    {{"ENLA", ""}, "ENLA"},
    {{"INTE", ""}, "INTE"},
    {{"SYST_INFO", ""}, "SYST_INFO"},
    {{"SYST_CONF", ""}, "SYST_CONF"},
    {{"SETU", "SETUP"}, "SETUP"},
    {{"SETUP_1", "SETUP1"}, "SETUP1"},
}};

} // namespace

void setNumericCount(CommandContext &ctx)
{
    const auto n = parseWholeNumber(ctx.args.front());
    if (!n || *n < 1 || *n > numericItemCount) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    ctx.state.meter.numericCount = *n;
}

void queryNumericCount(CommandContext &ctx) { ctx.text(std::to_string(ctx.state.meter.numericCount)); }

void setNumericItem(CommandContext &ctx)
{
    const auto item = itemIndex(ctx, numericItemCount);
    if (!item)
        return;
    const auto function = functionOfCode(ctx.args.front());
    if (!function) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    ctx.state.meter.numericItems[*item] = *function;
}

void queryNumericItem(CommandContext &ctx)
{
    if (const auto item = itemIndex(ctx, numericItemCount))
        ctx.text(std::string(meterFunction(ctx.state.meter.numericItems[*item]).code));
}

void queryNumericHeader(CommandContext &ctx) { ctx.text(numericHeaders(ctx.state.meter)); }

void setScreenItem(CommandContext &ctx)
{
    const auto item = itemIndex(ctx, screenItemCount);
    if (!item)
        return;
    // The screen shows only what it measures itself: no integrator, range or warning items.
    const auto function = functionOfCode(ctx.args.front());
    if (!function || *function >= screenFunctionCount) {
        ctx.error(scpi_errors::illegalParameter);
        return;
    }
    ctx.state.meter.screenItems[*item] = *function;
}

void queryScreenItem(CommandContext &ctx)
{
    if (const auto item = itemIndex(ctx, screenItemCount))
        ctx.text(std::string(meterFunction(ctx.state.meter.screenItems[*item]).code));
}

void setDisplayPage(CommandContext &ctx)
{
    const std::string name = toUpper(ctx.args.front());
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (std::string_view accepted : pages[p].accepted)
            if (!accepted.empty() && name == accepted) {
                ctx.state.meter.displayPage = static_cast<int>(p);
                return;
            }
    ctx.error(scpi_errors::illegalParameter);
}

void queryDisplayPage(CommandContext &ctx)
{
    ctx.text(std::string(pages.at(static_cast<std::size_t>(ctx.state.meter.displayPage)).reply));
}

void setMaxHold(CommandContext &ctx) { setMeterFlag<&MeterSettings::maxHold>(ctx); }
void queryMaxHold(CommandContext &ctx) { queryMeterFlag<&MeterSettings::maxHold>(ctx); }
void setHold(CommandContext &ctx) { setMeterFlag<&MeterSettings::hold>(ctx); }
void queryHold(CommandContext &ctx) { queryMeterFlag<&MeterSettings::hold>(ctx); }

} // namespace zem::sim::handlers
