/*
 * Checks the writer and reader of the meter's system set-up text against exact expected texts and
 * against each other. WriteSysConfigText lays out a head block, then the marked sections
 * LogParameter, SystemConfiguration, Integrator and ListMeasure, closing with an END marker.
 * ReadSysConfigText parses such text back into a SysConfig, or returns ok false with an error
 * naming the fault. HandFile builds loosely spaced input from word lists, and the reader tests
 * change one list at a time to reach each entry or refusal. The naming tests cover the save
 * suffix, which load names pass, and splitting off the folder.
 */
#include "files/sysconfig_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using zem::SysConfig;
using zem::SysConfigHead;

namespace {

// CF3 with fixed ranges, both ratio states, all ranges ticked, Standard integration, eight items.
SysConfig BenchConfig()
{
    // Every int field holds an entry number, not the word: MeasureMode 1 is written "AC",
    // CrestFactor 0 "CF3", VoltRange 3 "150V" (the fourth of 15V,30V,60V,150V,300V,600V) and
    // CurrentRange 8 "2A".
    SysConfig c;
    c.LogOn = true;
    c.LogTime = "10";
    c.LogFileName = "Run1";
    c.MeasureMode = 1;
    c.CrestFactor = 0;
    c.VoltRange = 3;
    c.CurrentRange = 8;
    c.SyncSource = 0;
    // Filter 1 and AutoZero 0 come out as "Off" and "On": for these switches On is entry 0 and Off
    // entry 1, unlike the bool fields such as CtOn.
    c.Filter = 1;
    c.AutoZero = 0;
    c.Harmonics = 0;
    // Average is an entry, not a count: entry 2 is written as "4", and the reader tests map the
    // counts 1, 2, 4, 16 and 64 to entries 0, 1, 2, 4 and 6.
    c.Average = 2;
    c.PtRatio = "1";
    c.CtOn = true;
    c.CtRatio = "2.5";
    c.Lcd = 0;
    c.DisplayPage = 0;
    c.GraphHarmonics = true;
    c.MaxHold = 1;
    // All six voltage and twelve current ranges are ticked, so the golden text lists each range of
    // CF3.
    c.VoltConfig.fill(true);
    c.CurrentConfig.fill(true);
    // IntegMode 1 and IntegFunc 0 are written "Standard" and "Watt"; SkippingConfig's 0 and 1 give
    // "Manual" and "Ampere".
    c.IntegMode = 1;
    c.IntegFunc = 0;
    c.SetTimeHH = "1";
    c.SetTimeMM = "30";
    c.SetTimeSS = "0";
    c.ListFunctions = {"Vrms", "Irms", "P", "VA", "VHz", "PF", "VAR", "IHz"};
    return c;
}

// CF6, voltage auto ranging, skipping with some ranges, empty texts, the display page whose caption
// ends in a blank, and a list longer than the screen's eight items.
SysConfig SkippingConfig()
{
    // With CF6 the range words change: CurrentRange 0 is "2.5mA", and the voltage ticks 0, 2 and 5
    // come out as 7.5V,30V,300V. VoltAuto writes "Auto" in place of a voltage range.
    SysConfig c;
    // The log texts and integrator times are left empty, and the writer puts "(null)" in their
    // place.
    c.LogOn = false;
    c.MeasureMode = 2;
    c.CrestFactor = 1;
    c.VoltAuto = true;
    c.CurrentRange = 0;
    c.SyncSource = 2;
    c.Filter = 0;
    c.AutoZero = 1;
    c.Harmonics = 2;
    c.Average = 6;
    c.PtOn = true;
    // The ratios are kept as text and written as they stand.
    c.PtRatio = "12.5";
    c.CtRatio = "1000";
    c.Lcd = 1;
    c.DisplayPage = 4;
    c.GraphVA = true;
    c.MaxHold = 0;
    c.RangeSkipping = true;
    c.VoltConfig = {true, false, true, false, false, true};
    c.CurrentConfig = {true, false, false, false, false, true, true, false, false, false, false, true};
    c.IntegMode = 0;
    c.IntegFunc = 1;
    // Twelve items: the writer numbers rows 1 to 12 and right-aligns both columns to the width of
    // the header words.
    c.ListFunctions = {"Vdc", "Idc", "P", "WP", "q-", "Time", "THDV", "THDI", "I_Range", "V_Range", "DEG", "CFI"};
    return c;
}

// The head holds the date, time, file name, version line and program date-time, each copied after
// its key; an empty program date-time is written as "(null)".
struct GoldenCase {
    const char *name;
    SysConfigHead head;
    SysConfig config;
    std::string text;
};

// The writer's text must match byte for byte, blanks in the column layout included, and reading
// that text back must give a config equal to the one written.
TEST(SysConfigWriter, WritesTheLayoutExactly)
{
    const std::vector<GoldenCase> cases{
        {"bench",
         {"2026/12/13", "11:45:05", "/tmp/x/Bench_SysConfig.txt", "Version:1.191004", "2026/12/01-10:00:00"},
         BenchConfig(),
         "Date:2026/12/13\n"
         "Time:11:45:05\n"
         "File_Name:/tmp/x/Bench_SysConfig.txt\n"
         "Version:1.191004\n"
         "Exe_DateTime:2026/12/01-10:00:00\n"
         "**********LogParameter**********\n"
         "LogState:On\n"
         "LogTime:10\n"
         "LogFileDirName:Run1\n"
         "**********SystemConfiguration**********\n"
         " MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average PTState "
         "PTRatio CTState CTRatio ShowLCDScreen   DisplayPage GraphVA GraphHarmonics MaxHold V/A_RangeSkippingConfig   "
         "               VoltageConfig                                           CurrentConfig\n"
         "          AC         CF3         150V           2A          V    Off       On       IEC       4     Off      "
         " 1      On     2.5            On   Measurement     Off             On     Off                     Off     "
         "15V,30V,60V,150V,300V,600V    5mA,10mA,20mA,50mA,100mA,200mA,0.5A,1A,2A,5A,10A,20A\n"
         "**********Integrator**********\n"
         "     Mode Function SetTime_HH SetTime_MM SetTime_SS\n"
         " Standard     Watt          1         30          0\n"
         "**********ListMeasure**********\n"
         " Item Function\n"
         "    1     Vrms\n"
         "    2     Irms\n"
         "    3        P\n"
         "    4       VA\n"
         "    5      VHz\n"
         "    6       PF\n"
         "    7      VAR\n"
         "    8      IHz\n"
         "**********END**********\n"},
        {"skipping",
         {"2027/01/02", "00:00:59", "Bench.dat_SysConfig.txt", "Version:1.191004", ""},
         SkippingConfig(),
         "Date:2027/01/02\n"
         "Time:00:00:59\n"
         "File_Name:Bench.dat_SysConfig.txt\n"
         "Version:1.191004\n"
         "Exe_DateTime:(null)\n"
         "**********LogParameter**********\n"
         "LogState:Off\n"
         "LogTime:(null)\n"
         "LogFileDirName:(null)\n"
         "**********SystemConfiguration**********\n"
         " MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average PTState "
         "PTRatio CTState CTRatio ShowLCDScreen   DisplayPage GraphVA GraphHarmonics MaxHold V/A_RangeSkippingConfig   "
         "               VoltageConfig                                           CurrentConfig\n"
         "       AC+DC         CF6         Auto        2.5mA        Off     On      Off       Off      64      On  "
         "  12.5     Off    1000           Off System_Config       On            Off      On                      On   "
         "               7.5V,30V,300V                                   2.5mA,100mA,250mA,10A\n"
         "**********Integrator**********\n"
         "     Mode Function SetTime_HH SetTime_MM SetTime_SS\n"
         "   Manual   Ampere     (null)     (null)     (null)\n"
         "**********ListMeasure**********\n"
         " Item Function\n"
         "    1      Vdc\n"
         "    2      Idc\n"
         "    3        P\n"
         "    4       WP\n"
         "    5       q-\n"
         "    6     Time\n"
         "    7     THDV\n"
         "    8     THDI\n"
         "    9  I_Range\n"
         "   10  V_Range\n"
         "   11      DEG\n"
         "   12      CFI\n"
         "**********END**********\n"},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zem::WriteSysConfigText(c.head, c.config), c.text);
        // What is written reads back as it was.
        const zem::SysConfigRead read = zem::ReadSysConfigText(c.text);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.config, c.config);
    }
}

