// Judging a standby power test.

#include "test_rules.h"

#include "measure/decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zem {

// Indexed by row number, so index 0 stays empty and rows 1 to 9 index the array directly; the last
// entry sits at IntervalRow.
const std::array<std::string_view, TestRowCount + 1> TestItemNames{
    "",
    "Power",
    "Voltage",
    "Current",
    "Frequency",
    "Power Factor",
    "Voltage Crest Factor",
    "Current Crest Factor",
    "Voltage THD",
    "Result Interval",
};

namespace {

// The cell text meaning "no limit on this side". ParseLimit compares it after trimming, but
// LimitText and PowerLimitText compare the raw text.
constexpr std::string_view kNoLimit = "n/a";

// Strips only spaces and tabs from both ends. The result views the caller's text, so it is valid
// only while that text lives.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The leading digits of a stop-time field as a number; empty or no digits count 0.
std::uint32_t WholeNumber(std::string_view text)
{
    text = Trim(text);
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // The cap keeps the hours product within uint32. For "0123456789" the loop stops at 123456
        // after the sixth digit. Even 999999 × 3600 plus the largest minute and second terms stays
        // below 2^32.
        if (value > 99999)
            break; // the fields hold at most four digits; a longer text cannot overflow the clock
    }
    return value;
}

// A standby limit is often typed as 0.5 W while the meter reads 600.00 mW: reading and limit are
// ordered by the quantities they stand for, as maximum and minimum are.
int CompareQuantities(const Reading &a, const Limit &b)
{
    // Both sides are compared as mantissa and exponent code. Below and Above read only the sign of
    // the result, where negative means a lies below b.
    return CompareReadings(a.value, a.exp, b.value, b.exp);
}
bool Below(const Reading &a, const Limit &b)
{
    return CompareQuantities(a, b) < 0;
}
bool Above(const Reading &a, const Limit &b)
{
    return CompareQuantities(a, b) > 0;
}

} // namespace

// The unit must end in the row's base letter, with at most one prefix letter before it. For
// example, row 1 "kW" gives 3, and row 2 "mV" gives 0. A bare "W", a two-letter prefix or an
// unknown prefix also gives 0, so the mantissa is then read in the base unit.
std::int32_t LimitUnitExp(int row, std::string_view unit)
{
    if (row < 1 || row > 3 || unit.empty())
        return 0;
    const char base = row == 1 ? 'W' : row == 2 ? 'V' : 'A';
    if (unit.back() != base)
        return 0;
    const std::string_view prefix = unit.substr(0, unit.size() - 1);
    if (prefix.empty())
        return 0;
    if (prefix.size() != 1)
        return 0;
    switch (prefix.front()) {
    case 'm':
        return row == 2 ? 0 : -3; // the voltage row offers no millivolts
    case 'k':
        return 3;
    case 'M':
        return 6;
    case 'G':
        return 9;
    case 'T':
        return 12;
    default:
        return 0;
    }
}

// Both cells are trimmed before the "n/a" test, so " n/a " also means no limit. Every early return
// hands back a default Limit with present false. That is how JudgeRow tells "no limit" apart from
// a limit of zero.
Limit ParseLimit(int row, const LimitCells &cells)
{
    Limit limit;
    if (Trim(cells.value) == kNoLimit || Trim(cells.unit) == kNoLimit)
        return limit;
    const std::optional<double> value = NumberValue(Trim(cells.value));
    if (!value)
        return limit;
    limit.present = true;
    limit.value = *value;
    limit.exp = LimitUnitExp(row, Trim(cells.unit));
    return limit;
}

std::string LimitText(int row, const LimitCells &cells)
{
    // Rows 5 to 7 are Power Factor and the two crest factors in TestItemNames. They have no unit
    // to append.
    const bool bare = row >= 5 && row <= 7;
    if (cells.unit == kNoLimit || bare)
        return cells.value;
    return cells.value + " " + cells.unit;
}

std::string PowerLimitText(std::string_view maxText, std::string_view minText)
{
    // A side that is empty or "n/a" is left out. With neither side, the result is an empty string
    // rather than a bare "Power".
    const bool max = !maxText.empty() && maxText != kNoLimit;
    const bool min = !minText.empty() && minText != kNoLimit;
    std::string text;
    if (min)
        text.append(minText).append("<");
    if (min || max)
        text += "Power";
    if (max)
        text.append("<").append(maxText);
    return text;
}

Verdict JudgeRow(const RowLimits &limits, const RowReadings &readings)
{
    // The no-limit test comes first, so an unmeasured row without limits is n/a rather than Fail.
    if (!limits.max.present && !limits.min.present)
        return Verdict::NotApplicable;
    if (!readings.measured)
        return Verdict::Fail;
    bool pass = true;
    // A typed limit of 0.5 W (exp 0) against an average of 600.00 mW (exp -3) compares as 0.6 W
    // against 0.5 W. Below is false, so the row fails.
    if (limits.max.present)
        pass = Below(readings.average, limits.max) && Below(readings.maximum, limits.max);
    if (limits.min.present)
        pass = pass && Above(readings.average, limits.min) && Above(readings.minimum, limits.min);
    return pass ? Verdict::Pass : Verdict::Fail;
}

