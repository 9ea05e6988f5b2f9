#include "config/range_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zem::RangeKind;
constexpr int CF3 = 0;
constexpr int CF6 = 1;

const char *Name(RangeKind kind)
{
    return kind == RangeKind::Volt ? "Volt" : "Current";
}

TEST(RangeReply, ConvertsToTheCommandSpelling)
{
    struct Case {
        RangeKind kind;
        const char *reply;
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {RangeKind::Current, "1.000E+0", "1.000A", true},
        {RangeKind::Current, "500.0E-3", "500.0mA", true},
        {RangeKind::Current, "10.0000E+0", "10.0000A", true},
        {RangeKind::Volt, "150.0E+0", "150.0V", true},
        {RangeKind::Volt, "7.5E-3", "7.5V", true}, // voltage is always "V"
        {RangeKind::Volt, "", "", false},
        {RangeKind::Volt, "150.0", "", false},       // no "E": nothing to compare
        {RangeKind::Volt, "1,50E+0", "1,50", false}, // not digits and ".": no unit, no match
        {RangeKind::Current, "-1.0E+0", "-1.0", false},
        {RangeKind::Volt, "15.0E+0E", "15.0E+0", false}, // a stray "E" spoils the mantissa
        {RangeKind::Volt, "E+0", "", false},
        {RangeKind::Volt, "15.0VE+0", "15.0V", false}, // looks like the argument, yet cannot confirm
    };
    for (const Case &c : cases) {
        const zem::RangeReply r = zem::ConvertRangeReply(c.kind, c.reply);
        EXPECT_EQ(r.text, c.text) << c.reply;
        EXPECT_EQ(r.valid, c.valid) << c.reply;
        EXPECT_EQ(zem::RangeReplyConfirms(r, c.text), c.valid) << c.reply;
    }
    EXPECT_FALSE(zem::RangeReplyConfirms(zem::ConvertRangeReply(RangeKind::Volt, "150.0E+0"), ""));
}

TEST(RangeReply, AmpereSpellingsDifferByCrestFactor)
{
    const zem::RangeReply cf6 = zem::ConvertRangeReply(RangeKind::Current, "10.0000E+0");
    EXPECT_EQ(zem::FindRangeCommand(RangeKind::Current, CF6, cf6), 11);
    EXPECT_EQ(zem::FindRangeCommand(RangeKind::Current, CF3, cf6), -1);
    const zem::RangeReply cf3 = zem::ConvertRangeReply(RangeKind::Current, "10.000E+0");
    EXPECT_EQ(zem::FindRangeCommand(RangeKind::Current, CF3, cf3), 10);
    EXPECT_EQ(zem::FindRangeCommand(RangeKind::Current, CF6, cf3), -1);
    EXPECT_EQ(zem::FindRangeCommand(RangeKind::Volt, CF3, zem::ConvertRangeReply(RangeKind::Volt, "15.0VE+0")), -1);
}

// The indicator the range routines derive from a reply, and the one the numeric readings give, must
// be the table's number, whichever way the range became known.
TEST(RangeIndicator, EveryRangeReadsAsTheTableSays)
{
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        for (int cf : {CF3, CF6}) {
            for (int index = 0; index < zem::RangeCount(kind); ++index) {
                const zem::RangeSpelling &entry = *zem::RangeEntry(kind, cf, index);
                std::string unit = kind == RangeKind::Volt ? "V" : std::string(zem::CurrentRangeUnit(cf, index));
                if (kind == RangeKind::Current && index == zem::HalfAmpRangeIndex(cf))
                    unit = "A";
                const zem::RangeIndicator expected{std::string(entry.number), unit};
                SCOPED_TRACE(std::string(Name(kind)) + " CF" + (cf == CF6 ? "6 " : "3 ") + std::string(entry.command));

                // The meter's reply: the command's number with E+0, or E-3 for mA.
                std::string command(entry.command);
                const bool milli = command.ends_with("mA");
                std::string reply = command.substr(0, command.size() - (milli ? 2 : 1)) + (milli ? "E-3" : "E+0");
                const zem::RangeReply r = zem::ConvertRangeReply(kind, reply);
                EXPECT_TRUE(zem::RangeReplyConfirms(r, entry.command));
                EXPECT_EQ(zem::FindRangeCommand(kind, cf, r), index);
                EXPECT_EQ(zem::ConfirmedRangeIndicator(kind, cf, index, r), expected);

                const auto reading = zem::DecodeRangeReading(kind, cf, entry.reading);
                ASSERT_TRUE(reading.has_value());
                EXPECT_EQ(reading->index, index);
                EXPECT_EQ(reading->indicator, expected);
            }
        }
    }
}