// A file as a person might write it: one word per value, blanks and line ends as they come.
struct HandFile {
    std::vector<std::string> head{"Date:2026/12/13", "Time:11:45:05", "File_Name:C:\\Cfg\\Bench_SysConfig.txt"};
    std::vector<std::string> log{"LogState:On", "LogTime:5", "LogFileDirName:Bench"};
    std::vector<std::string> keys{"MeasureMode",
                                  "CrestFactor",
                                  "VoltageRange",
                                  "CurrentRange",
                                  "SyncSource",
                                  "Filter",
                                  "AutoZero",
                                  "Harmonics",
                                  "Average",
                                  "PTState",
                                  "PTRatio",
                                  "CTState",
                                  "CTRatio",
                                  "ShowLCDScreen",
                                  "DisplayPage",
                                  "GraphVA",
                                  "GraphHarmonics",
                                  "MaxHold",
                                  "V/A_RangeSkippingConfig",
                                  "VoltageConfig",
                                  "CurrentConfig"};
    // Values are matched to keys by position; the tests change them by index, for example 1 crest
    // factor, 14 DisplayPage, 19 VoltageConfig and 20 CurrentConfig.
    std::vector<std::string> values{"DC",         "CF3", "600V", "20A", "I",   "On",       "Off",
                                    "CSA",        "8",   "On",   "100", "Off", "1",        "Off",
                                    "Integrator", "On",  "Off",  "On",  "On",  "15V,600V", "5mA,10A,20A"};
    std::vector<std::string> integKeys{"Mode", "Function", "SetTime_HH", "SetTime_MM", "SetTime_SS"};
    std::vector<std::string> integ{"Standard", "Ampere", "2", "0", "15"};
    // The list alternates item numbers and function names after its two keys.
    std::vector<std::string> list{"Item", "Function", "1", "Vrms", "2", "P"};
    std::string logMarker = "**********LogParameter**********";
    std::string systemMarker = "**********SystemConfiguration**********";
    std::string integMarker = "**********Integrator**********";
    std::string listMarker = "**********ListMeasure**********";
    std::string endMarker = "**********END**********";

