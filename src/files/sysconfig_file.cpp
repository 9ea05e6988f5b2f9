// System configuration file layout.

#include "files/sysconfig_file.h"

#include "config/range_table.h"
#include "config/setting_table.h"
#include "measure/functions.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace zem {

namespace {

constexpr std::string_view kLogMarker = "**********LogParameter**********";
constexpr std::string_view kSystemMarker = "**********SystemConfiguration**********";
constexpr std::string_view kIntegMarker = "**********Integrator**********";
constexpr std::string_view kListMarker = "**********ListMeasure**********";
constexpr std::string_view kEndMarker = "**********END**********";
constexpr std::string_view kNull = "(null)";

struct Column {
    std::string_view key;
    int width;
};

constexpr std::array<Column, 21> kSystemColumns{{
    {"MeasureMode", 12},
    {"CrestFactor", 11},
    {"VoltageRange", 12},
    {"CurrentRange", 12},
    {"SyncSource", 10},
    {"Filter", 6},
    {"AutoZero", 8},
    {"Harmonics", 9},
    {"Average", 7},
    {"PTState", 7},
    {"PTRatio", 7},
    {"CTState", 7},
    {"CTRatio", 7},
    {"ShowLCDScreen", 13},
    {"DisplayPage", 13},
    {"GraphVA", 7},
    {"GraphHarmonics", 14},
    {"MaxHold", 7},
    {"V/A_RangeSkippingConfig", 23},
    {"VoltageConfig", 30},
    {"CurrentConfig", 55},
}};

constexpr std::array<Column, 5> kIntegColumns{{
    {"Mode", 9},
    {"Function", 8},
    {"SetTime_HH", 10},
    {"SetTime_MM", 10},
    {"SetTime_SS", 10},
}};

constexpr std::array<Column, 2> kListColumns{{{"Item", 5}, {"Function", 8}}};

constexpr std::array<std::string_view, 3> kModeWords{"DC", "AC", "AC+DC"};
constexpr std::array<std::string_view, 2> kCrestWords{"CF3", "CF6"};
constexpr std::array<std::string_view, 3> kSyncWords{"V", "I", "Off"};
constexpr std::array<std::string_view, 2> kOnOffWords{"On", "Off"};
constexpr std::array<std::string_view, 3> kHarmonicsWords{"IEC", "CSA", "Off"};
constexpr std::array<std::string_view, 7> kAverageWords{"1", "2", "4", "8", "16", "32", "64"};
constexpr std::array<std::string_view, 2> kIntegModeWords{"Manual", "Standard"};
constexpr std::array<std::string_view, 2> kIntegFuncWords{"Watt", "Ampere"};

// printf's "%Ns": right-aligned in width characters, a longer text in full.
std::string Right(std::string_view text, int width)
{
    std::string out;
    if (static_cast<int>(text.size()) < width)
        out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
    out += text;
    return out;
}

std::string Value(std::string_view text)
{
    return std::string(text.empty() ? kNull : text);
}

template <std::size_t N> std::string_view Word(const std::array<std::string_view, N> &words, int item)
{
    return item >= 0 && static_cast<std::size_t>(item) < N ? words[static_cast<std::size_t>(item)] : std::string_view{};
}

std::string_view OnOff(bool on)
{
    return on ? "On" : "Off";
}

template <std::size_t N> std::string Line(const std::array<Column, N> &columns, std::span<const std::string> values)
{
    std::string line;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            line += ' ';
        line += Right(values[i], columns[i].width);
    }
    line += '\n';
    return line;
}

template <std::size_t N> std::string KeyLine(const std::array<Column, N> &columns)
{
    std::array<std::string, N> keys;
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = std::string(columns[i].key);
    return Line(columns, keys);
}

std::string RangeWord(RangeKind kind, int crestFactor, bool autoOn, int index)
{
    if (autoOn)
        return "Auto";
    const RangeSpelling *entry = RangeEntry(kind, crestFactor, index);
    return Value(entry != nullptr ? entry->item : std::string_view{});
}

