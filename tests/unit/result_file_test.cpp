#include "report/result_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

using zem::ResultFileHead;
using zem::ResultTable;

namespace {

const ResultFileHead kHead{"2019/10/04", "13:45:12",
                           "/data/TestReportMeasResult/TestReport-191004134512/"
                           "TestReport_TestReportMeas-191004134512.txt",
                           "Version:1.191004", "2019/10/04 08:00:00"};

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ResultTable TableWith(int row, int column, const std::string &text)
{
    ResultTable table{};
    table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    return table;
}

// The file of a table: head lines, 39 grid lines, end line.
std::string FileOf(const ResultTable &table)
{
    return zem::WriteResultText(kHead, table);
}

// One grid line as written for a table holding a single text.
struct CellCase {
    int row;
    int column;
    std::string text;
    std::string line;
};

class ResultLine : public testing::TestWithParam<CellCase> {};

TEST_P(ResultLine, CellIsWrittenByItsRule)
{
    const CellCase &c = GetParam();
    const std::vector<std::string> lines = Lines(FileOf(TableWith(c.row, c.column, c.text)));
    ASSERT_EQ(lines.size(), 46U);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.row) + 6], c.line);
}

INSTANTIATE_TEST_SUITE_P(Rules, ResultLine,
                         testing::Values(
                             // Header values: the text, quoted when it holds a comma; (null) when empty.
                             CellCase{0, 1, "Temp-20191004134512", R"("",Temp-20191004134512,"","","","","","",)"},
                             CellCase{0, 1, "", R"("",(null),"","","","","","",)"},
                             CellCase{4, 1, "Taipei,Taiwan", R"("","Taipei,Taiwan","",(null),"","","","",)"},
                             // A quotation mark quotes the value too, doubled inside it.
                             CellCase{3, 1, "\"ACME", R"("","""ACME","",(null),"","","","",)"},
                             CellCase{3, 3, "say \"hi\", bye", R"("",(null),"","say ""hi"", bye","","","","",)"},
                             CellCase{3, 3, "  Rulo  ", R"("",(null),"",Rulo,"","","","",)"},
                             CellCase{27, 3, "Rulo", R"("","","",Rulo,"","","","",)"},
                             CellCase{15, 1, "", R"("",(null),"","","","","","",)"},
                             // A line break inside a value would cut the grid line.
                             CellCase{9, 1, "Temp\nCo", R"("",Temp Co,"",(null),"","","","",)"},
                             // The other cells of columns 1 and 3 above row 28: nothing for a text, "" when empty.
                             CellCase{1, 1, "stray", R"("",,"","","","","","",)"}, // row 1 holds no value
                             CellCase{7, 3, "stray", R"("","","",,"","","","",)"}, // nor does row 7 of column 3
                             // Labels are written as they are, never quoted.
                             CellCase{2, 0, "Customer", R"(Customer,"","","","","","","",)"},
                             CellCase{2, 2, "Issuer,", R"("","",Issuer,,"","","","","",)"},
                             CellCase{29, 3, "Min.Limit", R"("","","",Min.Limit,"","","","",)"},
                             CellCase{28, 1, "", R"("","","","","","","","",)"},
                             // Result cells: the text, (null) when empty; the item columns as labels.
                             CellCase{30, 7, "Pass", R"("","",(null),(null),(null),(null),(null),Pass,)"},
                             CellCase{38, 1, "Result Interval",
                                      R"("",Result Interval,(null),(null),(null),(null),(null),(null),)"},
                             CellCase{31, 4, " 230.10 V ", R"("","",(null),(null),230.10 V,(null),(null),(null),)"}));

TEST(ResultFile, HeadLinesAndShape)
{
    ResultTable table{};
    for (int row = 0; row < zem::kResultRows; ++row)
        for (int column = 0; column < zem::kResultColumns; ++column)
            table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = "v";
    const std::vector<std::string> lines = Lines(FileOf(table));
    ASSERT_EQ(lines.size(), 46U);
    EXPECT_EQ(lines[0], "Date:2019/10/04");
    EXPECT_EQ(lines[1], "Time:13:45:12");
    EXPECT_EQ(lines[2], "File_Name:" + kHead.FileName);
    EXPECT_EQ(lines[3], "Version:1.191004");
    EXPECT_EQ(lines[4], "Exe_DateTime:2019/10/04 08:00:00");
    EXPECT_EQ(lines[5], "**********Standby_Power_Measurement**********");
    EXPECT_EQ(lines[45], "**********END**********");
    for (std::size_t line = 6; line < 45; ++line)
        EXPECT_EQ(std::count(lines[line].begin(), lines[line].end(), ','), 8) << "line " << line + 1;

    // Short texts stand right-aligned in their widths.
    ResultFileHead head = kHead;
    head.Version = "V2";
    head.Date = "1/2";
    EXPECT_EQ(Lines(zem::WriteResultText(head, table))[3], std::string(14, ' ') + "V2");
    EXPECT_EQ(Lines(zem::WriteResultText(head, table))[0], std::string(7, ' ') + "Date:1/2");
}

