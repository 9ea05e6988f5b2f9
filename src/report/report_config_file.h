#pragma once
// The report configuration of the standby power test: its file (header texts, stop time, limits and
// the meter set-up of the test), the name rules of that file, the stop-time checks and the rewriting
// of a typed limit into the unit that suits it. A file is taken whole or not at all: the reader
// either returns every value or says what is wrong, so a bad file never leaves the page half loaded.

#include "files/setup_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// Rows of the limit table: 1 power, 2 voltage, 3 current, 4 frequency, 5 power factor, 6 voltage
// crest factor, 7 current crest factor, 8 voltage THD, 9 Result Interval.
inline constexpr int kLimitRows = 9;
inline constexpr std::string_view kNoLimit = "n/a";

// The item name shown in the limit grid ("Power", "Voltage Crest Factor", ...); empty outside 1..9.
std::string_view LimitItemName(int row);
// The one-word key of the row in the file ("PowerFactor", "ResultInterval", ...).
std::string_view LimitItemKey(int row);
// The units a limit of the row may have, "n/a" first; rows 5 to 7 offer only "n/a" and no unit.
std::vector<std::string_view> LimitUnitChoices(int row);
// The unit a row starts with ("mW", "V", "mA", "Hz", "", "", "", "%", "S").
std::string_view LimitStartUnit(int row);

// A typed limit rewritten for its row: power, voltage and current move to the prefix that keeps the
// number below 1000 (up to "T", where 999.99 is the most), the Result Interval stops at 999.99, and
// the number gets the decimals that suit its size. decimals is the number of decimals the grid shows
// its numbers with; it changes only where the new number decides it (below 1000, or row 8).
struct LimitEntry {
    std::string value; // the number as the cell shows it
    std::string unit;
    int decimals = 4;
};
// A "," is taken as the decimal point whatever the locale: "1,5" typed on any machine is 1.5, never
// a number the program cannot read and turns into 0.
LimitEntry NormalizeLimitEntry(std::string_view value, std::string_view unit, int row, int decimals);

// Stop time of a test.
struct StopTime {
    int hours = 0;
    int minutes = 20;
    int seconds = 0;
    bool operator==(const StopTime &) const = default;
};
// "HHHH:MM:SS", zero-filled: 5 h 7 min 9 s gives "0005:07:09".
std::string StopTimeText(const StopTime &time);
// The file's stop time value: hours from characters 1 to 4, minutes 6 and 7, seconds 9 and 10. A part
// that is not all digits gives 0 hours, 15 minutes or 0 seconds ("00x1:ab:05" is 0:15:05).
StopTime StopTimeOfText(std::string_view text);

enum class StopField { Hours, Minutes, Seconds };
// The warning for a stop-time field's text, empty when the text is accepted. An empty field is
// accepted and counts as 0; hours go up to 9999, minutes and seconds up to 59.
std::string StopFieldWarning(StopField field, std::string_view text);
// The number an accepted field stands for (0 when empty).
int StopFieldValue(std::string_view text);

// The meter set-up of the test, as the report page's System tab holds it. A configuration starts
// from the test's own set-up: the 600 V and 20 A ranges, IEC harmonics.
struct ReportSystem : MeterSetup {
    ReportSystem()
    {
        VoltRange = 5;
        CurrentRange = 11;
        Harmonics = 0;
    }
};

// One row of the limit table: the texts of its four cells.
struct LimitRowTexts {
    std::string max;
    std::string maxUnit;
    std::string min;
    std::string minUnit;
    bool operator==(const LimitRowTexts &) const = default;
};

// Everything the file holds. Texts are UTF-8.
struct ReportConfig {
    std::string TestReportNo;
    StopTime Stop;
    // Column 1 of the customer / unit / conditions grid and of the issuer / officer grid, by row; the
    // file holds rows 1-3, 6-12 and 15-21 of the first and rows 1-5 and 8 of the second.
    std::array<std::string, 22> Config;
    std::array<std::string, 9> Config1;
    std::array<LimitRowTexts, kLimitRows> Limits; // rows 1..9 at 0..8
    ReportSystem System;

    bool operator==(const ReportConfig &) const = default;
};

// The head lines: when and where the file was written, and by which program.
using ReportConfigHead = FileHead;

// The exact bytes of a file, lines ended by "\n". Texts go in through EncodeReportText; an empty
// text is written as "(null)" and read back as empty.
std::string WriteReportConfigText(const ReportConfigHead &head, const ReportConfig &config);

using ReportConfigRead = FileRead<ReportConfig>;

// Reads the whole bytes of a file. The header texts are read line by line (a value may hold blanks),
// the limits and the set-up word by word.
ReportConfigRead ReadReportConfigText(std::string_view bytes);

// The name a chosen save name becomes: "Bench" and "Bench.txt" become "Bench_ReportConfig.txt",
// "Bench.dat" becomes "Bench.dat_ReportConfig.txt"; a name ending in "ReportConfig.txt" is kept.
std::string ReportConfigSaveName(std::string_view chosen);
// True for a name with "ReportConfig" right before its four-character extension.
bool IsReportConfigName(std::string_view path);

} // namespace zem