    // Each word is followed by a tab and a blank and each word line ends in CR LF, while markers
    // end in LF alone, so an accepted file shows that the reader splits on any whitespace and
    // takes both line ends.
    std::string text() const
    {
        std::string out;
        const auto add = [&out](const std::vector<std::string> &words) {
            for (const std::string &word : words)
                out += word + "\t ";
            out += "\r\n";
        };
        const auto mark = [&out](const std::string &marker) { out += marker + "\n"; };
        add(head);
        mark(logMarker);
        add(log);
        mark(systemMarker);
        add(keys);
        add(values);
        mark(integMarker);
        add(integKeys);
        add(integ);
        mark(listMarker);
        add(list);
        out += endMarker; // no line end after the last line
        return out;
    }
};

TEST(SysConfigReader, TakesAHandWrittenFile)
{
    // Under CF3, "600V" and "20A" are the last entries, 5 and 11; "CSA" is Harmonics 1, "8"
    // Average 3, and "Off" for ShowLCDScreen and "On" for MaxHold give 1 and 0.
    const zem::SysConfigRead read = zem::ReadSysConfigText(HandFile().text());
    ASSERT_TRUE(read.ok) << read.error;
    const SysConfig &c = read.config;
    EXPECT_TRUE(c.LogOn);
    EXPECT_EQ(c.LogTime, "5");
    EXPECT_EQ(c.LogFileName, "Bench");
    EXPECT_EQ(c.MeasureMode, 0);
    EXPECT_EQ(c.CrestFactor, 0);
    EXPECT_FALSE(c.VoltAuto);
    EXPECT_EQ(c.VoltRange, 5);
    EXPECT_EQ(c.CurrentRange, 11);
    EXPECT_EQ(c.SyncSource, 1);
    EXPECT_EQ(c.Filter, 0);
    EXPECT_EQ(c.AutoZero, 1);
    EXPECT_EQ(c.Harmonics, 1);
    EXPECT_EQ(c.Average, 3);
    EXPECT_TRUE(c.PtOn);
    EXPECT_EQ(c.PtRatio, "100");
    EXPECT_FALSE(c.CtOn);
    EXPECT_EQ(c.Lcd, 1);
    EXPECT_EQ(c.DisplayPage, 2);
    EXPECT_TRUE(c.GraphVA);
    EXPECT_FALSE(c.GraphHarmonics);
    EXPECT_EQ(c.MaxHold, 0);
    EXPECT_TRUE(c.RangeSkipping);
    // "15V,600V" ticks the first and last voltage entries; "5mA,10A,20A" ticks current entries 0,
    // 10 and 11.
    EXPECT_EQ(c.VoltConfig, (std::array<bool, 6>{true, false, false, false, false, true}));
    EXPECT_EQ(c.CurrentConfig,
              (std::array<bool, 12>{true, false, false, false, false, false, false, false, false, false, true, true}));
    EXPECT_EQ(c.IntegMode, 1);
    EXPECT_EQ(c.IntegFunc, 1);
    EXPECT_EQ(c.SetTimeSS, "15");
    // Only the names are kept, in row order.
    EXPECT_EQ(c.ListFunctions, (std::vector<std::string>{"Vrms", "P"}));
}