std::string_view VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "Pass";
    case Verdict::Fail:
        return "Fail";
    case Verdict::NotApplicable:
        break;
    }
    return "n/a";
}

std::string_view TestStatusText(const std::array<Verdict, TestRowCount + 1> &rows)
{
    // Index 0 is skipped. NotApplicable rows never turn the status to Fail.
    for (int r = 1; r <= TestRowCount; ++r)
        if (rows[static_cast<std::size_t>(r)] == Verdict::Fail)
            return "Fail";
    return "Pass";
}

TestClockPlan PlanTestClock(std::string_view hours, std::string_view minutes, std::string_view seconds, int method)
{
    TestClockPlan plan;
    // For a stop time of 0:20:00 this gives 1200 s.
    plan.stopSeconds = WholeNumber(hours) * 3600 + WholeNumber(minutes) * 60 + WholeNumber(seconds);
    // With 1200 s, a label is placed every 300 s. Below 4 s, every second is labelled so the
    // interval never becomes 0.
    plan.chartLabelEvery = plan.stopSeconds < 4 ? 1 : static_cast<int>(plan.stopSeconds / 4);
    if (method == 1)
        plan.stableAt = plan.stopSeconds < 3 ? 1 : plan.stopSeconds / 3;
    return plan;
}

std::string TestTimeText(std::uint32_t seconds)
{
    char text[32];
    // 1200 s prints "0000:20:00". Hours beyond 9999 simply print more digits, which the 32-byte
    // buffer holds.
    std::snprintf(text, sizeof text, "%04u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds % 3600 / 60), static_cast<unsigned>(seconds % 60));
    return text;
}

IntervalReading MeasureInterval(std::uint32_t pollSentTick, std::uint32_t replyTick)
{
    // Unsigned subtraction keeps the interval right across the tick counter's wrap.
    const double d = static_cast<double>(replyTick - pollSentTick) * 0.001;
    // A tick difference of 123 ms gives 0.123 s and four decimals, so "0.1230". A poll at tick
    // 4294967290 with the reply at tick 5 still gives 11 ms.
    const int decimals = d < 10 ? 4 : d < 100 ? 3 : d < 1000 ? 2 : 1;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, d);
    IntervalReading reading;
    // The value is parsed back from the printed text, so it equals the rounded number shown rather
    // than the raw difference.
    reading.value = std::strtod(text, nullptr);
    reading.text = std::string(text) + " S";
    return reading;
}

void TrackInterval(IntervalTrack &track, const IntervalReading &reading, int method, bool stable)
{
    // A track value of 0.0 marks "nothing taken yet". stableSeen makes the stable-phase restart
    // happen only on the first stable reading.
    if (track.value == 0.0 || (method == 1 && stable && !track.stableSeen)) {
        track.value = track.maxValue = track.minValue = reading.value;
        track.maxText = track.minText = reading.text;
        track.stableSeen = true;
        return;
    }
    // The latest value always follows the reading, even when the extremes do not move.
    track.value = reading.value;
    // Method 0 moves the extremes on every reading. Any other method moves them only once the
    // stable phase has begun.
    if (method != 0 && !stable)
        return;
    if (reading.value > track.maxValue) {
        track.maxValue = reading.value;
        track.maxText = reading.text;
    }
    if (reading.value < track.minValue) {
        track.minValue = reading.value;
        track.minText = reading.text;
    }
}

double PowerPointValue(const Reading &power)
{
    if (power.exp == -3)
        return std::round(power.value * 0.001 * 10000.0) / 10000.0;
    return power.value * std::pow(10.0, power.exp);
}

bool PowerPointLabelled(int &labelCount, int every, std::uint32_t elapsed, bool measuring)
{
    bool labelled = false;
    // The caller raises labelCount before each call. With every = 300, the 300th point is labelled
    // and the count restarts at 0.
    if (labelCount == every) {
        labelCount = 0;
        labelled = true;
    }
    // The first second and the point after Stop are labelled whatever the count. The count still
    // resets only on reaching every.
    return labelled || elapsed == 1 || !measuring;
}

PowerAxisPlan PlanPowerAxis(const Limit &max, const Limit &min, double presentMinimum)
{
    PowerAxisPlan plan;
    // An absent side and a side typed as 0 both become 0 here. The checks below therefore treat
    // them alike.
    double x = max.present ? max.value : 0.0;
    double n = min.present ? min.value : 0.0;
    if (x == 0.0 && n == 0.0) {
        plan.autoScale = true;
        return plan;
    }
    // In watts, as the points are drawn.
    x *= std::pow(10.0, max.exp);
    n *= std::pow(10.0, min.exp);
    if (x == 0.0) {
        plan.minimum = n;
    } else if (n == 0.0) {
        plan.maximum = x;
    } else if (x > presentMinimum && x > n && max.exp >= min.exp) {
        plan.maximum = x;
        plan.minimum = n;
    } else if (x < n && max.exp <= min.exp) {
        plan.maximum = x;
    } else if (x < presentMinimum) {
        plan.minimum = n;
        plan.maximum = x;
    } else {
        plan.unchanged = true;
    }
    return plan;
}

} // namespace zem
