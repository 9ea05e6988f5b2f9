/*
 * Tests a module that writes a report configuration as a fixed text layout and reads it back. One
 * sample configuration and its exact expected lines anchor the tests: writing the sample must give
 * those lines byte for byte, and reading those lines must give the sample back, so writer and
 * reader stay in step. Further tests feed the reader hand-edited and damaged files, checking both
 * what it tolerates and the error words it gives. The rest cover the save-name rule, the stop-time
 * parse and field checks, and how a typed limit moves to another unit prefix and number of
 * decimals.
 */
#include "report/report_config_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using zem::ReportConfig;
using zem::ReportConfigHead;

namespace {

// What the file holds for the temperature line: the reader turns these bytes into kTemperatureText
// and the writer turns that text into these bytes, so the in-memory config keeps UTF-8 while the
// file holds different bytes.
const std::string kTemperatureBytes = "\x32\x33\xA2\x58\x43\x20\xA1\xD3\x33\xA2\x58\x43";
const std::string kTemperatureText = "23\xC2\xB0"
                                     "C \xC2\xB1"
                                     "3\xC2\xB0"
                                     "C";

// The five head values come out as the first five lines. Version is written as it stands, while
// the others get "Date:", "Time:", "File_Name:" and "Exe_DateTime:" before them.
const ReportConfigHead kHead{"2026/03/07", "09:05:01", "/data/TestReportConfiguration/Bench_ReportConfig.txt",
                             "Version:1.191004", "2019/10/04 10:11:12"};

// Sampling for 5:07:09, an empty customer address line and documentation reference, a full name of
// two words, limits of every kind, CF6 with voltage auto ranging off and current auto ranging on.
ReportConfig BenchConfig()
{
    ReportConfig c;
    c.TestReportNo = "R-42";
    // Hours, minutes and seconds, written "0005:07:09": hours are padded to four digits and the
    // others to two.
    c.Stop = {5, 7, 9};
    // Config indices map to fixed labelled lines: 1 and 2 are the customer's Name and Address, 6
    // to 11 the unit under test, and 15 to 21 the test conditions. Index 3 is left empty; it is
    // the second address line and is written as a bare "(null)".
    c.Config[1] = "Durevided Edar Ad";
    c.Config[2] = "Taipei,Taiwan";
    c.Config[6] = "Temp";
    c.Config[7] = "Temp USB Charger";
    c.Config[8] = "Temp-USB";
    c.Config[9] = "Temp-0001";
    c.Config[10] = "100-240V";
    c.Config[11] = "50/60Hz";
    c.Config[15] = "2026/03/07-09:05:01";
    c.Config[16] = "230V";
    c.Config[17] = "60Hz";
    c.Config[18] = "< 2% THC";
    c.Config[19] = "1.39 < Vcf < 1.49";
    c.Config[20] = kTemperatureText;
    c.Config[21] = "< 75%";
    // Config1 holds the issuer in 1 to 5, where 3 is again a bare second address line ("Floor 3"),
    // and the test officer's FullName in 8.
    c.Config1[1] = "Rulo";
    c.Config1[2] = "Taipei,Taiwan";
    c.Config1[3] = "Floor 3";
    c.Config1[4] = "2026/03/07";
    c.Config1[5] = "Sampling";
    c.Config1[8] = "Ada Lovelace";
    // Nine rows of max value, max unit, min value and min unit, in that order. An empty unit is
    // written "(null)" and "n/a" stays as it is, as rows 2, 5 and 6 of kBenchLines show.
    c.Limits = {{
        {"1.5000", "W", "0.0000", "mW"},
        {"250.00", "V", "n/a", "n/a"},
        {"0.0000", "mA", "0.0000", "mA"},
        {"60.000", "Hz", "50.000", "Hz"},
        {"n/a", "n/a", "0.5000", ""},
        {"0.0000", "", "0.0000", ""},
        {"0.0000", "", "0.0000", ""},
        {"12.35", "%", "0.0000", "%"},
        {"999.99", "S", "0.0000", "S"},
    }};
    zem::ReportSystem &s = c.System;
    // Each index becomes a caption on the value line: MeasureMode 2 gives "AC+DC", CrestFactor 1
    // "CF6", Harmonics 1 "CSA", Average 4 "16", Lcd 1 "Off" and MaxHold 0 "On".
    s.MeasureMode = 2;
    s.CrestFactor = 1;
    s.VoltRange = 3; // 75V
    // With auto ranging on, the current column reads "Auto" and CurrentRange does not show.
    // VoltAuto is left unset, so the voltage column shows the range instead.
    s.CurrentAuto = true;
    s.CurrentRange = 0;
    s.SyncSource = 1;
    s.Filter = 0;
    s.AutoZero = 1;
    s.Harmonics = 1;
    s.Average = 4;
    s.PtOn = true;
    s.PtRatio = "2.5";
    s.CtOn = false;
    s.CtRatio = "1";
    s.Lcd = 1;
    s.DisplayPage = 4; // its caption ends in a blank
    s.MaxHold = 0;
    s.RangeSkipping = true;
    // Six flags whose names come from the crest factor's range list. Under CF6, flags 0, 1 and 5
    // are written "7.5V,15V,300V"; under CF3 in the hand-written test, flags 0 and 5 read as "15V"
    // and "600V".
    s.VoltConfig = {true, true, false, false, false, true};
    // Twelve flags; with CF6, flags 0 and 11 are written "2.5mA,10A".
    s.CurrentConfig = {true, false, false, false, false, false, false, false, false, false, false, true};
    return c;
}

// The exact text BenchConfig must give under kHead: five head lines, then one "Label:value" per
// line in fixed group order, then the limit table. The set-up follows as a key line and a value
// line (indices 48 and 49) in fixed-width columns, then the end marker. Tests below index into
// this list, so moving a line shifts every index they use.
const std::vector<std::string> kBenchLines{
    "Date:2026/03/07",
    "Time:09:05:01",
    "File_Name:/data/TestReportConfiguration/Bench_ReportConfig.txt",
    "Version:1.191004",
    "Exe_DateTime:2019/10/04 10:11:12",
    "**********ReportConfiguration**********",
    "TestReportNo:R-42",
    "StopTime:0005:07:09",
    "=====Customer=====",
    "Name:Durevided Edar Ad",
    "Address:Taipei,Taiwan",
    "(null)",
    "=====UnitUnderTest=====",
    "Manufacturer:Temp",
    "Description:Temp USB Charger",
    "Model:Temp-USB",
    "SerialNumber:Temp-0001",
    "RatedVoltage:100-240V",
    "RatedFrequency:50/60Hz",
    "Documentation_Ref:(null)",
    "=====TestConditions=====",
    "Time_of_Test:2026/03/07-09:05:01",
    "TestVoltage:230V",
    "TestFrequency:60Hz",
    "VoltageDistortion:< 2% THC",
    "VoltageCrestFactor:1.39 < Vcf < 1.49",
    "Temperature:" + kTemperatureBytes,
    "Humidity:< 75%",
    "=====Issuer=====",
    "Name:Rulo",
    "Address:Taipei,Taiwan",
    "Floor 3",
    "Date_of_issue:2026/03/07",
    "TestMethod:Sampling",
    "=====TestOfficer=====",
    "FullName:Ada Lovelace",
    "=====Limit=====",
    " Item             Function Max.Limit   Unit Min.Limit   Unit",
    "    1                Power    1.5000      W    0.0000     mW",
    "    2              Voltage    250.00      V       n/a    n/a",
    "    3              Current    0.0000     mA    0.0000     mA",
    "    4            Frequency    60.000     Hz    50.000     Hz",
    "    5          PowerFactor       n/a    n/a    0.5000 (null)",
    "    6   VoltageCrestFactor    0.0000 (null)    0.0000 (null)",
    "    7   CurrentCrestFactor    0.0000 (null)    0.0000 (null)",
    "    8           VoltageTHD     12.35      %    0.0000      %",
    "    9       ResultInterval    999.99      S    0.0000      S",
    "**********SystemConfiguration**********",
    " MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average PTState "
    "PTRatio CTState CTRatio ShowLCDScreen   DisplayPage MaxHold V/A_RangeSkippingConfig                  "
    "VoltageConfig                                           CurrentConfig",
    "       AC+DC         CF6          75V         Auto          I     On      Off       CSA      16      On "
    "    2.5     Off       1           Off System_Config       On                      On                  "
    "7.5V,15V,300V                                               2.5mA,10A",
    "**********END**********",
};

// Ends every line, the last one too, with a single LF.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + '\n';
    return text;
}

