// Any bytes as a reply to a range query (":VOLTAGE:RANGE?") or to a range-configuration query
// (":CURRENT:CONFIG?"), and as a range reading of the numeric reply. The first byte chooses kind,
// crest factor and the ticks; the rest is the reply.

#include "config/range_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = (data[0] & 1) != 0 ? zem::RangeKind::Current : zem::RangeKind::Volt;
    const int cf = (data[0] >> 1) & 1;
    const std::string reply(reinterpret_cast<const char *>(data + 1), size - 1);
    const int count = zem::RangeCount(kind);

    // A reply that names a range must show that range's number, however it was spelled.
    const zem::RangeReply r = zem::ConvertRangeReply(kind, reply);
    if (reply.find('E') == std::string::npos)
        Check(r.text.empty() && !r.valid);
    const int index = zem::FindRangeCommand(kind, cf, r);
    Check(index >= -1 && index < count);
    if (index >= 0) {
        const zem::RangeSpelling &entry = *zem::RangeEntry(kind, cf, index);
        Check(zem::RangeReplyConfirms(r, entry.command));
        const zem::RangeIndicator shown = zem::ConfirmedRangeIndicator(kind, cf, index, r);
        Check(shown.number == entry.number);
        if (kind == zem::RangeKind::Volt)
            Check(shown.unit == "V");
        else if (index == zem::HalfAmpRangeIndex(cf))
            Check(shown.unit == "A");
        else
            Check(shown.unit == zem::CurrentRangeUnit(cf, index));
    }

    const auto reading = zem::DecodeRangeReading(kind, cf, reply);
    Check(reading.has_value() == !reply.empty());
    if (reading) {
        Check(reading->index >= 0 && reading->index < count);
        if (reading->indicator)
            Check(!reading->indicator->number.empty() && !reading->indicator->unit.empty());
    }

    // Ticks from the first byte's upper bits; the fixed ranges always ticked.
    std::vector<int> ticks(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        ticks[static_cast<std::size_t>(i)] = zem::IsFixedRange(kind, i) || ((data[0] >> (2 + i % 6)) & 1) != 0;
    const std::string argument = zem::RangeConfigArgument(kind, cf, ticks);
    const bool confirmed = zem::RangeConfigReplyConfirms(kind, cf, argument, reply, ticks);
    if (argument == "ALL") {
        // Only the meter's own "ALL" confirms every range enabled.
        Check(!confirmed || reply.find_first_of("Aa") != std::string_view::npos);
        return 0;
    }
    // A reply names one set of ranges: once it confirms the ticks, it confirms no set that differs
    // from them by one range, "ALL" included.
    if (confirmed)
        for (int i = 0; i < count; ++i) {
            if (zem::IsFixedRange(kind, i))
                continue;
            std::vector<int> other = ticks;
            other[static_cast<std::size_t>(i)] = ticks[static_cast<std::size_t>(i)] == 0 ? 1 : 0;
            Check(!zem::RangeConfigReplyConfirms(kind, cf, zem::RangeConfigArgument(kind, cf, other), reply, other));
        }
    return 0;
}
