#include "report/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default temperature text as the report files have always held it.
const std::string kTemperatureBytes = "\x32\x33\xA2\x58\x43\x20\xA1\xD3\x33\xA2\x58\x43";
const std::string kTemperatureText = "23\xC2\xB0"
                                     "C \xC2\xB1"
                                     "3\xC2\xB0"
                                     "C"; // 23°C ±3°C

TEST(ReportText, DefaultTemperatureReadsAsDegreesAndGoesBackToItsBytes)
{
    EXPECT_EQ(zem::DecodeReportText(kTemperatureBytes), kTemperatureText);
    EXPECT_EQ(zem::EncodeReportText(kTemperatureText), kTemperatureBytes);
}

TEST(ReportText, TextsCodePage950CannotHoldStayUtf8AndReadBack)
{
    for (const std::string &text : {std::string("M\xC3\xBCller GmbH"), // Müller: no ü in code page 950
                                    std::string("plain ASCII"), std::string("\xE2\x82\xAC 5")}) {
        const std::string bytes = zem::EncodeReportText(text);
        EXPECT_EQ(zem::DecodeReportText(bytes), text) << text;
    }
    EXPECT_EQ(zem::EncodeReportText("M\xC3\xBCller"), "M\xC3\xBCller");
}

TEST(ReportText, BytesOfNeitherCodePageKeepWhatCanBeKept)
{
    // 0xFF starts no character of either code page; the degree sign after it still reads.
    EXPECT_EQ(zem::DecodeReportText("a\xFF"
                                    "b\xA2\x58"),
              "a\xEF\xBF\xBD"
              "b\xC2\xB0");
    EXPECT_FALSE(zem::IsValidUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(zem::IsValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_TRUE(zem::IsValidUtf8(kTemperatureText));
}

} // namespace