TEST(ReportConfigWriter, WritesTheLayoutExactly)
{
    // Compares the whole text, so any changed blank, label or line end fails.
    EXPECT_EQ(zem::WriteReportConfigText(kHead, BenchConfig()), Joined(kBenchLines));
}

TEST(ReportConfigReader, ReadsBackWhatWasWritten)
{
    // Reading the exact expected text must give back a config equal to BenchConfig, compared as a
    // whole.
    const zem::ReportConfigRead read = zem::ReadReportConfigText(Joined(kBenchLines));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.config, BenchConfig());
    EXPECT_EQ(read.config.Config1[8], "Ada Lovelace");
    // The bare "(null)" second address line reads back as an empty string, not as the text
    // "(null)".
    EXPECT_EQ(read.config.Config[3], "");
    EXPECT_EQ(read.config.Config[20], kTemperatureText);
}

TEST(ReportConfigReader, TakesAHandWrittenFile)
{
    // CR LF line ends, no head lines, blank lines, blanks around values, a UTF-8 name and
    // values the reader maps by its fallbacks.
    std::vector<std::string> lines(kBenchLines.begin() + 5, kBenchLines.end());
    // Index 2 is StopTime once the five head lines are dropped. An unreadable hour field becomes 0
    // and unreadable minutes become 15, giving {0, 15, 5}.
    lines[2] = "StopTime:00x1:ab:05";
    // Blanks around the value are trimmed and the UTF-8 bytes are kept.
    lines[4] = "Name:  M\xC3\xBCller  ";
    // A blank line between the Address line and the second address line, which the reader skips.
    lines.insert(lines.begin() + 6, "");
    // Nineteen blank-separated set-up values in key order; "99V" is not in CF3's voltage list.
    const std::string values = "AC CF3 600V 20A Off Off Off Off 7 Off 1 Off 1 On Setup1 Off Off 15V,600V,99V (null)";
    // Puts the given values on the line second from last and joins the lines with CR LF. The
    // lambda changes lines itself, so each call overwrites the values of the previous one.
    const auto textWith = [&lines](const std::string &systemValues) {
        lines[lines.size() - 2] = systemValues;
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        return text;
    };
    // A range the meter does not have would be sent as another one: the file is refused.
    const zem::ReportConfigRead refused = zem::ReadReportConfigText(textWith(values));
    EXPECT_FALSE(refused.ok);
    // The whole error text is compared, so its wording is part of what the reader must keep.
    EXPECT_EQ(refused.error, "the VoltageConfig \"99V\" is no range of CF3");
    // Cuts the text at ",99V", which also drops the CurrentConfig value after it, then adds "
    // (null)" back so the line still has nineteen values.
    const zem::ReportConfigRead read =
        zem::ReadReportConfigText(textWith(values.substr(0, values.find(",99V")) + " (null)"));
    ASSERT_TRUE(read.ok) << read.error;
    const ReportConfig &c = read.config;
    EXPECT_EQ(c.Stop, (zem::StopTime{0, 15, 5}));
    EXPECT_EQ(c.Config[1], "M\xC3\xBCller");
    EXPECT_EQ(c.Config[2], "Taipei,Taiwan");
    const zem::ReportSystem &s = c.System;
    // "AC" reads as 1 against the 2 of "AC+DC", and "CF3" as 0 against the 1 of "CF6".
    EXPECT_EQ(s.MeasureMode, 1);
    EXPECT_EQ(s.CrestFactor, 0);
    EXPECT_FALSE(s.VoltAuto);
    // "600V" both turns voltage auto ranging off and sets VoltRange to 5.
    EXPECT_EQ(s.VoltRange, 5);
    EXPECT_EQ(s.CurrentRange, 11);
    // "Off" reads as 2 for SyncSource, and as 2 for Harmonics too.
    EXPECT_EQ(s.SyncSource, 2);
    EXPECT_EQ(s.Harmonics, 2);
    EXPECT_EQ(s.Average, 1); // a number that is no entry
    // "On" reads as 0, which matches Lcd 1 being written as "Off".
    EXPECT_EQ(s.Lcd, 0);
    // "Setup1" is another DisplayPage caption, read as 6.
    EXPECT_EQ(s.DisplayPage, 6);
    EXPECT_EQ(s.VoltConfig, (std::array<bool, 6>{true, false, false, false, false, true}));
    // "(null)" reads as no current range selected.
    EXPECT_EQ(s.CurrentConfig, (std::array<bool, 12>{}));
}

