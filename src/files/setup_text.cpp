// Text forms shared by the data files: head lines, words, table sections and the meter set-up.

#include "files/setup_text.h"

#include "config/range_table.h"
#include "config/setting_table.h"

#include <algorithm>

namespace zem {

namespace {

// Spellings by item: a word's position in the list is the item the set-up field holds. ItemOf maps
// a word to its item and WordOf maps an item back to its word.
constexpr std::array<std::string_view, 3> kModeWords{"DC", "AC", "AC+DC"};
constexpr std::array<std::string_view, 2> kCrestWords{"CF3", "CF6"};
constexpr std::array<std::string_view, 3> kSyncWords{"V", "I", "Off"};
constexpr std::array<std::string_view, 2> kOnOffWords{"On", "Off"};
constexpr std::array<std::string_view, 3> kHarmonicsWords{"IEC", "CSA", "Off"};
constexpr std::array<std::string_view, 7> kAverageWords{"1", "2", "4", "8", "16", "32", "64"};

// Used for the plain bool fields (PtOn, CtOn, RangeSkipping). The On/Off radio items instead go
// through kOnOffWords, where item 0 is "On".
std::string OnOff(bool on)
{
    return on ? "On" : "Off";
}

// "Auto" wins over any index. An index with no spelling under this crest factor passes empty text
// to write, so it comes out however the writer spells empty text.
std::string RangeWord(RangeKind kind, int crestFactor, bool autoOn, int index, WordWriter write)
{
    if (autoOn)
        return "Auto";
    const RangeSpelling *entry = RangeEntry(kind, crestFactor, index);
    return write(entry != nullptr ? entry->item : std::string_view{});
}

// Joins the spellings of the ticked indexes with commas, skipping unticked ones and indexes with
// no spelling. Example: ticks at 0 and 2, with spellings "X" and "Z", give "X,Z". No ticks passes
// empty text to write.
std::string RangeConfigWord(RangeKind kind, int crestFactor, std::span<const bool> ticks, WordWriter write)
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
    return write(word);
}

// An item inside the choice list gives its caption as it stands, without going through write. Only
// an item outside the list goes through write, as empty text.
std::string DisplayPageText(int item, WordWriter write)
{
    const auto &choices = SettingSpec(PlainSetting::DisplayPage).choices;
    if (item < 0 || static_cast<std::size_t>(item) >= choices.size())
        return write({});
    return std::string(choices[static_cast<std::size_t>(item)].caption);
}

int AverageItem(std::string_view word)
{
    // Only a word of digits is a number; anything else counts as 1. Numbers other than the six
    // below (2 among them) select the entry "2".
    std::string_view number = AllDigits(word) ? word : std::string_view("1");
    // Leading zeros are dropped so that "016" compares as "16" and gives item 4. A lone "0" keeps
    // its digit, matches nothing and gives 1.
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    // The two tables pair up by position. Item 1 ("2") is missing from them because it is the
    // fallback returned below.
    static constexpr std::array<std::string_view, 6> kOthers{"1", "4", "8", "16", "32", "64"};
    static constexpr std::array<int, 6> kItems{0, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < kOthers.size(); ++i)
        if (number == kOthers[i])
            return kItems[i];
    return 1;
}

// Any word not in this list gives entry 0, "Measurement".
int DisplayPageItem(std::string_view word)
{
    static constexpr std::array<std::string_view, 7> kWords{"Measurement",   "Enlarge", "Integrator", "System_Info",
                                                            "System_Config", "Setup",   "Setup1"};
    return ItemOf(word, kWords, 0);
}

// Range index of an item spelling under the crest factor; -1 when none has it.
int RangeIndexOfWord(RangeKind kind, int crestFactor, std::string_view word)
{
    // Linear search over every index of the kind; the first index whose spelling matches wins.
    // RangeEntry may give null for an index with no spelling under this crest factor.
    for (int index = 0; index < RangeCount(kind); ++index) {
        const RangeSpelling *entry = RangeEntry(kind, crestFactor, index);
        if (entry != nullptr && entry->item == word)
            return index;
    }
    return -1;
}

// Splits a comma list of range spellings into ticks by range index. Spellings that are unknown, or
// whose index is N or more, are skipped. An empty word, or one like "(null)" that names no range,
// gives no ticks.
template <std::size_t N> std::array<bool, N> RangeTicks(RangeKind kind, int crestFactor, std::string_view word)
{
    std::array<bool, N> ticks{};
    while (!word.empty()) {
        const std::size_t comma = word.find(',');
        const int index = RangeIndexOfWord(kind, crestFactor, word.substr(0, comma));
        if (index >= 0 && static_cast<std::size_t>(index) < N)
            ticks[static_cast<std::size_t>(index)] = true;
        // This break is needed. With no comma, npos + 1 wraps to 0, so remove_prefix would leave
        // the word as it is and the loop would never end.
        if (comma == std::string_view::npos)
            break;
        word.remove_prefix(comma + 1);
    }
    return ticks;
}

} // namespace