// One system value read back, by column of the key line.
struct ValueCase {
    // Index into HandFile::values of the one word that is changed.
    int column;
    std::string word;
    // Pointer to the int field of SysConfig that this word sets.
    int SysConfig::*item;
    int expected;
};

// Words are matched with their case, and a word that matches nothing still selects an entry, which
// differs by key: "dc" gives MeasureMode 2, "on" Filter 1, "OFF" Harmonics 2 and "Graphs"
// DisplayPage 0.
TEST(SysConfigReader, ValuesSelectTheirEntries)
{
    const std::vector<ValueCase> cases{
        {0, "DC", &SysConfig::MeasureMode, 0},
        {0, "AC", &SysConfig::MeasureMode, 1},
        {0, "dc", &SysConfig::MeasureMode, 2}, // words are compared with their case
        {1, "CF3", &SysConfig::CrestFactor, 0},
        {2, "300V", &SysConfig::VoltRange, 4},
        {3, "0.5A", &SysConfig::CurrentRange, 6},
        {4, "V", &SysConfig::SyncSource, 0},
        {4, "X", &SysConfig::SyncSource, 2},
        {5, "On", &SysConfig::Filter, 0},
        {5, "on", &SysConfig::Filter, 1},
        {7, "IEC", &SysConfig::Harmonics, 0},
        {7, "OFF", &SysConfig::Harmonics, 2},
        {8, "1", &SysConfig::Average, 0},
        {8, "2", &SysConfig::Average, 1},
        {8, "3", &SysConfig::Average, 1},
        {8, "4", &SysConfig::Average, 2},
        {8, "064", &SysConfig::Average, 6},
        {8, "16", &SysConfig::Average, 4},
        {8, "x4", &SysConfig::Average, 0}, // not only digits: taken as 1
        {8, "-4", &SysConfig::Average, 0},
        {8, "99999999999999999999", &SysConfig::Average, 1},
        {13, "On", &SysConfig::Lcd, 0},
        {14, "Measurement", &SysConfig::DisplayPage, 0},
        {14, "Enlarge", &SysConfig::DisplayPage, 1},
        {14, "Integrator", &SysConfig::DisplayPage, 2},
        {14, "System_Info", &SysConfig::DisplayPage, 3},
        {14, "System_Config", &SysConfig::DisplayPage, 4},
        {14, "Setup", &SysConfig::DisplayPage, 5},
        {14, "Setup1", &SysConfig::DisplayPage, 6},
        {14, "Graphs", &SysConfig::DisplayPage, 0},
        {17, "Off", &SysConfig::MaxHold, 1},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " " << c.word);
        HandFile file;
        // Only this one value changes, so the file stays valid in every other column and the read
        // must succeed.
        file.values[static_cast<std::size_t>(c.column)] = c.word;
        const zem::SysConfigRead read = zem::ReadSysConfigText(file.text());
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.config.*c.item, c.expected);
    }
}