// A second address line that only begins like a marker is an address like any other; only the
// exact marker lines are refused there.
TEST(ReportConfigReader, AnAddressThatLooksLikeAMarkerReadsBack)
{
    // Each text fills both second address lines and is written and read back. None is an exact
    // marker line, so each must come back unchanged.
    for (const std::string second : {"=====Building B=====", "**********", "=====Limit===== wing"}) {
        ReportConfig config = BenchConfig();
        config.Config[3] = second;
        config.Config1[3] = second;
        const zem::ReportConfigRead read = zem::ReadReportConfigText(zem::WriteReportConfigText(kHead, config));
        ASSERT_TRUE(read.ok) << second << ": " << read.error;
        EXPECT_EQ(read.config, config) << second;
    }
    std::vector<std::string> lines(kBenchLines.begin(), kBenchLines.end());
    // Index 11 is the customer's second address line; an exact group marker there makes the read
    // fail.
    lines[11] = "=====Issuer=====";
    EXPECT_FALSE(zem::ReadReportConfigText(Joined(lines)).ok);
}

// A ratio goes to the meter as the file holds it: only one the ratio fields would take is read.
TEST(ReportConfigReader, RefusesARatioTheMeterWouldNotTake)
{
    // The set-up value line in the written file, at the same index as in kBenchLines.
    const std::size_t valuesLine = 49;
    // Each text becomes the CT ratio in an otherwise good file, and each must be refused with the
    // CT range message: zero, 10000, a sign, a decimal comma and text after a number.
    for (const char *ratio : {"abc", "0", "(null)", "1;*RST", "10000", "-2", "1,5"}) {
        SCOPED_TRACE(ratio);
        ReportConfig config = BenchConfig();
        // A CT ratio of "7" makes the field "       7 " easy to find on the line and replace.
        config.System.CtRatio = "7";
        std::vector<std::string> lines;
        std::istringstream in(zem::WriteReportConfigText(kHead, config));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const std::size_t at = lines[valuesLine].find("       7 ");
        ASSERT_NE(at, std::string::npos) << lines[valuesLine];
        // Replaces the padding and the 7 with one blank and the ratio, keeping the blank after it
        // so the line still splits into nineteen values.
        lines[valuesLine].replace(at, 8, std::string(" ") + ratio);
        const zem::ReportConfigRead read = zem::ReadReportConfigText(Joined(lines));
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(" ''CT'' over  range!  1 <= CT  < 10000 !"), std::string::npos) << read.error;
    }
    // Accepted PT ratios read back as the same text, "+3" keeping its sign, not as a reformatted
    // number.
    for (const char *ratio : {"1", "9999.999", "2.5", "+3"}) {
        ReportConfig config = BenchConfig();
        config.System.PtRatio = ratio;
        const zem::ReportConfigRead read = zem::ReadReportConfigText(zem::WriteReportConfigText(kHead, config));
        ASSERT_TRUE(read.ok) << ratio << ": " << read.error;
        EXPECT_EQ(read.config.System.PtRatio, ratio);
    }
}

