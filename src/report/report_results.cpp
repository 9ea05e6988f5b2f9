// The result grids of a standby power test: their fixed labels and colours, the report header taken
// from the configuration, the readings and the Result Interval as they come in, and the verdicts.

#include "app/platform.h"
#include "app/zemform.h"
#include "measure/decode.h"
#include "measure/functions.h"
#include "report/run_cells.h"
#include "report/test_rules.h"

#include <QCategoryAxis>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace {

// Result row r of the result tables is this row of the all-results grid.
constexpr int kTempResultOffset = 29;

// A fixed label and the row of the all-results grid it goes to. The column comes from the table
// that holds it: entries of kLeftLabels go to column 0, entries of kRightLabels to column 2.
struct HeaderLabel {
    int row;
    const char *text;
};

// Column 0 and column 2 of the report header in the all-results grid.
constexpr HeaderLabel kLeftLabels[] = {
    {0, "Test Report No:"},
    {2, "Customer"},
    {3, "Name:"},
    {4, "Address:"},
    {8, "Unit Under Test"},
    {9, "Manufacturer:"},
    {10, "Description:"},
    {11, "Model:"},
    {12, "Serial Number:"},
    {13, "Rated Voltage:"},
    {14, "Rated Frequency:"},
    {15, "Documentation Ref:"},
    {17, "Test Conditions"},
    {18, "Time of Test:"},
    {19, "Test Voltage:"},
    {20, "Test Frequency:"},
    {21, "Voltage Distortion:"},
    {22, "Voltage Crest Factor:"},
    {23, "Temperature:"},
    {24, "Humidity:"},
};
// Rows missing here stay without a label. BuildResultGrids copies column 2 of rows 0 to 27 into
// the three header grids, so every entry here, up to "Full Name:" in row 27, reaches them.
constexpr HeaderLabel kRightLabels[] = {
    {2, "Issuer"},
    {3, "Name:"},
    {4, "Address:"},
    {6, "Date of issue:"},
    {8, "Reference Instrument"},
    {9, "Manufacturer:"},
    {10, "Description:"},
    {11, "Model:"},
    {12, "Serial Number:"},
    {13, "Firmware Version:"},
    {14, "Test Software:"},
    {17, "Test Summary"},
    {18, "Average Power:"},
    {19, "Power Limit:"},
    {20, "Test Period:"},
    {21, "Test Method:"},
    {22, "Test Status:"},
    {26, "Test Officer"},
    {27, "Full Name:"},
};
// The section titles, coloured apart in the header grids.
constexpr int kLeftTitleRows[] = {0, 2, 8, 17};
// These are the rows of the right-hand section titles in kRightLabels ("Issuer" 2, "Reference
// Instrument" 8, "Test Summary" 17, "Test Officer" 26). ColourHistoryGrids repeats both lists as
// literals, so a title row that moves must change there too.
constexpr int kRightTitleRows[] = {2, 8, 17, 26};

// One title per result column, indexed by column: 2 and 3 hold the limits, 4 to 6 the readings,
// and 7 the verdict that ReportResultMeasGridItemChanged colours.
const char *const kResultHeaders[] = {"Item",    "Function", "Max.Limit", "Min.Limit",
                                      "Average", "Maximum",  "Minimum",   "Status"};

// The header value cells a new test or Clear empties; the reference instrument's stay.
template <typename Fn> void ForEachHeaderValueCell(Fn fn)
{
    // Column 1 is emptied on every row from 0 to 24, label or not. Column 3 is emptied only on the
    // listed rows, so the reference instrument's cells in rows 9 to 14 keep their values.
    for (int row = 0; row <= 24; ++row)
        fn(row, 1);
    for (int row : {3, 4, 5, 6, 18, 19, 20, 21, 22, 27})
        fn(row, 3);
}

// Empties every value of the report header in the three header grids and every reading and verdict
// of the result tables.
void ClearReportValues(TZEMForm &form)
{
    // The history grid is not among these: a loaded result stays on show through a new test or
    // Clear.
    const Ui::TestReportForm &t = form.testReport;
    ForEachHeaderValueCell([&t](int row, int column) {
        for (QTableWidget *grid : {t.TestReportTempGrid, t.ReportResultConfigGrid, t.ReportResultConfigGrid1})
            PutCell(grid, row, column, QString());
    });
    // Columns 0 and 1, the item number and name, stay. Going through WriteResultCell clears all
    // three copies of each result row, including the all-results grid's rows at the offset.
    for (int row = 1; row <= zem::TestRowCount; ++row)
        for (int column = 2; column <= 7; ++column)
            form.WriteResultCell(row, column, QString());
}

