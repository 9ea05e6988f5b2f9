// A test engineer's session on the Test Report page against zem-sim, crossing runs: limits
// typed with the keys and written through the limit grid's accessible cells as a screen reader does,
// a test that loses its link half-way, the link restored, Clear, a test that runs to its verdict, its
// save, its history and its printout, then a Sampling test under other limits, saved and printed
// from the history beside the first. After every step the page, the printable grids, the saved file,
// the history view and the printed PDF say the same (limits, readings, verdicts, test status), the
// verdicts follow from the values and limits the page shows, and a file written earlier stays as it
// was.

#include "report_paper.h"
#include "report_run_e2e.h"
#include "window/report_files_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLCDNumber>
#include <QPrinter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <array>
#include <cmath>
#include <optional>

namespace report_e2e {
namespace {

using report_files_test::Cell;
using report_files_test::Press;
using report_files_test::ReadAll;

const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

// ---- The limit grid, by keys and by its accessible cells ----

// Moves the grid's current cell with the arrow keys, as a user walks the grid.
void WalkTo(QTableWidget *grid, int row, int column)
{
    grid->setFocus();
    if (grid->currentRow() < 0)
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int guard = 0; guard < 40 && grid->currentRow() != row; ++guard)
        QTest::keyClick(grid, grid->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
    for (int guard = 0; guard < 40 && grid->currentColumn() != column; ++guard)
        QTest::keyClick(grid, grid->currentColumn() < column ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_EQ(grid->currentRow(), row);
    ASSERT_EQ(grid->currentColumn(), column);
}

QWidget *EditorOf(QTableWidget *grid, int row, int column)
{
    return grid->indexWidget(grid->model()->index(row, column));
}

// Walks to a limit cell, opens it with F2, types the text over it and enters it with Enter.
void KeyInLimit(QTableWidget *grid, int row, int column, const QString &typed)
{
    WalkTo(grid, row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *edit = qobject_cast<QLineEdit *>(EditorOf(grid, row, column));
    ASSERT_NE(edit, nullptr) << row << "," << column;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// Walks to a unit cell, opens its list with F2 and F4, moves to the unit with the arrows and takes it
// with Enter.
void KeyInUnit(QTableWidget *grid, int row, int column, const QString &unit)
{
    WalkTo(grid, row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(EditorOf(grid, row, column));
    ASSERT_NE(combo, nullptr) << row << "," << column;
    const int item = combo->findText(unit);
    ASSERT_GE(item, 0) << unit.toStdString();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return list->isVisible(); }, 2000));
    for (int guard = 0; list->currentIndex().row() != item && guard < 10; ++guard)
        QTest::keyClick(list, list->currentIndex().row() < item ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    if (QWidget *still = EditorOf(grid, row, column))
        QTest::keyClick(still, Qt::Key_Return);
    QApplication::processEvents();
}

// Writes a cell's text through its accessible interface and reads back what a screen reader hears.
QString WriteAccessibly(QTableWidget *grid, int row, int column, const QString &text)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    EXPECT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    EXPECT_NE(cell, nullptr) << row << "," << column;
    if (cell == nullptr)
        return {};
    cell->setText(QAccessible::Value, text);
    QApplication::processEvents();
    return cell->text(QAccessible::Name);
}

// Value and unit of one side of a limit row as the grid shows it: "0.5000 W", "n/a n/a".
std::string Side(const QTableWidget *grid, int row, int valueColumn)
{
    return (Cell(grid, row, valueColumn) + QLatin1Char(' ') + Cell(grid, row, valueColumn + 1)).toStdString();
}

// ---- What a finished (or halted) test left ----

constexpr int kHeaderRows = 28;

// The report as the page shows it: the header grid's four columns and the result table.
struct Report {
    std::array<std::array<QString, 4>, kHeaderRows> header;
    std::array<std::array<QString, 8>, 10> results;
    bool operator==(const Report &) const = default;
};

Report ReportOf(const QTableWidget *header, const QTableWidget *results)
{
    Report r;
    for (int row = 0; row < kHeaderRows; ++row)
        for (int column = 0; column < 4; ++column)
            r.header[row][column] = Cell(header, row, column);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 8; ++column)
            r.results[row][column] = Cell(results, row, column);
    return r;
}

std::string Dump(const Report &r)
{
    std::string out;
    for (int row = 18; row <= 22; ++row)
        out += (r.header[row][2] + QLatin1Char(' ') + r.header[row][3] + QLatin1Char('\n')).toStdString();
    for (const auto &line : r.results)
        out += (QStringList(line.begin(), line.end()).join(QStringLiteral(" | ")) + QLatin1Char('\n')).toStdString();
    return out;
}

// The screen grid, the printable grids and the all-results grid that is saved hold the same report.
Report ExpectGridsAgree(TZEMForm &form)
{
    auto &t = form.testReport;
    const Report shown = ReportOf(t.ReportResultConfigGrid, t.ReportResultMeasGrid);
    EXPECT_EQ(ReportOf(t.ReportResultConfigGrid1, t.ReportResultMeasGrid1), shown) << Dump(shown);
    for (int row = 0; row < kHeaderRows; ++row)
        for (int column : {1, 3})
            EXPECT_EQ(Cell(t.TestReportTempGrid, row, column), shown.header[row][column]) << row << "," << column;
    for (int row = 1; row <= 9; ++row)
        for (int column = 1; column <= 7; ++column)
            EXPECT_EQ(Cell(t.TestReportTempGrid, row + 29, column), shown.results[row][column]) << row << "," << column;
    return shown;
}

// A reading or limit text as a quantity in its base unit: "300.00 mW" 0.3, "0.5000 W" 0.5, "+0.6000"
// 0.6, "0.0123 S" 0.0123; no number ("n/a", "Error W", empty) gives none.
std::optional<double> Quantity(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = parts[0].toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (parts.size() > 1 && parts[1].size() > 1) {
        static const QString prefixes = QStringLiteral("mkMGT");
        static const std::array<double, 5> factors{1e-3, 1e3, 1e6, 1e9, 1e12};
        const qsizetype p = prefixes.indexOf(parts[1].front());
        if (p >= 0 && parts[1] != QStringLiteral("Hz"))
            value *= factors[static_cast<std::size_t>(p)];
    }
    return value;
}

// Every verdict follows from the values and limits the page shows: a maximum holds when the average
// and the maximum lie below it, a minimum when the average and the minimum lie above it; a side
// without a number fails; no limit gives "n/a"; the test fails when a row does.
void ExpectVerdictsFollowTheValues(const Report &r)
{
    bool failed = false;
    for (int row = 1; row <= 9; ++row) {
        const auto &line = r.results[row];
        const bool hasMax = line[2] != QStringLiteral("n/a");
        const bool hasMin = line[3] != QStringLiteral("n/a");
        std::string expected = "n/a";
        if (hasMax || hasMin) {
            const auto avg = Quantity(line[4]);
            const auto max = Quantity(line[5]);
            const auto min = Quantity(line[6]);
            bool pass = true;
            if (hasMax) {
                const auto limit = Quantity(line[2]);
                pass = limit && avg && max && *avg < *limit && *max < *limit;
            }
            if (hasMin) {
                const auto limit = Quantity(line[3]);
                pass = pass && limit && avg && min && *avg > *limit && *min > *limit;
            }
            expected = pass ? "Pass" : "Fail";
        }
        failed = failed || expected == "Fail";
        EXPECT_EQ(line[7].toStdString(), expected) << "row " << row << ": " << Dump(r);
    }
    EXPECT_EQ(r.header[22][3].toStdString(), failed ? "Fail" : "Pass");
}

// The saved file holds the page's report: every header value and every result cell, an empty cell
// written as "(null)" or "". The one cell in the report files' code page (the temperature) is left
// to the file tests.
void ExpectFileHolds(const std::string &bytes, const Report &r)
{
    const auto lines = ResultFileCells(bytes);
    ASSERT_EQ(lines.size(), 46U);
    // The file drops the blanks around a text ("Time of Test: " on the page).
    const auto same = [](const std::string &saved, const QString &page) {
        const QString shown = page.trimmed();
        if (shown.isEmpty())
            return saved == "(null)" || saved.empty();
        return saved == shown.toStdString();
    };
    for (int row = 0; row < kHeaderRows; ++row) {
        const auto &cells = lines[static_cast<std::size_t>(6 + row)];
        ASSERT_EQ(cells.size(), 8U) << row;
        for (int column = 0; column < 4; ++column) {
            const std::string &saved = cells[static_cast<std::size_t>(column)];
            if (std::any_of(saved.begin(), saved.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7f; }))
                continue;
            EXPECT_TRUE(same(saved, r.header[row][column])) << "header " << row << "," << column << ": file " << saved
                                                            << ", page " << r.header[row][column].toStdString();
        }
    }
    for (int row = 0; row <= 9; ++row) {
        const auto &cells = lines[static_cast<std::size_t>(6 + 29 + row)];
        ASSERT_EQ(cells.size(), 8U) << row;
        for (int column = 0; column < 8; ++column)
            EXPECT_TRUE(same(cells[static_cast<std::size_t>(column)], r.results[row][column]))
                << "result " << row << "," << column << ": file " << cells[static_cast<std::size_t>(column)]
                << ", page " << r.results[row][column].toStdString();
    }
}

// The history view shows the report as the page did; an empty result cell reads "(null)" there.
void ExpectHistoryShows(TZEMForm &form, const Report &r)
{
    auto &t = form.testReport;
    for (int row = 0; row < kHeaderRows; ++row)
        for (int column : {1, 3})
            EXPECT_EQ(Cell(t.HistoryReportResultConfigGrid, row, column), r.header[row][column])
                << row << "," << column;
    for (int row = 1; row <= 9; ++row)
        for (int column = 1; column <= 7; ++column) {
            const QString shown = r.results[row][column];
            EXPECT_EQ(Cell(t.HistoryReportResultMeasGrid, row, column),
                      shown.isEmpty() ? QStringLiteral("(null)") : shown)
                << row << "," << column;
        }
}

// The printout carries the title, the test summary (power limit, period, method, status, average
// power) and every result row whole, verdict included.
void ExpectPrinted(const QString &printed, const Report &r)
{
    EXPECT_TRUE(printed.contains(QStringLiteral("Standby Power Measurement"))) << printed.toStdString();
    for (int row = 18; row <= 22; ++row) {
        const QString pair = r.header[row][2] + QLatin1Char(' ') + r.header[row][3];
        EXPECT_TRUE(printed.contains(pair)) << pair.toStdString() << "\n" << printed.toStdString();
    }
    for (int row = 1; row <= 9; ++row) {
        QStringList cells;
        for (int column = 0; column <= 7; ++column)
            if (!r.results[row][column].isEmpty())
                cells << r.results[row][column];
        EXPECT_TRUE(printed.contains(cells.join(QLatin1Char(' '))))
            << cells.join(QLatin1Char(' ')).toStdString() << "\n"
            << printed.toStdString();
    }
}

class StandbySession : public ::testing::TestWithParam<Link> {
protected:
    StandbySession() : rig(StandbyModel()) {}

    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            << "poppler-utils is not installed";
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        form().show();
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        ASSERT_TRUE(rig.connect(GetParam()));
        form().ui.TestReportAction->trigger();
        ASSERT_TRUE(form().ReportMode);
        // Five times faster than real time: the polling timer and the test's steady clock alike.
        form().MeasTimer->setInterval(40);
        rig.platform.steadyScale = 5.0;
        rig.platform.printAnswer = [this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
    }

