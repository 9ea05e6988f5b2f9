// System configuration file layout.

#include "files/sysconfig_file.h"

#include "measure/functions.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace zem {

namespace {

// The markers end the sections in file order: the head lines end at LogParameter, then come
// SystemConfiguration, Integrator and ListMeasure, and the file ends with END.
constexpr std::string_view kLogMarker = "**********LogParameter**********";
constexpr std::string_view kIntegMarker = "**********Integrator**********";
constexpr std::string_view kListMarker = "**********ListMeasure**********";
// The meter set-up with the Measure page's graph boxes after its display page.
constexpr std::size_t kGraphsAt = 15;
constexpr std::array<Column, 2> kGraphColumns{{{"GraphVA", 7}, {"GraphHarmonics", 14}}};

// Builds the file's 21 system columns by putting the two graph columns in front of set-up column
// 15, MaxHold. That puts them right after DisplayPage (14). The array size must stay 19 + 2.
constexpr std::array<Column, 21> SystemColumns()
{
    std::array<Column, 21> columns{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < kMeterSetupColumns.size(); ++i) {
        if (i == kGraphsAt)
            for (const Column &graph : kGraphColumns)
                columns[at++] = graph;
        columns[at++] = kMeterSetupColumns[i];
    }
    return columns;
}

constexpr std::array<Column, 21> kSystemColumns = SystemColumns();

// The values of the first two columns are spelled through kIntegModeWords and kIntegFuncWords,
// item 0 first.
constexpr std::array<Column, 5> kIntegColumns{{
    {"Mode", 9},
    {"Function", 8},
    {"SetTime_HH", 10},
    {"SetTime_MM", 10},
    {"SetTime_SS", 10},
}};

// The Item column holds row numbers starting at 1. Reading checks only that they are digits and
// otherwise ignores them.
constexpr std::array<Column, 2> kListColumns{{{"Item", 5}, {"Function", 8}}};

constexpr std::array<std::string_view, 2> kIntegModeWords{"Manual", "Standard"};
constexpr std::array<std::string_view, 2> kIntegFuncWords{"Watt", "Ampere"};

// A text as the file holds it: as it is, "(null)" when empty.
std::string Value(std::string_view text)
{
    return std::string(text.empty() ? kNullWord : text);
}

std::string_view OnOff(bool on)
{
    return on ? "On" : "Off";
}

// ---- reading ---------------------------------------------------------------------------------------

std::string Text(std::string_view word)
{
    // The reverse of Value, used as the WordReader. A text that literally is "(null)" therefore
    // reads back empty.
    return word == kNullWord ? std::string() : std::string(word);
}

// The words are views into the file's text, so that text must outlive the section.
struct Section {
    std::vector<std::string_view> words;
    std::string error;
};

// The words up to the marker that ends a section; each word at most limit characters long. where
// names the section in the error.
Section ReadUntil(Words &words, std::string_view marker, std::size_t limit, std::string_view where)
{
    Section section;
    // Running out of words before the marker is an error, as is any word longer than limit. A
    // marker found before any other word gives an empty section with no error.
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        if (word == marker)
            return section;
        if (word.size() > limit) {
            section.error = "a word of " + std::to_string(word.size()) + " characters " + std::string(where)
                            + " (at most " + std::to_string(limit) + ")";
            return section;
        }
        section.words.push_back(word);
    }
    section.error = marker == kEndMarker ? "the file ends before the line " + Quoted(marker)
                                         : "the line " + Quoted(marker) + " is missing";
    return section;
}

