// Ratios as whole thousandths, exact to the last typed decimal.

#include "config/setting_table.h"

#include <gtest/gtest.h>

namespace {

TEST(RatioThousandths, CountsTheTypedDecimalsExactly)
{
    const struct {
        const char *text;
        int thousandths;
    } cases[] = {
        {"1.001", 1001},
        {"2.5", 2500},
        {"2.500", 2500},
        {"2.49", 2490},
        {"9999.999", 9999999},
        {"1.0009", 1000},
        {"5.", 5000},
        {".5", 500},
        {"+2.5", 2500},
        {"-1.5", -1500},
        {"0.5", 500},
        {"10000", 10000000},
        // No number: counts as 0, so it matches no ratio the meter takes.
        {"", 0},
        {".", 0},
        {"1.2.3", 0},
        {"2,5", 0},
        {"1E+3", 0},
        {" 2.5", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zem::RatioThousandths(c.text), c.thousandths) << c.text;
}

TEST(RatioThousandths, TheMeterTakesOneUpToButNotIncludingTenThousand)
{
    EXPECT_FALSE(zem::RatioInRange(999));
    EXPECT_TRUE(zem::RatioInRange(1000));
    EXPECT_TRUE(zem::RatioInRange(9999999));
    EXPECT_FALSE(zem::RatioInRange(10000000));
}

} // namespace