// The size is passed explicitly because a string_view need not end in a null character.
QString ToQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Calls CellItem on every cell before BuildResultGrids sets each cell's flags through item(),
// which it dereferences there without a null check.
void FillAllCells(QTableWidget *grid)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            CellItem(grid, row, column);
}

void ColourCell(QTableWidget *grid, int row, int column, const QColor &background, const QColor &text)
{
    QTableWidgetItem *item = CellItem(grid, row, column);
    item->setBackground(background);
    item->setForeground(text);
}

// Left titles sit in column 0 and right titles in column 2. Both lists are applied to the same
// grid.
void ColourTitles(QTableWidget *grid, const QColor &background, const QColor &text)
{
    for (int row : kLeftTitleRows)
        ColourCell(grid, row, 0, background, text);
    for (int row : kRightTitleRows)
        ColourCell(grid, row, 2, background, text);
}

} // namespace

// The order matters. Items are created first, then locked and labelled. The all-results grid gets
// its labels before the other header grids copy them from it. The status colours are set last,
// once the items exist.
void TZEMForm::BuildResultGrids()
{
    QTableWidget *temp = testReport.TestReportTempGrid;
    QTableWidget *configGrids[] = {testReport.ReportResultConfigGrid, testReport.ReportResultConfigGrid1,
                                   testReport.HistoryReportResultConfigGrid};
    QTableWidget *measGrids[] = {testReport.ReportResultMeasGrid, testReport.ReportResultMeasGrid1,
                                 testReport.HistoryReportResultMeasGrid};
    for (QTableWidget *grid : configGrids)
        FillAllCells(grid);
    for (QTableWidget *grid : measGrids)
        FillAllCells(grid);
    FillAllCells(temp);
    // Output only: a verdict typed over on screen would be printed and saved as if measured.
    for (QTableWidget *grid :
         {temp, configGrids[0], configGrids[1], configGrids[2], measGrids[0], measGrids[1], measGrids[2]}) {
        // Both steps are needed: the edit triggers stop editing by mouse or keys, and the flags
        // drop ItemIsEditable from each item.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                grid->item(row, column)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    // The on-screen grids share their width out among their columns, so that long values show whole.
    for (QTableWidget *grid :
         {testReport.ReportResultConfigGrid, testReport.ReportResultMeasGrid, testReport.TestReportTempGrid,
          testReport.ReportResultConfigGrid1, testReport.ReportResultMeasGrid1})
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // The all-results grid is labelled first because the loop below copies its labels into the
    // other header grids.
    for (const HeaderLabel &label : kLeftLabels)
        PutCell(temp, label.row, 0, QString::fromLatin1(label.text));
    for (const HeaderLabel &label : kRightLabels)
        PutCell(temp, label.row, 2, QString::fromLatin1(label.text));
    // The on-screen and printed headers write a few condition labels with a blank after the colon.
    for (QTableWidget *grid : configGrids) {
        // Rows 18, 19, 23 and 24 ("Time of Test:", "Test Voltage:", "Temperature:", "Humidity:")
        // get the trailing blank in the copies only. The all-results grid keeps the label without
        // it.
        for (int row = 0; row <= 27; ++row) {
            PutCell(grid, row, 2, CellText(temp, row, 2));
            QString left = CellText(temp, row, 0);
            if (row == 18 || row == 19 || row == 23 || row == 24)
                left += QLatin1Char(' ');
            PutCell(grid, row, 0, left);
        }
    }

    // The result table of the all-results grid begins at row kTempResultOffset. Its titles take
    // that row, and result row r follows at 29 + r; for example, row 1 lands on row 30.
    for (int column = 0; column < 8; ++column)
        PutCell(temp, kTempResultOffset, column, QString::fromLatin1(kResultHeaders[column]));
    // TestItemNames is indexed by the row number itself, so its entry 0 is not used here.
    for (int row = 1; row <= zem::TestRowCount; ++row) {
        const QString number = QString::number(row);
        const QString name = ToQString(zem::TestItemNames[static_cast<std::size_t>(row)]);
        PutCell(temp, row + kTempResultOffset, 0, number);
        PutCell(temp, row + kTempResultOffset, 1, name);
        for (QTableWidget *grid : measGrids) {
            PutCell(grid, row, 0, number);
            PutCell(grid, row, 1, name);
        }
    }
    for (QTableWidget *grid : measGrids)
        for (int column = 0; column < 8; ++column)
            PutCell(grid, 0, column, QString::fromLatin1(kResultHeaders[column]));

    // Only the first on-screen header grid has cyan titles. The printable grid and the history
    // grid use white on black, which is also what PaintGrid prints.
    ColourTitles(testReport.ReportResultConfigGrid, QColor(0x00, 0xff, 0xff), Qt::black);
    ColourTitles(testReport.ReportResultConfigGrid1, Qt::black, Qt::white);
    ColourTitles(testReport.HistoryReportResultConfigGrid, Qt::black, Qt::white);
    QTableWidget *history = testReport.HistoryReportResultMeasGrid;
    for (int column = 0; column < history->columnCount(); ++column)
        ColourCell(history, 0, column, Qt::black, Qt::white);
    for (int row = 1; row < history->rowCount(); ++row)
        ColourCell(history, row, 0, Qt::black, Qt::white);
    // In the all-results grid, the label column, the right-hand label column of the header rows 0
    // to 27, and the result title row take the window's button colour.
    const QColor buttonFace = palette().color(QPalette::Button);
    for (int row = 0; row < temp->rowCount(); ++row)
        CellItem(temp, row, 0)->setBackground(buttonFace);
    for (int row = 0; row <= 27; ++row)
        CellItem(temp, row, 2)->setBackground(buttonFace);
    for (int column = 0; column < temp->columnCount(); ++column)
        CellItem(temp, kTempResultOffset, column)->setBackground(buttonFace);
    // Runs the colour handler on each empty status cell, so it starts black with green text before
    // any verdict is written.
    for (int row = 1; row <= zem::TestRowCount; ++row)
        ReportResultMeasGridItemChanged(CellItem(testReport.ReportResultMeasGrid, row, 7));

    BuildReportChart();
    testReport.TestReportPage->setTabVisible(3, false);
    ClearSupplyAndStability();
}

// Only the status column of the result rows is coloured. "Pass" gives black on green, "Fail" black
// on red, and any other text, including empty, green on black.
void TZEMForm::ReportResultMeasGridItemChanged(QTableWidgetItem *item)
{
    if (!item || item->column() != 7 || item->row() < 1 || item->row() > zem::TestRowCount)
        return;
    QColor background = Qt::black;
    QColor text(0x00, 0xff, 0x00);
    if (item->text() == QLatin1String("Pass")) {
        background = QColor(0x00, 0xff, 0x00);
        text = Qt::black;
    } else if (item->text() == QLatin1String("Fail")) {
        background = Qt::red;
        text = Qt::black;
    }
    // Setting the colours changes the item again: only what differs is set.
    if (item->background().color() != background || item->background().style() == Qt::NoBrush)
        item->setBackground(background);
    if (item->foreground().color() != text || item->foreground().style() == Qt::NoBrush)
        item->setForeground(text);
}

// One result goes to the on-screen grid, the printable grid, and the all-results grid at row + 29;
// for example, row 3 also goes to row 32 there.
void TZEMForm::WriteResultCell(int row, int column, const QString &text)
{
    PutCell(testReport.ReportResultMeasGrid, row, column, text);
    PutCell(testReport.ReportResultMeasGrid1, row, column, text);
    PutCell(testReport.TestReportTempGrid, row + kTempResultOffset, column, text);
}

// The summary values sit in column 3 at the same row in all three header grids, so no offset
// applies.
void TZEMForm::WriteSummaryCell(int row, const QString &text)
{
    PutCell(testReport.ReportResultConfigGrid, row, 3, text);
    PutCell(testReport.TestReportTempGrid, row, 3, text);
    PutCell(testReport.ReportResultConfigGrid1, row, 3, text);
}

// Resets the elapsed-time displays, every value cell, the power series and its time labels. The
// header labels and item names stay.
void TZEMForm::ClearTestResults()
{
    testReport.ReportTestHH->display(0);
    testReport.ReportTestMM->display(0);
    testReport.ReportTestSS->display(0);
    ClearReportValues(*this);
    ReportPowerSeries->clear();
    // The time labels go with the points they named.
    for (const QString &label : ReportTimeAxis->categoriesLabels())
        ReportTimeAxis->remove(label);
    // The power axis is fitted again once the series is empty.
    FitPowerAxis();
    ReportPowerAxis->setTitleText(QStringLiteral("(W)"));
    ClearSupplyAndStability();
}

// Every header value is cleared first, so a configuration cell left empty empties its report cell
// too.
void TZEMForm::FillReportHeader()
{
    QTableWidget *temp = testReport.TestReportTempGrid;
    ClearReportValues(*this);

    // Worked mapping: configuration row 1 goes to report row 3 (customer), row 6 to row 9 (unit
    // under test), and row 15 to row 18 (conditions). Configuration1 rows 1 to 4 go to issuer rows
    // 3 to 6, row 5 (the method) to "Test Method:" (row 21), and row 8 to "Full Name:" (row 27).
    const QTableWidget *config = testReport.TestReportConfigGrid;
    const QTableWidget *config1 = testReport.TestReportConfig1Grid;
    PutCell(temp, 0, 1, testReport.TestReportNoEdit->text());
    // Customer (config rows 1-3), unit under test (6-12) and test conditions (15-21), in order.
    for (int row = 3; row <= 5; ++row)
        PutCell(temp, row, 1, CellText(config, row - 2, 1));
    for (int row = 9; row <= 15; ++row)
        PutCell(temp, row, 1, CellText(config, row - 3, 1));
    for (int row = 18; row <= 24; ++row)
        PutCell(temp, row, 1, CellText(config, row - 3, 1));
    for (int row = 3; row <= 6; ++row)
        PutCell(temp, row, 3, CellText(config1, row - 2, 1));
    PutCell(temp, 21, 3, CellText(config1, 5, 1));
    PutCell(temp, 27, 3, CellText(config1, 8, 1));

    // Each limit row gives two texts: its maximum value and unit from columns 2 and 3 go to result
    // column 2, and its minimum from columns 4 and 5 to result column 3.
    const QTableWidget *limits = testReport.ReportLimitGrid;
    for (int row = 1; row <= zem::TestRowCount; ++row) {
        for (const auto &[valueColumn, resultColumn] : {std::pair{2, 2}, std::pair{4, 3}}) {
            const zem::LimitCells cells{CellText(limits, row, valueColumn).toStdString(),
                                        CellText(limits, row, valueColumn + 1).toStdString()};
            WriteResultCell(row, resultColumn, QString::fromStdString(zem::LimitText(row, cells)));
        }
    }

    // The on-screen and printable header grids copy what was just put in the all-results grid. The
    // history grid is left alone.
    for (QTableWidget *grid : {testReport.ReportResultConfigGrid, testReport.ReportResultConfigGrid1}) {
        for (int row = 0; row <= 27; ++row)
            PutCell(grid, row, 1, CellText(temp, row, 1));
        for (int row : {3, 4, 5, 6, 21, 27})
            PutCell(grid, row, 3, CellText(temp, row, 3));
    }
    // This must follow the limit loop: "Power Limit:" (summary row 19) is built from row 1's
    // maximum and minimum limit texts just written.
    const QTableWidget *results = testReport.ReportResultMeasGrid;
    WriteSummaryCell(19, QString::fromStdString(zem::PowerLimitText(CellText(results, 1, 2).toStdString(),
                                                                    CellText(results, 1, 3).toStdString())));
}

// Limit rows 1 to 8 take the item codes in order. The meter's slots take each distinct code once,
// in ascending order, with the count in slot 0. For example, codes {3,1,3} sort to {1,3,3}, dedupe
// to {1,3}, and give SlotCount 2 and SlotFunc {2,1,3,0,...}.
void TZEMForm::SetupTestItems()
{
    for (int row = 1; row <= 8; ++row)
        report.LimitRowFunc[static_cast<std::size_t>(row)] = zem::TestItemCodes[static_cast<std::size_t>(row - 1)];
    std::array<int, zem::TestItemCodes.size()> codes = zem::TestItemCodes;
    std::sort(codes.begin(), codes.end());
    const auto end = std::unique(codes.begin(), codes.end());
    list.SlotFunc.fill(0);
    list.SlotCount = static_cast<int>(end - codes.begin());
    list.SlotFunc[0] = list.SlotCount;
    for (int slot = 1; slot <= list.SlotCount; ++slot)
        list.SlotFunc[static_cast<std::size_t>(slot)] = codes[static_cast<std::size_t>(slot - 1)];

    // A retry count of 3 or more ends the set-up early. SentSlotFunc then keeps its earlier
    // contents, because it is only updated after every slot is sent and the headers are checked.
    SendSlotCount();
    if (link.RetryCount >= 3)
        return;
    // FastSend is on only while the slot items are sent, and is switched off again before the
    // headers are checked.
    link.FastSend = true;
    for (int slot = 1; slot <= list.SlotCount; ++slot)
        SendSlotItem(slot);
    link.FastSend = false;
    CheckSlotHeaders();
    if (link.RetryCount >= 3)
        return;
    // The list measure compares its items with these when it sets the meter up again.
    list.SentSlotFunc = list.SlotFunc;
}

// Every row's two limits are kept in TestLimits, present or not, for EvaluateTest. A present limit
// is also stored under the row's function code, or as the interval limits for the interval row.
void TZEMForm::LoadTestLimits()
{
    const QTableWidget *limits = testReport.ReportLimitGrid;
    TestLimits = {};
    for (int row = 1; row <= zem::TestRowCount; ++row) {
        for (const bool max : {true, false}) {
            const int column = max ? 2 : 4;
            const zem::LimitCells cells{CellText(limits, row, column).toStdString(),
                                        CellText(limits, row, column + 1).toStdString()};
            const zem::Limit limit = zem::ParseLimit(row, cells);
            zem::RowLimits &taken = TestLimits[static_cast<std::size_t>(row)];
            (max ? taken.max : taken.min) = limit;
            if (!limit.present)
                continue;
            if (row == zem::IntervalRow) {
                (max ? report.IntervalMaxLimit : report.IntervalMinLimit) = limit.value;
                continue;
            }
            const auto f = static_cast<std::size_t>(report.LimitRowFunc[static_cast<std::size_t>(row)]);
            (max ? report.MaxLimitValue : report.MinLimitValue)[f] = limit.value;
            (max ? report.MaxLimitExp : report.MinLimitExp)[f] = limit.exp;
        }
    }
}

// The interval is the time from the poll being sent to the reply arriving. The tracking state is
// copied out, updated by TrackInterval, and written back field by field.
void TZEMForm::UpdateReportInterval(std::uint32_t replyTick)
{
    report.ReplyTick = replyTick;
    const zem::IntervalReading reading = zem::MeasureInterval(report.PollSentTick, report.ReplyTick);
    zem::IntervalTrack track{report.IntervalValue,   report.IntervalMaxValue, report.IntervalMinValue,
                             report.IntervalMaxText, report.IntervalMinText,  report.IntervalStableSeen};
    zem::TrackInterval(track, reading, report.ReportMethod, report.ReportStable);
    report.IntervalValue = track.value;
    report.IntervalMaxValue = track.maxValue;
    report.IntervalMinValue = track.minValue;
    report.IntervalMaxText = track.maxText;
    report.IntervalMinText = track.minText;
    report.IntervalStableSeen = track.stableSeen;

    WriteResultCell(zem::IntervalRow, 4, QString::fromStdString(reading.text));
    // The current interval is always shown. The maximum and minimum are shown under method 0
    // (Average), or under Sampling once the reading is stable.
    if (report.ReportMethod == 0 || report.ReportStable) {
        WriteResultCell(zem::IntervalRow, 5, QString::fromStdString(report.IntervalMaxText));
        WriteResultCell(zem::IntervalRow, 6, QString::fromStdString(report.IntervalMinText));
    }
}

// The reply is split at commas: field k belongs to slot k's function code. Fields beyond SlotFunc
// are skipped, and an empty reply gives one empty field to slot 1.
void TZEMForm::UpdateReportDisplay()
{
    zem::TrackingFlags flags = CurrentTrackingFlags();
    flags.ReportMethod = report.ReportMethod;
    flags.ReportStable = report.ReportStable;
    // The first reply of the stable phase restarts every item, not only the one in the first slot:
    // each field sees the flag as the reply found it.
    bool stableSeen = report.ReportStableSeen;
    const std::string &reply = shownReply.Line;
    std::size_t start = 0;
    for (int slot = 1;; ++slot) {
        const std::size_t comma = reply.find(',', start);
        // The view points into shownReply.Line, which stays unchanged throughout the loop.
        const std::string_view field(reply.data() + start, (comma == std::string::npos ? reply.size() : comma) - start);
        if (slot < static_cast<int>(list.SlotFunc.size())) {
            const int func = list.SlotFunc[static_cast<std::size_t>(slot)];
            // Each field is decoded with the stable-seen flag as it stood before this reply. What
            // any field sets is OR-ed into stableSeen and stored only after the last field.
            flags.ReportStableSeen = report.ReportStableSeen;
            // A code outside the function arrays is not decoded, but the field is still offered to
            // the supply and stability tracking.
            if (func >= 0 && func < zem::FuncArraySize)
                tracking.MeasText[static_cast<std::size_t>(func)] = zem::DecodeMeasValue(func, field, tracking, flags);
            if (cycle.Measuring)
                TakeSupplyAndStability(func, field);
            stableSeen = stableSeen || flags.ReportStableSeen;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    report.ReportStableSeen = stableSeen;
    cycle.TrackingRestartPending = false;

    FollowAutoRanges(reportSet);

    // The same rule as for the interval row: the extremes show under Average, or once the Sampling
    // test is stable.
    const bool extremes = report.ReportMethod == 0 || report.ReportStable;
    for (int row = 1; row <= 8; ++row) {
        const auto f = static_cast<std::size_t>(report.LimitRowFunc[static_cast<std::size_t>(row)]);
        WriteResultCell(row, 4, QString::fromStdString(tracking.MeasText[f]));
        if (extremes) {
            WriteResultCell(row, 5, QString::fromStdString(tracking.MeasMaxText[f]));
            WriteResultCell(row, 6, QString::fromStdString(tracking.MeasMinText[f]));
        }
    }
    // A non-empty text for the warning function is shown as a warning code.
    if (!tracking.MeasText[zem::WarnFunc].empty())
        ShowWarningCode(tracking.MeasText[zem::WarnFunc]);
    if (cycle.Measuring)
        ShowSupplyAndStability();
}

void TZEMForm::EvaluateTest()
{
    // The limits taken at Start: the ones printed in the limit columns and in "Power Limit:".
    std::array<zem::Verdict, zem::TestRowCount + 1> verdicts{};
    for (int row = 1; row <= zem::TestRowCount; ++row) {
        zem::RowLimits rowLimits = TestLimits[static_cast<std::size_t>(row)];
        zem::RowReadings readings;
        // The interval values carry no exponent, so both limits' exponents are forced to 0 to
        // compare them on the same scale.
        if (row == zem::IntervalRow) {
            // Every reply of the test gives an interval text; none means the meter never answered.
            readings = {{report.IntervalValue, 0},
                        {report.IntervalMaxValue, 0},
                        {report.IntervalMinValue, 0},
                        !report.IntervalMaxText.empty()};
            rowLimits.max.exp = rowLimits.min.exp = 0;
        } else {
            // Other rows are judged on the tracked readings of the row's function code, with
            // HasReading telling whether any came in.
            const auto f = static_cast<std::size_t>(report.LimitRowFunc[static_cast<std::size_t>(row)]);
            readings = {{tracking.MeasValue[f], tracking.MeasExp[f]},
                        {tracking.MeasMaxValue[f], tracking.MeasMaxExp[f]},
                        {tracking.MeasMinValue[f], tracking.MeasMinExp[f]},
                        tracking.HasReading[f]};
        }
        verdicts[static_cast<std::size_t>(row)] = zem::JudgeRow(rowLimits, readings);
        WriteResultCell(row, 7, ToQString(zem::VerdictText(verdicts[static_cast<std::size_t>(row)])));
    }
    // The overall status comes from all the row verdicts and goes into "Test Status:" (summary row
    // 22). Entry 0 of verdicts keeps its default.
    WriteSummaryCell(22, ToQString(zem::TestStatusText(verdicts)));
}