TEST(ResultFile, TextsAreWrittenInTheReportCodePage)
{
    // 23 °C ±3 °C as the product's default temperature text.
    const std::string file = FileOf(TableWith(23, 1, "23\u00B0C \u00B13\u00B0C"));
    const std::string cp950{'2', '3', '\xA2', 'X', 'C', ' ', '\xA1', '\xD3', '3', '\xA2', 'X', 'C'};
    EXPECT_NE(file.find("\"\"," + cp950 + ",\"\","), std::string::npos);
    EXPECT_EQ(zem::ReadResultText(file).values.Header[23][0], "23\u00B0C \u00B13\u00B0C");
}

// Everything the writer writes comes back, header values without their quotation marks.
TEST(ResultFile, WrittenValuesReadBack)
{
    const std::vector<std::string> values{"Taipei,Taiwan", "5, Main Street",           ",lead",      "tail,",
                                          "a,b,,c",        "23\u00B0C \u00B13\u00B0C", "Dur\u00E9e", "",
                                          "plain"};
    // The value cells of column 1 and of column 3, nine of each.
    const std::array<std::size_t, 9> rows1{3, 4, 5, 9, 10, 11, 12, 13, 14};
    const std::array<std::size_t, 9> rows3{3, 4, 5, 6, 9, 10, 11, 12, 27};
    ResultTable table{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        table[rows1[i]][1] = values[i];
        table[rows3[i]][3] = values[(i + 4) % values.size()];
    }
    table[0][1] = "T-1";
    table[30][2] = "1.0000 W";
    table[30][7] = "Fail";
    table[38][4] = "0.2100 S";
    const zem::ResultRead read = zem::ReadResultText(FileOf(table));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.values.Header[0][0], "T-1");
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read.values.Header[rows1[i]][0], values[i]) << values[i];
        EXPECT_EQ(read.values.Header[rows3[i]][1], values[(i + 4) % values.size()]) << values[i];
    }
    EXPECT_EQ(read.values.Results[0][0], "1.0000 W");
    EXPECT_EQ(read.values.Results[0][5], "Fail");
    EXPECT_EQ(read.values.Results[8][2], "0.2100 S");
    // An empty result cell is written as (null) and shown so.
    EXPECT_EQ(read.values.Results[4][1], "(null)");
}

// Values with quotation marks and commas anywhere come back whole, and the value after them too.
TEST(ResultFile, QuotedValuesReadBackWithTheirNeighbours)
{
    const std::vector<std::string> values{"\"ACME", "ACME\"", "say \"hi\", bye", "a\",",    "\"",
                                          "\"\"",   "\",\"",  "x\"\"y",          "(null)\""};
    for (const std::string &value : values) {
        SCOPED_TRACE(value);
        ResultTable table{};
        table[4][1] = value;
        table[4][3] = "Next, Value";
        table[5][1] = "below";
        const zem::ResultRead read = zem::ReadResultText(FileOf(table));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.values.Header[4][0], value);
        EXPECT_EQ(read.values.Header[4][1], "Next, Value");
        EXPECT_EQ(read.values.Header[5][0], "below");
    }
    // Files written before quoted only values with a comma; they read as they did.
    std::string old = "**********Standby_Power_Measurement**********\n";
    for (int line = 0; line < 39; ++line) {
        if (line == 3)
            old += R"("",ACME","","Taipei,Taiwan","","","","",)";
        else if (line == 4)
            old += R"("","Rulo","",(null),"","","","",)";
        else
            old += R"("","","","","","","","",)";
        old += "\n";
    }
    const zem::ResultRead read = zem::ReadResultText(old + "**********END**********\n");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.values.Header[3][0], "ACME\"");
    EXPECT_EQ(read.values.Header[3][1], "Taipei,Taiwan");
    EXPECT_EQ(read.values.Header[4][0], "Rulo");
    EXPECT_EQ(read.values.Header[4][1], "");
}

