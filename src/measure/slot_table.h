#pragma once
// The meter's numeric output list: which measurement function each field of a :NUMERIC:VALUE? reply
// carries. Besides the list items it always holds what the other displays need (voltage, current, power
// factor, frequencies and distortion for the harmonics page, the integrator's time, energies and
// charges, both ranges and the warning code), so one reply feeds every display.

#include <array>

namespace zem {

inline constexpr int SlotArraySize = 35;     // slots 1 to 34; entry 0 repeats the count
inline constexpr int ListItemArraySize = 51; // items 1 to 50; entry 0 repeats the count
inline constexpr int MaxListItems = 50;

struct SlotTable {
    int SlotCount = 0;
    std::array<int, SlotArraySize> SlotFunc{}; // codes of slots 1..SlotCount, ascending, distinct
};

// The slot table for list items 1..listItemCount of listItemFunc (entry 0 is not read): their codes,
// the fixed codes 0, 3, 11, 15, 16, 17, 18 and always 19 to 28, sorted and without repeats. Codes
// outside 0 to 28 are not functions of the meter and are left out; a count beyond 50 is read as 50.
SlotTable BuildSlotTable(const std::array<int, ListItemArraySize> &listItemFunc, int listItemCount);

// Slots 1..SlotCount whose code differs from the code the meter last confirmed for that slot; only
// those are sent again, since the meter keeps its list between runs. Entry 0 and slots beyond the
// count are false.
std::array<bool, SlotArraySize> MarkChangedSlots(const SlotTable &table,
                                                 const std::array<int, SlotArraySize> &sentSlotFunc);

} // namespace zem
