// Measurement log file layouts.

#include "files/log_format.h"

#include "app/formats.h"
#include "app/text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zem {

namespace {

// printf's "%<width>s " with its one blank after the field.
std::string Cell(std::string_view text, int width)
{
    // Padding comes before the blank, so a text longer than width still gets its separating blank:
    // Cell("Record_No", 5) gives "Record_No ".
    return PadField(text, width) + ' ';
}

// Lines end in CR LF, as every data file of the program does.
constexpr std::string_view kLineEnd = "\r\n";

std::string Line(std::string_view text, int width)
{
    // This is like Cell, but it ends the line with CR LF and adds no trailing blank, so every
    // line's last field goes through here.
    return PadField(text, width) + std::string(kLineEnd);
}

std::string Two(int n)
{
    char text[16];
    // Only the last two digits are kept, so 2019 gives "19" and 7 gives "07".
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

std::string HeadDate(const std::tm &t)
{
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so 2019-10-04 is held as 119, 9, 4 and written
    // as "2019/10/04".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

bool IsLeap(int year)
{
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month is 1-based and must be 1 to 12 to index the table; ReadTickTime checks the range
    // before calling.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day ends the counted year.
    y -= m <= 2;
    // An era is 400 years of 146097 days, and subtracting 399 makes the division floor for
    // negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: March maps to index 0 and January to 10, and
    // (153*i+2)/5 gives the days before month i.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked example for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, so
    // 4*146097+135080-719468 gives 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

long long SecondsOf(const std::tm &t)
{
    const long long days =
        DaysFromCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday));
    // No time zone or DST applies, so the difference of two results is the calendar-time distance
    // in seconds.
    return days * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Digits at [pos, pos + count) of text as a number; -1 when any is not a digit.
int Digits(std::string_view text, std::size_t pos, std::size_t count)
{
    int value = 0;
    // Reads text[pos] to text[pos+count-1] unchecked, so callers must make sure the text is long
    // enough; ReadTickTime checks for 19 characters first.
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The number of a harmonics cell and its unit: the prefix after its first blank and the base unit.
std::pair<std::string, std::string> HarmCell(std::string_view cell, std::string_view baseUnit)
{
    // Blanks around the cell are dropped before it is split.
    const std::string_view text = TrimBlanks(cell);
    if (text.empty())
        return {"Null", std::string(baseUnit)};
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return {std::string(text), std::string(baseUnit)};
    // "1.25 m" with base "V" gives {"1.25", "mV"}; "230" gives {"230", "V"}; an empty cell gives
    // {"Null", "V"}.
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1)) + std::string(baseUnit)};
}

std::string HdfCell(std::string_view cell)
{
    const std::string_view text = TrimBlanks(cell);
    // An empty Hdf cell is written as "Null", so the column never goes blank.
    return text.empty() ? std::string("Null") : std::string(text);
}

} // namespace

std::string PadField(std::string_view text, int width)
{
    const auto size = static_cast<int>(text.size());
    std::string field;
    // For example, "abc" at width 5 gives "  abc"; at width 2 no blanks are added and the text
    // stays whole.
    if (size < width)
        field.assign(static_cast<std::size_t>(width - size), ' ');
    field.append(text);
    return field;
}

std::string LogCommonHead(const LogHeadInfo &info)
{
    // The widths equal "Date:" plus a ten-character yyyy/MM/dd date (15), so such a date gets no
    // padding; the file name and program date are written as they are.
    return Line("Date:" + HeadDate(info.created), 15) + Line("Time:" + FormatTime(info.created), 13)
           + "File_Name:" + info.path + std::string(kLineEnd) + Line(info.softwareVersion, 16)
           + PadField("Exe_DateTime:", 13) + info.exeDate + std::string(kLineEnd);
}