// Hand-made files: the body after the start marker, line by line.
std::string Body(const std::vector<std::string> &lines, bool end = true)
{
    std::string text = "Date:2019/10/04\nFile_Name:x\n**********Standby_Power_Measurement**********\n";
    for (const std::string &line : lines)
        text += line + "\n";
    if (end)
        text += "**********END**********\n";
    return text;
}

TEST(ResultFile, ReaderLineRules)
{
    std::vector<std::string> lines(39, R"("","","","","","","","",)");
    lines[0] = R"(x,"Temp, 1",x,y,x,x,x,x,)";
    lines[1] = "  no,commas,here  ";                                    // fewer than eight: ignored
    lines[3] = R"(,(null),,"Rulo",,,,,)";                               // (null) empties; quotes go
    lines[4] = "Address:,\"" + std::string(5000, 'A') + ",B\",,x,,,,,"; // far longer than 199
    lines[5] = R"(,"","", x ,,,,,)";                                    // "" empties; only the line is trimmed
    lines[28] = "a,b,c,d,e,f,g,h,";                                     // rows 28 and 29 carry no values
    lines[29] = "a,b,c,d,e,f,g,h,";
    lines[30] = "1,Power,(null),n/a,0.9 W,1.2 W,0.1 W,Fail,";
    lines[38] = "9,Result Interval,1 S,2 S,3 S,4 S,5 S,Pass,rest,ignored";
    const zem::ResultRead read = zem::ReadResultText(Body(lines));
    ASSERT_TRUE(read.ok) << read.error;
    const auto &h = read.values.Header;
    EXPECT_EQ(h[0][0], "Temp, 1");
    EXPECT_EQ(h[0][1], "y");
    EXPECT_EQ(h[1][0], "");
    EXPECT_EQ(h[3][0], "");
    EXPECT_EQ(h[3][1], "Rulo");
    EXPECT_EQ(h[4][0], std::string(5000, 'A') + ",B");
    EXPECT_EQ(h[4][1], "x");
    EXPECT_EQ(h[5][0], "");
    EXPECT_EQ(h[5][1], " x ");
    EXPECT_TRUE(std::all_of(h.begin() + 6, h.end(), [](const auto &row) { return row[0].empty() && row[1].empty(); }));
    const auto &r = read.values.Results;
    EXPECT_EQ(r[0], (std::array<std::string, 6>{"(null)", "n/a", "0.9 W", "1.2 W", "0.1 W", "Fail"}));
    EXPECT_EQ(r[8], (std::array<std::string, 6>{"1 S", "2 S", "3 S", "4 S", "5 S", "Pass"}));

    // Line ends CR LF and the marker among other words on its line.
    std::string crlf = "junk **********Standby_Power_Measurement********** more\r\n";
    for (const std::string &line : lines)
        crlf += line + "\r\n";
    crlf += "**********END**********\r\n";
    const zem::ResultRead again = zem::ReadResultText(crlf);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.values, read.values);

    // Reading ends at the end line; lines after it are not looked at.
    std::vector<std::string> shortFile{R"("",T-9,"","","","","","",)"};
    const zem::ResultRead early = zem::ReadResultText(Body(shortFile)
                                                      + R"("",T-1,"","","","","","",)"
                                                        "\n");
    ASSERT_TRUE(early.ok);
    EXPECT_EQ(early.values.Header[0][0], "T-9");
}

struct BadCase {
    std::string bytes;
    std::string error;
};

TEST(ResultFile, BadFilesAreRefusedInWords)
{
    const std::vector<BadCase> cases{
        {"", "the line **********Standby_Power_Measurement********** is missing"},
        {"Date:2019/10/04\n**********END**********\n",
         "the line **********Standby_Power_Measurement********** is missing"},
        {"**********Standby_Power_Measurement**********X\n**********END**********\n",
         "the line **********Standby_Power_Measurement********** is missing"},
        {Body({R"("",T-1,"","","","","","",)"}, false), "the line **********END********** is missing"},
        {Body({std::string("\0\x01\x02,,,,,,,,", 11)}), "the file holds bytes that are not text"},
    };
    for (const BadCase &c : cases) {
        const zem::ResultRead read = zem::ReadResultText(c.bytes);
        EXPECT_FALSE(read.ok) << c.bytes;
        EXPECT_EQ(read.error, c.error) << c.bytes;
    }
}