    TZEMForm &form() { return *rig.form; }
    Ui::TestReportForm &t() { return rig.form->testReport; }
    QTableWidget *limits() { return t().ReportLimitGrid; }

    void ShowConfiguration()
    {
        t().TestReportPage->setCurrentWidget(t().TestReportConfigurationTab);
        t().TestReportConfigPage->setCurrentIndex(0);
    }

    // The method by the keyboard (Space on its button), then the stop time typed over the proposed one.
    void ChooseMethodAndTime(int method, const char *seconds)
    {
        QAbstractButton *button = t().TestReportMethodGroup->button(method);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_EQ(t().TestReportMethodGroup->itemIndex(), method);
        for (const auto &[edit, text] : {std::pair{t().ReportStopHHEdit, "0"}, std::pair{t().ReportStopMMEdit, "0"},
                                         std::pair{t().ReportStopSSEdit, seconds}}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
    }

    // The device switched on as the test starts (its transient comes first); Start by the mouse.
    void StartTest()
    {
        t().TestReportPage->setCurrentIndex(0);
        ASSERT_TRUE(rig.sim->control("set standby=0.3"));
        QTest::mouseClick(t().TestReportStartBtn, Qt::LeftButton);
        ASSERT_TRUE(form().cycle.Measuring) << ::testing::PrintToString(rig.platform.messages());
    }

    void WaitForTheEnd(unsigned seconds)
    {
        ASSERT_TRUE(
            rig.waitUntil([&] { return !form().cycle.Measuring && t().TestReportStartBtn->isEnabled(); }, 30000))
            << "test second " << form().report.TestElapsed;
        ASSERT_EQ(form().report.TestElapsed, seconds);
        EXPECT_EQ(form().ReportPowerSeries->count(), static_cast<int>(seconds));
    }

    // Save by the panel: the name typed, Ok clicked. Returns the text file's path.
    QString Save(const QString &name, const QDateTime &at)
    {
        rig.platform.setClock(at);
        EXPECT_TRUE(t().TestReportSaveBtn->isEnabled());
        QTest::mouseClick(t().TestReportSaveBtn, Qt::LeftButton);
        EXPECT_TRUE(form().ReportTestSavePanel->isVisible());
        QLineEdit *field = form().reportSaveUi.ReportTestSaveFileNameEdit;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, name);
        QTest::mouseClick(form().reportSaveUi.ReportTestSaveOkBtn, Qt::LeftButton);
        EXPECT_FALSE(form().ReportTestSavePanel->isVisible()) << ::testing::PrintToString(rig.platform.messages());
        const QString stamp = at.toString(QStringLiteral("yyMMddHHmmss"));
        const QString path = QString::fromStdString(form().folders.ReportResultFolder) + QLatin1Char('/') + name
                             + QLatin1Char('-') + stamp + QLatin1Char('/') + name + QStringLiteral("_TestReportMeas-")
                             + stamp + QStringLiteral(".txt");
        EXPECT_TRUE(QFile::exists(path))
            << path.toStdString() << " not among "
            << QDir(QString::fromStdString(form().folders.ReportResultFolder)).entryList().join(' ').toStdString();
        return path;
    }

