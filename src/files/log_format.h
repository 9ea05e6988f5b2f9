#pragma once
// The measurement log files as text: heads, column lines, records and markers of the list log, the
// integrator log, the waveform file and the harmonics file, the names a run's files get, and the
// tick times the logging timer counts seconds with. Every field is right-aligned to a printf width
// and a longer text is written whole; lines end in CR LF.

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zem {

// text right-aligned in width blanks, like printf's "%<width>s"; a longer text is written whole.
std::string PadField(std::string_view text, int width);

// What every head shows besides the date: the file's own path and the program's version texts.
struct LogHeadInfo {
    std::tm created{}; // local date and time the file is created
    std::string path;
    std::string softwareVersion; // "Version:1.191004"
    std::string exeDate;         // "2019/10/04-10:32:01"
};

// Date, time, file name, version and program date: the first five lines of every log file.
std::string LogCommonHead(const LogHeadInfo &info);
// The line between a head and the column line of the list, waveform and harmonics files.
inline constexpr std::string_view kLogResultLine = "**********TestResult**********";

// A reading text split at its first blank into number and unit ("230.12 V" gives 230.12 and V). A
// text without a blank is all number; "Error" alone has the unit "(null)".
std::pair<std::string, std::string> SplitReading(std::string_view text);

// List log. columnNames are the list's function names with "_" and their row (Vrms_1).
std::string ListLogHead(const LogHeadInfo &info, const std::vector<std::string> &columnNames);
std::string ListLogColumnLine(const std::vector<std::string> &columnNames);
// One record: its number, every row's Measure cell split into number and unit, the record time.
std::string LogRecord(int recordNo, const std::vector<std::string> &readings, std::string_view recordTime);

// Integrator log: the run's mode, function and set time, then WP to q- of every interval.
struct IntegLogSetup {
    bool standard = false; // Standard (timed) run, else Manual
    bool ampere = false;   // Ampere function, else Watt
    std::string setTime;   // "HH:MM:SS" as the edits show it; Manual runs write NULL
};
std::string IntegLogHead(const LogHeadInfo &info, const IntegLogSetup &setup);
std::string IntegLogColumnLine();

// Waveform file: 480 lines of voltage and current samples with the charts' units.
inline constexpr int kWaveLogLines = 480;
std::string WaveLogHead(const LogHeadInfo &info);
// A sample rounded to 7 significant digits, then written with 3 decimals and "." (2.5 gives 2.500).
std::string WaveValueText(double value);
std::string WaveLogData(const double *volt, const double *curr, std::string_view voltUnit, std::string_view currUnit);

// Harmonics file: the five edits under the table, then orders 1 to 13.
struct HarmEdits {
    std::string pf, freqV, thdV, freqI, thdI;
};
// One order's four cells as the table shows them: voltage, its Hdf, current, its Hdf.
using HarmRowCells = std::array<std::string, 4>;
std::string HarmLogHead(const LogHeadInfo &info, const HarmEdits &edits);
std::string HarmLogData(const std::vector<HarmRowCells> &orders);

std::string LogEndMarker();
std::string LogOffLineMarker();

// ---- names ---------------------------------------------------------------------------------------
// The run's stamp: yyMMddHHmmss (2019-10-04 15:30:45 gives 191004153045).
std::string LogStampText(const std::tm &t);
// A file number with three digits at least (1 gives 001, 100 gives 100).
std::string LogFileNumberText(int number);
// The path of the numbered file number: everything after the path's last "-" replaced.
std::string NextNumberedLogPath(std::string_view path, int number);
// The number of a numbered log file (…-012.txt gives 12); 0 when the path carries none.
int LogFileNumberOf(std::string_view path);
// A log name that keeps every file of the run inside its own folder below the results folder: no
// path separators or other characters Windows refuses in names, no control characters, not only dots.
bool SafeLogName(std::string_view name);
// The characters the name entry refuses to take.
bool ForbiddenLogNameChar(char c);

// The names of one run, all full paths below the results folder.
struct LogNames {
    std::string folder;
    std::string listLog, integLog, waveLog, harmLog;
    std::string waveVoltBmp, waveCurrBmp, harmVoltBmp, harmCurrBmp;
};
LogNames BuildLogNameSet(std::string_view resultFolder, std::string_view logName, const std::tm &built, int listFileNo,
                         int integFileNo);

// ---- tick times and second counting --------------------------------------------------------------
// "MM/dd/yyyy HH:mm:ss", the form a tick's time is kept in.
std::string TickTimeText(const std::tm &t);
// A tick time read back; nothing when the text is not a valid date and time of that form.
std::optional<std::tm> ReadTickTime(std::string_view text);
// A record's time: "yyyy/MM/dd-HH:mm:ss".
std::string RecordTimeText(const std::tm &t);
// Seconds from prev to tick (negative when the clock went back); nothing when either is unreadable.
std::optional<long long> TickSecondsBetween(std::string_view tick, std::string_view prev);

// What one tick does to a log's seconds counter: the gap between the two tick times it records,
// and what it adds to the counter.
struct SecondsStep {
    int gap = 1;
    int add = 1;
};
// The step for tick and prev (empty when there is none). waited says tick was read after waiting
// for the clock to leave prev's second: the gap is then 1.
SecondsStep CountLogSecondsStep(std::string_view tick, std::string_view prev, bool waited);

} // namespace zem
