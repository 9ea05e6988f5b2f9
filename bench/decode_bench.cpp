// Decoding one :NUMERIC:VALUE? reply as the display update does: split at ",", one DecodeMeasValue
// per field with tracking on, the text stored as MeasText. The meter is polled every 200 ms and the
// whole reply must be handled well inside that on the main thread; the budget is 20 microseconds.

#include "measure/decode.h"
#include "measure/slot_table.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Plausible fields of a 230 V mains load, by function code 0 to 28.
const char *const FieldOfCode[] = {
    "+230.12E+00", "+325.40E+00", "-325.10E+00", "+1.2345E+00", "+1.9876E+00", "-1.9801E+00",
    "+265.43E+00", "+455.10E+00", "-12.345E+00", "+284.08E+00", "+103.21E+00", "+0.9344E+00",
    "+1.4141E+00", "+1.6102E+00", "-20.88E+00",  "+50.001E+00", "+50.001E+00", "+2.31E+00",
    "+38.72E+00",  "3725",        "+274.61E+00", "+274.98E+00", "-367.10E-03", "+1.2779E+00",
    "+1.2779E+00", "+0.0000E+00", "+300.0E+00",  "+5.000E+00",  "0000",
};

struct Reply {
    std::string text;
    std::vector<int> funcs; // function code of each slot
};

// The reply for the slot table of a list, with `extra` further fields of the list's first codes
// appended to reach the size of the tracking arrays.
Reply MakeReply(const zem::SlotTable &table, int extra)
{
    Reply reply;
    for (int k = 1; k <= table.SlotCount; ++k)
        reply.funcs.push_back(table.SlotFunc[static_cast<std::size_t>(k)]);
    for (int k = 0; k < extra; ++k)
        reply.funcs.push_back(reply.funcs[static_cast<std::size_t>(k) % reply.funcs.size()]);
    for (const int func : reply.funcs) {
        if (!reply.text.empty())
            reply.text += ',';
        reply.text += FieldOfCode[func];
    }
    return reply;
}

void DecodeReply(benchmark::State &state, const Reply &reply, bool reportMode)
{
    zem::Tracking tracking;
    zem::TrackingFlags flags;
    flags.Measuring = true;
    flags.ReportMode = reportMode;
    const std::string_view text = reply.text;
    for (auto _ : state) {
        std::size_t start = 0;
        for (const int func : reply.funcs) {
            const std::size_t comma = text.find(',', start);
            const std::string_view field = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            tracking.MeasText[static_cast<std::size_t>(func)] = zem::DecodeMeasValue(func, field, tracking, flags);
            start = comma + 1;
        }
        benchmark::DoNotOptimize(tracking);
    }
    state.counters["fields"] = static_cast<double>(reply.funcs.size());
}

std::array<int, zem::ListItemArraySize> EveryFunction()
{
    std::array<int, zem::ListItemArraySize> items{};
    for (int code = 0; code < zem::ListableFunctionCount; ++code)
        items[static_cast<std::size_t>(code + 1)] = code;
    return items;
}

void BM_DecodeReply35Fields(benchmark::State &state)
{
    // Every function of the meter (29 slots) plus six more fields: the full 35 entries.
    static const Reply reply = MakeReply(zem::BuildSlotTable(EveryFunction(), zem::ListableFunctionCount), 6);
    DecodeReply(state, reply, false);
}

void BM_DecodeReply35FieldsReportMode(benchmark::State &state)
{
    static const Reply reply = MakeReply(zem::BuildSlotTable(EveryFunction(), zem::ListableFunctionCount), 6);
    DecodeReply(state, reply, true);
}

void BM_DecodeReplyStartUpList(benchmark::State &state)
{
    // The eight items shown at start-up: 20 slots.
    std::array<int, zem::ListItemArraySize> items{};
    const int codes[] = {0, 3, 6, 9, 15, 11, 10, 16};
    for (std::size_t i = 0; i < 8; ++i)
        items[i + 1] = codes[i];
    static const Reply reply = MakeReply(zem::BuildSlotTable(items, 8), 0);
    DecodeReply(state, reply, false);
}

} // namespace

BENCHMARK(BM_DecodeReply35Fields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeReply35FieldsReportMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeReplyStartUpList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
