#pragma once
// How the meter's range replies and range readings become the spellings of the range table, what the
// range indicator shows for a range, and the rules of range skipping: which ranges may be skipped,
// the argument of the range-configuration commands, the check of their replies and the range lists
// that hold only the enabled ranges.

#include "config/range_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// A range reply ("1.000E+0", "500.0E-3") in the spelling of the range commands ("1.000A",
// "500.0mA").
struct RangeReply {
    // Mantissa and unit; the bare mantissa when it is not made of digits and "."; empty when the
    // reply has no "E".
    std::string text;
    // The mantissa passed the character check; only then can the text confirm a range.
    bool valid = false;
    // The mantissa's value (0 when it is no number) and its integer part.
    double value = 0.0;
    double integerPart = 0.0;
    // The reply had a "-" (a negative exponent): a current range in mA.
    bool milli = false;
};

// The mantissa runs up to the last "E", so a reply with a stray "E" in it has no clean mantissa and
// matches nothing. The unit is "V" for voltage, "mA" when the reply holds a "-", else "A".
RangeReply ConvertRangeReply(RangeKind kind, std::string_view reply);

// True when the converted reply is exactly the range command's argument.
bool RangeReplyConfirms(const RangeReply &reply, std::string_view argument);

// Index of the command spelling the converted reply equals, -1 when none does.
int FindRangeCommand(RangeKind kind, int crestFactor, const RangeReply &reply);

// The meter's answer to a range query: the reply converted and the index of the range it names, -1
// when the meter never named one of the crest factor's ranges; nothing at all when it did not reply.
struct RangeAnswer {
    bool replied = false;
    int index = -1;
    RangeReply reply;
};

// What the range indicator shows: a number and "V", "mA" or "A".
struct RangeIndicator {
    std::string number;
    std::string unit;
    bool operator==(const RangeIndicator &) const = default;
};

// The indicator of a range the meter confirmed or reported: under CF3 the integer part of the
// mantissa, under CF6 its shortest decimal form (7.5, 2.5); the current unit follows the reply's
// "-"; the 500 mA range reads "0.5" "A".
RangeIndicator ConfirmedRangeIndicator(RangeKind kind, int crestFactor, int index, const RangeReply &reply);

// A range reading of the numeric reply ("150.00 V", "500.00 mA"): the index of the first range
// whose reading is exactly the text (0 when none is), and the indicator written from the number
// before the last blank. No indicator when that number is not made of digits and "."; nothing at all
// for an empty text.
struct RangeReading {
    int index = 0;
    std::optional<RangeIndicator> indicator;
};
std::optional<RangeReading> DecodeRangeReading(RangeKind kind, int crestFactor, std::string_view text);

// The ranges auto ranging always keeps: the top voltage range and the top current range of each
// group of six.
bool IsFixedRange(RangeKind kind, int index);

// Argument of ":VOLTAGE:CONFIG" / ":CURRENT:CONFIG" for the panel's ticks (by range index, 1 ticked):
// "ALL" when every range is ticked, else the command spellings of the ticked and the fixed ranges in
// index order, joined by "," ("15.0V,60.0V,600.0V").
std::string RangeConfigArgument(RangeKind kind, int crestFactor, std::span<const int> ticks);

// Whether a reply to the range-configuration query confirms the argument sent: the meter enables
// exactly the ranges `enabled` (by range index, 1 enabled) holds. "ALL" is confirmed by "ALL" in any
// case with blanks around it. A list is read field by field, each field a range reply whose "-"
// right after its "E" means mA; every field must be a command spelling, and together they must name
// the enabled ranges and no other: a meter that kept a larger or a smaller list refused the change.
bool RangeConfigReplyConfirms(RangeKind kind, int crestFactor, std::string_view argument, std::string_view reply,
                              std::span<const int> enabled);

// Captions of a range list: the item spellings of every range, or with skipping on only of those
// whose entry in `on` (by range index) is 1.
std::vector<std::string> RangeListItems(RangeKind kind, int crestFactor, bool skipping, std::span<const int> on);

// The range index whose item spelling is the caption of list item `item`; 0 when none is.
int RangeIndexOfListItem(RangeKind kind, int crestFactor, std::span<const std::string> captions, int item);

// The list item whose caption is the item spelling of range `index`; 0 when none is.
int ListItemOfRangeIndex(RangeKind kind, int crestFactor, std::span<const std::string> captions, int index);

} // namespace zem
