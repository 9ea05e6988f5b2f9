/*
 * Pins the exact text the log writer produces: the header blocks; the fixed-width, CR LF
 * terminated lines of the list, integration, waveform and harmonics logs; the end and off-line
 * markers; the folder and file names built from a run name and time stamp; and the parsing of tick
 * times and the counting of seconds between them. At builds a std::tm from calendar numbers, and
 * Head wraps it with a path, a version and an executable date into the LogHeadInfo that every
 * header test uses. For that reason kHead is the common prefix each expected header starts with.
 */
#include "files/log_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <vector>

namespace {

// Fills only the date and time fields of a zeroed std::tm, using its conventions of years since
// 1900 and months from 0, so At(2019, 10, 4, ...) holds tm_year 119 and tm_mon 9.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Every header test shares this stamp, version and executable date, so only the path varies.
zem::LogHeadInfo Head(const std::string &path)
{
    return {At(2019, 10, 4, 15, 30, 45), path, "Version:1.191004", "2019/10/01-09:08:07"};
}

// Five CR LF lines in the order date, time, file name, version and executable date; the date is
// written year/month/day.
const char *const kHead = "Date:2019/10/04\r\n"
                          "Time:15:30:45\r\n"
                          "File_Name:/d/MeasResult/Run1-191004153045/x.txt\r\n"
                          "Version:1.191004\r\n"
                          "Exe_DateTime:2019/10/01-09:08:07\r\n";

TEST(LogFields, RightAlignedToTheWidthAndLongerTextsWhole)
{
    // Pads with leading blanks up to the width; a text longer than the width comes back whole, so
    // 15 characters stay 15 at width 12.
    EXPECT_EQ(zem::PadField("Unit", 6), "  Unit");
    EXPECT_EQ(zem::PadField("", 4), "    ");
    EXPECT_EQ(zem::PadField("123456789012345", 12), "123456789012345");
}

TEST(LogFiles, ListLogHeadAndRecords)
{
    const std::vector<std::string> columns{"Vrms_1", "Irms_2"};
    // The column line is the record-number label in 10 characters; then, for each column, a blank
    // plus its name in 12 and a blank plus Unit in 6; and last a blank plus the time label in 22.
    EXPECT_EQ(zem::ListLogHead(Head("/d/MeasResult/Run1-191004153045/x.txt"), columns),
              std::string(kHead)
                  + "**********TestResult**********\r\n"
                    " Record_No       Vrms_1   Unit       Irms_2   Unit                   Time\r\n");

    struct Case {
        std::vector<std::string> readings;
        const char *line;
    };
    // Record lines use the widths of the column line: number 10, then a blank plus 12 for the
    // value, a blank plus 6 for the unit and a blank plus 22 for the time. A lone Error gets the
    // unit (null), an empty reading gives blank fields, and the 13-character value -123456.78901
    // is kept whole and shifts everything after it by one.
    const Case cases[] = {
        {{"230.12 V", "1.2345 mA"}, "         7       230.12      V       1.2345     mA    2019/10/04-15:30:52\r\n"},
        // A reading the meter could not make; and a cell that says it with a unit.
        {{"Error", "Error V"}, "         7        Error (null)        Error      V    2019/10/04-15:30:52\r\n"},
        // No blank: all number; nothing yet: empty fields.
        {{"50.000", ""}, "         7       50.000                               2019/10/04-15:30:52\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::LogRecord(7, c.readings, "2019/10/04-15:30:52"), c.line) << c.readings[0];
    // A long reading pushes the rest of the line along rather than being cut.
    EXPECT_EQ(zem::LogRecord(36001, {"-123456.78901 kWh"}, "2019/10/04-15:30:52"),
              "     36001 -123456.78901    kWh    2019/10/04-15:30:52\r\n");
}

TEST(LogFiles, ReadingSplitsAtTheFirstBlank)
{
    struct Case {
        const char *text, *number, *unit;
    };
    const Case cases[] = {
        {"230.12 V", "230.12", "V"},
        {"1.2345 kWh", "1.2345", "kWh"},
        {"Error", "Error", "(null)"},
        {"Error V", "Error", "V"},
        {"0.998", "0.998", ""},
        {"1.0 m Ah", "1.0", "m Ah"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // The text before the first blank is the number and all the rest is the unit, so "1.0 m
        // Ah" keeps its inner blank. With no blank, a number gets an empty unit, but the lone word
        // Error gets (null).
        const auto [number, unit] = zem::SplitReading(c.text);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST(LogFiles, IntegratorLogHeadByModeAndFunction)
{
    const std::string columns = " Record_No           WP   Unit          WP+   Unit          WP-   Unit"
                                "            q   Unit           q+   Unit           q-   Unit                   Time\r\n";
    // Both flags false give Manual, :Watt and NULL for the set time even though a time is passed;
    // both true give Standard, Ampere and the given time. The mode is padded to 8 characters, the
    // function to 6 and the set time to 10.
    EXPECT_EQ(zem::IntegLogHead(Head("/d/MeasResult/Run1-191004153045/x.txt"), {false, false, "01:00:00"}),
              std::string(kHead)
                  + "Mode:  Manual\r\n"
                    "Function: :Watt\r\n"
                    "SetTime:      NULL\r\n"
                    "**********TestResult**********\r\n"
                  + columns);
    EXPECT_EQ(zem::IntegLogHead(Head("/d/MeasResult/Run1-191004153045/x.txt"), {true, true, "1:02:03"}),
              std::string(kHead)
                  + "Mode:Standard\r\n"
                    "Function:Ampere\r\n"
                    "SetTime:   1:02:03\r\n"
                    "**********TestResult**********\r\n"
                  + columns);
}

TEST(LogFiles, WaveValuesRoundToSevenDigitsThenThreeDecimals)
{
    // Files are written with "." whatever the C library's locale says.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the storage the returned
    // pointer refers to; a null result falls back to "C".
    const std::string saved = previous ? previous : "C";
    // If this locale is not installed the call fails and the cases run under the previous locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        double value;
        const char *text;
    };
    // Values are first rounded to seven significant digits and then printed with three decimals:
    // 123456789 becomes 1.234568e8 and so 123456800.000, 98765.4321 becomes 98765.43 and so
    // 98765.430, and -0.0015 ends as -0.002.
    const Case cases[] = {
        {2.5, "2.500"},
        {-1234.5678, "-1234.568"},
        {0.0, "0.000"},
        {0.00049, "0.000"},
        {123456789.0, "123456800.000"},
        {-0.0015, "-0.002"},
        {98765.4321, "98765.430"},

    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::WaveValueText(c.value), c.text) << c.value;
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LogFiles, WaveformFile)
{
    // Each array holds 480 samples because the data has 480 lines, the last of which prints
    // element 479.
    std::vector<double> volt(480, 0.0), curr(480, 0.0);
    volt[0] = 311.5;
    curr[0] = -0.25;
    volt[479] = -1234.5678;
    curr[479] = 12.0;
    const std::string data = zem::WaveLogData(volt.data(), curr.data(), "V", "mA");
    const std::string first = "         1      311.500    V       -0.250   mA\r\n";
    const std::string second = "         2        0.000    V        0.000   mA\r\n";
    const std::string last = "       480    -1234.568    V       12.000   mA\r\n";
    // Each line has the 1-based sample number in 10 characters, the voltage as a blank plus 12
    // characters with three decimals, its unit in 5, then the current and its unit the same way,
    // ending with CR LF.
    EXPECT_EQ(data.substr(0, first.size() + second.size()), first + second);
    EXPECT_EQ(data.substr(data.size() - last.size()), last);
    // One LF and one CR per sample show that the data contains no header or trailing line.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 480);
    EXPECT_EQ(std::count(data.begin(), data.end(), '\r'), 480);
    EXPECT_EQ(zem::WaveLogHead(Head("/d/MeasResult/Run1-191004153045/x.txt")),
              std::string(kHead)
                  + "**********TestResult**********\r\n"
                    " Record_No      Voltage Unit      Current Unit\r\n");
}

TEST(LogFiles, HarmonicsFile)
{
    // Each summary label is followed by its text right-aligned to 12 characters, so the empty
    // FreqI gives 12 blanks.
    EXPECT_EQ(zem::HarmLogHead(Head("/d/MeasResult/Run1-191004153045/x.txt"),
                               {"0.998", "50.00 Hz", "2.1 %", "", "12.34567 %"}),
              std::string(kHead)
                  + "**********TestResult**********\r\n"
                    "PF:       0.998\r\n"
                    "FreqV:    50.00 Hz\r\n"
                    "THDV:       2.1 %\r\n"
                    "FreqI:            \r\n"
                    "THDI:  12.34567 %\r\n"
                    "    THD_No      Voltage Unit          Hdf Unit      Current Unit          Hdf Unit\r\n");
    // Each row holds the voltage, its Hdf, the current and its Hdf. A cell is trimmed, the part
    // after its blank becomes a prefix placed before V, % or A, and an empty cell prints Null with
    // the bare unit.
    const std::vector<zem::HarmRowCells> orders{
        {" 230.1 ", "100.0", "1.234 m", "100.0"},
        {"1.234 m", "0.5", "", ""},
        {"", "", "2.5 k", "3"},
    };
    // Rows are numbered from 1; "1.234 m" in the voltage column becomes 1.234 with mV, and "2.5 k"
    // in the current column becomes 2.5 with kA.
    EXPECT_EQ(zem::HarmLogData(orders),
              "         1        230.1    V        100.0    %        1.234   mA        100.0    %\r\n"
              "         2        1.234   mV          0.5    %         Null    A         Null    %\r\n"
              "         3         Null    V         Null    %          2.5   kA            3    %\r\n");
}

TEST(LogFiles, Markers)
{
    EXPECT_EQ(zem::LogEndMarker(), "**********END**********\r\n");
    EXPECT_EQ(zem::LogOffLineMarker(), "**********OffLine**********\r\n");
}

TEST(LogNames, RunFolderAndFilesFromNameAndStamp)
{
    // The stamp is a two-digit year followed by month, day, hour, minute and second, and the
    // folder is the base plus name-stamp. The list and integration logs carry the -001 made from
    // the two trailing 1s; the waveform and harmonics files and bitmaps carry no number.
    const zem::LogNames n = zem::BuildLogNameSet("/d/MeasResult", "Run1", At(2019, 10, 4, 15, 30, 45), 1, 1);
    const std::string f = "/d/MeasResult/Run1-191004153045";
    EXPECT_EQ(n.folder, f);
    EXPECT_EQ(n.listLog, f + "/Run1_ListMeas-191004153045-001.txt");
    EXPECT_EQ(n.integLog, f + "/Run1_IntegMeas-191004153045-001.txt");
    EXPECT_EQ(n.waveLog, f + "/Run1_GraphVAMeas-191004153045.txt");
    EXPECT_EQ(n.harmLog, f + "/Run1_GraphTHDMeas-191004153045.txt");
    EXPECT_EQ(n.waveVoltBmp, f + "/Run1_Graph_V-191004153045.bmp");
    EXPECT_EQ(n.waveCurrBmp, f + "/Run1_Graph_A-191004153045.bmp");
    EXPECT_EQ(n.harmVoltBmp, f + "/Run1_GraphTHD_V-191004153045.bmp");
    EXPECT_EQ(n.harmCurrBmp, f + "/Run1_GraphTHD_A-191004153045.bmp");
    // Year 2000 gives 00, and every field is two digits with a leading zero.
    EXPECT_EQ(zem::LogStampText(At(2000, 1, 2, 3, 4, 5)), "000102030405");
}

TEST(LogNames, NextNumberedFile)
{
    const std::string first = "/d/R-191004153045/R_ListMeas-191004153045-001.txt";
    struct Case {
        int number;
        const char *ending;
    };
    // The trailing number is replaced and zero-padded to three digits; at 1000 it grows to four
    // digits rather than being cut.
    const Case cases[] = {{2, "-002.txt"}, {10, "-010.txt"}, {99, "-099.txt"}, {100, "-100.txt"}, {1000, "-1000.txt"}};
    for (const Case &c : cases)
        EXPECT_EQ(zem::NextNumberedLogPath(first, c.number),
                  "/d/R-191004153045/R_ListMeas-191004153045" + std::string(c.ending));

    // Each file's path is made from the one before, across the step to four digits.
    std::string path = first;
    // Building each path from the previous one checks that LogFileNumberOf finds again every
    // number NextNumberedLogPath wrote, across the step from three to four digits.
    for (int number = 2; number <= 1002; ++number) {
        path = zem::NextNumberedLogPath(path, number);
        ASSERT_EQ(zem::LogFileNumberOf(path), number) << path;
    }
    EXPECT_EQ(path, "/d/R-191004153045/R_ListMeas-191004153045-1002.txt");
    // LogFileNumberOf gives 0 when the name has no dash and digits before .txt, has a non-digit in
    // that part, or ends in another extension.
    for (const char *none : {"", "/d/x.txt", "/d/a-.txt", "/d/a-0x1.txt", "/d/a-001.bmp"})
        EXPECT_EQ(zem::LogFileNumberOf(none), 0) << none;
}

TEST(LogNames, NamesThatStayInTheirFolder)
{
    // Accepted names include inner dots, non-ASCII letters, blanks and a lone dash. Rejected are
    // the empty name, . and .., either path separator, the drive colon, wildcard and redirection
    // characters, the quote, and control characters including 0x7f.
    for (const char *good : {"Run1", "Temp", "a.b", "...x", "Prüfung 3", "-"})
        EXPECT_TRUE(zem::SafeLogName(good)) << good;
    for (const char *bad :
         {"", ".", "..", "a/b", "a\\b", "..\\x", "c:x", "a*", "a?", "a\"", "a<", "a>", "a|", "a\tb", "a\nb", "a\x7f"})
        EXPECT_FALSE(zem::SafeLogName(bad)) << bad;
}

TEST(TickTimes, WrittenAndReadBack)
{
    // Ticks are written month/day/year with a blank before the time, unlike the year-first record
    // time.
    EXPECT_EQ(zem::TickTimeText(At(2019, 10, 4, 15, 30, 45)), "10/04/2019 15:30:45");
    const auto t = zem::ReadTickTime("02/29/2020 23:59:59");
    ASSERT_TRUE(t);
    EXPECT_EQ(zem::RecordTimeText(*t), "2020/02/29-23:59:59");
    // Each rejected text breaks one rule: it is empty, gives 29 February in a non-leap year, month
    // 13, hour 24 or minute 60, uses a T in place of the blank, has a one-digit month, or has a
    // non-digit in the seconds.
    for (const char *bad : {"", "02/29/2019 10:00:00", "13/01/2019 10:00:00", "10/04/2019 24:00:00",
                            "10/04/2019 10:60:00", "10/04/2019T10:00:00", "1/04/2019 10:00:00", "10/04/2019 10:00:0x"})
        EXPECT_FALSE(zem::ReadTickTime(bad)) << bad;
}

TEST(TickTimes, SecondsCounting)
{
    struct Case {
        const char *tick, *prev;
        bool waited;
        int gap, add;
    };
    // From the cases: gap and add are the absolute seconds between the ticks, counted across
    // midnight and a year end, and positive when the clock went back. With no previous tick both
    // are 1. After a wait the gap is 1 while add still counts the seconds that passed, 3 when
    // 15:30:48 follows 15:30:45.
    const Case cases[] = {
        {"10/04/2019 15:30:46", "", false, 1, 1}, // no previous tick
        {"10/04/2019 15:30:46", "10/04/2019 15:30:45", false, 1, 1},
        {"10/04/2019 15:30:52", "10/04/2019 15:30:45", false, 7, 7}, // ticks came late
        {"10/04/2019 15:30:46", "10/04/2019 15:30:45", true, 1, 1},  // waited out the same second
        {"10/04/2019 15:30:48", "10/04/2019 15:30:45", true, 1, 3},  // the wait took long
        {"10/05/2019 00:00:01", "10/04/2019 23:59:59", false, 2, 2}, // over midnight
        {"01/01/2020 00:00:00", "12/31/2019 23:59:59", false, 1, 1}, // over the new year
        {"10/04/2019 15:30:40", "10/04/2019 15:30:45", false, 5, 5}, // clock set back
    };
    for (const Case &c : cases) {
        const zem::SecondsStep step = zem::CountLogSecondsStep(c.tick, c.prev, c.waited);
        EXPECT_EQ(step.gap, c.gap) << c.tick << " after " << c.prev;
        EXPECT_EQ(step.add, c.add) << c.tick << " after " << c.prev;
    }
    // The first tick minus the second, across the 2020 leap day: 28 February to 1 March is two
    // days, 172800 seconds.
    EXPECT_EQ(zem::TickSecondsBetween("03/01/2020 00:00:00", "02/28/2020 00:00:00"), 2 * 86400);
    EXPECT_EQ(zem::TickSecondsBetween("10/04/2019 15:30:45", "10/04/2019 15:30:45"), 0);
}

} // namespace