// Each case damages kBenchLines, either by replacing one line or by cutting the list short. The
// reader must refuse the file, name the problem and leave the config at its default.
TEST(ReportConfigReader, RefusesABadFileSayingWhatIsWrong)
{
    struct Case {
        const char *name;
        std::size_t line;        // index into kBenchLines replaced, or npos
        std::string replacement; // the line's new text
        std::size_t keep;        // lines kept from the start (for cut-off files), else all
        const char *error;       // a part of the error text
    };
    // A keep of all means no cut, and a line of none means no line is replaced.
    const std::size_t all = kBenchLines.size();
    const std::size_t none = std::string::npos;
    const std::vector<Case> cases{
        {"no marker", 5, "**ReportConfiguration**", all, "\"**********ReportConfiguration**********\" is missing"},
        {"label renamed", 13, "Maker:Temp", all, "line 14: \"Maker:Temp\" where a line beginning \"Manufacturer:\""},
        {"line left out", 11, "=====UnitUnderTest=====", all, "where a second address line belongs"},
        {"group marker", 20, "=====Conditions=====", all, "\"=====TestConditions=====\" belongs"},
        {"cut in the header", none, "", 30, "the file ends where a line beginning \"Address:\" belongs"},
        {"cut in the limits", none, "", 42, "the Limit section ends within limit row 5"},
        {"cut in the set-up", none, "", all - 1, "ends before the line \"**********END**********\""},
        {"limit heading", 37, "Item Function Max Unit Min Unit", all, "\"Max\" where \"Max.Limit\" belongs"},
        {"limit row key", 40, "3 Curent 0.0000 mA 0.0000 mA", all, "limit row 3 is \"3 Curent\""},
        {"limit unit", 38, "1 Power 1.5000 V 0.0000 mW", all, "limit row 1: \"V\" is no unit of \"Power\""},
        {"limit number", 41, "4 Frequency 6O Hz 50.000 Hz", all, "the Max.Limit \"6O\" is no number"},
        {"value under n/a", 39, "2 Voltage 250.00 V 3 n/a", all, "the Min.Limit \"3\" is not \"n/a\""},
        {"set-up key", 48, "MeasureMode CrestFactor Range", all, "\"Range\" where the key \"VoltageRange\""},
        {"set-up value missing", 49, "AC CF3", all, "has 2 values instead of 19"},
        {"value with a blank", 49, kBenchLines[49] + " x", all, "has 20 values instead of 19"},
    };
    for (const Case &k : cases) {
        // Only the first keep lines are taken; the cast to long matches the iterator's signed
        // difference.
        std::vector<std::string> lines(kBenchLines.begin(), kBenchLines.begin() + static_cast<long>(k.keep));
        if (k.line != none)
            lines[k.line] = k.replacement;
        const zem::ReportConfigRead read = zem::ReadReportConfigText(Joined(lines));
        EXPECT_FALSE(read.ok) << k.name;
        EXPECT_NE(read.error.find(k.error), std::string::npos) << k.name << ": " << read.error;
        // Each refused read here also leaves config equal to a default ReportConfig.
        EXPECT_EQ(read.config, ReportConfig{}) << k.name;
    }
    // An empty text is refused as well.
    EXPECT_FALSE(zem::ReadReportConfigText("").ok);
}