// The same six characters that isspace accepts in the C locale, with no locale lookup.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Example: Right("ab", 5) gives "   ab". A width at or below the text's length, or a negative one,
// returns the text unchanged.
std::string Right(std::string_view text, int width)
{
    std::string out;
    if (static_cast<int>(text.size()) < width)
        out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
    out += text;
    return out;
}

// Inner quotes are not escaped.
std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// An empty word is not a number, and neither is a sign.
bool AllDigits(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Example: "a\nb\r\nc" becomes "a\r\nb\r\nc". The reserve is only a capacity guess for the CRs to
// be added.
std::string CrLfLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// An empty ratio is shown as "(null)" in the message, the way the file spells it.
std::string RatioWordProblem(std::string_view kind, std::string_view ratio)
{
    if (RatioInRange(RatioThousandths(ratio)))
        return {};
    return "the " + std::string(kind) + "Ratio " + Quoted(ratio.empty() ? kNullWord : ratio)
           + " is no ratio the meter takes:" + RatioRangeWarning(kind);
}

// The widths equal the usual lengths. "Date:" plus "yyyy/MM/dd" is 15 characters and "Time:" plus
// "HH:mm:ss" is 13, so those lines get no padding. The file name comes from the fileName
// parameter, not from head.FileName.
std::string HeadLines(const FileHead &head, std::string_view fileName, int fileNameWidth, std::string_view exeDate)
{
    std::string out;
    out += Right("Date:" + head.Date, 15) + '\n';
    out += Right("Time:" + head.Time, 13) + '\n';
    out += Right("File_Name:" + std::string(fileName), fileNameWidth) + '\n';
    out += Right(head.Version, 16) + '\n';
    out += Right("Exe_DateTime:", 13) + std::string(exeDate) + '\n';
    return out;
}

// Blanks are skipped before each word, so a word is never empty until the text runs out. At the
// end, start equals the text's size and substr returns an empty view.
std::string_view Words::next()
{
    while (pos_ < text_.size() && IsBlank(text_[pos_]))
        ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]))
        ++pos_;
    return text_.substr(start, pos_ - start);
}

// values needs at least one entry per column, since it is indexed by column; extra values are
// ignored.
std::string TableLine(std::span<const Column> columns, std::span<const std::string> values)
{
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += Right(values[i], columns[i].width);
    }
    line += '\n';
    return line;
}

// Uses the same widths and single blanks as TableLine, so each key stands right-aligned over its
// values.
std::string KeyLine(std::span<const Column> columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += Right(columns[i].key, columns[i].width);
    }
    line += '\n';
    return line;
}

// The first words must be the keys in column order, followed by exactly as many values. Example
// with 21 columns: 21 keys and 20 values give "has 20 values instead of 21 (a value is missing or
// empty)". Words never come out empty, so a missing value can only show up as a short count.
std::string CheckKeyedSection(std::span<const std::string_view> words, std::span<const Column> columns,
                              std::string_view name)
{
    const std::size_t count = columns.size();
    const std::size_t keys = std::min(words.size(), count);
    for (std::size_t i = 0; i < keys; ++i)
        if (words[i] != columns[i].key)
            return "the " + std::string(name) + " section has " + Quoted(words[i]) + " where the key "
                   + Quoted(columns[i].key) + " belongs";
    if (words.size() < count)
        return "the " + std::string(name) + " section lacks the key " + Quoted(columns[words.size()].key);
    const std::size_t values = words.size() - count;
    if (values == count)
        return {};
    return "the " + std::string(name) + " section has " + std::to_string(values) + " values instead of "
           + std::to_string(count)
           + (values < count ? " (a value is missing or empty)" : " (a value with a blank in it?)");
}

// The entries must follow kMeterSetupColumns' order, because TableLine pairs values with columns
// by position. Ratios go through write so that an empty ratio gets the file's empty spelling.
MeterSetupWords WriteMeterSetup(const MeterSetup &s, WordWriter write)
{
    return {
        write(WordOf(kModeWords, s.MeasureMode)),
        write(WordOf(kCrestWords, s.CrestFactor)),
        RangeWord(RangeKind::Volt, s.CrestFactor, s.VoltAuto, s.VoltRange, write),
        RangeWord(RangeKind::Current, s.CrestFactor, s.CurrentAuto, s.CurrentRange, write),
        write(WordOf(kSyncWords, s.SyncSource)),
        write(WordOf(kOnOffWords, s.Filter)),
        write(WordOf(kOnOffWords, s.AutoZero)),
        write(WordOf(kHarmonicsWords, s.Harmonics)),
        write(WordOf(kAverageWords, s.Average)),
        OnOff(s.PtOn),
        write(s.PtRatio),
        OnOff(s.CtOn),
        write(s.CtRatio),
        write(WordOf(kOnOffWords, s.Lcd)),
        DisplayPageText(s.DisplayPage, write),
        write(WordOf(kOnOffWords, s.MaxHold)),
        OnOff(s.RangeSkipping),
        RangeConfigWord(RangeKind::Volt, s.CrestFactor, s.VoltConfig, write),
        RangeConfigWord(RangeKind::Current, s.CrestFactor, s.CurrentConfig, write),
    };
}