// The log name entry and any words after it, as they stand in the text.
std::string_view LogNameSpan(const Section &section)
{
    // Requires at least three words, which CheckLogSection makes sure of before calling this. The
    // span runs from the name entry's first character to the end of the last word and keeps the
    // blanks between them. Example: "LogFileDirName:C:\My" followed by "Logs" gives
    // "LogFileDirName:C:\My Logs".
    const std::string_view first = section.words[2];
    const std::string_view last = section.words.back();
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

std::string CheckLogSection(const Section &section)
{
    static constexpr std::array<std::string_view, 3> kPrefixes{"LogState:", "LogTime:", "LogFileDirName:"};
    for (std::size_t i = 0; i < kPrefixes.size(); ++i)
        if (i >= section.words.size() || !section.words[i].starts_with(kPrefixes[i]))
            return "the LogParameter section lacks " + Quoted(kPrefixes[i]);
    // A log name may hold blanks: its words run on to the end of its own line.
    if (section.words.size() != kPrefixes.size()
        && LogNameSpan(section).find_first_of("\r\n") != std::string_view::npos)
        return "the LogParameter section has " + std::to_string(section.words.size())
               + " entries instead of 3 (a value with a blank in it?)";
    return {};
}

std::string CheckListSection(const Section &section)
{
    const auto &words = section.words;
    for (std::size_t i = 0; i < kListColumns.size(); ++i)
        if (i >= words.size() || words[i] != kListColumns[i].key)
            return "the ListMeasure section lacks the key " + Quoted(kListColumns[i].key);
    // After the two keys, the words pair up as item and function. Example: 5 such words give 2
    // full rows and an error naming row 3.
    const std::size_t cells = words.size() - kListColumns.size();
    const std::size_t rows = cells / 2;
    if (cells % 2 != 0)
        return "row " + std::to_string(rows + 1) + " of the ListMeasure section has no function";
    if (rows == 0)
        return "the ListMeasure section has no rows";
    if (rows > static_cast<std::size_t>(kSysConfigMaxListRows))
        return "the ListMeasure section has " + std::to_string(rows) + " rows (at most "
               + std::to_string(kSysConfigMaxListRows) + ")";
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view item = words[kListColumns.size() + 2 * row];
        const std::string_view function = words[kListColumns.size() + 2 * row + 1];
        const std::string name = "row " + std::to_string(row + 1) + " of the ListMeasure section";
        if (!AllDigits(item))
            return name + ": the item " + Quoted(item) + " is not a number";
        // A row the list showed without a name was saved as (null); it loads as such a row.
        if (function != kNullWord && !LookUpFunction(function))
            return name + ": " + Quoted(function) + " is not a function name";
    }
    return {};
}

// The value words of the system section: the meter set-up around the graph boxes.
void ApplySystemValues(std::span<const std::string_view> v, SysConfig &c)
{
    std::array<std::string_view, kMeterSetupColumns.size()> setup;
    std::copy(v.begin(), v.begin() + kGraphsAt, setup.begin());
    std::copy(v.begin() + kGraphsAt + kGraphColumns.size(), v.end(), setup.begin() + kGraphsAt);
    ReadMeterSetup(setup, Text, c);
    c.GraphVA = v[kGraphsAt] == "On";
    c.GraphHarmonics = v[kGraphsAt + 1] == "On";
}

// A number entry as the file holds it: empty, or digits making a value from low to high.
bool EntryInRange(std::string_view word, int low, int high)
{
    // "(null)" counts as empty and is accepted. The six-digit limit keeps stoi well inside int.
    // Example: "3601" is refused for LogTime (1 to 3600).
    const std::string text = Text(word);
    if (text.empty())
        return true;
    if (text.size() > 6 || !AllDigits(text))
        return false;
    const int value = std::stoi(text);
    return value >= low && value <= high;
}

// What the window would refuse to take from its entries, or send as something else.
std::string CheckValues(std::string_view logTime, std::span<const std::string_view> system,
                        std::span<const std::string_view> integ)
{
    if (!EntryInRange(logTime, 1, 3600))
        return "the LogTime " + Quoted(logTime) + " is out of range (1 <= LogTime <= 3600)";
    std::array<std::string_view, kMeterSetupColumns.size()> setup;
    std::copy(system.begin(), system.begin() + kGraphsAt, setup.begin());
    std::copy(system.begin() + kGraphsAt + kGraphColumns.size(), system.end(), setup.begin() + kGraphsAt);
    if (std::string error = MeterSetupWordsError(setup); !error.empty())
        return error;
    // The upper limits for the SetTime HH, MM and SS values, which sit at integrator value
    // positions 2 to 4. Example: an MM of "60" is refused.
    static constexpr std::array<int, 3> kHighest{9999, 59, 59};
    for (std::size_t i = 0; i < kHighest.size(); ++i)
        if (!EntryInRange(integ[2 + i], 0, kHighest[i]))
            return "the " + std::string(kIntegColumns[2 + i].key) + " " + Quoted(integ[2 + i])
                   + " is out of range (0 to " + std::to_string(kHighest[i]) + ")";
    return {};
}

// The text after a log entry's label, blanks trimmed.
std::string LogValue(std::string_view word, std::size_t label)
{
    // Drops the first label characters, the length of the entry's label ("LogState:" is 9), then
    // maps "(null)" to empty.
    return Text(word.substr(label));
}

} // namespace