TEST(ReportConfigNames, SaveNameRuleAndLoadCheck)
{
    const struct {
        const char *chosen;
        const char *saved;
    } saves[] = {
        {"abc", "abc_ReportConfig.txt"},
        {"abc.txt", "abc_ReportConfig.txt"},
        {"x_ReportConfig.txt", "x_ReportConfig.txt"},
        {"x_ReportConfig", "x_ReportConfig.txt"},
        {"abc.dat", "abc.dat_ReportConfig.txt"},
        {"/d/ReportConfig.txt", "/d/ReportConfig.txt"},
        {"/d/a_SysConfig.txt", "/d/a_SysConfig_ReportConfig.txt"},
    };
    // Save names get "_ReportConfig.txt". A ".txt" ending is dropped first and other extensions
    // stay in the stem; names already ending in "ReportConfig.txt" are kept, and "_ReportConfig"
    // is only completed with ".txt".
    for (const auto &s : saves) {
        EXPECT_EQ(zem::ReportConfigSaveName(s.chosen), s.saved) << s.chosen;
        // Whatever the save rule gives must also pass the load check.
        EXPECT_TRUE(zem::IsReportConfigName(zem::ReportConfigSaveName(s.chosen))) << s.chosen;
    }
    EXPECT_TRUE(zem::IsReportConfigName("/d/abc_ReportConfig.txt"));
    // The load check accepts "ReportConfig" with a ".dat" ending, but refuses ".text" and a stem
    // missing its first letter.
    EXPECT_TRUE(zem::IsReportConfigName("ReportConfig.dat"));
    EXPECT_FALSE(zem::IsReportConfigName("abc.txt"));
    EXPECT_FALSE(zem::IsReportConfigName("abc_ReportConfig.text"));
    EXPECT_FALSE(zem::IsReportConfigName("eportConfig.txt"));
}

