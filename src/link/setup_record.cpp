/*
 * Parses the meter's fixed-width set-up record into 199 integer fields and its comma-separated
 * calibration record into per-range gains and zero counts. It also maps screen item codes to
 * function codes and reply lengths to wait times. ratioThousandths reads four parsed fields back
 * as a two-byte whole part and a two-byte fraction. A fresh CalibrationRecord holds unit gains and
 * a 32768 zero count, so every value a short or broken record leaves out keeps that starting
 * value.
 */
#include "setup_record.h"

#include "app/text.h"
#include "measure/decode.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zem {

namespace {
// Accepts only text that is wholly a base-10 int, so "12a" or an out-of-range number gives nothing
// rather than a partial value.
std::optional<int> ToInt(const std::string &s)
{
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

int SetupRecord::ratioThousandths(int first) const
{
    // first must leave four fields inside the array. Example: fields 1, 44, 0, 250 give whole
    // 1*256+44 = 300 and thousandths 250, so 300250.
    const int whole = field[static_cast<std::size_t>(first)] * 256 + field[static_cast<std::size_t>(first + 1)];
    const int thousandths =
        field[static_cast<std::size_t>(first + 2)] * 256 + field[static_cast<std::size_t>(first + 3)];
    return whole * 1000 + thousandths;
}

std::optional<SetupRecord> ParseSetupRecord(const std::string &text)
{
    if (text.size() != kSetupRecordLength)
        return std::nullopt;
    SetupRecord record;
    for (int n = 0; n < kSetupFieldCount; ++n) {
        // Field n is characters 3n to 3n+2; the length check above makes every piece exactly three
        // characters long.
        const std::string digits = text.substr(static_cast<std::size_t>(3 * n), 3);
        record.field[static_cast<std::size_t>(n)] = CheckNumberText(1, digits) ? ToInt(digits).value_or(0) : 0;
    }
    return record;
}

int ScreenCodeToFunction(int code)
{
    // Codes 2-4 become 1-3, 6-18 become 4-16, 19 and 21 become 17, and 20 and 22 become 18; any
    // other code passes unchanged. So code 7 gives 5, just as code 5 does.
    if (code >= 2 && code <= 4)
        return code - 1;
    if (code >= 6 && code <= 18)
        return code - 2;
    if (code == 19 || code == 21)
        return 17;
    if (code == 20 || code == 22)
        return 18;
    return code;
}

int BulkReplyWaitMs(int length, int speedIndex)
{
    static constexpr int kAllowance[] = {100, 192, 384, 576, 1152};
    static constexpr double kSecondsPerChar[] = {0.001, 0.0005208, 0.0002604, 0.0001736, 0.0000868};
    if (speedIndex < 0 || speedIndex > 4)
        speedIndex = 4;
    // The first kAllowance characters cost only the fixed 60 ms. Example: 1000 characters at index
    // 0 give 900 * 0.001 s = 900 ms, so 960 ms. At index 4 they are within 1152 and give 60 ms.
    const int beyond = length > kAllowance[speedIndex] ? length - kAllowance[speedIndex] : 0;
    return static_cast<int>(beyond * kSecondsPerChar[speedIndex] * 1000.0) + 60;
}

CalibrationRecord::CalibrationRecord()
{
    VoltGainPos.fill(1.0);
    VoltGainNeg.fill(1.0);
    VoltZero.fill(32768);
    CurrGainPos.fill(1.0);
    CurrGainNeg.fill(1.0);
    CurrZero.fill(32768);
}

int CountCalibrationFields(const std::string &text)
{
    int commas = 0;
    for (char c : text)
        if (c == ',')
            ++commas;
    // "a,b," has two commas, less one for the trailing comma, giving 2 fields; an empty string
    // gives 1.
    if (!text.empty() && text.back() == ',')
        --commas;
    return commas + 1;
}

void StoreCalibrationRecord(const std::string &text, CalibrationRecord &cal)
{
    const std::vector<std::string> fields = SplitAtCommas(text);
    // Fields come in triples (positive gain, negative gain, zero count): triples 0-5 are the six
    // voltage ranges and 6-17 the twelve current ranges. Example: index 20 is group 6, part 2,
    // i.e. CurrZero[0]. Index 53 is handled after the loop.
    const std::size_t count = std::min<std::size_t>(fields.size(), 53);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string &f = fields[i];
        // A field failing the check ends storage of all later fields; one that passes but does not
        // convert is only skipped.
        if (!CheckNumberText(2, f))
            break;
        const std::size_t group = i / 3;
        const std::size_t part = i % 3;
        const bool volt = group < 6;
        const std::size_t range = volt ? group : group - 6;
        if (part == 2) {
            const auto zero = ToInt(f);
            if (!zero)
                continue;
            (volt ? cal.VoltZero[range] : cal.CurrZero[range]) = *zero;
        } else {
            const auto gain = NumberValue(f);
            if (!gain)
                continue;
            if (part == 0)
                (volt ? cal.VoltGainPos[range] : cal.CurrGainPos[range]) = *gain;
            else
                (volt ? cal.VoltGainNeg[range] : cal.CurrGainNeg[range]) = *gain;
        }
    }
    // Taken even when the loop stopped early, as long as the record has 54 fields.
    if (fields.size() >= 54) {
        if (const auto zero = ToInt(fields[53]))
            cal.CurrZero[11] = *zero;
    }
}

} // namespace zem