TEST(RangeReading, OddTextsGiveTheFirstRange)
{
    struct Case {
        RangeKind kind;
        int cf;
        const char *text;
        int index;
        const char *number; // nullptr: the indicator stays as it is
        const char *unit;
    };
    const Case cases[] = {
        {RangeKind::Volt, CF3, "150.00 V", 3, "150", "V"},     // integer under CF3
        {RangeKind::Volt, CF6, "75.000 V", 3, "75", "V"},      // shortest decimal under CF6
        {RangeKind::Current, CF6, "500.00 mA", 7, "0.5", "A"}, // the 500 mA range
        {RangeKind::Current, CF3, "200.00 mA", 5, "200", "mA"},
        {RangeKind::Current, CF3, "10.0000 A", 0, "10", "mA"}, // CF6's spelling: no CF3 label, unit of range 0
        {RangeKind::Volt, CF3, "7.5000 V", 0, "7", "V"},       // no label: the number still shows
        {RangeKind::Volt, CF6, "7.5 V", 0, "7.5", "V"},        // the label needs every decimal
        {RangeKind::Volt, CF3, "Error", 0, nullptr, nullptr},  // no number before a blank
        {RangeKind::Volt, CF3, "-15.000 V", 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const auto reading = zem::DecodeRangeReading(c.kind, c.cf, c.text);
        ASSERT_TRUE(reading.has_value()) << c.text;
        EXPECT_EQ(reading->index, c.index) << c.text;
        if (c.number == nullptr) {
            EXPECT_FALSE(reading->indicator.has_value()) << c.text;
        } else {
            const zem::RangeIndicator expected{c.number, c.unit};
            EXPECT_EQ(reading->indicator, expected) << c.text;
        }
    }
    EXPECT_FALSE(zem::DecodeRangeReading(RangeKind::Volt, CF3, "").has_value());
}

TEST(RangeConfig, ArgumentListsTheTickedAndTheFixedRanges)
{
    struct Case {
        RangeKind kind;
        int cf;
        std::vector<int> ticks;
        const char *argument;
    };
    const Case cases[] = {
        {RangeKind::Volt, CF3, {1, 0, 1, 0, 0, 1}, "15.0V,60.0V,600.0V"},
        {RangeKind::Volt, CF3, {1, 0, 1, 0, 1, 1}, "15.0V,60.0V,300.0V,600.0V"},
        {RangeKind::Volt, CF3, {1, 1, 1, 1, 1, 1}, "ALL"},
        {RangeKind::Volt, CF6, {0, 0, 0, 0, 0, 0}, "300.0V"},
        {RangeKind::Volt, CF3, {1, 1, 1, 1, 1, 0}, "15.0V,30.0V,60.0V,150.0V,300.0V,600.0V"},
        {RangeKind::Current, CF6, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "2.5mA,100.0mA,10.0000A"},
        {RangeKind::Current, CF3, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1}, "200.0mA,500.0mA,1.000A,20.000A"},
        {RangeKind::Current, CF6, std::vector<int>(12, 1), "ALL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::RangeConfigArgument(c.kind, c.cf, c.ticks), c.argument) << c.argument;
}

// A reply confirms the configuration only when the meter enables exactly the ranges sent: a meter
// that refused the list keeps its old one, larger or smaller, and says so in its reply.
TEST(RangeConfig, AReplyConfirmsOnlyTheRangesSent)
{
    struct Case {
        RangeKind kind;
        const char *argument;
        const char *reply;
        std::vector<int> enabled; // by range index
        bool confirms;
    };
    const char *four = "15.0V,60.0V,300.0V,600.0V";
    const std::vector<int> fourOn{1, 0, 1, 0, 1, 1};
    const std::vector<int> all(6, 1);
    const Case cases[] = {
        {RangeKind::Volt, "ALL", "ALL", all, true},
        {RangeKind::Volt, "ALL", " all\r\n", all, true},
        {RangeKind::Volt, "ALL", "AL L", all, false},
        {RangeKind::Volt, "ALL", "15.0E+0,600.0E+0", all, false},
        {RangeKind::Volt, four, "", fourOn, false},
        {RangeKind::Volt, four, "15.0E+0,60.0E+0,300.0E+0,600.0E+0", fourOn, true},
        // A meter that kept a larger list, or took fewer ranges, refused the change.
        {RangeKind::Volt, four, "15.0E+0,30.0E+0,60.0E+0,300.0E+0,600.0E+0", fourOn, false},
        {RangeKind::Volt, four, "15.0E+0,30.0E+0,60.0E+0,150.0E+0,300.0E+0,600.0E+0", fourOn, false},
        {RangeKind::Volt, four, "ALL", fourOn, false},
        {RangeKind::Volt, four, "15.0E+0,300.0E+0,600.0E+0", fourOn, false},
        // The same four ranges named by other ranges' spellings, garbled or unknown fields: no.
        {RangeKind::Volt, four, "15.0E+0,6x.0E+0,300.0E+0,600.0E+0", fourOn, false},
        {RangeKind::Volt, four, "15.0E+0,60.0,300.0E+0,600.0E+0", fourOn, false},
        {RangeKind::Volt, four, "15.0E+0,61.0E+0,300.0E+0,600.0E+0", fourOn, false},
        {RangeKind::Volt, "15.0V,600.0V", "15.0E+0,600.0E+0,", {1, 0, 0, 0, 0, 1}, false},
        // The unit of a current field comes from the sign right after its "E".
        {RangeKind::Current,
         "500.0mA,1.000A",
         "200.0E-3,500.0E-3,1.000E+0,20.000E+0",
         {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1},
         true},
        {RangeKind::Current,
         "500.0mA,1.000A",
         "200.0E-3,500.0E+3,1.000E+0,20.000E+0",
         {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1},
         false},
        {RangeKind::Current,
         "500.0mA,1.000A",
         "200.0E-3,500.0E+3-,1.000E+0,20.000E+0",
         {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1},
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::RangeConfigReplyConfirms(c.kind, CF3, c.argument, c.reply, c.enabled), c.confirms) << c.reply;
    // The spellings of the crest factor in use decide what counts.
    const std::vector<int> some{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_FALSE(zem::RangeConfigReplyConfirms(RangeKind::Current, CF6, "1.0000A,5.0000A", "1.000E+0,5.000E+0", some));
    EXPECT_TRUE(zem::RangeConfigReplyConfirms(RangeKind::Current, CF6, "1.0000A,5.0000A", "1.0000E+0,5.0000E+0", some));
}

TEST(RangeLists, SkippedRangesLeaveGapsBetweenItemAndIndex)
{
    const std::vector<int> on{1, 0, 1, 0, 0, 1};
    const auto all = zem::RangeListItems(RangeKind::Volt, CF3, false, on);
    EXPECT_EQ(all, (std::vector<std::string>{"15V", "30V", "60V", "150V", "300V", "600V"}));
    const auto some = zem::RangeListItems(RangeKind::Volt, CF3, true, on);
    ASSERT_EQ(some, (std::vector<std::string>{"15V", "60V", "600V"}));

    struct Case {
        int item;
        int index;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 5}})
        EXPECT_EQ(zem::RangeIndexOfListItem(RangeKind::Volt, CF3, some, c.item), c.index) << c.item;
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 5}})
        EXPECT_EQ(zem::ListItemOfRangeIndex(RangeKind::Volt, CF3, some, c.index), c.item) << c.index;
    EXPECT_EQ(zem::RangeIndexOfListItem(RangeKind::Volt, CF3, some, 3), 0);  // past the list
    EXPECT_EQ(zem::RangeIndexOfListItem(RangeKind::Volt, CF3, some, -1), 0); // nothing selected
    EXPECT_EQ(zem::ListItemOfRangeIndex(RangeKind::Volt, CF3, some, 1), 0);  // 30V is skipped
    EXPECT_EQ(zem::ListItemOfRangeIndex(RangeKind::Volt, CF3, some, 6), 0);

    // Captions of the other crest factor match by spelling, not by position.
    EXPECT_EQ(zem::RangeIndexOfListItem(RangeKind::Volt, CF6, some, 1), 0); // no "60V" under CF6
    EXPECT_EQ(zem::RangeIndexOfListItem(RangeKind::Volt, CF6, some, 0), 1); // "15V" is CF6's range 1

    const std::vector<int> current{0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(zem::RangeListItems(RangeKind::Current, CF6, true, current),
              (std::vector<std::string>{"100mA", "0.5A", "10A"}));
}

} // namespace
