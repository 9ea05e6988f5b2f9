// Applying the meter's set-up record to the window: every setting into both control sets, the cache
// and both status areas, the list rows it names and the flags the polling cycle follows.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link/setup_record.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// A record with the given fields (all others 000) as the meter sends it.
zem::SetupRecord Record(const std::map<int, int> &fields)
{
    // Builds the text the parser expects: kSetupFieldCount fields in index order, each written as
    // exactly three digits, so field 72 set to 2 appears as "002" at characters 216 to 218 of the
    // string.
    std::string text;
    for (int n = 0; n < zem::kSetupFieldCount; ++n) {
        const auto it = fields.find(n);
        // Eight bytes hold a three-digit value and its terminator; values are meant to stay within
        // 0 to 999 so that every field keeps its three characters.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", it == fields.end() ? 0 : it->second);
        text += digits;
    }
    const auto record = zem::ParseSetupRecord(text);
    // A parse failure is recorded here, but the test goes on with a default-constructed record, so
    // the calling test still runs its later checks.
    EXPECT_TRUE(record.has_value());
    return record.value_or(zem::SetupRecord{});
}

class SetupReadout : public ::testing::Test {
protected:
    // Each test gets a fresh form built on this fixture's platform; members are destroyed in
    // reverse order, so the form goes before the platform it was built on.
    void SetUp() override { form = std::make_unique<TZEMForm>(platform); }
    TestPlatform platform;
    std::unique_ptr<TZEMForm> form;
};

TEST_F(SetupReadout, NamesEveryOneOfTheEightScreenRows)
{
    // The meter's screen in its own numbering: THDV, THDI, P, CFI, DEG, V+pk, I-pk and, last, THDV.
    const std::map<int, int> fields{{72, 2},  {73, 19}, {74, 20}, {75, 8}, {76, 15},
                                    {77, 16}, {78, 2},  {79, 7},  {80, 21}};
    // Guards the eight-row layout that the loops below rely on before the record is applied.
    ASSERT_EQ(form->list.ListItemCount, 8);
    form->ApplySetupRecord(Record(fields));
    const char *const names[] = {"THDV", "THDI", "P", "CFI", "DEG", "V+pk", "I-pk", "THDV"};
    // List codes differ from the meter's numbers: meter item 19 becomes 17, and item 21 also
    // becomes 17, so both are shown as THDV.
    const int codes[] = {17, 18, 6, 13, 14, 1, 5, 17};
    // Rows are counted from 1 here, both for the cell and for the two function arrays.
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(form->ListCell(row, 1).toStdString(), names[row - 1]) << row;
        // The list's own code and the screen's copy both take the converted code, not the meter's
        // number.
        EXPECT_EQ(form->list.ListItemFunc[static_cast<std::size_t>(row)], codes[row - 1]) << row;
        EXPECT_EQ(form->list.ScreenItemFunc[static_cast<std::size_t>(row)], codes[row - 1]) << row;
    }
    // Reading the names back, as the handshake does before it sends the list, keeps the meter's items.
    for (int row = 1; row <= 8; ++row)
        form->ReadListFunctions(row);
    // Row 8 came from meter item 21; after its name is read back, its code must still be 17.
    EXPECT_EQ(form->list.ListItemFunc[8], 17);
}

TEST_F(SetupReadout, HarmonicsAreSkippedExactlyWhenTheMetersSettingIsOff)
{
    // Value 3 comes before and after the other values, so the flag is seen to switch on, off and
    // on again rather than keep its first state; 1 and 2 both leave it false.
    const std::pair<int, bool> cases[] = {{3, true}, {1, false}, {3, true}, {2, false}};
    for (const auto &[thd, off] : cases) {
        form->ApplySetupRecord(Record({{72, 2}, {45, thd}}));
        EXPECT_EQ(form->cycle.HarmonicsOff, off) << thd;
        // The cache keeps the meter's value less one, so 3 is stored as 2.
        EXPECT_EQ(form->settings.KnownThd, thd - 1);
    }
}