TEST(ReportStopTime, TextAndFileValue)
{
    EXPECT_EQ(zem::StopTimeText({5, 7, 9}), "0005:07:09");
    EXPECT_EQ(zem::StopTimeText({9999, 59, 0}), "9999:59:00");
    const struct {
        const char *text;
        zem::StopTime time;
    } reads[] = {
        {"0005:07:09", {5, 7, 9}}, {"00x1:ab:05", {0, 15, 5}}, {"9999:59:5x", {9999, 59, 0}},
        {"0001:2", {1, 2, 0}},     {"", {0, 15, 0}},
    };
    // Parsing is lenient. Unreadable hours or seconds give 0, unreadable minutes give 15 and a
    // missing field gives 0, so an empty text gives {0, 15, 0}.
    for (const auto &r : reads)
        EXPECT_EQ(zem::StopTimeOfText(r.text), r.time) << r.text;
}

TEST(ReportStopTime, FieldChecks)
{
    // The warnings are compared whole, blanks included: hours must stay below 10000, and minutes
    // and seconds below 60.
    const std::string hh = " ''HH'' over  range!  0 <= HH  < 10000 !";
    const std::string mm = " ''MM'' over  range!  0 <= MM  < 60 !";
    const std::string ss = " ''SS'' over  range!  0 <= SS  < 60 !";
    using F = zem::StopField;
    const struct {
        F field;
        const char *text;
        std::string warning;
    } cases[] = {
        {F::Hours, "10000", hh}, {F::Hours, "9999", ""}, {F::Hours, "", ""},     {F::Hours, "0", ""},
        {F::Minutes, "60", mm},  {F::Minutes, "59", ""}, {F::Seconds, "60", ss}, {F::Seconds, "1x", ss},
        {F::Seconds, "00", ""},  {F::Minutes, "-1", mm},
    };
    // An empty field gives no warning, while a negative or non-numeric one does.
    for (const auto &k : cases)
        EXPECT_EQ(zem::StopFieldWarning(k.field, k.text), k.warning) << k.text;
    // An empty field counts as 0, and leading zeros are ignored.
    EXPECT_EQ(zem::StopFieldValue(""), 0);
    EXPECT_EQ(zem::StopFieldValue("0020"), 20);
}

