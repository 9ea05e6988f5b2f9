#include "measure/slot_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using Items = std::array<int, zem::ListItemArraySize>;

Items MakeList(std::initializer_list<int> codes)
{
    Items items{};
    int n = 0;
    for (const int code : codes)
        items[static_cast<std::size_t>(++n)] = code;
    items[0] = n;
    return items;
}

std::vector<int> Slots(const zem::SlotTable &table)
{
    return std::vector<int>(table.SlotFunc.begin() + 1, table.SlotFunc.begin() + 1 + table.SlotCount);
}

// Codes every table carries besides the list: 0, 3, 11, 15 to 18 and 19 to 28.
std::vector<int> Fixed(std::initializer_list<int> extra)
{
    std::vector<int> codes = {0, 3, 11, 15, 16, 17, 18};
    for (int c = 19; c <= 28; ++c)
        codes.push_back(c);
    codes.insert(codes.end(), extra);
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(SlotTable, BuiltFromListPlusFixedCodesSortedAndDistinct)
{
    struct Case {
        const char *what;
        Items items;
        int count;
        std::vector<int> slots;
    } const cases[] = {
        {"Vrms, Irms, P", MakeList({0, 3, 6}), 3, Fixed({6})},
        {"all Vrms", MakeList({0, 0, 0, 0, 0}), 5, Fixed({})},
        {"all P", MakeList({6, 6, 6, 6}), 4, Fixed({6})},
        {"start-up list", MakeList({0, 3, 6, 9, 15, 11, 10, 16}), 8, Fixed({6, 9, 10})},
        {"unsorted with repeats", MakeList({27, 12, 1, 12, 20, 1}), 6, Fixed({1, 12})},
        {"every listable code", MakeList({27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                          13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}),
         28, Fixed({1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14})},
        // Items beyond the count are not read, even when stale codes remain there.
        {"stale entries past the count", MakeList({6, 9, 10}), 1, Fixed({6})},
        // Codes that name no function of the meter must not grow the table past its 34 slots.
        {"codes outside the table", MakeList({-1, 29, 34, 35, 1000, 7}), 6, Fixed({7})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const zem::SlotTable table = zem::BuildSlotTable(c.items, c.count);
        EXPECT_EQ(Slots(table), c.slots);
        EXPECT_EQ(table.SlotCount, static_cast<int>(c.slots.size()));
        EXPECT_EQ(table.SlotFunc[0], table.SlotCount);
        EXPECT_EQ(table.SlotFunc[static_cast<std::size_t>(table.SlotCount)], 28); // last slot is the warning
        for (std::size_t k = static_cast<std::size_t>(table.SlotCount) + 1; k < table.SlotFunc.size(); ++k)
            EXPECT_EQ(table.SlotFunc[k], 0) << "slot " << k;
    }
}

TEST(SlotTable, CountsOfTheFamiliarLists)
{
    EXPECT_EQ(zem::BuildSlotTable(MakeList({0, 3, 6}), 3).SlotCount, 18);
    EXPECT_EQ(zem::BuildSlotTable(MakeList({0, 0, 0}), 3).SlotCount, 17);
    EXPECT_EQ(zem::BuildSlotTable(MakeList({6, 6}), 2).SlotCount, 18);
    // A count out of range is clamped rather than read past the items.
    Items full{};
    full.fill(9);
    EXPECT_EQ(zem::BuildSlotTable(full, 1000).SlotCount, 18);
    EXPECT_EQ(zem::BuildSlotTable(full, -5).SlotCount, 17);
}

TEST(SlotTable, ChangedSlotsAreThoseTheMeterHasDifferently)
{
    const zem::SlotTable vrmsOnly = zem::BuildSlotTable(MakeList({0}), 1);      // 0 3 11 15 ... 28
    const zem::SlotTable withPower = zem::BuildSlotTable(MakeList({0, 6}), 2); // 0 3 6 11 15 ... 28

    // Nothing changed: nothing is sent.
    auto changed = zem::MarkChangedSlots(withPower, withPower.SlotFunc);
    for (std::size_t k = 0; k < changed.size(); ++k)
        EXPECT_FALSE(changed[k]) << "slot " << k;

    // P enters at slot 3 and shifts every later code by one slot; slot 18 is new.
    changed = zem::MarkChangedSlots(withPower, vrmsOnly.SlotFunc);
    EXPECT_FALSE(changed[0]);
    EXPECT_FALSE(changed[1]);
    EXPECT_FALSE(changed[2]);
    for (std::size_t k = 3; k <= 18; ++k)
        EXPECT_TRUE(changed[k]) << "slot " << k;
    for (std::size_t k = 19; k < changed.size(); ++k)
        EXPECT_FALSE(changed[k]) << "slot " << k;

    // P leaves again: slots 3 to 17 change back; slot 18 is no longer in the table and is not marked.
    changed = zem::MarkChangedSlots(vrmsOnly, withPower.SlotFunc);
    for (std::size_t k = 1; k <= 2; ++k)
        EXPECT_FALSE(changed[k]) << "slot " << k;
    for (std::size_t k = 3; k <= 17; ++k)
        EXPECT_TRUE(changed[k]) << "slot " << k;
    EXPECT_FALSE(changed[18]);
}

TEST(SlotTable, EverySlotChangedAgainstTheStartState)
{
    // At start-up the meter's list is unknown: only the count entry is set.
    std::array<int, zem::SlotArraySize> sent{};
    sent[0] = 8;
    const zem::SlotTable table = zem::BuildSlotTable(MakeList({0, 3, 6, 9, 15, 11, 10, 16}), 8);
    const auto changed = zem::MarkChangedSlots(table, sent);
    // Slot 1 carries code 0, which equals the zeroed entry; every other slot differs.
    EXPECT_FALSE(changed[1]);
    for (int k = 2; k <= table.SlotCount; ++k)
        EXPECT_TRUE(changed[static_cast<std::size_t>(k)]) << "slot " << k;
}

} // namespace