// Range words are looked up in the list of the crest factor read from the same file.
TEST(SysConfigReader, RangeWordsFollowTheFilesCrestFactor)
{
    HandFile file;
    file.values[1] = "CF6";
    file.values[2] = "7.5V";
    file.values[3] = "Auto";
    file.values[19] = "7.5V,75V";
    file.values[20] = "2.5mA";
    const zem::SysConfigRead read = zem::ReadSysConfigText(file.text());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.config.CrestFactor, 1);
    // "Auto" stands in the CurrentRange column here, so it sets CurrentAuto and leaves VoltAuto
    // false.
    EXPECT_FALSE(read.config.VoltAuto);
    EXPECT_EQ(read.config.VoltRange, 0);
    EXPECT_TRUE(read.config.CurrentAuto);
    // In the CF6 voltage list "7.5V" is entry 0 and "75V" entry 3.
    EXPECT_EQ(read.config.VoltConfig, (std::array<bool, 6>{true, false, false, true, false, false}));
    // Braced with one value, the array has only its first element true.
    EXPECT_EQ(read.config.CurrentConfig, (std::array<bool, 12>{true}));
}

// An empty text after a colon and the writer's "(null)" both read back as an empty string, and an
// empty LogState reads as off.
TEST(SysConfigReader, EmptyTextsComeBackEmpty)
{
    HandFile file;
    file.log = {"LogState:", "LogTime:(null)", "LogFileDirName:"};
    file.integ[2] = "(null)";
    // The list row stays, with an empty name, rather than being dropped.
    file.list[3] = "(null)"; // a list row shown without a name
    const zem::SysConfigRead read = zem::ReadSysConfigText(file.text());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_FALSE(read.config.LogOn);
    EXPECT_EQ(read.config.LogTime, "");
    EXPECT_EQ(read.config.LogFileName, "");
    EXPECT_EQ(read.config.SetTimeHH, "");
    ASSERT_FALSE(read.config.ListFunctions.empty());
    EXPECT_EQ(read.config.ListFunctions[0], "");
}

// The Log Data name may hold blanks; a saved set-up must load back with it.
TEST(SysConfigReader, ALogNameWithBlanksComesBackWhole)
{
    // The ratios and list are set because the reader refuses ratios outside 1 up to below 10000
    // and a list with no rows.
    zem::SysConfig config;
    config.LogFileName = "Bench  run 2";
    config.PtRatio = "1";
    config.CtRatio = "1";
    config.ListFunctions = {"Vrms", "P"};
    const std::string text =
        zem::WriteSysConfigText({"2026/12/13", "12:00:00", "a_SysConfig.txt", "Version:1.191004", ""}, config);
    const zem::SysConfigRead read = zem::ReadSysConfigText(text);
    ASSERT_TRUE(read.ok) << read.error;
    // The log name is read whole, two blanks kept, while a blank inside a SystemConfiguration
    // value is refused.
    EXPECT_EQ(read.config.LogFileName, "Bench  run 2");
    EXPECT_EQ(read.config, config);
}

