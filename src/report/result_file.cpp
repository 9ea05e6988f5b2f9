// Test result file layout.

#include "report/result_file.h"

#include "report/ansi_text.h"

#include <algorithm>
#include <vector>

namespace zem {

namespace {

constexpr std::string_view kStartMarker = "**********Standby_Power_Measurement**********";
constexpr std::string_view kEmptyCell = "\"\"";
constexpr std::string_view kRefusedKeys = "/:\\*?\"<>|";

bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

// The cells of the header that hold a value of the report (the others are labels or stay empty).
bool IsHeaderValueCell(int row, int column)
{
    if (column == 1)
        return row == 0 || InRange(row, 3, 5) || InRange(row, 9, 15) || InRange(row, 18, 24);
    if (column == 3)
        return InRange(row, 3, 6) || InRange(row, 9, 14) || InRange(row, 18, 22) || row == 27;
    return false;
}

// A cell is one line of the file at most: a line break inside would end the grid line early.
std::string OneLine(std::string_view text)
{
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return EncodeReportText(out);
}

std::string CellText(int row, int column, std::string_view raw)
{
    const std::string_view text = Trim(raw);
    if (row < kResultHeaderRows && (column == 1 || column == 3)) {
        if (!IsHeaderValueCell(row, column))
            return text.empty() ? std::string(kEmptyCell) : std::string();
        if (text.empty())
            return std::string(kNullWord);
        std::string value = OneLine(text);
        // A comma would split the value into two cells, and a quotation mark at its start or end
        // would be read as one that holds a value together: such a value is quoted, its own
        // quotation marks doubled.
        if (value.find_first_of(",\"") == std::string::npos)
            return value;
        std::string quoted = "\"";
        for (const char c : value) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        return quoted + '"';
    }
    if (row >= kResultFirstRow && column >= 2)
        return text.empty() ? std::string(kNullWord) : OneLine(text);
    return text.empty() ? std::string(kEmptyCell) : OneLine(text);
}

std::vector<std::string_view> SplitAtCommas(std::string_view line)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.push_back(line.substr(start));
            return pieces;
        }
        pieces.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// A quoted value whose closing quotation mark has not been seen yet: it ends in an even number of
// quotation marks after the opening one (a doubled one is a quotation mark of the value).
bool IsOpenQuote(std::string_view cell)
{
    if (cell.empty() || cell.front() != '"')
        return false;
    std::size_t trailing = 0;
    for (std::size_t i = cell.size(); i > 1 && cell[i - 1] == '"'; --i)
        ++trailing;
    return trailing % 2 == 0;
}

// The header cells of a grid line, a quoted value spanning its commas taken as one cell.
std::vector<std::string> HeaderCells(std::string_view line)
{
    const std::vector<std::string_view> pieces = SplitAtCommas(line);
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < pieces.size() && cells.size() < 4;) {
        std::string cell(pieces[i++]);
        while (IsOpenQuote(cell) && i < pieces.size())
            cell += ',' + std::string(pieces[i++]);
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::string HeaderValue(std::string_view cell)
{
    if (cell == kEmptyCell)
        return {};
    if (cell.size() > 2 && cell.front() == '"' && !IsOpenQuote(cell)) {
        // A quoted value: without its quotation marks, doubled ones taken as one.
        std::string value;
        const std::string_view inner = cell.substr(1, cell.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            value += inner[i];
            if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
                ++i;
        }
        return DecodeReportText(value);
    }
    if (cell.substr(0, 2) == kEmptyCell || cell == kNullWord)
        return {};
    return DecodeReportText(cell);
}

bool HoldsWord(std::string_view line, std::string_view word)
{
    Words words(line);
    for (std::string_view next = words.next(); !next.empty(); next = words.next())
        if (next == word)
            return true;
    return false;
}

// Text files hold no control characters other than line ends and tabs.
bool IsText(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F;
    });
}

} // namespace

std::string WriteResultText(const ResultFileHead &head, const ResultTable &table)
{
    std::string out = HeadLines(head, EncodeReportText(head.FileName), 0, EncodeReportText(head.ExeDate));
    out += Right(kStartMarker, 45) + '\n';
    for (int row = 0; row < kResultRows; ++row) {
        for (int column = 0; column < kResultColumns; ++column)
            out += CellText(row, column, table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) + ',';
        out += '\n';
    }
    out += Right(kEndMarker, 23) + '\n';
    return out;
}

