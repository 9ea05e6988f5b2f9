#include "app/formats.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(Locale, CommaAllowedWhenDecimalIsCommaOrGroupIsDot)
{
    EXPECT_TRUE(zem::LocaleUsesComma(",", "."));  // German
    EXPECT_TRUE(zem::LocaleUsesComma(",", "\u00a0")); // French: comma with a non-breaking blank
    EXPECT_TRUE(zem::LocaleUsesComma("'", "."));
    EXPECT_FALSE(zem::LocaleUsesComma(".", ","));
    EXPECT_FALSE(zem::LocaleUsesComma(".", "'"));
}

TEST(Formats, FixedPointUsesDotWhateverTheCLocale)
{
    // Even a program that switched the C library to a comma locale must write "." into commands
    // and files.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may not exist on this machine; then nothing changes
    EXPECT_EQ(zem::FormatFixed(1.5, 3), "1.500");
    EXPECT_EQ(zem::FormatFixed(-0.25, 2), "-0.25");
    EXPECT_EQ(zem::FormatFixed(1234567.0, 0), "1234567");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Formats, DatesAndTimes)
{
    std::tm t{};
    t.tm_year = 2019 - 1900;
    t.tm_mon = 9;
    t.tm_mday = 4;
    t.tm_hour = 10;
    t.tm_min = 32;
    t.tm_sec = 1;
    EXPECT_EQ(zem::FormatDate(t), "10/04/2019");
    EXPECT_EQ(zem::FormatTime(t), "10:32:01");
    EXPECT_EQ(zem::FormatExeDate(t), "2019/10/04-10:32:01");
}

} // namespace