// Each section has its own word limit: 259 characters before LogParameter, 99 in LogParameter and
// SystemConfiguration, 69 in Integrator, 49 in ListMeasure; 50 list rows are taken and 51 refused.
TEST(SysConfigReader, WordsUpToTheirSectionsLimitAndListsOfOneToFiftyRowsAreTaken)
{
    std::vector<HandFile> files(4);
    // "File_Name:" is 10 characters, so the word is exactly 259, the limit.
    files[0].head.push_back("File_Name:" + std::string(249, 'p')); // 259 characters
    files[1].values[14] = std::string(99, 'D');                    // a display page word: any other gives entry 0
    files[2].integ[0] = std::string(69, 'S');                      // a mode word: any other than Manual is Standard
    files[3].list = {"Item", "Function"};
    for (int row = 1; row <= 50; ++row)
        files[3].list.insert(files[3].list.end(), {std::to_string(row), "IHz"});
    for (const HandFile &file : files) {
        const zem::SysConfigRead read = zem::ReadSysConfigText(file.text());
        EXPECT_TRUE(read.ok) << read.error;
    }
    // Each of the 50 rows is kept.
    EXPECT_EQ(zem::ReadSysConfigText(files[3].text()).config.ListFunctions.size(), 50u);
}

struct BadFile {
    const char *name;
    // Changes a fresh HandFile in one way only, so the expected error names that one fault.
    std::function<void(HandFile &)> spoil;
    std::string error;
};