    void LoadIntoHistory(const QString &path)
    {
        t().TestReportPage->setCurrentIndex(2);
        rig.platform.clearRecords();
        rig.platform.fileNames.push_back(path);
        Press(t().HistoryReportLoadBtn);
        EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{});
    }

    QString Print(QPushButton *button)
    {
        QFile::remove(pdf);
        Press(button);
        EXPECT_TRUE(QFile::exists(pdf));
        return PdfText(pdf);
    }

    Rig rig;
    QString pdf = rig.platform.dataRoot() + QStringLiteral("/session.pdf");
};

TEST_P(StandbySession, ScreenFileHistoryAndPrintoutAgreeAcrossRunsAndALostLink)
{
    QTableWidget *grid = limits();
    ShowConfiguration();

    // Limits: the power row's maximum with the keys ("," as the decimal point) in the unit picked
    // from its list with the keys, its minimum through the accessible cell.
    KeyInUnit(grid, 1, 3, QStringLiteral("W"));
    KeyInLimit(grid, 1, 2, QStringLiteral("0,5"));
    EXPECT_EQ(Side(grid, 1, 2), "0.5000 W");
    EXPECT_EQ(WriteAccessibly(grid, 1, 5, QStringLiteral("mW")), QStringLiteral("mW"));
    EXPECT_EQ(WriteAccessibly(grid, 1, 4, QStringLiteral("100")).toStdString(), "100.00");
    EXPECT_EQ(Side(grid, 1, 4), "100.00 mW");
    // Voltage by keys and by the accessible cell.
    KeyInLimit(grid, 2, 2, QStringLiteral("250"));
    WriteAccessibly(grid, 2, 4, QStringLiteral("210"));
    EXPECT_EQ(Side(grid, 2, 2), "250.00 V");
    EXPECT_EQ(Side(grid, 2, 4), "210.00 V");
    // Current: no limits, one side by keys and one through the accessible cell.
    KeyInUnit(grid, 3, 3, QStringLiteral("n/a"));
    WriteAccessibly(grid, 3, 5, QStringLiteral("n/a"));
    // Frequency: the maximum with the keys, the minimum with a decimal comma through the cell.
    KeyInLimit(grid, 4, 2, QStringLiteral("50.5"));
    WriteAccessibly(grid, 4, 4, QStringLiteral("49,5"));
    EXPECT_EQ(Side(grid, 4, 2), "50.500 Hz");
    EXPECT_EQ(Side(grid, 4, 4), "49.500 Hz");
    // Power factor: a minimum only.
    KeyInUnit(grid, 5, 3, QStringLiteral("n/a"));
    KeyInLimit(grid, 5, 4, QStringLiteral("0.5"));
    for (int row : {6, 7, 8}) {
        KeyInUnit(grid, row, 3, QStringLiteral("n/a"));
        WriteAccessibly(grid, row, 5, QStringLiteral("n/a"));
    }
    // The Result Interval: a maximum only.
    WriteAccessibly(grid, 9, 5, QStringLiteral("n/a"));
    KeyInLimit(grid, 9, 2, QStringLiteral("5"));
    EXPECT_EQ(Side(grid, 9, 2), "5.0000 S");
    EXPECT_EQ(Side(grid, 5, 2), "n/a n/a");
    EXPECT_EQ(Side(grid, 5, 4), "0.5000 ");
    for (int row : {3, 6, 7, 8}) {
        EXPECT_EQ(Side(grid, row, 2), "n/a n/a") << row;
        EXPECT_EQ(Side(grid, row, 4), "n/a n/a") << row;
    }
    EXPECT_EQ(Side(grid, 9, 4), "n/a n/a");
    ChooseMethodAndTime(0, "20");
    ASSERT_TRUE(rig.platform.messages().empty()) << ::testing::PrintToString(rig.platform.messages());

    // First test: the link goes at the fifth second.
    {
        SCOPED_TRACE("a test whose link is lost");
        StartTest();
        ASSERT_TRUE(rig.waitUntil([&] { return form().report.TestElapsed >= 5; }, 20000));
        ASSERT_TRUE(rig.sim->control("close-on=:NUMERIC:VALUE?"));
        ASSERT_TRUE(rig.waitUntil([&] { return !form().link.Connected; }, 10000));
        const unsigned halted = form().report.TestElapsed;
        rig.waitUntil([] { return false; }, 400); // ticks that would have run on
        EXPECT_EQ(form().report.TestElapsed, halted);
        EXPECT_LT(halted, 20U);
        EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{kOffLine});
        // No verdict and no "Stop": the test did not end.
        const Report halt = ExpectGridsAgree(form());
        for (int row = 1; row <= 9; ++row)
            EXPECT_EQ(halt.results[row][7].toStdString(), "") << row;
        EXPECT_EQ(halt.header[22][3].toStdString(), "");
        EXPECT_EQ(halt.header[20][3], QString::fromStdString(zem::TestTimeText(halted)));
        for (QPushButton *b : {t().TestReportStartBtn, t().TestReportStopBtn, t().TestReportSaveBtn,
                               t().TestReportClearBtn, t().TestReportPrintSetupbtn})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(t().TestReportToMainTestBtn->isEnabled());

        // The link restored: the page is idle and still shows what the halted test measured.
        rig.waitUntil([] { return false; }, 200);
        ASSERT_TRUE(rig.sim->control("clear"));
        ASSERT_TRUE(rig.sim->control("replug"));
        rig.platform.clearRecords();
        ASSERT_TRUE(rig.connect(GetParam())) << ::testing::PrintToString(rig.platform.messages());
        EXPECT_TRUE(form().ReportMode);
        EXPECT_FALSE(form().cycle.Measuring);
        EXPECT_TRUE(t().TestReportStartBtn->isEnabled());
        EXPECT_FALSE(t().TestReportStopBtn->isEnabled());
        EXPECT_EQ(ExpectGridsAgree(form()), halt);
    }

    // Clear empties every value the halted test left; the limits stay as typed.
    {
        SCOPED_TRACE("Clear");
        Press(t().TestReportClearBtn);
        const Report cleared = ExpectGridsAgree(form());
        for (int row : {0, 1, 3, 4, 5, 18, 19, 20, 21, 22})
            EXPECT_EQ(cleared.header[row][row <= 5 ? 1 : 3].toStdString(), "") << row;
        for (int row = 1; row <= 9; ++row)
            for (int column = 2; column <= 7; ++column)
                EXPECT_EQ(cleared.results[row][column].toStdString(), "") << row << "," << column;
        EXPECT_EQ(t().ReportTestSS->intValue(), 0);
        EXPECT_EQ(form().ReportPowerSeries->count(), 0);
        EXPECT_EQ(Side(grid, 1, 2), "0.5000 W");
        EXPECT_EQ(Side(grid, 1, 4), "100.00 mW");
    }

    // Second test, run to its end: averaged over the transient, the power breaks its maximum.
    Report first;
    QString firstPath;
    std::string firstBytes;
    {
        SCOPED_TRACE("a whole Average test");
        StartTest();
        WaitForTheEnd(20);
        first = ExpectGridsAgree(form());
        ExpectVerdictsFollowTheValues(first);
        EXPECT_EQ(first.results[1][7].toStdString(), "Fail");
        EXPECT_EQ(first.results[1][2].toStdString(), "0.5000 W");
        EXPECT_EQ(first.results[1][3].toStdString(), "100.00 mW");
        EXPECT_EQ(first.header[19][3].toStdString(), "100.00 mW<Power<0.5000 W");
        EXPECT_EQ(first.header[20][3].toStdString(), "0000:00:20");
        EXPECT_EQ(first.header[21][3].toStdString(), "Average");
        EXPECT_EQ(first.header[18][3], first.results[1][4]);
        EXPECT_EQ(first.results[4][2].toStdString(), "50.500 Hz");
        EXPECT_EQ(first.results[5][3].toStdString(), "0.5000");
        EXPECT_EQ(first.results[9][2].toStdString(), "5.0000 S");

        firstPath = Save(QStringLiteral("Charger"), QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
        firstBytes = ReadAll(firstPath);
        ExpectFileHolds(firstBytes, first);
        EXPECT_EQ(ExpectGridsAgree(form()), first); // saving changes nothing on the page

        ExpectPrinted(Print(t().TestReportPrintSetupbtn), first);
        LoadIntoHistory(firstPath);
        ExpectHistoryShows(form(), first);
        ExpectPrinted(Print(t().HistoryReportPrintBtn), first);
    }

    // Third test: Sampling under a tighter power maximum typed over the old one through the cell and
    // a voltage minimum typed with the keys. The stable phase lies past the transient: it passes.
    Report second;
    {
        SCOPED_TRACE("a Sampling test under other limits");
        ShowConfiguration();
        // A new unit starts its limit at 0: the unit first, then the value.
        KeyInUnit(grid, 1, 3, QStringLiteral("mW"));
        EXPECT_EQ(Side(grid, 1, 2), "0.0000 mW");
        EXPECT_EQ(WriteAccessibly(grid, 1, 2, QStringLiteral("450")).toStdString(), "450.00");
        EXPECT_EQ(Side(grid, 1, 2), "450.00 mW");
        KeyInLimit(grid, 2, 4, QStringLiteral("200"));
        ChooseMethodAndTime(1, "30");
        StartTest();
        WaitForTheEnd(30);
        second = ExpectGridsAgree(form());
        ExpectVerdictsFollowTheValues(second);
        EXPECT_EQ(second.results[1][7].toStdString(), "Pass");
        EXPECT_EQ(second.results[1][2].toStdString(), "450.00 mW");
        EXPECT_EQ(second.results[2][3].toStdString(), "200.00 V");
        EXPECT_EQ(second.header[19][3].toStdString(), "100.00 mW<Power<450.00 mW");
        EXPECT_EQ(second.header[20][3].toStdString(), "0000:00:30");
        EXPECT_EQ(second.header[21][3].toStdString(), "Sampling");
        EXPECT_EQ(second.header[22][3].toStdString(), "Pass");

        const QString path = Save(QStringLiteral("Charger"), QDateTime(QDate(2026, 12, 14), QTime(9, 31, 0)));
        ExpectFileHolds(ReadAll(path), second);
        EXPECT_EQ(ReadAll(firstPath), firstBytes); // the first save is left as it was
        ExpectPrinted(Print(t().TestReportPrintSetupbtn), second);
        LoadIntoHistory(path);
        ExpectHistoryShows(form(), second);
        ExpectPrinted(Print(t().HistoryReportPrintBtn), second);
    }

    // The first result loaded again reads as it did, beside the second test still on the page.
    {
        SCOPED_TRACE("the first result again");
        LoadIntoHistory(firstPath);
        ExpectHistoryShows(form(), first);
        ExpectPrinted(Print(t().HistoryReportPrintBtn), first);
        EXPECT_EQ(ExpectGridsAgree(form()), second);
    }
}

// RS232, where the main thread collects the replies, and LAN and GPIB, where the link's worker thread
// does and is stopped at every end of a test and when the link goes.
INSTANTIATE_TEST_SUITE_P(Links, StandbySession, ::testing::Values(Link::RS232, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
} // namespace report_e2e
