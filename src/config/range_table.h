#pragma once
// The meter's six voltage and twelve current ranges under crest factor 3 and 6, in every spelling the
// program uses: the caption in the range lists and configuration files, the argument of the range
// commands (also what a range reply is converted to), the text of a range reading in a numeric
// reply, and the number of the range indicator.

#include <string>
#include <string_view>

namespace zem {

enum class RangeKind { Volt, Current };

struct RangeSpelling {
    std::string_view item;
    std::string_view command;
    std::string_view reading;
    std::string_view number;
};

inline constexpr int kVoltRangeCount = 6;
inline constexpr int kCurrentRangeCount = 12;

// 6 for voltage, 12 for current.
int RangeCount(RangeKind kind);

// crestFactor 0 is CF3, 1 is CF6 (any other value reads as CF3); nullptr for an index outside the
// table.
const RangeSpelling *RangeEntry(RangeKind kind, int crestFactor, int index);

// The 500 mA current range, whose indicator reads "0.5" "A": index 6 under CF3, 7 under CF6.
int HalfAmpRangeIndex(int crestFactor);

// Unit of the current indicator for a range index: "mA" below the 500 mA range, else "A".
std::string_view CurrentRangeUnit(int crestFactor, int index);

} // namespace zem