std::string WriteSysConfigText(const SysConfigHead &head, const SysConfig &c)
{
    // Every marker width equals the marker's length, so no marker line is padded. An empty program
    // date is written as "(null)".
    std::string out = HeadLines(head, head.FileName, 20, Value(head.ExeDate));
    out += Right(kLogMarker, 32) + '\n';
    out += Right("LogState:", 9) + std::string(OnOff(c.LogOn)) + '\n';
    out += Right("LogTime:", 8) + Value(c.LogTime) + '\n';
    out += Right("LogFileDirName:", 15) + Value(c.LogFileName) + '\n';
    out += Right(kSystemMarker, 39) + '\n';
    out += KeyLine(kSystemColumns);
    const MeterSetupWords setup = WriteMeterSetup(c, Value);
    std::vector<std::string> system(setup.begin(), setup.end());
    // Inserts the graph values at the same position where SystemColumns inserted their keys.
    system.insert(system.begin() + kGraphsAt, {std::string(OnOff(c.GraphVA)), std::string(OnOff(c.GraphHarmonics))});
    out += TableLine(kSystemColumns, system);
    out += Right(kIntegMarker, 30) + '\n';
    out += KeyLine(kIntegColumns);
    // A mode or function item outside 0 to 1 has no word and is written as "(null)". On reading it
    // falls back to item 1.
    const std::array<std::string, 5> integ{
        Value(WordOf(kIntegModeWords, c.IntegMode)),
        Value(WordOf(kIntegFuncWords, c.IntegFunc)),
        Value(c.SetTimeHH),
        Value(c.SetTimeMM),
        Value(c.SetTimeSS),
    };
    out += TableLine(kIntegColumns, integ);
    out += Right(kListMarker, 31) + '\n';
    out += KeyLine(kListColumns);
    for (std::size_t row = 0; row < c.ListFunctions.size(); ++row) {
        const std::array<std::string, 2> cells{std::to_string(row + 1), Value(c.ListFunctions[row])};
        out += TableLine(kListColumns, cells);
    }
    out += Right(kEndMarker, 23) + '\n';
    return out;
}

SysConfigRead ReadSysConfigText(std::string_view text)
{
    // The sections are read and checked in file order, and every check runs before any field of
    // config is set. A file that fails leaves ok false and config at its defaults. The failed
    // lambda stores each error and is true only for a non-empty one.
    SysConfigRead result;
    Words words(text);
    const Section head = ReadUntil(words, kLogMarker, 259, "before the LogParameter section");
    const auto failed = [&result](const std::string &error) {
        result.error = error;
        return !error.empty();
    };
    if (failed(head.error))
        return result;
    const Section log = ReadUntil(words, kSystemMarker, 99, "in the LogParameter section");
    if (failed(log.error) || failed(CheckLogSection(log)))
        return result;
    const Section system = ReadUntil(words, kIntegMarker, 99, "in the SystemConfiguration section");
    if (failed(system.error) || failed(CheckKeyedSection(system.words, kSystemColumns, "SystemConfiguration")))
        return result;
    const Section integ = ReadUntil(words, kListMarker, 69, "in the Integrator section");
    if (failed(integ.error) || failed(CheckKeyedSection(integ.words, kIntegColumns, "Integrator")))
        return result;
    const Section list = ReadUntil(words, kEndMarker, 49, "in the ListMeasure section");
    if (failed(list.error) || failed(CheckListSection(list)))
        return result;

    const std::span<const std::string_view> iv = std::span(integ.words).subspan(kIntegColumns.size());
    // substr(8) skips "LogTime:", a prefix CheckLogSection has already confirmed.
    if (failed(CheckValues(log.words[1].substr(8), std::span(system.words).subspan(kSystemColumns.size()), iv)))
        return result;

    SysConfig &c = result.config;
    c.LogOn = LogValue(log.words[0], 9) == "On";
    c.LogTime = LogValue(log.words[1], 8);
    // Read from the span rather than the word, so a name with blanks keeps them.
    c.LogFileName = LogValue(LogNameSpan(log), 15);
    ApplySystemValues(std::span(system.words).subspan(kSystemColumns.size()), c);
    // Unknown words select Standard and Ampere.
    c.IntegMode = ItemOf(iv[0], kIntegModeWords, 1);
    c.IntegFunc = ItemOf(iv[1], kIntegFuncWords, 1);
    c.SetTimeHH = Text(iv[2]);
    c.SetTimeMM = Text(iv[3]);
    c.SetTimeSS = Text(iv[4]);
    // Takes every second word from index 3 onward, which is each row's function, and skips the
    // item numbers.
    for (std::size_t i = kListColumns.size() + 1; i < list.words.size(); i += 2)
        c.ListFunctions.emplace_back(Text(list.words[i]));
    result.ok = true;
    return result;
}

std::string SysConfigSaveName(std::string_view chosen)
{
    return MarkedSaveName(chosen, "SysConfig");
}

bool IsSysConfigName(std::string_view path)
{
    return HasNameMark(path, "SysConfig");
}

} // namespace zem
