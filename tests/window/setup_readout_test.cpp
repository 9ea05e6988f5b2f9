// Applying the meter's set-up record to the window: the list rows it names and the flags the polling
// cycle follows.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link/setup_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// A record with the given fields (all others 000) as the meter sends it.
zem::SetupRecord Record(const std::map<int, int> &fields)
{
    std::string text;
    for (int n = 0; n < zem::kSetupFieldCount; ++n) {
        const auto it = fields.find(n);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", it == fields.end() ? 0 : it->second);
        text += digits;
    }
    const auto record = zem::ParseSetupRecord(text);
    EXPECT_TRUE(record.has_value());
    return record.value_or(zem::SetupRecord{});
}

class SetupReadout : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TZEMForm>(platform); }
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(SetupReadout, NamesEveryOneOfTheEightScreenRows)
{
    // The meter's screen in its own numbering: THDV, THDI, P, CFI, DEG, V+pk, I-pk and, last, THDV.
    const std::map<int, int> fields{{72, 2},  {73, 19}, {74, 20}, {75, 8}, {76, 15},
                                    {77, 16}, {78, 2},  {79, 7},  {80, 21}};
    ASSERT_EQ(form->list.ListItemCount, 8);
    form->ApplySetupRecord(Record(fields));
    const char *const names[] = {"THDV", "THDI", "P", "CFI", "DEG", "V+pk", "I-pk", "THDV"};
    const int codes[] = {17, 18, 6, 13, 14, 1, 5, 17};
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(form->ListCell(row, 1).toStdString(), names[row - 1]) << row;
        EXPECT_EQ(form->list.ListItemFunc[static_cast<std::size_t>(row)], codes[row - 1]) << row;
        EXPECT_EQ(form->list.ScreenItemFunc[static_cast<std::size_t>(row)], codes[row - 1]) << row;
    }
    // Reading the names back, as the handshake does before it sends the list, keeps the meter's items.
    for (int row = 1; row <= 8; ++row)
        form->ReadListFunctions(row);
    EXPECT_EQ(form->list.ListItemFunc[8], 17);
}

TEST_F(SetupReadout, HarmonicsAreSkippedExactlyWhenTheMetersSettingIsOff)
{
    const std::pair<int, bool> cases[] = {{3, true}, {1, false}, {3, true}, {2, false}};
    for (const auto &[thd, off] : cases) {
        form->ApplySetupRecord(Record({{72, 2}, {45, thd}}));
        EXPECT_EQ(form->cycle.HarmonicsOff, off) << thd;
        EXPECT_EQ(form->settings.KnownThd, thd - 1);
    }
}

} // namespace
