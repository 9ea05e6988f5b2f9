// Supply conformity of a standby test.

#include "report/supply_marks.h"

#include "measure/decode.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zem {

namespace {

std::string_view TrimSpaces(std::string_view text)
{
    // Only spaces and tabs are trimmed, at both ends.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

SupplyBound Around(std::string_view headerText, std::string_view unit, std::string_view name)
{
    SupplyBound bound;
    const std::optional<double> nominal = HeaderQuantity(headerText, unit);
    // A nominal value of zero or below gives no bound, the same as text that is not a number. For
    // example, "230 V" gives 227.7 to 232.3 V, and "50Hz" gives 49.5 to 50.5 Hz.
    if (!nominal || *nominal <= 0.0) {
        bound.why = std::string(name) + " in the report header is not a number of " + std::string(unit) + ": \""
                    + std::string(headerText) + "\"";
        return bound;
    }
    bound.judged = true;
    bound.low = *nominal * 0.99;
    bound.high = *nominal * 1.01;
    return bound;
}

} // namespace

std::optional<double> HeaderQuantity(std::string_view text, std::string_view unit)
{
    text = TrimSpaces(text);
    // The unit is stripped at most once from the end, and the text is trimmed again, so "230 V"
    // becomes "230". Whether what is left is a number is up to NumberValue.
    if (text.size() >= unit.size() && text.substr(text.size() - unit.size()) == unit)
        text = TrimSpaces(text.substr(0, text.size() - unit.size()));
    return NumberValue(text);
}

SupplyBound BoundOf(SupplyCheck check, std::string_view headerText)
{
    switch (check) {
    case SupplyCheck::Voltage:
        return Around(headerText, "V", "Test Voltage");
    case SupplyCheck::Frequency:
        return Around(headerText, "Hz", "Test Frequency");
    case SupplyCheck::VoltageThd:
        // A lower bound of minus infinity lets every reading up to 2 pass. The reason is left
        // empty, because a fixed bound is always judged.
        return {true, -std::numeric_limits<double>::infinity(), 2.0, {}};
    case SupplyCheck::VoltageCrest:
        return {true, 1.34, 1.49, {}};
    }
    return {};
}

bool Conforms(const SupplyBound &bound, double reading)
{
    // The bounds are worked out in binary: a reading printed as the bound itself (232.30 V against
    // 1 % of 230 V) counts as on it.
    const double slack = 1e-9 * std::fabs(bound.high);
    return reading >= bound.low - slack && reading <= bound.high + slack;
}

std::optional<double> FieldValue(std::string_view field)
{
    field = TrimSpaces(field);
    // Only text with an 'E' is taken as a reading. For example, "+2.2000E-01" splits into the
    // mantissa 2.2 and the exponent "01", which is negative, giving 0.22.
    const std::size_t e = field.find('E');
    if (e == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> mantissa = NumberValue(TrimSpaces(field.substr(0, e)));
    std::string_view exponent = field.substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    if (!mantissa || exponent.empty() || exponent.size() > 3 || !CheckNumberText(1, exponent))
        return std::nullopt;
    const int power = std::atoi(std::string(exponent).c_str());
    return *mantissa * std::pow(10.0, negative ? -power : power);
}

SupplyMark StartMark(const SupplyBound &bound)
{
    if (!bound.judged)
        return {MarkState::NotJudged, bound.why};
    return {MarkState::Waiting, "No reading yet"};
}

void TakeSupplyReading(SupplyMark &mark, const SupplyBound &bound, std::optional<double> reading,
                       std::string_view readingText)
{
    // Only Waiting and Ok marks follow readings. A mark goes from Ok back to Broken on the first
    // reading outside its bound.
    if (!reading || mark.state == MarkState::Broken || mark.state == MarkState::NotJudged)
        return;
    if (Conforms(bound, *reading)) {
        mark = {MarkState::Ok, {}};
        return;
    }
    mark = {MarkState::Broken, "Broken by the reading " + std::string(readingText)};
}

std::string_view MarkWord(MarkState state)
{
    // Waiting and NotJudged both show "n/a". Only the mark's reason in the tooltip tells them
    // apart.
    switch (state) {
    case MarkState::Ok:
        return "OK";
    case MarkState::Broken:
        return "Out";
    case MarkState::Waiting:
    case MarkState::NotJudged:
        break;
    }
    return "n/a";
}

} // namespace zem