ResultRead ReadResultText(std::string_view bytes)
{
    ResultRead read;
    if (!IsText(bytes)) {
        read.error = "the file holds bytes that are not text";
        return read;
    }
    std::size_t at = 0;
    const auto nextLine = [&bytes, &at]() {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        return line;
    };
    bool started = false;
    while (!started && at < bytes.size())
        started = HoldsWord(nextLine(), kStartMarker);
    if (!started) {
        read.error = "the line " + std::string(kStartMarker) + " is missing";
        return read;
    }
    bool ended = false;
    for (int j = 0; !ended && at < bytes.size(); ++j) {
        const std::string_view line = Trim(nextLine());
        if (line == kEndMarker) {
            ended = true;
            break;
        }
        if (std::count(line.begin(), line.end(), ',') < kResultColumns)
            continue;
        if (j < kResultHeaderRows) {
            const std::vector<std::string> cells = HeaderCells(line);
            auto &values = read.values.Header[static_cast<std::size_t>(j)];
            values[0] = cells.size() > 1 ? HeaderValue(cells[1]) : std::string();
            values[1] = cells.size() > 3 ? HeaderValue(cells[3]) : std::string();
        } else if (InRange(j, kResultFirstRow, kResultRows - 1)) {
            const std::vector<std::string_view> pieces = SplitAtCommas(line);
            auto &values = read.values.Results[static_cast<std::size_t>(j - kResultFirstRow)];
            for (std::size_t column = 2; column < 8; ++column)
                values[column - 2] = DecodeReportText(pieces[column]);
        }
    }
    if (!ended) {
        read.error = "the line " + std::string(kEndMarker) + " is missing";
        return read;
    }
    while (at < bytes.size()) {
        const std::vector<std::string_view> cells = SplitAtCommas(Trim(nextLine()));
        if (cells.size() == 8 && cells[0] == "Stability:" && cells[1] == "Slope:" && cells[4] == "Halves:"
            && cells[7].empty()) {
            read.values.Stability = "Slope: " + std::string(cells[2]) + ", " + std::string(cells[3])
                                    + "; Halves: " + std::string(cells[5]) + "; " + std::string(cells[6]);
            break;
        }
    }
    read.ok = true;
    return read;
}

std::string ResultStamp(std::string_view date, std::string_view time)
{
    const auto part = [](std::string_view text, std::size_t at) {
        return at + 2 <= text.size() ? std::string(text.substr(at, 2)) : std::string("00");
    };
    return part(date, 2) + part(date, 5) + part(date, 8) + part(time, 0) + part(time, 3) + part(time, 6);
}

ResultPaths ResultPathsFor(std::string_view resultFolder, std::string_view name, std::string_view stamp)
{
    const std::string leaf = std::string(name) + "-" + std::string(stamp);
    ResultPaths paths;
    paths.Folder = std::string(resultFolder) + "/" + leaf;
    const std::string base = paths.Folder + "/" + std::string(name) + "_TestReportMeas-" + std::string(stamp);
    paths.Text = base + ".txt";
    paths.Picture = base + ".bmp";
    return paths;
}

bool IsRefusedNameKey(char32_t character)
{
    return character < 0x80 && kRefusedKeys.find(static_cast<char>(character)) != std::string_view::npos;
}

bool IsValidResultName(std::string_view name)
{
    if (name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || IsRefusedNameKey(byte);
    });
}

bool IsResultFileName(std::string_view path)
{
    constexpr std::string_view kMark = "TestReportMeas";
    // The mark, a dash, the twelve-digit stamp and a four-character extension end the name.
    constexpr std::size_t kFromEnd = kMark.size() + 1 + 12 + 4;
    return path.size() >= kFromEnd && path.substr(path.size() - kFromEnd, kMark.size()) == kMark;
}

std::string ResultPictureName(std::string_view textPath)
{
    return std::string(textPath.substr(0, textPath.size() >= 3 ? textPath.size() - 3 : 0)) + "bmp";
}

} // namespace zem
