// Supply conformity marks: readings inside, on and outside each bound, header values that are no
// number, and a mark that stays broken.

#include "report/supply_marks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zem::SupplyCheck;

// Bounds are inclusive and follow the header value: 232.30 and 227.70 are 1 % either side of 230 V
// and conform, 232.31 does not; "60Hz" takes 59.4 to 60.6. The THD and crest cases give the same
// verdicts with an empty header as with a written one.
TEST(SupplyMarks, ReadingsAgainstEachBound)
{
    struct Case {
        SupplyCheck check;
        const char *header;
        double reading;
        bool conforms;
    } const cases[] = {
        {SupplyCheck::Voltage, "230V", 230.0, true},
        {SupplyCheck::Voltage, "230V", 232.30, true}, // on the bound: 1 % of 230 V
        {SupplyCheck::Voltage, "230V", 227.70, true},
        {SupplyCheck::Voltage, "230V", 232.31, false},
        {SupplyCheck::Voltage, "230 V", 227.69, false},
        {SupplyCheck::Voltage, " 115 ", 116.15, true},
        {SupplyCheck::Frequency, "60Hz", 60.6, true},
        {SupplyCheck::Frequency, "60Hz", 59.4, true},
        {SupplyCheck::Frequency, "60Hz", 60.61, false},
        {SupplyCheck::Frequency, "50 Hz", 49.49, false},
        {SupplyCheck::VoltageThd, "< 2% THC", 0.0, true},
        {SupplyCheck::VoltageThd, "", 2.0, true},
        {SupplyCheck::VoltageThd, "", 2.01, false},
        {SupplyCheck::VoltageCrest, "1.39 < Vcf < 1.49", 1.34, true},
        {SupplyCheck::VoltageCrest, "", 1.49, true},
        {SupplyCheck::VoltageCrest, "", 1.4142, true},
        {SupplyCheck::VoltageCrest, "", 1.3399, false},
        {SupplyCheck::VoltageCrest, "", 1.4901, false},
    };
    for (const Case &c : cases) {
        const zem::SupplyBound bound = zem::BoundOf(c.check, c.header);
        // Each header here gives a number, so the bound must be judged before a reading is tried.
        ASSERT_TRUE(bound.judged) << c.header;
        EXPECT_EQ(zem::Conforms(bound, c.reading), c.conforms) << c.header << " " << c.reading;
    }
}

// Ranges, unit words, an empty text and a value of 0 all leave the bound unjudged; the mark then
// stays NotJudged even after a reading, and why quotes the header as written.
TEST(SupplyMarks, HeaderValueThatIsNoNumberLeavesTheMarkGrey)
{
    struct Case {
        SupplyCheck check;
        const char *header;
        const char *why;
    } const cases[] = {
        {SupplyCheck::Voltage, "100-240V", "Test Voltage in the report header is not a number of V: \"100-240V\""},
        {SupplyCheck::Voltage, "", "Test Voltage in the report header is not a number of V: \"\""},
        {SupplyCheck::Voltage, "230 VAC", "Test Voltage in the report header is not a number of V: \"230 VAC\""},
        {SupplyCheck::Voltage, "0V", "Test Voltage in the report header is not a number of V: \"0V\""},
        {SupplyCheck::Frequency, "50/60Hz", "Test Frequency in the report header is not a number of Hz: \"50/60Hz\""},
    };
    for (const Case &c : cases) {
        const zem::SupplyBound bound = zem::BoundOf(c.check, c.header);
        EXPECT_FALSE(bound.judged) << c.header;
        zem::SupplyMark mark = zem::StartMark(bound);
        zem::TakeSupplyReading(mark, bound, 230.0, "230.00 V");
        EXPECT_EQ(mark.state, zem::MarkState::NotJudged) << c.header;
        EXPECT_EQ(mark.why, c.why);
        EXPECT_EQ(zem::MarkWord(mark.state), "n/a");
    }
}

// A mark goes from Waiting to Ok on the first conforming reading and to Broken on the first
// reading outside the bound; a reading with no number changes nothing, and a later good reading
// does not repair it.
TEST(SupplyMarks, BrokenMarkStaysBrokenUntilStartedAgain)
{
    const zem::SupplyBound bound = zem::BoundOf(SupplyCheck::Voltage, "230V");
    zem::SupplyMark mark = zem::StartMark(bound);
    EXPECT_EQ(mark.state, zem::MarkState::Waiting);
    zem::TakeSupplyReading(mark, bound, std::nullopt, "NAN"); // no number: no change
    EXPECT_EQ(mark.state, zem::MarkState::Waiting);
    zem::TakeSupplyReading(mark, bound, 230.1, "+230.10E+00");
    EXPECT_EQ(mark.state, zem::MarkState::Ok);
    EXPECT_EQ(zem::MarkWord(mark.state), "OK");
    zem::TakeSupplyReading(mark, bound, 233.0, "+233.00E+00");
    EXPECT_EQ(mark.state, zem::MarkState::Broken);
    EXPECT_EQ(zem::MarkWord(mark.state), "Out");
    zem::TakeSupplyReading(mark, bound, 230.0, "+230.00E+00");
    EXPECT_EQ(mark.state, zem::MarkState::Broken);
    // The reason quotes the field text of the reading, not the parsed number.
    EXPECT_EQ(mark.why, "Broken by the reading +233.00E+00");
    // StartMark returns a new Waiting mark; the broken one is not changed.
    EXPECT_EQ(zem::StartMark(bound).state, zem::MarkState::Waiting);
}

// Meter fields in mantissa-and-exponent form become doubles after surrounding blanks are trimmed;
// "NAN", empty text, a missing exponent or letters in either part give no value.
TEST(SupplyMarks, FieldValues)
{
    struct Case {
        const char *field;
        std::optional<double> value;
    } const cases[] = {
        {"+230.00E+00", 230.0},  {"+2.2000E-03", 0.0022},  {"-1.5E+03", -1500.0},
        {" +50.000E+00 ", 50.0}, {"NAN", std::nullopt},    {"", std::nullopt},
        {"+1.0E", std::nullopt}, {"1.0E+x", std::nullopt}, {"abcE+00", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> v = zem::FieldValue(c.field);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.field;
        if (v) {
            // The tolerance is relative: for 0.0022 it is 2.2e-15.
            EXPECT_NEAR(*v, *c.value, 1e-12 * std::fabs(*c.value)) << c.field;
        }
    }
}

} // namespace