// Each case expects the exact error text. Markers must match whole, so one star short counts as
// missing; a count above the expected number points to a blank in a value, a count below it to a
// missing or empty value.
TEST(SysConfigReader, RefusesABadFileSayingWhatIsWrong)
{
    const std::vector<BadFile> cases{
        {"no log marker", [](HandFile &f) { f.logMarker = "LogParameter"; },
         "the line \"**********LogParameter**********\" is missing"},
        {"no system marker", [](HandFile &f) { f.systemMarker.clear(); },
         "the line \"**********SystemConfiguration**********\" is missing"},
        {"no integrator marker", [](HandFile &f) { f.integMarker = "**********Integrator*********"; },
         "the line \"**********Integrator**********\" is missing"},
        {"no list marker", [](HandFile &f) { f.listMarker.clear(); },
         "the line \"**********ListMeasure**********\" is missing"},
        {"cut off before the end", [](HandFile &f) { f.endMarker.clear(); },
         "the file ends before the line \"**********END**********\""},
        {"log entry missing", [](HandFile &f) { f.log.erase(f.log.begin() + 1); },
         "the LogParameter section lacks \"LogTime:\""},
        {"words after the log name on lines of their own", [](HandFile &f) { f.log[2] = "LogFileDirName:My\nLog"; },
         "the LogParameter section has 4 entries instead of 3 (a value with a blank in it?)"},
        {"blank in a value", [](HandFile &f) { f.values[0] = "AC +DC"; },
         "the SystemConfiguration section has 22 values instead of 21 (a value with a blank in it?)"},
        {"empty value", [](HandFile &f) { f.values[10].clear(); },
         "the SystemConfiguration section has 20 values instead of 21 (a value is missing or empty)"},
        {"short system list", [](HandFile &f) { f.values.resize(15); },
         "the SystemConfiguration section has 15 values instead of 21 (a value is missing or empty)"},
        {"misspelt key", [](HandFile &f) { f.keys[5] = "Filtre"; },
         "the SystemConfiguration section has \"Filtre\" where the key \"Filter\" belongs"},
        {"keys only",
         [](HandFile &f) {
             // With 20 keys and no values the error is the missing key, not the count of values,
             // so keys are checked before values are counted.
             f.keys.resize(20);
             f.values.clear();
         },
         "the SystemConfiguration section lacks the key \"CurrentConfig\""},
        {"short integrator list", [](HandFile &f) { f.integ.pop_back(); },
         "the Integrator section has 4 values instead of 5 (a value is missing or empty)"},
        {"long head word", [](HandFile &f) { f.head.push_back(std::string(260, 'p')); },
         "a word of 260 characters before the LogParameter section (at most 259)"},
        {"long system word", [](HandFile &f) { f.values[12] = std::string(100, '2'); },
         "a word of 100 characters in the SystemConfiguration section (at most 99)"},
        {"long log word", [](HandFile &f) { f.log[2] = "LogFileDirName:" + std::string(85, 'n'); },
         "a word of 100 characters in the LogParameter section (at most 99)"},
        {"long integrator word", [](HandFile &f) { f.integ[4] = std::string(70, '1'); },
         "a word of 70 characters in the Integrator section (at most 69)"},
        {"long list word", [](HandFile &f) { f.list[3] = std::string(50, 'V'); },
         "a word of 50 characters in the ListMeasure section (at most 49)"},
        {"list keys missing", [](HandFile &f) { f.list.erase(f.list.begin(), f.list.begin() + 2); },
         "the ListMeasure section lacks the key \"Item\""},
        {"no rows", [](HandFile &f) { f.list.resize(2); }, "the ListMeasure section has no rows"},
        {"row cut in half", [](HandFile &f) { f.list.push_back("3"); },
         "row 3 of the ListMeasure section has no function"},
        {"item not a number", [](HandFile &f) { f.list[4] = "two"; },
         "row 2 of the ListMeasure section: the item \"two\" is not a number"},
        {"negative item", [](HandFile &f) { f.list[2] = "-1"; },
         "row 1 of the ListMeasure section: the item \"-1\" is not a number"},
        {"unknown function", [](HandFile &f) { f.list[5] = "Watts"; },
         "row 2 of the ListMeasure section: \"Watts\" is not a function name"},
        // Words that would be sent to the meter as something else, or taken by no entry.
        {"no such range", [](HandFile &f) { f.values[2] = "100V"; }, "the VoltageRange \"100V\" is no range of CF3"},
        {"a crest factor word read as CF6", [](HandFile &f) { f.values[1] = "CF9"; },
         "the VoltageRange \"600V\" is no range of CF9"},
        {"a range of the other crest factor", [](HandFile &f) { f.values[3] = "2.5mA"; },
         "the CurrentRange \"2.5mA\" is no range of CF3"},
        {"a skipped range that is none", [](HandFile &f) { f.values[19] = "15V,bogus"; },
         "the VoltageConfig \"bogus\" is no range of CF3"},
        {"PT ratio 0", [](HandFile &f) { f.values[10] = "0"; },
         "the PTRatio \"0\" is no ratio the meter takes: ''PT'' over  range!  1 <= PT  < 10000 !"},
        {"CT ratio 10000", [](HandFile &f) { f.values[12] = "10000"; },
         "the CTRatio \"10000\" is no ratio the meter takes: ''CT'' over  range!  1 <= CT  < 10000 !"},
        {"CT ratio empty", [](HandFile &f) { f.values[12] = "(null)"; },
         "the CTRatio \"(null)\" is no ratio the meter takes: ''CT'' over  range!  1 <= CT  < 10000 !"},
        {"PT ratio chained with a command", [](HandFile &f) { f.values[10] = "1;*RST"; },
         "the PTRatio \"1;*RST\" is no ratio the meter takes: ''PT'' over  range!  1 <= PT  < 10000 !"},
        {"log time 0", [](HandFile &f) { f.log[1] = "LogTime:0"; },
         "the LogTime \"0\" is out of range (1 <= LogTime <= 3600)"},
        {"log time 3601", [](HandFile &f) { f.log[1] = "LogTime:3601"; },
         "the LogTime \"3601\" is out of range (1 <= LogTime <= 3600)"},
        {"log time not a number", [](HandFile &f) { f.log[1] = "LogTime:1s"; },
         "the LogTime \"1s\" is out of range (1 <= LogTime <= 3600)"},
        {"HH 10000", [](HandFile &f) { f.integ[2] = "10000"; }, "the SetTime_HH \"10000\" is out of range (0 to 9999)"},
        {"MM 60", [](HandFile &f) { f.integ[3] = "60"; }, "the SetTime_MM \"60\" is out of range (0 to 59)"},
        {"SS -1", [](HandFile &f) { f.integ[4] = "-1"; }, "the SetTime_SS \"-1\" is out of range (0 to 59)"},
        {"51 rows",
         [](HandFile &f) {
             // Adds rows 3 to 51 after the two rows of the hand file, giving 51.
             for (int row = 3; row <= 51; ++row)
                 f.list.insert(f.list.end(), {std::to_string(row), "VA"});
         },
         "the ListMeasure section has 51 rows (at most 50)"},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        HandFile file;
        c.spoil(file);
        const zem::SysConfigRead read = zem::ReadSysConfigText(file.text());
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, c.error);
    }
}

