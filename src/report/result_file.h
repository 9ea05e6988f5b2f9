#pragma once
// The result file of a standby power test: the whole report (header, limits, readings and verdicts)
// as the comma-separated cells of the all-results grid, and the reader that takes a saved file back
// into the history view. Together with the chart picture it is one saved result, kept in a folder of
// its own whose name carries the save time, so that no save overwrites an earlier one.

#include "files/setup_text.h"

#include <array>
#include <string>
#include <string_view>

namespace zem {

inline constexpr int kResultRows = 39;   // rows of the all-results grid
inline constexpr int kResultColumns = 8; // its columns
inline constexpr int kResultHeaderRows = 28;
inline constexpr int kResultFirstRow = 30; // first of the nine result rows
inline constexpr int kResultItems = 9;

// Cell texts of the all-results grid as the window shows them (UTF-8), [row][column].
using ResultTable = std::array<std::array<std::string, kResultColumns>, kResultRows>;

// The head lines: when and where the file was written, and by which program.
using ResultFileHead = FileHead;

// The exact bytes of a result file, lines ended by "\n": six head lines, one line of eight cells
// (each followed by a comma) per grid row, and the end line; 46 lines in all. Texts are written in
// the report files' encoding.
std::string WriteResultText(const ResultFileHead &head, const ResultTable &table);

// What a saved result gives the history view.
struct ResultHistory {
    // Values of the header grid: [row][0] is column 1, [row][1] column 3.
    std::array<std::array<std::string, 2>, kResultHeaderRows> Header;
    // Columns 2 to 7 of the result rows 1 to 9: [item][column - 2].
    std::array<std::array<std::string, 6>, kResultItems> Results;
    // The stability line a result may carry after its end line, as the history view shows it
    // ("Slope: +3.210 mW/h, +1.07 %/h; Halves: +0.120 mW; Stable"); empty for a file without one.
    std::string Stability;
    bool operator==(const ResultHistory &) const = default;
};

struct ResultRead {
    bool ok = false;
    ResultHistory values; // when ok
    std::string error;    // what is wrong when not ok, in words for the user
};

// Reads the whole content of a result file. Lines of any length are read whole. A stability line
// after the end line is taken when it is whole; anything else after the end line is passed over.
ResultRead ReadResultText(std::string_view bytes);

// The save time as the folder and file names carry it: yyMMddHHmmss from "yyyy/MM/dd" and
// "HH:mm:ss" ("2019/10/04", "13:45:12" give "191004134512").
std::string ResultStamp(std::string_view date, std::string_view time);

// The three paths of one saved result.
struct ResultPaths {
    std::string Folder;  // resultFolder/NAME-STAMP
    std::string Text;    // Folder/NAME_TestReportMeas-STAMP.txt
    std::string Picture; // the same with .bmp
};
ResultPaths ResultPathsFor(std::string_view resultFolder, std::string_view name, std::string_view stamp);

// A character that the name field drops when typed.
bool IsRefusedNameKey(char32_t character);
// A name the results may be saved under: it stays a single name inside the results folder (no
// separators, no "..", no control characters) and holds none of the characters the field refuses.
bool IsValidResultName(std::string_view name);

// True for a path whose name ends in "TestReportMeas", a dash, twelve characters and a
// four-character extension, as a saved result's text file does.
bool IsResultFileName(std::string_view path);

// The picture saved beside a result text file: the path with its last three characters replaced by
// "bmp".
std::string ResultPictureName(std::string_view textPath);

} // namespace zem
