#pragma once
// The rules of a standby power test that need no window: which items the meter reports during a
// test, how a limit is read from the limit table, how readings are judged against it, the test
// clock's arithmetic, the Result Interval's text and tracking, and what the power chart shows.
// Readings and limits are kept as mantissa and exponent code (-3 for "m", 3 for "k"), never
// multiplied out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zem {

// Rows 1 to 9 of the limit table and the result tables; row 9 is the Result Interval, the time the
// meter takes to answer one poll, which the program measures itself.
inline constexpr int TestRowCount = 9;
inline constexpr int IntervalRow = 9;
// Item names by row (index 0 unused).
extern const std::array<std::string_view, TestRowCount + 1> TestItemNames;
// Function code of rows 1 to 8, then the range and warning codes the test also reads.
inline constexpr std::array<int, 11> TestItemCodes{6, 0, 3, 15, 11, 12, 13, 17, 26, 27, 28};

// One side of a limit as the limit table holds it: the value text and the unit text.
struct LimitCells {
    std::string value;
    std::string unit;
};

struct Limit {
    bool present = false;
    double value = 0.0;   // the mantissa as typed
    std::int32_t exp = 0; // exponent code of the unit's prefix
};

struct RowLimits {
    Limit max;
    Limit min;
};

// Exponent code of a limit unit in a row: "mW" -3, "W" 0, "kW" 3 ... "TW" 12 for row 1, the same
// prefixes with "V" for row 2 and "A" for row 3; 0 for every other row and for a unit not known.
std::int32_t LimitUnitExp(int row, std::string_view unit);

// One side of a row: a limit unless its value or its unit reads "n/a". A value that is not a
// number (only a hand-edited configuration file holds one) gives no limit either, so the side is
// judged as having none rather than against a made-up value.
Limit ParseLimit(int row, const LimitCells &cells);

// The text a limit shows in the result tables: value, blank and unit for rows with a unit
// ("0.5000 W"); the bare value for the power factor and crest factor rows and for a side without
// a limit ("n/a").
std::string LimitText(int row, const LimitCells &cells);

// "Power Limit:" of the report header from the Max.Limit and Min.Limit texts of the power row:
// "0.0000 mW<Power<1.0000 W", "Power<1.0000 W", "0.0000 mW<Power" or empty; "n/a" is no limit.
std::string PowerLimitText(std::string_view maxText, std::string_view minText);

// A reading or a smoothed value: mantissa and exponent code.
struct Reading {
    double value = 0.0;
    std::int32_t exp = 0;
};

// The average (the smoothed latest value), maximum and minimum of a row at the end of the test.
// measured is false when the test never got a number for the row (every reply NAN or empty, or no
// reply at all): its values are then no reading.
struct RowReadings {
    Reading average;
    Reading maximum;
    Reading minimum;
    bool measured = true;
};

enum class Verdict { Pass, Fail, NotApplicable };

// A row passes its maximum when both the average and the maximum lie strictly below it, its
// minimum when both the average and the minimum lie strictly above it; a value equal to its limit
// fails. Readings and limits compare as the quantities they stand for, whatever their prefixes:
// 600.00 mW lies above a limit of 0.5000 W. No limit at all gives n/a; a row with a limit but no
// reading fails, since nothing shows that the unit kept within it.
Verdict JudgeRow(const RowLimits &limits, const RowReadings &readings);

// "Pass", "Fail", "n/a".
std::string_view VerdictText(Verdict verdict);

// The test status: "Fail" when any row failed, else "Pass" (also when every row is n/a).
std::string_view TestStatusText(const std::array<Verdict, TestRowCount + 1> &rows);

// The test clock derived at Start from the stop-time fields (hours, minutes, seconds as typed; an
// empty or non-numeric field counts 0) and the method (1 Sampling).
struct TestClockPlan {
    std::uint32_t stopSeconds = 0; // 0: the test runs until Stop
    int chartLabelEvery = 1;       // seconds between labelled chart points
    std::uint32_t stableAt = 0;    // Sampling: the second the stable phase begins
};
TestClockPlan PlanTestClock(std::string_view hours, std::string_view minutes, std::string_view seconds, int method);

// Elapsed test seconds as HHHH:MM:SS ("0000:20:00").
std::string TestTimeText(std::uint32_t seconds);

// The Result Interval of one reply, from the tick counts (ms) of the poll and of the complete reply:
// seconds with 4 decimals below 10 s, 3 below 100 s, 2 below 1000 s and 1 beyond, and its text with
// " S" appended ("0.1230 S"). The value is the rounded one the text shows.
struct IntervalReading {
    double value = 0.0;
    std::string text;
};
IntervalReading MeasureInterval(std::uint32_t pollSentTick, std::uint32_t replyTick);

// The tracked Result Interval of a test.
struct IntervalTrack {
    double value = 0.0;
    double maxValue = 0.0;
    double minValue = 0.0;
    std::string maxText;
    std::string minText;
    bool stableSeen = false;
};
// Takes one interval: the first of the test (value 0 so far), or the first of the stable phase of
// a Sampling test, restarts the extremes; afterwards they move only while they count (Average, or
// the stable phase).
void TrackInterval(IntervalTrack &track, const IntervalReading &reading, int method, bool stable);

// The power chart's value of a smoothed power reading, in watts whatever the reading's prefix: one
// series never mixes units (500 uW drawn as 500 beside 0.0012 from 1.2 mW). Milliwatts are rounded to
// four decimals of a watt.
double PowerPointValue(const Reading &power);

// The label of the chart point of this test second. labelCount has been increased for the point;
// it restarts at 0 when it reaches every. The first second, every labelCount-th second and the
// last point (after Stop: no longer measuring) are labelled with the test time; the others not.
bool PowerPointLabelled(int &labelCount, int every, std::uint32_t elapsed, bool measuring);

// How the power axis is fixed from the power limits at Start (values in watts, as the points are; a
// limit of 0 counts as absent). An end without a value is automatic.
struct PowerAxisPlan {
    bool autoScale = false; // both ends automatic
    bool unchanged = false; // the axis keeps the range it has
    std::optional<double> minimum;
    std::optional<double> maximum;
};
// presentMinimum is the axis minimum when the test starts.
PowerAxisPlan PlanPowerAxis(const Limit &max, const Limit &min, double presentMinimum);

} // namespace zem