TEST(ReportLimits, TypedValuesMoveToTheirUnitAndDecimals)
{
    const struct {
        const char *value;
        const char *unit;
        int row;
        int decimals; // of the grid before
        const char *shown;
        const char *newUnit;
        int newDecimals;
    } cases[] = {
        {"1500", "mW", 1, 4, "1.5000", "W", 4},
        {"2500", "W", 1, 4, "2.5000", "kW", 4},
        {"1200", "TW", 1, 4, "999.99", "TW", 2},
        {"1000", "W", 1, 3, "1000.000", "W", 3}, // exactly 1000 keeps the grid's decimals
        {"1000", "W", 1, 2, "1000.00", "W", 2},
        {"0.5", "W", 1, 4, "0.5000", "W", 4}, // no smaller prefix
        {"2000000", "V", 2, 4, "2.0000", "MV", 4},
        {"5000", "GA", 3, 4, "5.0000", "TA", 4},
        {"1000000", "GW", 1, 4, "999.99", "TW", 2}, // past the largest prefix
        {"50", "mA", 3, 4, "50.000", "mA", 3},
        {"1234", "S", 9, 4, "999.99", "S", 2},
        {"1234", "Hz", 4, 2, "1234.00", "Hz", 2}, // other rows keep their unit
        {"12.3456", "%", 8, 4, "12.35", "%", 2},
        {"5000", "%", 8, 4, "5000.00", "%", 2},
        {"", "V", 2, 2, "0.0000", "V", 4},
        {"0.12345", "", 5, 4, "0.1235", "", 4},
        {"-5", "W", 1, 4, "-5.0000", "W", 4},
        // A decimal comma is a decimal point on every machine, never a 0.
        {"1,5", "W", 1, 4, "1.5000", "W", 4},
        {"0,5", "mW", 1, 4, "0.5000", "mW", 4},
        {"1500,0", "mW", 1, 4, "1.5000", "W", 4},
    };
    // In row 1, 1500 mW becomes 1.5000 W. 1200 TW has no larger prefix, so it is capped at 999.99
    // with 2 decimals. Exactly 1000 W stays in W with the grid's decimals, and 50 mA keeps its
    // unit but shows 50.000 with three decimals. Row 8 rounds 12.3456 to 12.35, row 9 caps at
    // 999.99, and an empty value becomes 0.0000 with 4 decimals.
    for (const auto &k : cases) {
        const zem::LimitEntry entry = zem::NormalizeLimitEntry(k.value, k.unit, k.row, k.decimals);
        EXPECT_EQ(entry.value, k.shown) << k.value << " " << k.unit;
        EXPECT_EQ(entry.unit, k.newUnit) << k.value << " " << k.unit;
        EXPECT_EQ(entry.decimals, k.newDecimals) << k.value << " " << k.unit;
    }
}

TEST(ReportLimits, RowTables)
{
    // The shown name has blanks, while the key, as written in the file's limit rows, has none.
    EXPECT_EQ(zem::LimitItemName(6), "Voltage Crest Factor");
    EXPECT_EQ(zem::LimitItemKey(6), "VoltageCrestFactor");
    // Each unit list starts with "n/a"; rows 5 to 7 have no unit, listed as "".
    EXPECT_EQ(zem::LimitUnitChoices(1), (std::vector<std::string_view>{"n/a", "mW", "W", "kW", "MW", "GW", "TW"}));
    EXPECT_EQ(zem::LimitUnitChoices(2), (std::vector<std::string_view>{"n/a", "V", "kV", "MV", "GV", "TV"}));
    EXPECT_EQ(zem::LimitUnitChoices(5), (std::vector<std::string_view>{"n/a", ""}));
    EXPECT_EQ(zem::LimitUnitChoices(9), (std::vector<std::string_view>{"n/a", "S"}));
    // The unit each row starts in; for the prefixed rows it is the first unit after "n/a".
    const char *starts[] = {"mW", "V", "mA", "Hz", "", "", "", "%", "S"};
    for (int row = 1; row <= zem::kLimitRows; ++row)
        EXPECT_EQ(zem::LimitStartUnit(row), starts[row - 1]) << row;
    // A row past the last one gives an empty list.
    EXPECT_TRUE(zem::LimitUnitChoices(10).empty());
}

} // namespace