std::pair<std::string, std::string> SplitReading(std::string_view text)
{
    // A lone "Error" gets the unit "(null)", so the record's unit column is not left blank.
    if (text == "Error")
        return {"Error", "(null)"};
    const std::size_t blank = text.find(' ');
    // A text with no blank gets an empty unit, which LogRecord pads into a blank Unit cell.
    if (blank == std::string_view::npos)
        return {std::string(text), std::string()};
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

std::string ListLogColumnLine(const std::vector<std::string> &columnNames)
{
    // The widths here (10, then 12 and 6 per column, then 22) match LogRecord's, so headings line
    // up with the records below them.
    std::string line = Cell("Record_No", 10);
    for (const std::string &name : columnNames)
        line += Cell(name, 12) + Cell("Unit", 6);
    return line + Line("Time", 22);
}

std::string ListLogHead(const LogHeadInfo &info, const std::vector<std::string> &columnNames)
{
    return LogCommonHead(info) + Line(kLogResultLine, 30) + ListLogColumnLine(columnNames);
}

std::string LogRecord(int recordNo, const std::vector<std::string> &readings, std::string_view recordTime)
{
    // Each reading adds a number cell and a unit cell in the order of readings, which must match
    // the order of the columnNames given to the head.
    std::string line = Cell(std::to_string(recordNo), 10);
    for (const std::string &reading : readings) {
        const auto [number, unit] = SplitReading(reading);
        line += Cell(number, 12) + Cell(unit, 6);
    }
    return line + Line(recordTime, 22);
}

std::string IntegLogColumnLine()
{
    std::string line = Cell("Record_No", 10);
    for (const char *name : {"WP", "WP+", "WP-", "q", "q+", "q-"})
        line += Cell(name, 12) + Cell("Unit", 6);
    return line + Line("Time", 22);
}

std::string IntegLogHead(const LogHeadInfo &info, const IntegLogSetup &setup)
{
    // When standard is false, the head writes "NULL" for SetTime whatever setup.setTime holds.
    return LogCommonHead(info) + PadField("Mode:", 5) + Line(setup.standard ? "Standard" : "Manual", 8)
           + PadField("Function:", 9) + Line(setup.ampere ? "Ampere" : ":Watt", 6) + PadField("SetTime:", 8)
           + Line(setup.standard ? setup.setTime : std::string("NULL"), 10) + Line(kLogResultLine, 30)
           + IntegLogColumnLine();
}

std::string WaveLogHead(const LogHeadInfo &info)
{
    // The widths 10, 12 and 4 match WaveLogData's cells, so the headings line up with the samples.
    return LogCommonHead(info) + Line(kLogResultLine, 30) + Cell("Record_No", 10) + Cell("Voltage", 12)
           + Cell("Unit", 4) + Cell("Current", 12) + Line("Unit", 4);
}

std::string WaveValueText(double value)
{
    char text[64];
    // to_chars rounds to the 7 significant digits without consulting a locale.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    // If the conversion fails, the sample's cell is written blank.
    if (result.ec != std::errc())
        return {};
    double rounded = 0.0;
    // The rounded text is read back so FormatFixed starts from 7 significant digits: 1.23456789
    // becomes 1.234568 before the 3 decimals are written.
    std::from_chars(text, result.ptr, rounded);
    return FormatFixed(rounded, 3);
}

std::string WaveLogData(const double *volt, const double *curr, std::string_view voltUnit, std::string_view currUnit)
{
    std::string data;
    // Reserves an estimate of 48 characters per line to avoid repeated growth over the 480 lines.
    data.reserve(static_cast<std::size_t>(kWaveLogLines) * 48);
    // volt and curr are each read at indices 0 to kWaveLogLines-1, so both must hold at least that
    // many values; records are numbered from 1.
    for (int i = 0; i < kWaveLogLines; ++i)
        data += Cell(std::to_string(i + 1), 10) + Cell(WaveValueText(volt[i]), 12) + Cell(voltUnit, 4)
                + Cell(WaveValueText(curr[i]), 12) + Line(currUnit, 4);
    return data;
}

std::string HarmLogHead(const LogHeadInfo &info, const HarmEdits &edits)
{
    return LogCommonHead(info) + Line(kLogResultLine, 30) + PadField("PF:", 3) + Line(edits.pf, 12)
           + PadField("FreqV:", 6) + Line(edits.freqV, 12) + PadField("THDV:", 5) + Line(edits.thdV, 12)
           + PadField("FreqI:", 6) + Line(edits.freqI, 12) + PadField("THDI:", 5) + Line(edits.thdI, 12)
           + Cell("THD_No", 10) + Cell("Voltage", 12) + Cell("Unit", 4) + Cell("Hdf", 12) + Cell("Unit", 4)
           + Cell("Current", 12) + Cell("Unit", 4) + Cell("Hdf", 12) + Line("Unit", 4);
}

std::string HarmLogData(const std::vector<HarmRowCells> &orders)
{
    std::string data;
    int n = 0;
    for (const HarmRowCells &cells : orders) {
        // Cells are taken as voltage, its Hdf, current, its Hdf; both Hdf units are "%". Orders
        // are numbered from 1 in the vector's order.
        const auto [volt, voltUnit] = HarmCell(cells[0], "V");
        const auto [curr, currUnit] = HarmCell(cells[2], "A");
        data += Cell(std::to_string(++n), 10) + Cell(volt, 12) + Cell(voltUnit, 4) + Cell(HdfCell(cells[1]), 12)
                + Cell("%", 4) + Cell(curr, 12) + Cell(currUnit, 4) + Cell(HdfCell(cells[3]), 12) + Line("%", 4);
    }
    return data;
}

std::string LogEndMarker()
{
    // The width equals the marker's length, so no padding is added.
    return Line("**********END**********", 23);
}

std::string LogOffLineMarker()
{
    return Line("**********OffLine**********", 27);
}

std::string LogStampText(const std::tm &t)
{
    // Every field is two digits, so the stamp always has 12 characters.
    return Two(t.tm_year + 1900) + Two(t.tm_mon + 1) + Two(t.tm_mday) + Two(t.tm_hour) + Two(t.tm_min) + Two(t.tm_sec);
}

std::string LogFileNumberText(int number)
{
    char text[16];
    // Three digits at least: 7 gives "007" and 1000 gives "1000".
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::string NextNumberedLogPath(std::string_view path, int number)
{
    // The number is everything after the last "-": from file 1000 on it has four digits or more.
    const std::size_t dash = path.rfind('-');
    // "…-191004153045-001.txt" with number 2 gives "…-191004153045-002.txt". With no dash, the
    // number and ".txt" are appended to the whole path.
    const std::string_view stem = dash == std::string_view::npos ? path : path.substr(0, dash + 1);
    return std::string(stem) + LogFileNumberText(number) + ".txt";
}

int LogFileNumberOf(std::string_view path)
{
    const std::size_t dash = path.rfind('-');
    // There must be something between the dash and ".txt"; if it is empty, from_chars fails and
    // the result is 0.
    if (dash == std::string_view::npos || path.size() < dash + 5 || path.substr(path.size() - 4) != ".txt")
        return 0;
    int number = 0;
    const char *first = path.data() + dash + 1;
    const char *last = path.data() + path.size() - 4;
    const auto result = std::from_chars(first, last, number);
    // The whole text between the dash and ".txt" must parse and be positive: "-012.txt" gives 12,
    // while "-1a.txt" and "-000.txt" give 0.
    return result.ec == std::errc() && result.ptr == last && number > 0 ? number : 0;
}

bool ForbiddenLogNameChar(char c)
{
    return std::string_view("/:\\*?\"<>|").find(c) != std::string_view::npos;
}

bool SafeLogName(std::string_view name)
{
    // find_first_not_of finds nothing for an empty name or one of only dots, such as "..." as
    // well.
    if (name.find_first_not_of('.') == std::string_view::npos)
        return false; // empty, "." or ".."
    for (const char c : name)
        if (ForbiddenLogNameChar(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

LogNames BuildLogNameSet(std::string_view resultFolder, std::string_view logName, const std::tm &built, int listFileNo,
                         int integFileNo)
{
    // One stamp is shared, so the folder and all eight file names carry the same time.
    const std::string ts = LogStampText(built);
    const std::string name(logName);
    LogNames names;
    names.folder = std::string(resultFolder) + '/' + name + '-' + ts;
    const std::string base = names.folder + '/' + name;
    names.listLog = base + "_ListMeas-" + ts + '-' + LogFileNumberText(listFileNo) + ".txt";
    names.integLog = base + "_IntegMeas-" + ts + '-' + LogFileNumberText(integFileNo) + ".txt";
    names.waveLog = base + "_GraphVAMeas-" + ts + ".txt";
    names.harmLog = base + "_GraphTHDMeas-" + ts + ".txt";
    names.waveVoltBmp = base + "_Graph_V-" + ts + ".bmp";
    names.waveCurrBmp = base + "_Graph_A-" + ts + ".bmp";
    names.harmVoltBmp = base + "_GraphTHD_V-" + ts + ".bmp";
    names.harmCurrBmp = base + "_GraphTHD_A-" + ts + ".bmp";
    return names;
}

std::string TickTimeText(const std::tm &t)
{
    return FormatDate(t) + ' ' + FormatTime(t);
}

std::optional<std::tm> ReadTickTime(std::string_view text)
{
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int month = Digits(text, 0, 2), day = Digits(text, 3, 2), year = Digits(text, 6, 4);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // A non-digit makes Digits return -1, which these range checks reject; the day is checked
    // against its month, so 02/29/2023 fails and 02/29/2024 passes.
    if (month < 1 || month > 12 || year < 1 || day < 1 || day > DaysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // Value-initialized, so tm_wday, tm_yday and tm_isdst stay zero; the result is not normalized.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string RecordTimeText(const std::tm &t)
{
    return FormatExeDate(t);
}

std::optional<long long> TickSecondsBetween(std::string_view tick, std::string_view prev)
{
    const std::optional<std::tm> t = ReadTickTime(tick);
    const std::optional<std::tm> p = ReadTickTime(prev);
    if (!t || !p)
        return std::nullopt;
    return SecondsOf(*t) - SecondsOf(*p);
}

SecondsStep CountLogSecondsStep(std::string_view tick, std::string_view prev, bool waited)
{
    const std::optional<long long> between = TickSecondsBetween(tick, prev);
    // An unreadable time gives the default step: gap 1, add 1.
    if (!between)
        return {};
    // The absolute value makes a clock that went back count like one that went forward.
    const long long gap = std::llabs(*between);
    // Gaps beyond the int range are clamped to 2147483647.
    const int whole = gap > 0x7fffffff ? 0x7fffffff : static_cast<int>(gap);
    SecondsStep step;
    step.gap = waited ? 1 : whole;
    // A same-second or one-second gap adds 1; a gap of 5 adds 5.
    step.add = whole < 2 ? 1 : whole;
    return step;
}

} // namespace zem
