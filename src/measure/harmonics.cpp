#include "harmonics.h"

#include "app/text.h"
#include "measure/decode.h"

#include <cmath>

namespace zem {

namespace {

constexpr int kHarmonicsCommas = 2 * kHarmonicOrders - 1;

// An order's relative value: a plain number, or 0 ("ERROR" from a meter without harmonics, and
// anything garbled).
double OrderValue(std::string_view text)
{
    if (!CheckNumberText(2, text))
        return 0.0;
    return NumberValue(text).value_or(0.0);
}

struct Reading {
    double number = 0.0;
    std::string prefix; // the SI prefix of the reading's unit, empty for none
    double scale = 1.0; // what the prefix multiplies by
};

// The multiplier of an SI prefix the decoder writes; 0 for a letter that is none.
double PrefixScale(char prefix)
{
    switch (prefix) {
    case 'p':
        return 1e-12;
    case 'n':
        return 1e-9;
    case 'u':
        return 1e-6;
    case 'm':
        return 1e-3;
    case 'k':
        return 1e3;
    case 'M':
        return 1e6;
    case 'G':
        return 1e9;
    case 'T':
        return 1e12;
    default:
        return 0.0;
    }
}

// A display text "number blank prefix-and-unit" as the decoder writes it ("300.00 uA", "230.12 V").
// The meter signs its readings ("+230.12E+00"); an RMS value is never negative, so the plus sign is no
// reason to drop the reading.
Reading SplitReading(std::string_view text)
{
    Reading reading;
    const std::size_t blank = text.find(' ');
    std::string_view number = text.substr(0, blank);
    if (blank != std::string_view::npos && blank + 2 < text.size()) {
        // A unit of two letters or more begins with its prefix.
        const char first = text[blank + 1];
        if (const double scale = PrefixScale(first); scale > 0.0) {
            reading.prefix = std::string(1, first);
            reading.scale = scale;
        }
    }
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    if (CheckNumberText(2, number))
        reading.number = NumberValue(number).value_or(0.0);
    return reading;
}

double RootSumSquare(const std::array<double, kHarmonicOrders> &values)
{
    double sum = 0.0;
    for (const double v : values)
        sum += v * v;
    return std::sqrt(sum);
}

std::string Share(double part, double total)
{
    return FormatSignificant(total > 0.0 ? part / total * 100.0 : 0.0, 7, 3);
}

} // namespace

std::optional<HarmonicsFields> ParseHarmonicsReply(std::string_view line)
{
    const std::vector<std::string> parts = SplitAtCommas(line);
    if (static_cast<int>(parts.size()) != kHarmonicsCommas + 1)
        return std::nullopt;
    auto startsWith = [](const std::string &field, std::string_view marker) {
        return field.size() >= marker.size() && field.compare(0, marker.size(), marker) == 0;
    };
    auto endsWith = [](const std::string &field, std::string_view marker) {
        return field.size() >= marker.size() && field.compare(field.size() - marker.size(), marker.size(), marker) == 0;
    };
    const std::string &voltFirst = parts[0];
    const std::string &voltLast = parts[kHarmonicOrders - 1];
    const std::string &currentFirst = parts[kHarmonicOrders];
    const std::string &currentLast = parts[kHarmonicsCommas];
    if (!startsWith(voltFirst, "V_S") || !endsWith(voltLast, "V_E") || !startsWith(currentFirst, "A_S")
        || !endsWith(currentLast, "A_E"))
        return std::nullopt;

    HarmonicsFields fields;
    for (int n = 0; n < kHarmonicOrders; ++n) {
        const auto i = static_cast<std::size_t>(n);
        fields.volt[i] = parts[i];
        fields.current[i] = parts[i + kHarmonicOrders];
    }
    // The markers are glued to the first and last value of each half. A half of one field cannot
    // occur: the 25 commas put 13 fields into each.
    fields.volt.front().erase(0, 3);
    fields.volt.back().erase(fields.volt.back().size() - 3);
    fields.current.front().erase(0, 3);
    fields.current.back().erase(fields.current.back().size() - 3);
    return fields;
}

std::string ScaleValueText(ScaleKind kind, double value)
{
    int band = 0;
    double v = value;
    if (kind != ScaleKind::NoTrans) {
        const double magnitude = std::fabs(value);
        double low = 1e3;
        for (int b = 1; b <= 5; ++b, low *= 1e3) {
            if (magnitude >= low && magnitude < low * 1e3) {
                band = b;
                v = value / low;
                break;
            }
        }
    }
    const double a = std::fabs(v);
    const int decimals = a < 10 ? 4 : a < 100 ? 3 : a < 1000 ? 2 : 1;
    std::string text = FormatSignificant(v, 6, decimals);
    if (kind == ScaleKind::NoTrans)
        return text;
    // Currents are held in milliampere, so their first band is already "m".
    static constexpr const char *kCurrentPrefix[] = {"m", "", "k", "M", "G", "T"};
    static constexpr const char *kOtherPrefix[] = {"", "k", "M", "G", "T", ""};
    text += ' ';
    text += kind == ScaleKind::Current ? kCurrentPrefix[band] : kOtherPrefix[band];
    return text;
}

HarmonicsTable ComputeHarmonics(const HarmonicsFields &fields, std::string_view vrmsText, std::string_view irmsText)
{
    std::array<double, kHarmonicOrders> v{}, i{};
    for (std::size_t n = 0; n < v.size(); ++n) {
        v[n] = OrderValue(fields.volt[n]);
        i[n] = OrderValue(fields.current[n]);
    }
    const double sv = RootSumSquare(v);
    const double si = RootSumSquare(i);

    // Amplitudes are worked out in volts and amperes and shown in the unit of their reading, so the
    // table and the bars read like the Vrms and Irms readings beside them, from pA to TV.
    const Reading vrms = SplitReading(vrmsText);
    const Reading irms = SplitReading(irmsText);
    const double volts = vrms.number * vrms.scale;
    const double amperes = irms.number * irms.scale;

    std::array<double, kHarmonicOrders> va{}, ia{};
    for (std::size_t n = 0; n < va.size(); ++n) {
        va[n] = sv > 0.0 ? v[n] / sv * volts : 0.0;
        ia[n] = si > 0.0 ? i[n] / si * amperes : 0.0;
    }
    const double tv = RootSumSquare(va);
    const double ti = RootSumSquare(ia);

    HarmonicsTable table;
    table.totalVoltage = ScaleValueText(ScaleKind::Volt, tv);
    table.totalCurrent = ScaleValueText(ScaleKind::Current, ti * 1e3);
    table.voltUnit = vrms.prefix + "V";
    table.currentUnit = irms.prefix + "A";
    const std::string voltPrefix = vrms.prefix.empty() ? std::string() : " " + vrms.prefix;
    const std::string currentPrefix = irms.prefix.empty() ? std::string() : " " + irms.prefix;
    for (std::size_t n = 0; n < va.size(); ++n) {
        const double d = va[n] / vrms.scale;
        const double e = ia[n] / irms.scale;
        HarmonicsRow &row = table.orders[n];
        row.voltage = ScaleValueText(ScaleKind::NoTrans, d) + voltPrefix;
        row.voltShare = Share(va[n], tv);
        row.current = ScaleValueText(ScaleKind::NoTrans, e) + currentPrefix;
        row.currentShare = Share(ia[n], ti);
        table.voltBars[n] = d;
        table.currentBars[n] = e;
    }
    return table;
}

} // namespace zem
