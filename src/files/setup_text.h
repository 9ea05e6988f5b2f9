#pragma once
// The text forms the data files share. Every data file begins with the same head lines; the system
// configuration file and the report configuration file both keep the meter set-up as a section of
// keys over right-aligned values, and both are read as blank-separated words. A value is one word:
// an empty text is written as "(null)" and read back as empty.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zem {

// The meter set-up a set-up file keeps, as the setting controls hold it: items of the radio groups
// (index of the selected entry), ticks and the texts of the ratio edits.
struct MeterSetup {
    int MeasureMode = 1; // 0 DC, 1 AC, 2 AC+DC
    int CrestFactor = 0; // 0 CF3, 1 CF6
    bool VoltAuto = false;
    int VoltRange = 0; // range index under CrestFactor; no meaning while VoltAuto
    bool CurrentAuto = false;
    int CurrentRange = 0;
    int SyncSource = 0; // 0 V, 1 I, 2 Off
    int Filter = 1;     // 0 On, 1 Off
    int AutoZero = 1;   // 0 On, 1 Off
    int Harmonics = 2;  // 0 IEC, 1 CSA, 2 Off
    int Average = 1;    // 0..6 for 1, 2, 4, 8, 16, 32, 64
    bool PtOn = false;
    std::string PtRatio;
    bool CtOn = false;
    std::string CtRatio;
    int Lcd = 0;         // 0 On, 1 Off
    int DisplayPage = 0; // entry of the display page list
    int MaxHold = 1;     // 0 On, 1 Off
    bool RangeSkipping = false;
    std::array<bool, 6> VoltConfig{}; // ranges auto ranging may use, by range index
    std::array<bool, 12> CurrentConfig{};

    bool operator==(const MeterSetup &) const = default;
};

// The head lines: when and where a data file was written, and by which program.
struct FileHead {
    std::string Date;     // "yyyy/MM/dd"
    std::string Time;     // "HH:mm:ss"
    std::string FileName; // full path
    std::string Version;  // "Version:1.191004"
    std::string ExeDate;  // empty when the program file was not found
};

inline constexpr std::string_view kNullWord = "(null)";
// The line a data file ends with, and the line the meter set-up section begins with.
inline constexpr std::string_view kEndMarker = "**********END**********";
inline constexpr std::string_view kSystemMarker = "**********SystemConfiguration**********";

// What reading a set-up file gives: the whole file or what is wrong with it.
template <typename Config> struct FileRead {
    bool ok = false;
    Config config;     // every value of the file when ok
    std::string error; // what is wrong when not ok, in words for the user
};

// How a file spells a text as a word (empty becomes "(null)") and reads a word back as text.
using WordWriter = std::string (*)(std::string_view text);
using WordReader = std::string (*)(std::string_view word);

bool IsBlank(char c);
std::string_view Trim(std::string_view text);
// printf's "%Ns": right-aligned in width characters, a longer text in full.
std::string Right(std::string_view text, int width);
std::string Quoted(std::string_view text);
bool AllDigits(std::string_view word);

// The text with every line end as CR LF, the form data files keep on disk: they are exchanged with
// programs that expect it. The writers build their lines with "\n"; a "\r\n" already there stays
// as it is. Readers take both forms.
std::string CrLfLines(std::string_view text);

// The five head lines. fileName and exeDate are spelled as the file keeps them; the file name line
// is right-aligned in fileNameWidth characters.
std::string HeadLines(const FileHead &head, std::string_view fileName, int fileNameWidth, std::string_view exeDate);

// The text as words, split at blanks and line ends.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}
    // The next word; empty at the end of the text.
    std::string_view next();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The entry a word names, fallback for any other word.
template <std::size_t N> int ItemOf(std::string_view word, const std::array<std::string_view, N> &words, int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return static_cast<int>(i);
    return fallback;
}

// The word of an entry; empty for an item outside the list.
template <std::size_t N> std::string_view WordOf(const std::array<std::string_view, N> &words, int item)
{
    return item >= 0 && static_cast<std::size_t>(item) < N ? words[static_cast<std::size_t>(item)] : std::string_view{};
}

// A column of a table section: its key and the width its values stand right-aligned in.
struct Column {
    std::string_view key;
    int width;
};

// One line of a table: the values right-aligned in their columns, one blank between.
std::string TableLine(std::span<const Column> columns, std::span<const std::string> values);
// The line of the columns' keys.
std::string KeyLine(std::span<const Column> columns);
// A section of keys followed by as many values: empty when it is right, else what is wrong, with
// name naming the section.
std::string CheckKeyedSection(std::span<const std::string_view> words, std::span<const Column> columns,
                              std::string_view name);

// The columns of the meter set-up, in the order the files keep them.
inline constexpr std::array<Column, 19> kMeterSetupColumns{{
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
    {"MaxHold", 7},
    {"V/A_RangeSkippingConfig", 23},
    {"VoltageConfig", 30},
    {"CurrentConfig", 55},
}};
using MeterSetupWords = std::array<std::string, kMeterSetupColumns.size()>;

// The set-up's values as words; the range spellings are those of the set-up's own crest factor.
MeterSetupWords WriteMeterSetup(const MeterSetup &setup, WordWriter write);
// What is wrong with a PT or CT ratio ("PT" or "CT") as a set-up file holds it, empty when the meter
// takes it: the ratio fields' own check, a number with 1 <= ratio < 10000. A file's ratio goes to
// the meter as it stands, so an empty, unreadable or chained one ("1;*RST") is refused, with the
// fields' warning.
std::string RatioWordProblem(std::string_view kind, std::string_view ratio);

// Takes the set-up from its value words. Every word gives a value: an unknown word selects the
// entry the file format falls back to, so reading never fails here.
void ReadMeterSetup(std::span<const std::string_view, kMeterSetupColumns.size()> words, WordReader read,
                    MeterSetup &setup);

// What is wrong with the set-up's value words: a range or range-skipping word that names no range of
// the file's crest factor, a ratio the meter does not take. Empty when nothing is.
std::string MeterSetupWordsError(std::span<const std::string_view, kMeterSetupColumns.size()> words);

// The name a chosen save name becomes for a file kind marked by mark ("SysConfig"): "Bench" and
// "Bench.txt" become "Bench_SysConfig.txt", "Bench.dat" becomes "Bench.dat_SysConfig.txt"; a name
// ending in "SysConfig.txt" is kept.
std::string MarkedSaveName(std::string_view chosen, std::string_view mark);
// True for a name with mark right before its four-character extension.
bool HasNameMark(std::string_view path, std::string_view mark);
// The folder part of a path: everything before its last "/" or "\" (empty when there is none).
std::string_view FolderOf(std::string_view path);

} // namespace zem
