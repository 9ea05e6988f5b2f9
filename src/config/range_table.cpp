#include "config/range_table.h"

#include <array>

namespace zem {

namespace {

using Table6 = std::array<RangeSpelling, kVoltRangeCount>;
using Table12 = std::array<RangeSpelling, kCurrentRangeCount>;

constexpr Table6 kVoltCf3{{
    {"15V", "15.0V", "15.000 V", "15"},
    {"30V", "30.0V", "30.000 V", "30"},
    {"60V", "60.0V", "60.000 V", "60"},
    {"150V", "150.0V", "150.00 V", "150"},
    {"300V", "300.0V", "300.00 V", "300"},
    {"600V", "600.0V", "600.00 V", "600"},
}};

constexpr Table6 kVoltCf6{{
    {"7.5V", "7.5V", "7.5000 V", "7.5"},
    {"15V", "15.0V", "15.000 V", "15"},
    {"30V", "30.0V", "30.000 V", "30"},
    {"75V", "75.0V", "75.000 V", "75"},
    {"150V", "150.0V", "150.00 V", "150"},
    {"300V", "300.0V", "300.00 V", "300"},
}};

constexpr Table12 kCurrentCf3{{
    {"5mA", "5.0mA", "5.0000 mA", "5"},
    {"10mA", "10.0mA", "10.000 mA", "10"},
    {"20mA", "20.0mA", "20.000 mA", "20"},
    {"50mA", "50.0mA", "50.000 mA", "50"},
    {"100mA", "100.0mA", "100.00 mA", "100"},
    {"200mA", "200.0mA", "200.00 mA", "200"},
    {"0.5A", "500.0mA", "500.00 mA", "0.5"},
    {"1A", "1.000A", "1.0000 A", "1"},
    {"2A", "2.000A", "2.0000 A", "2"},
    {"5A", "5.000A", "5.0000 A", "5"},
    {"10A", "10.000A", "10.000 A", "10"},
    {"20A", "20.000A", "20.000 A", "20"},
}};

// The CF6 ampere ranges carry one decimal more than their CF3 neighbours, in the command and in
// the reading; the meter confirms only its own spelling.
constexpr Table12 kCurrentCf6{{
    {"2.5mA", "2.5mA", "2.5000 mA", "2.5"},
    {"5mA", "5.0mA", "5.0000 mA", "5"},
    {"10mA", "10.0mA", "10.000 mA", "10"},
    {"25mA", "25.0mA", "25.000 mA", "25"},
    {"50mA", "50.0mA", "50.000 mA", "50"},
    {"100mA", "100.0mA", "100.00 mA", "100"},
    {"250mA", "250.0mA", "250.00 mA", "250"},
    {"0.5A", "500.0mA", "500.00 mA", "0.5"},
    {"1A", "1.0000A", "1.0000 A", "1"},
    {"2.5A", "2.5000A", "2.5000 A", "2.5"},
    {"5A", "5.0000A", "5.0000 A", "5"},
    {"10A", "10.0000A", "10.0000 A", "10"},
}};

} // namespace

int RangeCount(RangeKind kind) { return kind == RangeKind::Volt ? kVoltRangeCount : kCurrentRangeCount; }

const RangeSpelling *RangeEntry(RangeKind kind, int crestFactor, int index)
{
    if (index < 0 || index >= RangeCount(kind))
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (kind == RangeKind::Volt)
        return crestFactor == 1 ? &kVoltCf6[i] : &kVoltCf3[i];
    return crestFactor == 1 ? &kCurrentCf6[i] : &kCurrentCf3[i];
}

int HalfAmpRangeIndex(int crestFactor) { return crestFactor == 1 ? 7 : 6; }

std::string_view CurrentRangeUnit(int crestFactor, int index)
{
    return index < HalfAmpRangeIndex(crestFactor) ? "mA" : "A";
}

} // namespace zem
