// Report configuration file layout, its name rules, the stop-time checks and the limit rewriting.

#include "report/report_config_file.h"

#include "measure/decode.h"
#include "report/ansi_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>

namespace zem {

namespace {

// The reader looks for this line, compared after trimming, anywhere in the bytes and ignores what
// comes before it. The writer right-aligns it to 39 characters.
constexpr std::string_view kReportMarker = "**********ReportConfiguration**********";
constexpr std::string_view kLimitMarker = "=====Limit=====";

// Only the first unitCount entries of units are offered. The other slots of the seven stay empty.
struct LimitRowEntry {
    std::string_view name;
    std::string_view key;
    std::string_view startUnit;
    std::array<std::string_view, 7> units; // after "n/a"; empty entries end the list
    int unitCount;
};

// Indexed by row minus one. Rows 5 to 7 have one empty unit, which the file writes as "(null)" and
// which reads back as empty.
constexpr std::array<LimitRowEntry, kLimitRows> kLimitRowTable{{
    {"Power", "Power", "mW", {"mW", "W", "kW", "MW", "GW", "TW"}, 6},
    {"Voltage", "Voltage", "V", {"V", "kV", "MV", "GV", "TV"}, 5},
    {"Current", "Current", "mA", {"mA", "A", "kA", "MA", "GA", "TA"}, 6},
    {"Frequency", "Frequency", "Hz", {"Hz"}, 1},
    {"Power Factor", "PowerFactor", "", {""}, 1},
    {"Voltage Crest Factor", "VoltageCrestFactor", "", {""}, 1},
    {"Current Crest Factor", "CurrentCrestFactor", "", {""}, 1},
    {"Voltage THD", "VoltageTHD", "%", {"%"}, 1},
    {"Result Interval", "ResultInterval", "S", {"S"}, 1},
}};

// Returns null outside 1..kLimitRows, so row 9 gives index 8 and row 0 or 10 gives null. The
// public lookups turn null into an empty view or an empty list.
const LimitRowEntry *LimitRowOf(int row)
{
    return row >= 1 && row <= kLimitRows ? &kLimitRowTable[static_cast<std::size_t>(row - 1)] : nullptr;
}

// ---- writing ---------------------------------------------------------------------------------------

// A text as the file holds it: one line, in the report code page, "(null)" when empty.
std::string Value(std::string_view text)
{
    // Line breaks become blanks so that a text can never split a header line: "a\r\nb" is written
    // as "a  b". An empty text becomes kNullWord so that the word-by-word reader still finds a
    // word in every table cell.
    if (text.empty())
        return std::string(kNullWord);
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return EncodeReportText(line);
}

// ReadTables expects these six keys as the heading words, in this order. "Unit" appears twice.
constexpr std::array<Column, 6> kLimitColumns{
    {{"Item", 5}, {"Function", 20}, {"Max.Limit", 9}, {"Unit", 6}, {"Min.Limit", 9}, {"Unit", 6}}};

// ---- the header texts ------------------------------------------------------------------------------

// One line of the header part: a marker, a labelled value, or a value without label (the second
// address lines).
enum class Target { Marker, ReportNo, Stop, Config, Config1 };

// row indexes Config or Config1, depending on target. Marker and Stop lines leave it 0.
struct HeaderLine {
    Target target;
    std::string_view text; // the marker, or the label (empty for a value without label)
    int row = 0;
};

// One table drives both the writer and the reader, so both see the same line order. Grid rows
// missing from it (for example 4, 5, 13 and 14 of Config) are never written or read. The limit
// marker comes last, so ReadHeader ends right after it.
constexpr std::array<HeaderLine, 31> kHeaderLines{{
    {Target::ReportNo, "TestReportNo:"},
    {Target::Stop, "StopTime:"},
    {Target::Marker, "=====Customer====="},
    {Target::Config, "Name:", 1},
    {Target::Config, "Address:", 2},
    {Target::Config, "", 3},
    {Target::Marker, "=====UnitUnderTest====="},
    {Target::Config, "Manufacturer:", 6},
    {Target::Config, "Description:", 7},
    {Target::Config, "Model:", 8},
    {Target::Config, "SerialNumber:", 9},
    {Target::Config, "RatedVoltage:", 10},
    {Target::Config, "RatedFrequency:", 11},
    {Target::Config, "Documentation_Ref:", 12},
    {Target::Marker, "=====TestConditions====="},
    {Target::Config, "Time_of_Test:", 15},
    {Target::Config, "TestVoltage:", 16},
    {Target::Config, "TestFrequency:", 17},
    {Target::Config, "VoltageDistortion:", 18},
    {Target::Config, "VoltageCrestFactor:", 19},
    {Target::Config, "Temperature:", 20},
    {Target::Config, "Humidity:", 21},
    {Target::Marker, "=====Issuer====="},
    {Target::Config1, "Name:", 1},
    {Target::Config1, "Address:", 2},
    {Target::Config1, "", 3},
    {Target::Config1, "Date_of_issue:", 4},
    {Target::Config1, "TestMethod:", 5},
    {Target::Marker, "=====TestOfficer====="},
    {Target::Config1, "FullName:", 8},
    {Target::Marker, kLimitMarker},
}};

// It is a template so that the writer can use a const ReportConfig and the reader a mutable one.
// It gives nullptr for Marker and Stop, which both callers handle before they call it.
template <typename Config> auto TextOf(Config &c, const HeaderLine &line) -> decltype(&c.TestReportNo)
{
    switch (line.target) {
    case Target::ReportNo:
        return &c.TestReportNo;
    case Target::Config:
        return &c.Config[static_cast<std::size_t>(line.row)];
    case Target::Config1:
        return &c.Config1[static_cast<std::size_t>(line.row)];
    default:
        return nullptr;
    }
}

// ---- reading ---------------------------------------------------------------------------------------

std::string Text(std::string_view word)
{
    // Reverses Value, except for line breaks, which were already turned into blanks.
    return word == kNullWord ? std::string() : DecodeReportText(word);
}

// The bytes as lines, each with its number (from 1) and without its line end.
struct NumberedLine {
    int number;
    std::string_view text;
};

// A final "\n" adds no empty line at the end, because the loop stops once the bytes are used up:
// "a\r\nb\n" gives {1,"a"} and {2,"b"}. The views point into bytes, and ReadReportConfigText
// relies on that when it finds where the tables start.
std::vector<NumberedLine> SplitLines(std::string_view bytes)
{
    std::vector<NumberedLine> lines;
    int number = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back({++number, line});
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// SplitLines has already cut the line ends, so this holds mainly for zero-length lines. A line of
// blanks is not empty, so it is not skipped.
bool IsEmptyLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Any marker of the header table counts, as do the report, system and end markers. So a value line
// that equals one of these is refused.
bool IsMarkerLine(std::string_view line)
{
    for (const HeaderLine &entry : kHeaderLines)
        if (entry.target == Target::Marker && line == entry.text)
            return true;
    return line == kReportMarker || line == kSystemMarker || line == kEndMarker;
}

std::string AtLine(int number)
{
    return "line " + std::to_string(number) + ": ";
}

// The header part, from the line after the report marker; on success `next` is the index of the
// first line after the limit marker.
std::string ReadHeader(const std::vector<NumberedLine> &lines, std::size_t &next, ReportConfig &c)
{
    // Before each entry, empty lines are skipped. A labelled line must start with its label at its
    // very first character, while a marker line is compared after trimming. A value is the trimmed
    // rest after the label, so "Model:  X1 " gives "X1".
    std::size_t i = next;
    for (const HeaderLine &entry : kHeaderLines) {
        while (i < lines.size() && IsEmptyLine(lines[i].text))
            ++i;
        const std::string expected = entry.target == Target::Marker ? Quoted(entry.text)
                                     : entry.text.empty()           ? std::string("a second address line")
                                                                    : "a line beginning " + Quoted(entry.text);
        if (i >= lines.size())
            return "the file ends where " + expected + " belongs";
        const NumberedLine &line = lines[i++];
        const std::string_view trimmed = Trim(line.text);
        // Only a marker line itself is one: a customer's address may well begin with "=====".
        const bool isMarker = IsMarkerLine(trimmed);
        if (entry.target == Target::Marker) {
            if (trimmed != entry.text)
                return AtLine(line.number) + Quoted(trimmed) + " where " + expected + " belongs";
            continue;
        }
        // A line without label takes any line that is not a marker. So when the second address
        // line is absent, the error points at the next marker.
        if (entry.text.empty() ? isMarker : !line.text.starts_with(entry.text))
            return AtLine(line.number) + Quoted(trimmed) + " where " + expected + " belongs";
        const std::string_view value = Trim(line.text.substr(entry.text.size()));
        // The stop time is parsed, not decoded. A malformed part falls back to the defaults in
        // StopTimeOfText rather than failing.
        if (entry.target == Target::Stop)
            c.Stop = StopTimeOfText(value);
        else
            *TextOf(c, entry) = Text(value);
    }
    // next moves only on success. On error the caller discards everything.
    next = i;
    return {};
}

// The limit and set-up sections, word by word.
std::string ReadTables(std::string_view rest, ReportConfig &c)
{
    // An empty word from next() is taken as the end of the bytes.
    Words words(rest);
    const auto next = [&words]() { return words.next(); };

    for (const Column &column : kLimitColumns)
        if (const std::string_view word = next(); word != column.key)
            return "the Limit section's heading has " + Quoted(word) + " where " + Quoted(column.key) + " belongs";
    // Each row needs six words: number, key, max value, max unit, min value, min unit. For example
    // "1 Power 5.000 W n/a n/a". Units are decoded before they are checked, so "(null)" matches
    // the empty unit of rows 5 to 7.
    for (int row = 1; row <= kLimitRows; ++row) {
        const std::string where = "limit row " + std::to_string(row);
        std::array<std::string_view, 6> cells;
        for (std::string_view &cell : cells) {
            cell = next();
            if (cell.empty() || cell == kSystemMarker)
                return "the Limit section ends within " + where;
        }
        if (cells[0] != std::to_string(row) || cells[1] != LimitItemKey(row))
            return where + " is " + Quoted(std::string(cells[0]) + " " + std::string(cells[1])) + " instead of "
                   + Quoted(std::to_string(row) + " " + std::string(LimitItemKey(row)));
        LimitRowTexts &limit = c.Limits[static_cast<std::size_t>(row - 1)];
        const std::vector<std::string_view> units = LimitUnitChoices(row);
        for (int side = 0; side < 2; ++side) {
            const std::string_view value = cells[static_cast<std::size_t>(2 + 2 * side)];
            const std::string unit = Text(cells[static_cast<std::size_t>(3 + 2 * side)]);
            const char *name = side == 0 ? "Max.Limit" : "Min.Limit";
            if (std::find(units.begin(), units.end(), unit) == units.end())
                return where + ": " + Quoted(unit) + " is no unit of " + Quoted(LimitItemName(row));
            // With unit "n/a" the value must be "n/a" too. Any other unit needs "(null)" or a
            // number.
            const bool noLimit = unit == kNoLimit;
            // A cell left empty is written as "(null)" and comes back empty.
            if (noLimit ? value != kNoLimit : value != kNullWord && !NumberValue(value))
                return where + ": the " + name + " " + Quoted(value) + " is "
                       + (noLimit ? "not \"n/a\" while its unit is" : "no number");
            (side == 0 ? limit.max : limit.min) = Text(value);
            (side == 0 ? limit.maxUnit : limit.minUnit) = unit;
        }
    }
    // The system marker must follow the ninth row directly, so a row with extra words fails here.
    if (const std::string_view word = next(); word != kSystemMarker)
        return "the Limit section has " + Quoted(word) + " where the line " + Quoted(kSystemMarker) + " belongs";

    std::vector<std::string_view> system;
    for (std::string_view word = next(); word != kEndMarker; word = next()) {
        if (word.empty())
            return "the file ends before the line " + Quoted(kEndMarker);
        system.push_back(word);
    }
    if (std::string error = CheckKeyedSection(system, kMeterSetupColumns, "SystemConfiguration"); !error.empty())
        return error;
    // The values are the second run of kMeterSetupColumns.size() words, after the same number of
    // key words.
    const auto values = std::span(system).subspan<kMeterSetupColumns.size(), kMeterSetupColumns.size()>();
    if (std::string error = MeterSetupWordsError(values); !error.empty())
        return error;
    // Text is passed as the decoder, so "(null)" set-up values come back empty.
    ReadMeterSetup(values, Text, c.System);
    return {};
}

// "%.*f" rounds to the given decimals: FixedText(1.5, 4) gives "1.5000".
std::string FixedText(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

std::string_view LimitItemName(int row)
{
    const LimitRowEntry *entry = LimitRowOf(row);
    return entry != nullptr ? entry->name : std::string_view{};
}

std::string_view LimitItemKey(int row)
{
    const LimitRowEntry *entry = LimitRowOf(row);
    return entry != nullptr ? entry->key : std::string_view{};
}

std::vector<std::string_view> LimitUnitChoices(int row)
{
    const LimitRowEntry *entry = LimitRowOf(row);
    if (entry == nullptr)
        return {};
    // "n/a" comes first, then the row's units: row 2 gives {"n/a","V","kV","MV","GV","TV"}.
    std::vector<std::string_view> units{kNoLimit};
    units.insert(units.end(), entry->units.begin(), entry->units.begin() + entry->unitCount);
    return units;
}

std::string_view LimitStartUnit(int row)
{
    const LimitRowEntry *entry = LimitRowOf(row);
    return entry != nullptr ? entry->startUnit : std::string_view{};
}

LimitEntry NormalizeLimitEntry(std::string_view value, std::string_view unit, int row, int decimals)
{
    LimitEntry entry{std::string(), std::string(unit), decimals};
    // A value that does not parse counts as 0, so "abc" becomes "0.0000".
    double x = NumberValue(FixDecimalComma(value, true)).value_or(0.0);
    // Only power, voltage and current are rescaled. p is the power of ten of the unit's first
    // letter, and any other first letter, such as "W", gives 0.
    if (row >= 1 && row <= 3) {
        int p = 0;
        switch (unit.empty() ? '\0' : unit.front()) {
        case 'm':
            p = -3;
            break;
        case 'k':
            p = 3;
            break;
        case 'M':
            p = 6;
            break;
        case 'G':
            p = 9;
            break;
        case 'T':
            p = 12;
            break;
        default:
            break;
        }
        // In "T" there is no larger prefix, so anything over 1000 is capped before the rescaling.
        if (p == 12 && x > 1000)
            x = 999.99;
        // Exactly 1000 stays as typed.
        if (x > 1000 && x < 1e6) {
            x *= 1e-3;
            p += 3;
        } else if (x >= 1e6 && x < 1e9) {
            x *= 1e-6;
            p += 6;
        } else if (x >= 1e9 && x < 1e12) {
            x *= 1e-9;
            p += 9;
        } else if (x >= 1e12 && x < 1e15) {
            x *= 1e-12;
            p += 12;
        }
        if (p > 12) {
            x = 999.99;
            p = 12;
        }
        static constexpr std::array<std::string_view, 6> kPrefixes{"m", "", "k", "M", "G", "T"};
        static constexpr std::array<std::string_view, 3> kBases{"W", "V", "A"};
        // (p + 3) / 3 maps p -3, 0, 3, 6, 9 and 12 to indexes 0 to 5, and row - 1 picks W, V or A.
        entry.unit = std::string(kPrefixes[static_cast<std::size_t>((p + 3) / 3)])
                     + std::string(kBases[static_cast<std::size_t>(row - 1)]);
    }
    // Only Result Interval is capped among rows 4 to 9.
    if (row == 9 && x > 1000)
        x = 999.99;
    // Row 8 always shows 2 decimals. Otherwise the size decides: 4 below 10, 3 below 100 and 2
    // below 1000. A number of 1000 or more keeps the caller's decimals, as for "1000" "W", which
    // is not rescaled.
    if (row == 8)
        entry.decimals = 2;
    else if (x < 10)
        entry.decimals = 4;
    else if (x < 100)
        entry.decimals = 3;
    else if (x < 1000)
        entry.decimals = 2;
    // The number goes through FormatSignificant(x, 6, decimals) and is read back. If that text
    // does not parse, x stays as it was.
    if (row == 8 || x < 1000)
        x = NumberValue(FormatSignificant(x, 6, entry.decimals)).value_or(x);
    entry.value = FixedText(x, entry.decimals);
    return entry;
}

std::string StopTimeText(const StopTime &time)
{
    char buffer[48];
    // "%04d" pads hours to at least four digits. Minutes and seconds get two.
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d", time.hours, time.minutes, time.seconds);
    return buffer;
}

StopTime StopTimeOfText(std::string_view text)
{
    // A part that starts past the end of the text, or is not all digits, gives its fallback. A
    // short text yields a shorter part: "0001:3" gives 3 minutes. The separators at characters 5
    // and 8 are not checked.
    const auto part = [text](std::size_t from, std::size_t count, int fallback) {
        const std::string_view digits = from < text.size() ? text.substr(from, count) : std::string_view{};
        return AllDigits(digits) ? std::stoi(std::string(digits)) : fallback;
    };
    return StopTime{part(0, 4, 0), part(5, 2, 15), part(8, 2, 0)};
}

std::string StopFieldWarning(StopField field, std::string_view text)
{
    if (text.empty())
        return {};
    const int limit = field == StopField::Hours ? 10000 : 60;
    // Digits beyond the field's few characters cannot be typed; a longer text is out of range all
    // the same.
    const bool inRange = AllDigits(text) && (text.size() <= 5 && std::stoi(std::string(text)) < limit);
    if (inRange)
        return {};
    switch (field) {
    case StopField::Hours:
        return " ''HH'' over  range!  0 <= HH  < 10000 !";
    case StopField::Minutes:
        return " ''MM'' over  range!  0 <= MM  < 60 !";
    default:
        return " ''SS'' over  range!  0 <= SS  < 60 !";
    }
}

int StopFieldValue(std::string_view text)
{
    // Up to nine digits always fit an int. A longer or non-digit text gives 0, and so does an
    // empty one.
    return AllDigits(text) && text.size() <= 9 ? std::stoi(std::string(text)) : 0;
}

std::string WriteReportConfigText(const ReportConfigHead &head, const ReportConfig &c)
{
    // The writer emits head lines, the report marker, the header lines in table order, the limit
    // table, the set-up table and the end marker. ReadReportConfigText expects this same order.
    std::string out = HeadLines(head, Value(head.FileName), 0, Value(head.ExeDate));
    out += Right(kReportMarker, 39) + '\n';
    for (const HeaderLine &line : kHeaderLines) {
        switch (line.target) {
        case Target::Marker:
            out += std::string(line.text) + '\n';
            break;
        case Target::Stop:
            // "HHHH:MM:SS" fills the 10 characters exactly for hours below 10000.
            out += std::string(line.text) + Right(StopTimeText(c.Stop), 10) + '\n';
            break;
        default:
            // Covers ReportNo, Config and Config1, where TextOf never returns nullptr.
            out += std::string(line.text) + Value(*TextOf(c, line)) + '\n';
            break;
        }
    }
    out += KeyLine(kLimitColumns);
    for (int row = 1; row <= kLimitRows; ++row) {
        const LimitRowTexts &limit = c.Limits[static_cast<std::size_t>(row - 1)];
        // Empty cells become "(null)", so every row always has six words for the reader.
        const std::array<std::string, 6> cells{std::to_string(row), std::string(LimitItemKey(row)),
                                               Value(limit.max),    Value(limit.maxUnit),
                                               Value(limit.min),    Value(limit.minUnit)};
        out += TableLine(kLimitColumns, cells);
    }
    out += Right(kSystemMarker, 39) + '\n';
    out += KeyLine(kMeterSetupColumns);
    out += TableLine(kMeterSetupColumns, WriteMeterSetup(c.System, Value));
    out += Right(kEndMarker, 23) + '\n';
    return out;
}

ReportConfigRead ReadReportConfigText(std::string_view bytes)
{
    ReportConfigRead result;
    const std::vector<NumberedLine> lines = SplitLines(bytes);
    std::size_t next = 0;
    // Head lines before the report marker are skipped without checking.
    while (next < lines.size() && Trim(lines[next].text) != kReportMarker)
        ++next;
    if (next == lines.size()) {
        result.error = "the line " + Quoted(kReportMarker) + " is missing";
        return result;
    }
    ++next;
    ReportConfig &c = result.config;
    result.error = ReadHeader(lines, next, c);
    if (!result.error.empty()) {
        // Resetting keeps the all-or-nothing rule. No partial header survives an error.
        result.config = ReportConfig{};
        return result;
    }
    // The tables are read from the start of the line after the limit marker to the end of the bytes.
    const std::string_view rest = next < lines.size()
                                      ? bytes.substr(static_cast<std::size_t>(lines[next].text.data() - bytes.data()))
                                      : std::string_view{};
    result.error = ReadTables(rest, c);
    result.ok = result.error.empty();
    if (!result.ok)
        result.config = ReportConfig{};
    return result;
}

std::string ReportConfigSaveName(std::string_view chosen)
{
    // A name that already ends in the mark only lacks its extension: "x_ReportConfig" is saved as
    // "x_ReportConfig.txt", a name the Load button takes, not with the mark twice.
    if (chosen.ends_with("ReportConfig"))
        return std::string(chosen) + ".txt";
    return MarkedSaveName(chosen, "ReportConfig");
}

bool IsReportConfigName(std::string_view path)
{
    return HasNameMark(path, "ReportConfig");
}

} // namespace zem
