// The integrator's set-time limits and the timer argument.

#include "integrator/integ_rules.h"

#include <gtest/gtest.h>

namespace {

using zem::SetTimeField;

// A case is accepted only when SetTimeValue parses the text and the parsed number is within its
// field's limit, so "0059" passes as 59 minutes, while "60" for minutes or seconds is refused.
TEST(IntegSetTime, TakesWholeNumbersUpToEachFieldsLimit)
{
    const struct {
        SetTimeField field;
        const char *text;
        bool accepted;
    } cases[] = {
        {SetTimeField::Hours, "0", true},      {SetTimeField::Hours, "9999", true},
        {SetTimeField::Hours, "10000", false}, {SetTimeField::Minutes, "59", true},
        {SetTimeField::Minutes, "60", false},  {SetTimeField::Minutes, "0059", true},
        {SetTimeField::Seconds, "60", false},  {SetTimeField::Seconds, "99", false},
        {SetTimeField::Seconds, "", false},    {SetTimeField::Seconds, "-1", false},
        {SetTimeField::Minutes, "5 ", false},  {SetTimeField::Hours, "1.5", false},
    };
    for (const auto &c : cases) {
        int value = -1;
        // The && skips the range check whenever parsing fails, so the -1 start value is never
        // judged.
        EXPECT_EQ(zem::SetTimeValue(c.text, value) && zem::SetTimeInRange(c.field, value), c.accepted) << c.text;
    }
    // The warnings are compared byte for byte, including the doubled blanks and doubled
    // apostrophes; the limits are 10000 hours and 60 for minutes and seconds.
    EXPECT_EQ(zem::SetTimeRangeWarning(SetTimeField::Hours), " ''HH'' over  range!  0 <= HH  < 10000 !");
    EXPECT_EQ(zem::SetTimeRangeWarning(SetTimeField::Minutes), " ''MM'' over  range!  0 <= MM  < 60 !");
    EXPECT_EQ(zem::SetTimeRangeWarning(SetTimeField::Seconds), " ''SS'' over  range!  0 <= SS  < 60 !");
}

TEST(IntegSetTime, TheTimerArgumentHasNoLeadingZeros)
{
    int hours = 0, minutes = 0, seconds = 0;
    ASSERT_TRUE(zem::SetTimeValue("0001", hours));
    ASSERT_TRUE(zem::SetTimeValue("030", minutes));
    ASSERT_TRUE(zem::SetTimeValue("00", seconds));
    // Parsing drops the leading zeros of "0001", "030" and "00", so the argument is 1, 30 and 0
    // joined by commas.
    EXPECT_EQ(zem::IntegTimerArgument(hours, minutes, seconds), "1,30,0");
    // 1 h 30 min is 1×3600 + 30×60 = 5400 seconds.
    EXPECT_EQ(zem::IntegSetTimeSeconds(hours, minutes, seconds), 5400U);
    // The largest accepted set time is 9999×3600 + 59×60 + 59 = 35999999 seconds.
    EXPECT_EQ(zem::IntegSetTimeSeconds(9999, 59, 59), 35999999U);
}

} // namespace
