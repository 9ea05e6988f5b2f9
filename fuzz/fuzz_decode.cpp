// Any bytes as reply fields of any function, with tracking on, in and out of a standby-power test.
// Input: byte 0 picks the function code (0 to 34), byte 1 the flags, the rest are fields separated by
// ",", all decoded in turn into one tracking state.

#include "measure/decode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int func = data[0] % zem::FuncArraySize;
    zem::TrackingFlags flags;
    flags.Measuring = (data[1] & 0x01) == 0; // mostly on
    flags.TrackingRestartPending = (data[1] & 0x02) != 0;
    flags.ReportMode = (data[1] & 0x04) != 0;
    flags.ReportMethod = (data[1] & 0x08) != 0 ? 1 : 0;
    flags.ReportStable = (data[1] & 0x10) != 0;
    flags.ReportStableSeen = (data[1] & 0x20) != 0;
    const bool restartEachField = (data[1] & 0x40) != 0;

    static zem::Tracking tracking; // carried across inputs too, like the window's arrays
    const std::string_view reply(reinterpret_cast<const char *>(data + 2), size - 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = reply.find(',', start);
        const std::string_view field = reply.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto f = static_cast<std::size_t>(func);
        tracking.MeasText[f] = zem::DecodeMeasValue(func, field, tracking, flags);

        // The maximum never lies below the minimum: both start equal and only move outwards.
        if (zem::CompareReadings(tracking.MeasMaxValue[f], tracking.MeasMaxExp[f], tracking.MeasMinValue[f],
                                 tracking.MeasMinExp[f]) < 0)
            __builtin_trap();
        // The display text never grows beyond the field, a blank and the longest unit, or a time.
        if (tracking.MeasText[f].size() > field.size() + 16 && tracking.MeasText[f].size() > 64)
            __builtin_trap();

        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        if (restartEachField)
            flags.TrackingRestartPending = !flags.TrackingRestartPending;
    }
    return 0;
}