void ReadMeterSetup(std::span<const std::string_view, kMeterSetupColumns.size()> v, WordReader read, MeterSetup &s)
{
    // Unknown words fall back to fixed items: AC+DC, CF6, sync Off, On/Off items to Off and
    // harmonics Off.
    s.MeasureMode = ItemOf(v[0], kModeWords, 2);
    s.CrestFactor = ItemOf(v[1], kCrestWords, 1);
    // The range spellings are those of the file's own crest factor.
    s.VoltAuto = v[2] == "Auto";
    s.VoltRange = s.VoltAuto ? 0 : std::max(0, RangeIndexOfWord(RangeKind::Volt, s.CrestFactor, v[2]));
    s.CurrentAuto = v[3] == "Auto";
    s.CurrentRange = s.CurrentAuto ? 0 : std::max(0, RangeIndexOfWord(RangeKind::Current, s.CrestFactor, v[3]));
    s.SyncSource = ItemOf(v[4], kSyncWords, 2);
    s.Filter = ItemOf(v[5], kOnOffWords, 1);
    s.AutoZero = ItemOf(v[6], kOnOffWords, 1);
    s.Harmonics = ItemOf(v[7], kHarmonicsWords, 2);
    s.Average = AverageItem(v[8]);
    // Only the exact word "On" turns PT on; every other word, "(null)" included, leaves it off.
    s.PtOn = v[9] == "On";
    s.PtRatio = read(v[10]);
    s.CtOn = v[11] == "On";
    s.CtRatio = read(v[12]);
    s.Lcd = ItemOf(v[13], kOnOffWords, 1);
    s.DisplayPage = DisplayPageItem(v[14]);
    s.MaxHold = ItemOf(v[15], kOnOffWords, 1);
    s.RangeSkipping = v[16] == "On";
    // The tick counts 6 and 12 match the sizes of VoltConfig and CurrentConfig.
    s.VoltConfig = RangeTicks<6>(RangeKind::Volt, s.CrestFactor, v[17]);
    s.CurrentConfig = RangeTicks<12>(RangeKind::Current, s.CrestFactor, v[18]);
}

std::string MeterSetupWordsError(std::span<const std::string_view, kMeterSetupColumns.size()> v)
{
    // A word that names no range, no ratio the meter takes, would be sent as something else.
    const int crest = ItemOf(v[1], kCrestWords, 1);
    // Columns 2 and 3 hold the range words, and "Auto" always passes here.
    for (const auto &[at, kind] : {std::pair{2, RangeKind::Volt}, std::pair{3, RangeKind::Current}})
        if (v[at] != "Auto" && RangeIndexOfWord(kind, crest, v[at]) < 0)
            return "the " + std::string(kMeterSetupColumns[static_cast<std::size_t>(at)].key) + " " + Quoted(v[at])
                   + " is no range of " + std::string(v[1]);
    for (const auto &[at, kind] : {std::pair{17, RangeKind::Volt}, std::pair{18, RangeKind::Current}}) {
        // "(null)" counts as an empty list of ticks, which passes.
        std::string_view word = v[at] == kNullWord ? std::string_view() : v[at];
        while (!word.empty()) {
            const std::size_t comma = word.find(',');
            // Each comma-separated piece must name a range under the crest factor that
            // ReadMeterSetup will also use, since both read v[1] with the same fallback.
            if (RangeIndexOfWord(kind, crest, word.substr(0, comma)) < 0)
                return "the " + std::string(kMeterSetupColumns[static_cast<std::size_t>(at)].key) + " "
                       + Quoted(word.substr(0, comma)) + " is no range of " + std::string(v[1]);
            if (comma == std::string_view::npos)
                break;
            word.remove_prefix(comma + 1);
        }
    }
    // A ratio is sent as it stands whenever a set-up is applied: an empty or out-of-range one would
    // leave the meter refusing it and the window off-line.
    for (const auto &[at, kind] : {std::pair{std::size_t{10}, "PT"}, std::pair{std::size_t{12}, "CT"}})
        if (std::string error = RatioWordProblem(kind, v[at] == kNullWord ? std::string_view() : v[at]); !error.empty())
            return error;
    return {};
}

// The extension test is case-sensitive, so "Bench.TXT" becomes "Bench.TXT_SysConfig.txt".
std::string MarkedSaveName(std::string_view chosen, std::string_view mark)
{
    const std::string suffix = "_" + std::string(mark) + ".txt";
    if (!chosen.ends_with(".txt"))
        return std::string(chosen) + suffix;
    if (HasNameMark(chosen, mark))
        return std::string(chosen);
    chosen.remove_suffix(4);
    return std::string(chosen) + suffix;
}

// Only the position is checked: the last four characters can be anything, and no underscore is
// required. "XSysConfig.dat" and "MySysConfig.txt" both pass.
bool HasNameMark(std::string_view path, std::string_view mark)
{
    return path.size() >= mark.size() + 4 && path.substr(path.size() - mark.size() - 4, mark.size()) == mark;
}

// Example: "C:\a\b.txt" gives "C:\a". A path whose only slash is its first character, such as
// "/x", also gives empty.
std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

} // namespace zem