TEST(ResultFile, StampAndPaths)
{
    EXPECT_EQ(zem::ResultStamp("2019/10/04", "13:45:12"), "191004134512");
    EXPECT_EQ(zem::ResultStamp("2026/12/31", "00:00:09"), "261231000009");
    const zem::ResultPaths paths = zem::ResultPathsFor("/r", "TestReport", "191004134512");
    EXPECT_EQ(paths.Folder, "/r/TestReport-191004134512");
    EXPECT_EQ(paths.Text, "/r/TestReport-191004134512/TestReport_TestReportMeas-191004134512.txt");
    EXPECT_EQ(paths.Picture, "/r/TestReport-191004134512/TestReport_TestReportMeas-191004134512.bmp");
    EXPECT_EQ(zem::ResultPictureName(paths.Text), paths.Picture);
    EXPECT_EQ(zem::ResultPictureName("a.TXT"), "a.bmp");
}

TEST(ResultFile, LoadNameIsCheckedFromTheEnd)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"abc.txt", false},
        {"X_TestReportMeas-191004134512.txt", true},
        {"/any/folder/TestReportMeas-191004134512.txt", true},
        {"TestReportMeas-191004134512.txt", true},
        {"X_TestReportMeas-19100413451.txt", false},   // stamp one short
        {"X_TestReportMeas-1910041345123.txt", false}, // one long
        {"X_TestReportMeas_191004134512.dat", true},   // the dash and the extension are not looked at
        {"", false},
    };
    for (const auto &[path, ok] : cases)
        EXPECT_EQ(zem::IsResultFileName(path), ok) << path;
}

TEST(ResultFile, SaveNameRules)
{
    for (char32_t c : {U'/', U':', U'\\', U'*', U'?', U'"', U'<', U'>', U'|'})
        EXPECT_TRUE(zem::IsRefusedNameKey(c)) << static_cast<int>(c);
    for (char32_t c : {U'a', U'.', U'-', U' ', U'\u00E9', U'\u5831'})
        EXPECT_FALSE(zem::IsRefusedNameKey(c)) << static_cast<int>(c);

    const std::vector<std::pair<std::string, bool>> names{
        {"TestReport", true}, {"", true},       {"Bench 1.v2", true}, {"Dur\u00E9e", true},
        {"a/b", false},       {"a\\b", false},  {"..", false},        {"x..y", false},
        {"a:b", false},       {"a\"b", false},  {"a*", false},        {"a?", false},
        {"<a>", false},       {"a|b", false},   {"a\tb", false},      {std::string("a\0b", 3), false},
        {"a\nb", false},      {"a\x7f", false},
    };
    for (const auto &[name, ok] : names)
        EXPECT_EQ(zem::IsValidResultName(name), ok) << name;
}

} // namespace

namespace {

// The same result with and without the stability line after its end line, in LF and CRLF files:
// both load with the same values, and only the one with the line shows a stability.
TEST(ResultFile, StabilityLineAfterTheEndIsOptional)
{
    ResultTable table{};
    table[19][1] = "230V";
    table[30][4] = "0.3000 W";
    const std::string plain = FileOf(table);
    const std::string line = "Stability:,Slope:,+3.210 mW/h,+1.07 %/h,Halves:,+0.120 mW,Stable,";
    struct Case {
        std::string bytes;
        std::string stability;
    } const cases[] = {
        {plain, ""},
        {plain + line + "\n", "Slope: +3.210 mW/h, +1.07 %/h; Halves: +0.120 mW; Stable"},
        {plain + line, "Slope: +3.210 mW/h, +1.07 %/h; Halves: +0.120 mW; Stable"},
        {plain + "\n" + line + "\r\n", "Slope: +3.210 mW/h, +1.07 %/h; Halves: +0.120 mW; Stable"},
        // Half a line, or another one, is passed over: the report itself still loads.
        {plain + "Stability:,Slope:,+3.2", ""},
        {plain + "something else\n", ""},
    };
    const zem::ResultRead without = zem::ReadResultText(plain);
    ASSERT_TRUE(without.ok) << without.error;
    for (const Case &c : cases) {
        const zem::ResultRead read = zem::ReadResultText(c.bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.values.Stability, c.stability) << c.bytes.substr(plain.size());
        EXPECT_EQ(read.values.Header, without.values.Header);
        EXPECT_EQ(read.values.Results, without.values.Results);
    }
    // The line is read only after the end: the same text among the grid lines is no stability.
    std::string inside = plain;
    inside.insert(inside.find("**********END"), line + "\n");
    EXPECT_EQ(zem::ReadResultText(inside).values.Stability, "");
}

} // namespace