std::string RangeConfigWord(RangeKind kind, int crestFactor, std::span<const bool> ticks)
{
    std::string word;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        const RangeSpelling *entry = RangeEntry(kind, crestFactor, static_cast<int>(index));
        if (!ticks[index] || entry == nullptr)
            continue;
        if (!word.empty())
            word += ',';
        word += entry->item;
    }
    return Value(word);
}

std::string DisplayPageText(int item)
{
    const auto &choices = SettingSpec(PlainSetting::DisplayPage).choices;
    if (item < 0 || static_cast<std::size_t>(item) >= choices.size())
        return Value({});
    return std::string(choices[static_cast<std::size_t>(item)].caption);
}

// ---- reading ---------------------------------------------------------------------------------------

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string Text(std::string_view word)
{
    return word == kNull ? std::string() : std::string(word);
}

// The entry a word names, fallback for any other word.
template <std::size_t N> int ItemOf(std::string_view word, const std::array<std::string_view, N> &words, int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return static_cast<int>(i);
    return fallback;
}

int AverageItem(std::string_view word)
{
    // Only a word of digits is a number; anything else counts as 1. Numbers other than the six
    // below (2 among them) select the entry "2".
    const bool digits =
        !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::string_view number = digits ? word : std::string_view("1");
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    static constexpr std::array<std::string_view, 6> kOthers{"1", "4", "8", "16", "32", "64"};
    static constexpr std::array<int, 6> kItems{0, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < kOthers.size(); ++i)
        if (number == kOthers[i])
            return kItems[i];
    return 1;
}

int DisplayPageItem(std::string_view word)
{
    static constexpr std::array<std::string_view, 7> kWords{"Measurement",   "Enlarge", "Integrator", "System_Info",
                                                            "System_Config", "Setup",   "Setup1"};
    return ItemOf(word, kWords, 0);
}

// Range index of an item spelling under the crest factor; -1 when none has it.
int RangeIndexOfWord(RangeKind kind, int crestFactor, std::string_view word)
{
    for (int index = 0; index < RangeCount(kind); ++index) {
        const RangeSpelling *entry = RangeEntry(kind, crestFactor, index);
        if (entry != nullptr && entry->item == word)
            return index;
    }
    return -1;
}

template <std::size_t N> std::array<bool, N> RangeTicks(RangeKind kind, int crestFactor, std::string_view word)
{
    std::array<bool, N> ticks{};
    while (!word.empty()) {
        const std::size_t comma = word.find(',');
        const int index = RangeIndexOfWord(kind, crestFactor, word.substr(0, comma));
        if (index >= 0 && static_cast<std::size_t>(index) < N)
            ticks[static_cast<std::size_t>(index)] = true;
        if (comma == std::string_view::npos)
            break;
        word.remove_prefix(comma + 1);
    }
    return ticks;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The text as words, split at blanks and line ends.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}

    // The next word; empty at the end of the text.
    std::string_view next()
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct Section {
    std::vector<std::string_view> words;
    std::string error;
};

