/*
 * Checks the report's pure rules against tables of cases: turning a limit's value and unit cells
 * into a present flag with a value and power-of-ten exponent, judging a row's readings against its
 * limits, the overall status, and the texts, test clock, interval and power-chart plans built from
 * them. Limits and readings are compared as quantities, value times ten to exp, so prefixes never
 * decide a verdict. Most tests loop over a case table under SCOPED_TRACE, so a failing expectation
 * names its case.
 */
#include "report/test_rules.h"

#include <gtest/gtest.h>

#include <string>

using zem::Limit;
using zem::LimitCells;
using zem::Reading;
using zem::RowLimits;
using zem::RowReadings;
using zem::Verdict;

namespace {

// Builds a present limit; L(500, -3) stands for 500 × 10^-3 = 0.5 of the row's base unit.
Limit L(double value, int exp)
{
    return Limit{true, value, exp};
}
// Value-initialised, so present is false and value and exp are zero: no limit on that side.
const Limit kNone{};
// Builds a reading in the same value-and-exponent form as a limit.
Reading R(double value, int exp)
{
    return Reading{value, exp};
}

TEST(TestRules, LimitFromItsCells)
{
    // row picks which row's unit rules apply to the cells; present, value and exp are the expected
    // result.
    struct Case {
        int row;
        LimitCells cells;
        bool present;
        double value;
        int exp;
    };
    // A prefix moves into exp instead of scaling the value, so "500.0000" "mW" stays 500 with exp
    // -3. Either cell reading n/a, exponent notation, an empty value or a second decimal point all
    // give no limit.
    const Case cases[] = {
        {1, {"0.5000", "W"}, true, 0.5, 0},
        {1, {"500.0000", "mW"}, true, 500.0, -3},
        {1, {"2", "kW"}, true, 2.0, 3},
        {1, {"1", "TW"}, true, 1.0, 12},
        {2, {"230", "V"}, true, 230.0, 0},
        {2, {"1.5", "kV"}, true, 1.5, 3},
        {3, {"20", "mA"}, true, 20.0, -3},
        {3, {"1", "GA"}, true, 1.0, 9},
        {4, {"50.5", "Hz"}, true, 50.5, 0},
        {5, {"0.9", ""}, true, 0.9, 0},
        {8, {"3", "%"}, true, 3.0, 0},
        {9, {"0.25", "S"}, true, 0.25, 0},
        {1, {"n/a", "n/a"}, false, 0, 0},
        {1, {"0.5000", "n/a"}, false, 0, 0},
        {1, {"n/a", "W"}, false, 0, 0},
        // A value that is not a number (a hand-edited file) is no limit rather than 0 or an abort.
        {1, {"abc", "W"}, false, 0, 0},
        {2, {"1e3", "V"}, false, 0, 0},
        {2, {"", "V"}, false, 0, 0},
        {4, {"1.2.3", "Hz"}, false, 0, 0},
    };
    for (const Case &c : cases) {
        const Limit limit = zem::ParseLimit(c.row, c.cells);
        // The trace is set after parsing, but it still covers every expectation below it.
        SCOPED_TRACE("row " + std::to_string(c.row) + " '" + c.cells.value + "' '" + c.cells.unit + "'");
        EXPECT_EQ(limit.present, c.present);
        // An absent limit must come back with value 0 and exp 0, with nothing left over from a
        // parse that failed.
        EXPECT_DOUBLE_EQ(limit.value, c.value);
        EXPECT_EQ(limit.exp, c.exp);
    }
}

TEST(TestRules, PrefixCountsOnlyForPowerVoltageAndCurrent)
{
    // As the cases show, a prefix counts only on rows 1 to 3 and only with the row's own base
    // unit; kHz on row 4 and mS on row 9 both give 0.
    EXPECT_EQ(zem::LimitUnitExp(1, "MW"), 6);
    EXPECT_EQ(zem::LimitUnitExp(1, "GW"), 9);
    EXPECT_EQ(zem::LimitUnitExp(3, "MA"), 6);
    EXPECT_EQ(zem::LimitUnitExp(2, "TV"), 12);
    EXPECT_EQ(zem::LimitUnitExp(4, "kHz"), 0);
    EXPECT_EQ(zem::LimitUnitExp(9, "mS"), 0);
    EXPECT_EQ(zem::LimitUnitExp(1, "mA"), 0); // another row's unit says nothing about watts
}

TEST(TestRules, VerdictOfARow)
{
    // The readings are, in order, average, maximum and minimum, as the named cases show.
    struct Case {
        const char *what;
        RowLimits limits;
        RowReadings readings;
        Verdict expected;
    };
    // Both limits are exclusive: the average or maximum equal to the max fails, and the average or
    // minimum equal to the min fails. With neither limit the row is NotApplicable. Worked example:
    // 600 × 10^-3 = 0.6 lies above a max of 0.5 × 10^0, so that row fails. The trailing false in
    // RowReadings marks readings that are no number. The row then fails whenever a limit is
    // present, even though 0 would sit below a max of 1.0 or above a min of -1.0.
    const Case cases[] = {
        {"no limits", {kNone, kNone}, {R(1, 0), R(1, 0), R(1, 0)}, Verdict::NotApplicable},
        {"below max", {L(1.0, 0), kNone}, {R(0.9, 0), R(0.95, 0), R(0.8, 0)}, Verdict::Pass},
        {"average below, maximum above", {L(1.0, 0), kNone}, {R(0.9, 0), R(1.2, 0), R(0.8, 0)}, Verdict::Fail},
        {"average equal to max", {L(1.0, 0), kNone}, {R(1.0, 0), R(0.9, 0), R(0.9, 0)}, Verdict::Fail},
        {"maximum equal to max", {L(1.0, 0), kNone}, {R(0.9, 0), R(1.0, 0), R(0.9, 0)}, Verdict::Fail},
        {"above min", {kNone, L(100, -3)}, {R(300, -3), R(400, -3), R(200, -3)}, Verdict::Pass},
        {"minimum equal to min", {kNone, L(100, -3)}, {R(300, -3), R(400, -3), R(100, -3)}, Verdict::Fail},
        {"average below min", {kNone, L(100, -3)}, {R(90, -3), R(400, -3), R(200, -3)}, Verdict::Fail},
        {"inside both", {L(1.0, 0), L(100, -3)}, {R(300, -3), R(400, -3), R(200, -3)}, Verdict::Pass},
        {"max passes, min fails", {L(1.0, 0), L(250, -3)}, {R(300, -3), R(400, -3), R(200, -3)}, Verdict::Fail},
        {"min passes, max fails", {L(350, -3), L(100, -3)}, {R(300, -3), R(400, -3), R(200, -3)}, Verdict::Fail},
        // Limits and readings in different prefixes compare as quantities.
        {"600 mW above a 0.5 W max", {L(0.5, 0), kNone}, {R(600, -3), R(700, -3), R(500, -3)}, Verdict::Fail},
        {"0.3 W below a 500 mW max", {L(500, -3), kNone}, {R(0.3001, 0), R(0.3004, 0), R(0.2998, 0)}, Verdict::Pass},
        {"500 mW equal to a 0.5 W max", {L(0.5, 0), kNone}, {R(400, -3), R(500, -3), R(300, -3)}, Verdict::Fail},
        {"0.3 W above a 100 mW min", {kNone, L(100, -3)}, {R(0.3, 0), R(0.3, 0), R(0.2998, 0)}, Verdict::Pass},
        {"90 mW below a 0.1 W min", {kNone, L(0.1, 0)}, {R(300, -3), R(400, -3), R(90, -3)}, Verdict::Fail},
        {"1 kW above a 999 W max", {L(999, 0), kNone}, {R(1.0, 3), R(1.0, 3), R(1.0, 3)}, Verdict::Fail},
        {"999 W below a 1 kW max", {L(1.0, 3), kNone}, {R(999, 0), R(999, 0), R(998, 0)}, Verdict::Pass},
        {"volts inside", {L(250, 0), L(200, 0)}, {R(230, 0), R(231, 0), R(229, 0)}, Verdict::Pass},
        {"interval too slow", {L(0.5, 0), kNone}, {R(0.12, 0), R(0.6, 0), R(0.1, 0)}, Verdict::Fail},
        {"interval inside", {L(0.5, 0), L(0.01, 0)}, {R(0.12, 0), R(0.2, 0), R(0.1, 0)}, Verdict::Pass},
        // A limit of 0 mW: any positive power lies above it, and a reading of exactly 0 equals it.
        {"zero max limit", {L(0.0, -3), kNone}, {R(0.3, 0), R(0.3, 0), R(0.3, 0)}, Verdict::Fail},
        {"zero reading, zero min", {kNone, L(0.0, -3)}, {R(0, 0), R(0, 0), R(0, 0)}, Verdict::Fail},
        {"negative power factor", {kNone, L(0.5, 0)}, {R(-0.9, 0), R(-0.8, 0), R(-0.95, 0)}, Verdict::Fail},
        // No number in the whole test (harmonics off, no load current, a meter answering NAN, no
        // reply at all): the zeros left in the arrays are no reading, on either side.
        {"no reading, max only", {L(1.0, 0), kNone}, {R(0, 0), R(0, 0), R(0, 0), false}, Verdict::Fail},
        {"no reading, min only", {kNone, L(-1.0, 0)}, {R(0, 0), R(0, 0), R(0, 0), false}, Verdict::Fail},
        {"no reading, both", {L(1.0, 0), L(-1.0, 0)}, {R(0, 0), R(0, 0), R(0, 0), false}, Verdict::Fail},
        {"no reading, no limit", {kNone, kNone}, {R(0, 0), R(0, 0), R(0, 0), false}, Verdict::NotApplicable},
        // A limit typed in another prefix than the readings, each side alone.
        {"max in W, readings in mW", {L(0.5, 0), kNone}, {R(450, -3), R(499, -3), R(400, -3)}, Verdict::Pass},
        {"min in mA, readings in A", {kNone, L(900, -3)}, {R(1.0, 0), R(1.1, 0), R(0.9, 0)}, Verdict::Fail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A single row's verdict depends only on its two limits and its readings.
        EXPECT_EQ(zem::JudgeRow(c.limits, c.readings), c.expected);
    }
}

TEST(TestRules, TestStatusFailsWhenAnyRowFails)
{
    // Index 0 is left out of the judgement, so only rows 1 to 9 count.
    std::array<Verdict, 10> rows{};
    rows.fill(Verdict::NotApplicable);
    // A report where every row is n/a still reads Pass; only a Fail in rows 1 to 9 turns it.
    EXPECT_EQ(zem::TestStatusText(rows), "Pass"); // all nine n/a
    rows[1] = Verdict::Pass;
    rows[9] = Verdict::Pass;
    EXPECT_EQ(zem::TestStatusText(rows), "Pass");
    rows[9] = Verdict::Fail;
    EXPECT_EQ(zem::TestStatusText(rows), "Fail");
    rows[9] = Verdict::Pass;
    rows[0] = Verdict::Fail; // index 0 is no row
    EXPECT_EQ(zem::TestStatusText(rows), "Pass");
    // VerdictText gives the cell text for one row, with n/a for a row that has no limits.
    EXPECT_EQ(zem::VerdictText(Verdict::Pass), "Pass");
    EXPECT_EQ(zem::VerdictText(Verdict::Fail), "Fail");
    EXPECT_EQ(zem::VerdictText(Verdict::NotApplicable), "n/a");
}

TEST(TestRules, LimitTexts)
{
    // The value and unit are joined by one space. An empty unit or an n/a unit leaves the value
    // alone, and an n/a value gives n/a.
    EXPECT_EQ(zem::LimitText(1, {"0.5000", "W"}), "0.5000 W");
    EXPECT_EQ(zem::LimitText(8, {"3.0000", "%"}), "3.0000 %");
    EXPECT_EQ(zem::LimitText(9, {"0.5000", "S"}), "0.5000 S");
    EXPECT_EQ(zem::LimitText(5, {"0.9000", ""}), "0.9000");
    EXPECT_EQ(zem::LimitText(7, {"2.0000", "n/a"}), "2.0000");
    EXPECT_EQ(zem::LimitText(2, {"n/a", "n/a"}), "n/a");

    // The power range is written as min<Power<max. A side whose text is n/a is dropped, and with
    // both sides dropped the text is empty.
    EXPECT_EQ(zem::PowerLimitText("1.0000 W", "0.0000 mW"), "0.0000 mW<Power<1.0000 W");
    EXPECT_EQ(zem::PowerLimitText("1.0000 W", "n/a"), "Power<1.0000 W");
    EXPECT_EQ(zem::PowerLimitText("n/a", "200.0000 mW"), "200.0000 mW<Power");
    EXPECT_EQ(zem::PowerLimitText("n/a", "n/a"), "");
}

TEST(TestRules, TestClockFromTheStopTime)
{
    // h, m and s are the stop-time fields as typed; method selects the test method.
    struct Case {
        const char *h, *m, *s;
        int method;
        std::uint32_t stop;
        int every;
        std::uint32_t stableAt;
    };
    // Empty fields count as 0, so "1", "", "5" is 3600 + 5 = 3605 s. The label spacing fits stop /
    // 4 rounded down, at least 1 (3605 → 901, 2 → 1). For method 1 the stable point fits stop / 3
    // rounded down, at least 1 (900 → 300, 9 → 3); method 0 gives 0.
    const Case cases[] = {
        {"0", "20", "00", 0, 1200, 300, 0}, {"0", "15", "00", 1, 900, 225, 300},
        {"0", "0", "2", 1, 2, 1, 1},        {"0", "0", "3", 1, 3, 1, 1},
        {"0", "0", "4", 1, 4, 1, 1},        {"0", "0", "9", 1, 9, 2, 3},
        {"", "", "", 0, 0, 1, 0},           {"", "", "", 1, 0, 1, 1},
        {"1", "", "5", 0, 3605, 901, 0},    {"9999", "59", "59", 1, 35999999, 8999999, 11999999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.h) + ":" + c.m + ":" + c.s);
        const zem::TestClockPlan plan = zem::PlanTestClock(c.h, c.m, c.s, c.method);
        EXPECT_EQ(plan.stopSeconds, c.stop);
        EXPECT_EQ(plan.chartLabelEvery, c.every);
        EXPECT_EQ(plan.stableAt, c.stableAt);
    }
    // Hours are padded to four digits, and 9999:59:59 = 35999999 s is the largest stop the fields
    // allow.
    EXPECT_EQ(zem::TestTimeText(1200), "0000:20:00");
    EXPECT_EQ(zem::TestTimeText(0), "0000:00:00");
    EXPECT_EQ(zem::TestTimeText(35999999), "9999:59:59");
    EXPECT_EQ(zem::TestTimeText(3661), "0001:01:01");
}

// The labelled points of a 20-minute test: seconds 1, 300, 600, 900 and the last one.
TEST(TestRules, ChartLabelsOfATwentyMinuteTest)
{
    // 20 minutes gives stopSeconds 1200 and chartLabelEvery 300.
    const zem::TestClockPlan plan = zem::PlanTestClock("0", "20", "0", 0);
    int count = 0;
    std::vector<std::uint32_t> labelled;
    // count and second advance together here, one power point per second.
    for (std::uint32_t second = 1; second <= plan.stopSeconds; ++second) {
        ++count;
        const bool measuring = second != plan.stopSeconds; // the last point follows Stop
        // The first point, each 300th count and the final point after Stop are labelled.
        if (zem::PowerPointLabelled(count, plan.chartLabelEvery, second, measuring))
            labelled.push_back(second);
    }
    EXPECT_EQ(labelled, (std::vector<std::uint32_t>{1, 300, 600, 900, 1200}));
}

TEST(TestRules, ResultInterval)
{
    struct Case {
        std::uint32_t sent, reply;
        double value;
        const char *text;
    };
    // The value is (reply - sent) ms / 1000, and the text keeps five significant digits before "
    // S". The last case wraps in unsigned 32-bit arithmetic: 0x100 + 0x64 = 356 ms → 0.356.
    const Case cases[] = {
        {1000, 1123, 0.123, "0.1230 S"},
        {0, 9999, 9.999, "9.9990 S"},
        {0, 10000, 10.0, "10.000 S"},
        {0, 99999, 99.999, "99.999 S"},
        {0, 100000, 100.0, "100.00 S"},
        {0, 1000000, 1000.0, "1000.0 S"},
        {0xFFFFFF00u, 0x00000064u, 0.356, "0.3560 S"}, // across the tick counter's wrap
    };
    for (const Case &c : cases) {
        const zem::IntervalReading r = zem::MeasureInterval(c.sent, c.reply);
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
}

zem::IntervalReading Iv(double seconds)
{
    // Adding 0.5 before truncating rounds to the nearest millisecond, so 0.15 s becomes 150 ticks
    // despite floating-point error.
    return zem::MeasureInterval(0, static_cast<std::uint32_t>(seconds * 1000 + 0.5));
}

TEST(TestRules, IntervalTrackingByMethod)
{
    // Average: the first interval starts the extremes, later ones move them.
    zem::IntervalTrack avg;
    // Method 0: every interval moves the extremes, starting from the first.
    zem::TrackInterval(avg, Iv(0.2), 0, false);
    zem::TrackInterval(avg, Iv(0.3), 0, false);
    zem::TrackInterval(avg, Iv(0.1), 0, false);
    EXPECT_DOUBLE_EQ(avg.value, 0.1);
    EXPECT_EQ(avg.maxText, "0.3000 S");
    EXPECT_EQ(avg.minText, "0.1000 S");

    // Sampling: the waiting phase moves nothing; the stable phase restarts once from its first one.
    zem::IntervalTrack s;
    // Method 1 outside the stable phase: only the first interval sets max and min, so 0.9 and 0.01
    // leave both at 0.2.
    zem::TrackInterval(s, Iv(0.2), 1, false);
    zem::TrackInterval(s, Iv(0.9), 1, false);
    zem::TrackInterval(s, Iv(0.01), 1, false);
    EXPECT_EQ(s.maxText, "0.2000 S");
    EXPECT_EQ(s.minText, "0.2000 S");
    // Clearing stableSeen makes the next stable interval replace both extremes rather than extend
    // the waiting phase's 0.2.
    s.stableSeen = false; // the stable phase begins
    zem::TrackInterval(s, Iv(0.15), 1, true);
    EXPECT_EQ(s.maxText, "0.1500 S");
    EXPECT_EQ(s.minText, "0.1500 S");
    zem::TrackInterval(s, Iv(0.25), 1, true);
    zem::TrackInterval(s, Iv(0.12), 1, true);
    EXPECT_EQ(s.maxText, "0.2500 S");
    EXPECT_EQ(s.minText, "0.1200 S");
    EXPECT_DOUBLE_EQ(s.value, 0.12);
}

TEST(TestRules, PowerChartPointsAndTitle)
{
    // Every point in watts: one series never mixes prefixes.
    EXPECT_DOUBLE_EQ(zem::PowerPointValue(R(300.12345, -3)), 0.3001);
    EXPECT_DOUBLE_EQ(zem::PowerPointValue(R(1.5, 3)), 1500.0);
    EXPECT_DOUBLE_EQ(zem::PowerPointValue(R(0.75, 0)), 0.75);
    EXPECT_DOUBLE_EQ(zem::PowerPointValue(R(500, -6)), 0.0005);
    EXPECT_DOUBLE_EQ(zem::PowerPointValue(R(2.5, 6)), 2.5e6);
}

TEST(TestRules, PowerAxisFromTheLimits)
{
    // presentMin is the third argument PlanPowerAxis takes; an empty optional means that axis end
    // is left unset.
    struct Case {
        const char *what;
        Limit max, min;
        double presentMin;
        bool autoScale, unchanged;
        std::optional<double> minimum, maximum;
    };
    // Zero limits count as none, and limits are converted to watts before comparing. When the max
    // lies below the min, only the maximum is set: 0.1 W against 1 W keeps 0.1. A present minimum
    // above both limits still leaves both ends set.
    const Case cases[] = {
        {"no limits", kNone, kNone, 0, true, false, {}, {}},
        {"zero limits count as none", L(0, 0), L(0, -3), 0, true, false, {}, {}},
        {"500 mW and 100 mW", L(500, -3), L(100, -3), 0, false, false, 0.1, 0.5},
        {"only a min of 200 mW", kNone, L(200, -3), 0, false, false, 0.2, {}},
        {"only a max of 1 W", L(1, 0), kNone, 0, false, false, {}, 1.0},
        {"max below min, smaller prefix", L(100, -3), L(1, 0), 0, false, false, {}, 0.1},
        // Limits in other prefixes, in watts as the points are.
        {"2 kW and 300 W", L(2, 3), L(300, 0), 0, false, false, 300.0, 2000.0},
        {"only a max of 500 uW", L(500, -6), kNone, 0, false, false, {}, 0.0005},
        {"max below min, larger prefix", L(2, 0), L(3, 3), 0, false, false, {}, 2.0},
        {"both below the present minimum", L(2, 0), L(1, 0), 5, false, false, 1.0, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const zem::PowerAxisPlan plan = zem::PlanPowerAxis(c.max, c.min, c.presentMin);
        EXPECT_EQ(plan.autoScale, c.autoScale);
        EXPECT_EQ(plan.unchanged, c.unchanged);
        // ASSERT stops before *plan.minimum could dereference an empty optional; it ends the whole
        // test, not only this case.
        ASSERT_EQ(plan.minimum.has_value(), c.minimum.has_value());
        ASSERT_EQ(plan.maximum.has_value(), c.maximum.has_value());
        if (c.minimum) {
            EXPECT_DOUBLE_EQ(*plan.minimum, *c.minimum);
        }
        if (c.maximum) {
            EXPECT_DOUBLE_EQ(*plan.maximum, *c.maximum);
        }
    }
}

} // namespace