TEST_F(SetupReadout, EveryFieldLandsInBothControlSetsTheCacheAndTheStatusAreas)
{
    // CF6, DC, voltage on its 150 V range (index 4), current on auto, sync I, filter on, auto zero
    // off, averaging 32, harmonics CSA, PT 1.5 on, CT 2.25 off, standard integration of 2:03:04 in
    // ampere-hours, max hold on, skipping on with 7.5 V and 75 V left out.
    std::map<int, int> fields{{40, 2}, {41, 1}, {42, 2}, {43, 2}, {44, 6}, {45, 2}, {46, 1}, {47, 0},
                              {48, 1}, {49, 1}, {50, 244}, {51, 2}, {52, 0}, {53, 2}, {54, 0}, {55, 250},
                              {60, 2}, {61, 2}, {62, 0}, {63, 2}, {64, 3}, {65, 4}, {70, 5}, {71, 0},
                              {72, 1}, {81, 1}, {180, 1}};
    // Fields 181 to 198 hold the skip flags: 2 leaves an entry out and 1 keeps it, so 181 and 184
    // clear entries 0 and 3 of the skip list checked below.
    for (int n = 181; n <= 198; ++n)
        fields[n] = (n == 181 || n == 184) ? 2 : 1;
    // Seeded with 9 so the check below can tell that a current range on auto leaves the cached
    // range untouched.
    form->settings.KnownCurrentRange = 9;
    form->ApplySetupRecord(Record(fields));

    const SettingCache &known = form->settings;
    EXPECT_EQ(known.KnownCrestFactor, 1);
    EXPECT_EQ(known.KnownMode, 0);
    EXPECT_EQ(known.KnownVoltAuto, 0);
    EXPECT_EQ(known.KnownVoltRange, 4);
    EXPECT_EQ(form->VoltRangeIndex, 4);
    EXPECT_EQ(known.KnownCurrentAuto, 1);
    EXPECT_EQ(known.KnownCurrentRange, 9) << "auto leaves the known range as it was";
    EXPECT_EQ(known.KnownSync, 1);
    EXPECT_EQ(known.KnownFilter, 0);
    EXPECT_EQ(known.KnownAutoZero, 1);
    EXPECT_EQ(known.KnownAverage, 5);
    EXPECT_EQ(known.KnownThd, 1);
    EXPECT_EQ(known.KnownPtState, 1);
    EXPECT_EQ(known.KnownPtRatio, 1500);
    EXPECT_EQ(known.KnownCtState, 0);
    EXPECT_EQ(known.KnownCtRatio, 2250);
    EXPECT_EQ(known.KnownMaxHold, 0);
    EXPECT_EQ(known.KnownIntegMode, 1);
    EXPECT_EQ(known.KnownIntegFunction, 1);
    // 2 h 3 min 4 s is 7200 + 180 + 4 = 7384 seconds.
    EXPECT_EQ(known.KnownIntegTime, 2 * 3600 + 3 * 60 + 4);
    EXPECT_TRUE(form->ranges.RangeSkipEnabled);

    // The page controls and the report copy must show the same settings, so every check runs once
    // for each set.
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        SCOPED_TRACE(set == &form->mainSet ? "page" : "report copy");
        EXPECT_EQ(set->CFSetup->itemIndex(), 1);
        EXPECT_EQ(set->MeasMode->itemIndex(), 0);
        EXPECT_FALSE(set->VoltAutoCheckBox->isChecked());
        // isEnabledTo only looks up to the set's own panel, so the result does not depend on the
        // window being shown or on the page being locked while off-line.
        EXPECT_TRUE(set->VoltRange->isEnabledTo(set->Panel));
        EXPECT_EQ(set->VoltRange->items(), (QStringList{"15V", "30V", "150V", "300V"}));
        // The cached range index 4 appears at position 2, because the crest factor chooses a
        // four-entry list in which 150V is the third item.
        EXPECT_EQ(set->VoltRange->itemIndex(), 2);
        EXPECT_TRUE(set->CurrentAutoCheckBox->isChecked());
        EXPECT_FALSE(set->CurrentRange->isEnabledTo(set->Panel));
        EXPECT_EQ(set->SyncSourceSetup->itemIndex(), 1);
        EXPECT_EQ(set->FilterSetup->itemIndex(), 0);
        EXPECT_EQ(set->AutoZeroSetup->itemIndex(), 1);
        EXPECT_EQ(set->AVGSetup->itemIndex(), 5);
        EXPECT_EQ(set->THDSetup->itemIndex(), 1);
        EXPECT_EQ(set->MaxHold->itemIndex(), 0);
        EXPECT_TRUE(set->PTCheck->isChecked());
        // Ratios are cached multiplied by 1000 (1500 and 2250) and shown with three decimals.
        EXPECT_EQ(set->PTEdit->text(), "1.500");
        EXPECT_FALSE(set->CTCheck->isChecked());
        EXPECT_EQ(set->CTEdit->text(), "2.250");
        EXPECT_TRUE(set->VAConfigCheckBox->isChecked());
    }
    for (const StatusLabels &labels : form->statusSets) {
        EXPECT_EQ(labels.MeasModeStatusLab->text(), "DC");
        EXPECT_EQ(labels.CFStatusLab->text(), "CF6");
        EXPECT_EQ(labels.AvgStatusLab->text(), "AVG-32");
        // Lamps are read from a "lamp" property that holds a colour name, not from the label text.
        EXPECT_EQ(labels.FilterStatusLab->property("lamp").toString(), "lime");
        EXPECT_EQ(labels.PTStatusLab->property("lamp").toString(), "lime");
        // CT only has to be something other than lime, which leaves its off colour open.
        EXPECT_NE(labels.CTStatusLab->property("lamp").toString(), "lime");
        EXPECT_EQ(labels.MaxHoldStatusLab->property("lamp").toString(), "red");
        EXPECT_EQ(labels.VoltRangeLab->text(), "150");
        EXPECT_EQ(labels.VoltRangeUnitLab->text(), "V");
        EXPECT_TRUE(labels.VoltRangeAutoLab->isHidden());
        EXPECT_FALSE(labels.CurrentRangeAutoLab->isHidden());
        EXPECT_EQ(labels.VoltRangeGroupBox->title(), "V-Range-Config");
    }
    // The skipping panel lists the CF6 ranges with the meter's enabling.
    EXPECT_EQ(form->skipUi.VoltRangeConfig->items().front(), "7.5V");
    // Unchecked entries are the ranges that are left out; entry 1 stays checked.
    EXPECT_FALSE(form->skipUi.VoltRangeConfig->isChecked(0));
    EXPECT_TRUE(form->skipUi.VoltRangeConfig->isChecked(1));
    EXPECT_FALSE(form->skipUi.VoltRangeConfig->isChecked(3));

    // DC names and the integrator tab.
    EXPECT_TRUE(form->measure.IntegModeStandard->isChecked());
    // Standard integration enables the time box relative to the integrator panel.
    EXPECT_TRUE(form->measure.IntegSetTimeBox->isEnabledTo(form->measure.MeasureIntegratorPanel));
    // The edits hold plain numbers without leading zeros.
    EXPECT_EQ(form->measure.IntegSetTimeHHEdit->text(), "2");
    EXPECT_EQ(form->measure.IntegSetTimeMMEdit->text(), "3");
    EXPECT_EQ(form->measure.IntegSetTimeSSEdit->text(), "4");
    EXPECT_EQ(form->measure.IntegDisplay->text(), "q");
    // The form also keeps the total in seconds, the same 7384 as KnownIntegTime.
    EXPECT_EQ(form->IntegSetSeconds, 7384);
    // Nothing of this reached the meter.
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(SetupReadout, ACurrentRangeShowsItsNumberAndUnitForTheCrestFactor)
{
    // Each case pairs a crest factor and a current-range field with the number and unit expected
    // on the labels.
    const struct {
        int cf, field;
        const char *number, *unit;
    } cases[] = {{1, 7, "0.5", "A"}, {2, 7, "250", "mA"}, {2, 8, "0.5", "A"}, {1, 6, "200", "mA"}, {2, 12, "10", "A"}};
    // The same field can read differently: field 7 is 0.5 A under crest factor 1 but 250 mA under
    // 2, so the label depends on both fields.
    for (const auto &c : cases) {
        form->ApplySetupRecord(Record({{42, c.cf}, {71, c.field}, {72, 2}}));
        for (const StatusLabels &labels : form->statusSets) {
            EXPECT_EQ(labels.CurrentRangeLab->text(), c.number) << c.cf << " " << c.field;
            EXPECT_EQ(labels.CurrentRangeUnitLab->text(), c.unit) << c.cf << " " << c.field;
        }
        // The stored index and the combo position are the field less one under both crest factors,
        // so field 12 gives 11.
        EXPECT_EQ(form->CurrentRangeIndex, c.field - 1);
        EXPECT_EQ(form->mainSet.CurrentRange->itemIndex(), c.field - 1);
    }
}

TEST_F(SetupReadout, DcModeNamesTheScreensVoltageAndCurrentRows)
{
    // With field 72 at 1 the rows take the DC names: meter item 0 is Vdc and item 4 is Idc, while
    // item 2 is still V+pk as in the eight-row test.
    form->ApplySetupRecord(Record({{72, 1}, {73, 0}, {74, 4}, {75, 2}}));
    EXPECT_EQ(form->ListCell(1, 1).toStdString(), "Vdc");
    EXPECT_EQ(form->ListCell(2, 1).toStdString(), "Idc");
    EXPECT_EQ(form->ListCell(3, 1).toStdString(), "V+pk");
}

} // namespace