// The words up to the marker that ends a section; each word at most limit characters long. where
// names the section in the error.
Section ReadUntil(Words &words, std::string_view marker, std::size_t limit, std::string_view where)
{
    Section section;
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

// A section of keys followed by as many values. Empty when the section is right.
template <std::size_t N>
std::string CheckKeyedSection(const Section &section, const std::array<Column, N> &columns, std::string_view name)
{
    const std::size_t keys = std::min(section.words.size(), N);
    for (std::size_t i = 0; i < keys; ++i)
        if (section.words[i] != columns[i].key)
            return "the " + std::string(name) + " section has " + Quoted(section.words[i]) + " where the key "
                   + Quoted(columns[i].key) + " belongs";
    if (section.words.size() < N)
        return "the " + std::string(name) + " section lacks the key " + Quoted(columns[section.words.size()].key);
    const std::size_t values = section.words.size() - N;
    if (values == N)
        return {};
    return "the " + std::string(name) + " section has " + std::to_string(values) + " values instead of "
           + std::to_string(N) + (values < N ? " (a value is missing or empty)" : " (a value with a blank in it?)");
}

// The log name entry and any words after it, as they stand in the text.
std::string_view LogNameSpan(const Section &section)
{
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
    if (section.words.size() != kPrefixes.size() && LogNameSpan(section).find_first_of("\r\n") != std::string_view::npos)
        return "the LogParameter section has " + std::to_string(section.words.size())
               + " entries instead of 3 (a value with a blank in it?)";
    return {};
}

bool AllDigits(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CheckListSection(const Section &section)
{
    const auto &words = section.words;
    for (std::size_t i = 0; i < kListColumns.size(); ++i)
        if (i >= words.size() || words[i] != kListColumns[i].key)
            return "the ListMeasure section lacks the key " + Quoted(kListColumns[i].key);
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
        if (!LookUpFunction(function))
            return name + ": " + Quoted(function) + " is not a function name";
    }
    return {};
}

void ApplySystemValues(std::span<const std::string_view> v, SysConfig &c)
{
    c.MeasureMode = ItemOf(v[0], kModeWords, 2);
    c.CrestFactor = ItemOf(v[1], kCrestWords, 1);
    // The range spellings are those of the file's own crest factor.
    c.VoltAuto = v[2] == "Auto";
    c.VoltRange = c.VoltAuto ? 0 : std::max(0, RangeIndexOfWord(RangeKind::Volt, c.CrestFactor, v[2]));
    c.CurrentAuto = v[3] == "Auto";
    c.CurrentRange = c.CurrentAuto ? 0 : std::max(0, RangeIndexOfWord(RangeKind::Current, c.CrestFactor, v[3]));
    c.SyncSource = ItemOf(v[4], kSyncWords, 2);
    c.Filter = ItemOf(v[5], kOnOffWords, 1);
    c.AutoZero = ItemOf(v[6], kOnOffWords, 1);
    c.Harmonics = ItemOf(v[7], kHarmonicsWords, 2);
    c.Average = AverageItem(v[8]);
    c.PtOn = v[9] == "On";
    c.PtRatio = Text(v[10]);
    c.CtOn = v[11] == "On";
    c.CtRatio = Text(v[12]);
    c.Lcd = ItemOf(v[13], kOnOffWords, 1);
    c.DisplayPage = DisplayPageItem(v[14]);
    c.GraphVA = v[15] == "On";
    c.GraphHarmonics = v[16] == "On";
    c.MaxHold = ItemOf(v[17], kOnOffWords, 1);
    c.RangeSkipping = v[18] == "On";
    c.VoltConfig = RangeTicks<6>(RangeKind::Volt, c.CrestFactor, v[19]);
    c.CurrentConfig = RangeTicks<12>(RangeKind::Current, c.CrestFactor, v[20]);
}

// The text after a log entry's label, blanks trimmed.
std::string LogValue(std::string_view word, std::size_t label)
{
    return Text(word.substr(label));
}

} // namespace