TEST(SysConfigReader, RefusesEmptyAndCutOffTexts)
{
    // The hand-made text ends with the END marker and no line end.
    const std::string whole = HandFile().text();
    EXPECT_FALSE(zem::ReadSysConfigText("").ok);
    // Cut anywhere before the end marker is complete, the file is refused.
    for (std::size_t length = 0; length + 1 < whole.size(); length += 7) {
        const zem::SysConfigRead read = zem::ReadSysConfigText(std::string_view(whole).substr(0, length));
        EXPECT_FALSE(read.ok) << length;
        EXPECT_FALSE(read.error.empty()) << length;
    }
}

// Adds "_SysConfig.txt" unless the name already ends in "SysConfig.txt"; a lower-case ".txt" is
// dropped first, and any other ending, ".TXT" included, is kept before the suffix.
TEST(SysConfigNames, SaveNameRule)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/cfg/Bench", "/cfg/Bench_SysConfig.txt"},
        {"/cfg/Bench.txt", "/cfg/Bench_SysConfig.txt"},
        {"/cfg/Bench_SysConfig.txt", "/cfg/Bench_SysConfig.txt"},
        {"/cfg/Bench.dat", "/cfg/Bench.dat_SysConfig.txt"},
        {"/cfg/Bench.TXT", "/cfg/Bench.TXT_SysConfig.txt"},
        {"/cfg/BenchSysConfig.txt", "/cfg/BenchSysConfig.txt"}, // counted from the end
        {"/cfg/Bench_sysconfig.txt", "/cfg/Bench_sysconfig_SysConfig.txt"},
        {"/cfg/.txt", "/cfg/_SysConfig.txt"},
    };
    for (const auto &[chosen, saved] : cases)
        EXPECT_EQ(zem::SysConfigSaveName(chosen), saved) << chosen;
}

// Acceptance is case sensitive, and the extension after "SysConfig" is not limited to ".txt".
TEST(SysConfigNames, LoadNameCheckAndFolder)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"/any/where/Bench_SysConfig.txt", true},
        {"Bench_SysConfig.dat", true},
        {"/cfg/Bench.txt", false},
        {"/cfg/Bench_sysconfig.txt", false},
        {"SysConfig.txt", true},
        {"ysConfig.txt", false},
        {"", false},
    };
    for (const auto &[path, accepted] : cases)
        EXPECT_EQ(zem::IsSysConfigName(path), accepted) << path;
    // The folder is everything before the last / or backslash, and empty when the path has
    // neither.
    EXPECT_EQ(zem::FolderOf("/cfg/sub/Bench_SysConfig.txt"), "/cfg/sub");
    EXPECT_EQ(zem::FolderOf("C:\\ZEM-4410\\Bench.txt"), "C:\\ZEM-4410");
    EXPECT_EQ(zem::FolderOf("Bench.txt"), "");
}

} // namespace
