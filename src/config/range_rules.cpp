#include "config/range_rules.h"

#include "link/link_rules.h"
#include "measure/decode.h"

#include <charconv>
#include <cmath>

namespace zem {

namespace {

// The mantissa, whether it is made of digits and "." alone, and whether a "-" chooses mA: anywhere
// in a range reply, right after the "E" in a field of a configuration reply.
struct Converted {
    std::string_view mantissa;
    bool hasE = false;
    bool valid = false;
    bool milli = false;
};

Converted Convert(std::string_view text, bool minusAnywhere)
{
    Converted c;
    const std::size_t e = text.rfind('E');
    if (e == std::string_view::npos)
        return c;
    c.hasE = true;
    c.mantissa = text.substr(0, e);
    c.valid = CheckNumberText(2, c.mantissa);
    c.milli = minusAnywhere ? text.find('-') != std::string_view::npos : e + 1 < text.size() && text[e + 1] == '-';
    return c;
}

std::string_view UnitOf(RangeKind kind, bool milli)
{
    if (kind == RangeKind::Volt)
        return "V";
    return milli ? "mA" : "A";
}

std::string ShortestDecimal(double value)
{
    char out[64];
    const auto result = std::to_chars(out, out + sizeof out, value);
    return result.ec == std::errc() ? std::string(out, result.ptr) : std::string();
}

std::string IntegerText(double value)
{
    char out[400];
    const auto result = std::to_chars(out, out + sizeof out, std::trunc(value), std::chars_format::fixed, 0);
    return result.ec == std::errc() ? std::string(out, result.ptr) : std::string();
}

int FindCommand(RangeKind kind, int crestFactor, std::string_view text)
{
    for (int index = 0; index < RangeCount(kind); ++index)
        if (RangeEntry(kind, crestFactor, index)->command == text)
            return index;
    return -1;
}

RangeIndicator IndicatorOf(RangeKind kind, int crestFactor, int index, double value, bool milli)
{
    if (kind == RangeKind::Current && index == HalfAmpRangeIndex(crestFactor))
        return {"0.5", "A"};
    const std::string number = crestFactor == 1 ? ShortestDecimal(value) : IntegerText(value);
    return {number, std::string(UnitOf(kind, milli))};
}

std::string_view TrimControls(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

RangeReply ConvertRangeReply(RangeKind kind, std::string_view reply)
{
    RangeReply r;
    const Converted c = Convert(reply, true);
    if (!c.hasE)
        return r;
    r.text = std::string(c.mantissa);
    r.milli = c.milli;
    if (!c.valid)
        return r;
    r.valid = true;
    r.value = NumberValue(c.mantissa).value_or(0.0);
    r.integerPart = std::trunc(r.value);
    r.text += UnitOf(kind, c.milli);
    return r;
}

bool RangeReplyConfirms(const RangeReply &reply, std::string_view argument)
{
    return reply.valid && !argument.empty() && reply.text == argument;
}

int FindRangeCommand(RangeKind kind, int crestFactor, const RangeReply &reply)
{
    return reply.valid ? FindCommand(kind, crestFactor, reply.text) : -1;
}

RangeIndicator ConfirmedRangeIndicator(RangeKind kind, int crestFactor, int index, const RangeReply &reply)
{
    return IndicatorOf(kind, crestFactor, index, reply.value, reply.milli);
}

std::optional<RangeReading> DecodeRangeReading(RangeKind kind, int crestFactor, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    RangeReading reading;
    for (int index = 0; index < RangeCount(kind); ++index) {
        if (RangeEntry(kind, crestFactor, index)->reading == text) {
            reading.index = index;
            break;
        }
    }
    const std::size_t blank = text.rfind(' ');
    const std::string_view number = blank == std::string_view::npos ? std::string_view() : text.substr(0, blank);
    if (!CheckNumberText(2, number))
        return reading;
    const double value = NumberValue(number).value_or(0.0);
    // The unit follows the range, not the reading's own unit.
    const bool milli = kind == RangeKind::Current && reading.index < HalfAmpRangeIndex(crestFactor);
    reading.indicator = IndicatorOf(kind, crestFactor, reading.index, value, milli);
    return reading;
}

bool IsFixedRange(RangeKind kind, int index)
{
    if (kind == RangeKind::Volt)
        return index == kVoltRangeCount - 1;
    return index == 5 || index == kCurrentRangeCount - 1;
}

std::string RangeConfigArgument(RangeKind kind, int crestFactor, std::span<const int> ticks)
{
    const int count = RangeCount(kind);
    auto ticked = [&](int index) {
        return static_cast<std::size_t>(index) < ticks.size() && ticks[static_cast<std::size_t>(index)] == 1;
    };
    bool all = true;
    for (int index = 0; index < count; ++index)
        all = all && ticked(index);
    if (all)
        return "ALL";
    std::string argument;
    for (int index = 0; index < count; ++index) {
        if (!ticked(index) && !IsFixedRange(kind, index))
            continue;
        if (!argument.empty())
            argument += ',';
        argument += RangeEntry(kind, crestFactor, index)->command;
    }
    return argument;
}

bool RangeConfigReplyConfirms(RangeKind kind, int crestFactor, std::string_view argument, std::string_view reply,
                              std::span<const int> enabled)
{
    if (reply.empty())
        return false;
    if (argument == "ALL")
        return UpperAscii(std::string(TrimControls(reply))) == "ALL";
    std::vector<int> found(static_cast<std::size_t>(RangeCount(kind)), 0);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = reply.find(',', start);
        const std::string_view field = reply.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const Converted c = Convert(field, false);
        if (!c.valid)
            return false;
        std::string text(c.mantissa);
        text += UnitOf(kind, c.milli);
        const int index = FindCommand(kind, crestFactor, text);
        if (index < 0)
            return false;
        found[static_cast<std::size_t>(index)] = 1;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return std::equal(found.begin(), found.end(), enabled.begin(), enabled.end());
}

std::vector<std::string> RangeListItems(RangeKind kind, int crestFactor, bool skipping, std::span<const int> on)
{
    std::vector<std::string> items;
    for (int index = 0; index < RangeCount(kind); ++index) {
        const auto i = static_cast<std::size_t>(index);
        if (skipping && (i >= on.size() || on[i] != 1))
            continue;
        items.emplace_back(RangeEntry(kind, crestFactor, index)->item);
    }
    return items;
}

int RangeIndexOfListItem(RangeKind kind, int crestFactor, std::span<const std::string> captions, int item)
{
    if (item < 0 || static_cast<std::size_t>(item) >= captions.size())
        return 0;
    const std::string &caption = captions[static_cast<std::size_t>(item)];
    for (int index = 0; index < RangeCount(kind); ++index)
        if (RangeEntry(kind, crestFactor, index)->item == caption)
            return index;
    return 0;
}

int ListItemOfRangeIndex(RangeKind kind, int crestFactor, std::span<const std::string> captions, int index)
{
    const RangeSpelling *entry = RangeEntry(kind, crestFactor, index);
    if (entry == nullptr)
        return 0;
    for (std::size_t item = 0; item < captions.size(); ++item)
        if (captions[item] == entry->item)
            return static_cast<int>(item);
    return 0;
}

} // namespace zem