std::string WriteSysConfigText(const SysConfigHead &head, const SysConfig &c)
{
    std::string out;
    out += Right("Date:" + head.Date, 15) + '\n';
    out += Right("Time:" + head.Time, 13) + '\n';
    out += Right("File_Name:" + head.FileName, 20) + '\n';
    out += Right(head.Version, 16) + '\n';
    out += Right("Exe_DateTime:", 13) + Value(head.ExeDate) + '\n';
    out += Right(kLogMarker, 32) + '\n';
    out += Right("LogState:", 9) + std::string(OnOff(c.LogOn)) + '\n';
    out += Right("LogTime:", 8) + Value(c.LogTime) + '\n';
    out += Right("LogFileDirName:", 15) + Value(c.LogFileName) + '\n';
    out += Right(kSystemMarker, 39) + '\n';
    out += KeyLine(kSystemColumns);
    const std::array<std::string, 21> system{
        Value(Word(kModeWords, c.MeasureMode)),
        Value(Word(kCrestWords, c.CrestFactor)),
        RangeWord(RangeKind::Volt, c.CrestFactor, c.VoltAuto, c.VoltRange),
        RangeWord(RangeKind::Current, c.CrestFactor, c.CurrentAuto, c.CurrentRange),
        Value(Word(kSyncWords, c.SyncSource)),
        Value(Word(kOnOffWords, c.Filter)),
        Value(Word(kOnOffWords, c.AutoZero)),
        Value(Word(kHarmonicsWords, c.Harmonics)),
        Value(Word(kAverageWords, c.Average)),
        std::string(OnOff(c.PtOn)),
        Value(c.PtRatio),
        std::string(OnOff(c.CtOn)),
        Value(c.CtRatio),
        Value(Word(kOnOffWords, c.Lcd)),
        DisplayPageText(c.DisplayPage),
        std::string(OnOff(c.GraphVA)),
        std::string(OnOff(c.GraphHarmonics)),
        Value(Word(kOnOffWords, c.MaxHold)),
        std::string(OnOff(c.RangeSkipping)),
        RangeConfigWord(RangeKind::Volt, c.CrestFactor, c.VoltConfig),
        RangeConfigWord(RangeKind::Current, c.CrestFactor, c.CurrentConfig),
    };
    out += Line(kSystemColumns, system);
    out += Right(kIntegMarker, 30) + '\n';
    out += KeyLine(kIntegColumns);
    const std::array<std::string, 5> integ{
        Value(Word(kIntegModeWords, c.IntegMode)),
        Value(Word(kIntegFuncWords, c.IntegFunc)),
        Value(c.SetTimeHH),
        Value(c.SetTimeMM),
        Value(c.SetTimeSS),
    };
    out += Line(kIntegColumns, integ);
    out += Right(kListMarker, 31) + '\n';
    out += KeyLine(kListColumns);
    for (std::size_t row = 0; row < c.ListFunctions.size(); ++row) {
        const std::array<std::string, 2> cells{std::to_string(row + 1), Value(c.ListFunctions[row])};
        out += Line(kListColumns, cells);
    }
    out += Right(kEndMarker, 23) + '\n';
    return out;
}

SysConfigRead ReadSysConfigText(std::string_view text)
{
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
    if (failed(system.error) || failed(CheckKeyedSection(system, kSystemColumns, "SystemConfiguration")))
        return result;
    const Section integ = ReadUntil(words, kListMarker, 69, "in the Integrator section");
    if (failed(integ.error) || failed(CheckKeyedSection(integ, kIntegColumns, "Integrator")))
        return result;
    const Section list = ReadUntil(words, kEndMarker, 49, "in the ListMeasure section");
    if (failed(list.error) || failed(CheckListSection(list)))
        return result;

    SysConfig &c = result.config;
    c.LogOn = LogValue(log.words[0], 9) == "On";
    c.LogTime = LogValue(log.words[1], 8);
    c.LogFileName = LogValue(LogNameSpan(log), 15);
    ApplySystemValues(std::span(system.words).subspan(kSystemColumns.size()), c);
    const std::span<const std::string_view> iv = std::span(integ.words).subspan(kIntegColumns.size());
    c.IntegMode = ItemOf(iv[0], kIntegModeWords, 1);
    c.IntegFunc = ItemOf(iv[1], kIntegFuncWords, 1);
    c.SetTimeHH = Text(iv[2]);
    c.SetTimeMM = Text(iv[3]);
    c.SetTimeSS = Text(iv[4]);
    for (std::size_t i = kListColumns.size() + 1; i < list.words.size(); i += 2)
        c.ListFunctions.emplace_back(list.words[i]);
    result.ok = true;
    return result;
}

std::string SysConfigSaveName(std::string_view chosen)
{
    static constexpr std::string_view kSuffix = "_SysConfig.txt";
    if (!chosen.ends_with(".txt"))
        return std::string(chosen) + std::string(kSuffix);
    if (IsSysConfigName(chosen))
        return std::string(chosen);
    chosen.remove_suffix(4);
    return std::string(chosen) + std::string(kSuffix);
}

bool IsSysConfigName(std::string_view path)
{
    return path.size() >= 13 && path.substr(path.size() - 13, 9) == "SysConfig";
}

std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

} // namespace zem
