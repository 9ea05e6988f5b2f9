/*
 * Builds the list of measurement function codes that fill the meter's numeric output slots, sorted
 * and without repeats, and compares it with the codes last sent to find the slots that must go out
 * again. BuildSlotTable collects wanted codes as flags and reads them out in code order.
 * MarkChangedSlots compares that table with a previous one. Both keep entry 0 as the count.
 */
#include "slot_table.h"

#include "functions.h"

namespace zem {

SlotTable BuildSlotTable(const std::array<int, ListItemArraySize> &listItemFunc, int listItemCount)
{
    // A set of codes 0..28 as flags: reading them out in code order sorts and removes repeats.
    std::array<bool, MeasFunctionCount> wanted{};
    for (const int code :
         {VoltFunc, CurrentFunc, PowerFactorFunc, VoltFreqFunc, CurrentFreqFunc, VoltThdFunc, CurrentThdFunc})
        wanted[static_cast<std::size_t>(code)] = true;
    for (int code = TimeFunc; code <= WarnFunc; ++code)
        wanted[static_cast<std::size_t>(code)] = true;

    // A negative count adds no items, and one above 50 is read as 50, so listItemFunc is read only
    // at 1..50.
    const int count = listItemCount < 0 ? 0 : (listItemCount > MaxListItems ? MaxListItems : listItemCount);
    for (int item = 1; item <= count; ++item) {
        const int code = listItemFunc[static_cast<std::size_t>(item)];
        if (code >= 0 && code < MeasFunctionCount)
            wanted[static_cast<std::size_t>(code)] = true;
    }

    SlotTable table;
    for (int code = 0; code < MeasFunctionCount; ++code) {
        // Slots fill from 1 up. The fixed codes alone give 18 slots. List items {3, 5} add only
        // code 5, so the count becomes 19.
        if (wanted[static_cast<std::size_t>(code)])
            table.SlotFunc[static_cast<std::size_t>(++table.SlotCount)] = code;
    }
    table.SlotFunc[0] = table.SlotCount;
    return table;
}

std::array<bool, SlotArraySize> MarkChangedSlots(const SlotTable &table,
                                                 const std::array<int, SlotArraySize> &sentSlotFunc)
{
    std::array<bool, SlotArraySize> changed{};
    // The count is clamped to 0..34, so both arrays are read only within their size.
    const int count =
        table.SlotCount < 0 ? 0 : (table.SlotCount >= SlotArraySize ? SlotArraySize - 1 : table.SlotCount);
    for (int slot = 1; slot <= count; ++slot) {
        const auto k = static_cast<std::size_t>(slot);
        changed[k] = sentSlotFunc[k] != table.SlotFunc[k];
    }
    return changed;
}

} // namespace zem
