// The standby power test against a meter on a loopback link: the report page on and off line, Start
// with its eleven items, the test clock driven tick by tick with its chart and stable phase, the
// verdicts and their colours, and a test stopped by hand.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/meter_window.h"
#include "measure/functions.h"
#include "measure/slot_table.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QCategoryAxis>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The meter's numeric list during a test, in slot order.
const int kSlotCodes[] = {0, 3, 6, 11, 12, 13, 15, 17, 26, 27, 28};

QString Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

class ReportRunWindow : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        form->link.Connected = true;
        form->settings.KnownPtRatio = 1000;
        form->settings.KnownCtRatio = 1000;
        answerHeaders(kSlotCodes);
        meter.answer(":STATUS:ERROR?", "No Error");
        meter.answer(":RECALL:WARN?", "0000");
        readings("+300.00E-03");

        auto &t = form->testReport;
        if (t.TestReportMethodGroup->count() == 0)
            t.TestReportMethodGroup->setItems({QStringLiteral("Average"), QStringLiteral("Sampling")});
        t.TestReportMethodGroup->setItemIndex(0);
        for (int row = 1; row <= 9; ++row)
            limit(row, "n/a", "n/a", "n/a", "n/a");
        // The test is driven tick by tick: the polling timer itself never fires, and the steady
        // clock moves 200 ms with each tick, as the timer's interval is.
        form->MeasTimer->setInterval(100000000);
        platform.holdSteadyClock();
    }

    // The meter's readings from now on; only the power changes between tests.
    void readings(const std::string &power)
    {
        const std::string fields[] = {"+230.00E+00", "+1.5000E-03", power,         "+0.8660E+00",
                                      "+1.4142E+00", "+3.0000E+00", "+50.000E+00", "+2.2000E+00",
                                      "+300.00E+00", "+5.0000E-03", "0000"};
        std::string reply;
        for (const std::string &f : fields)
            reply += (reply.empty() ? "" : ",") + f;
        meter.answer(":NUMERIC:VALUE?", reply);
    }

    // A limit row as a loaded configuration leaves it.
    void limit(int row, const char *max, const char *maxUnit, const char *min, const char *minUnit)
    {
        QTableWidget *g = form->testReport.ReportLimitGrid;
        const char *texts[] = {max, maxUnit, min, minUnit};
        for (int column = 2; column <= 5; ++column)
            form->SetReportCell(g, row, column, QString::fromLatin1(texts[column - 2]));
    }

    void typeInto(QLineEdit *edit, const QString &text)
    {
        DoAction(edit, QAccessibleActionInterface::setFocusAction());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
        ASSERT_EQ(edit->text(), text);
    }

    void stopTime(const char *hh, const char *mm, const char *ss)
    {
        typeInto(form->testReport.ReportStopHHEdit, QString::fromLatin1(hh));
        typeInto(form->testReport.ReportStopMMEdit, QString::fromLatin1(mm));
        typeInto(form->testReport.ReportStopSSEdit, QString::fromLatin1(ss));
    }

    void enterReportMode() { form->ui.TestReportAction->trigger(); }

    // One tick of the polling timer; a query it sends is answered and taken before the next one.
    void tick()
    {
        const bool asks = form->cycle.QueryDue;
        platform.advanceSteadyClock(200);
        form->MeasTimerTimer();
        if (asks && form->cycle.Measuring) {
            ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->cycle.QueryDue || !form->cycle.Measuring; }, 3000));
        }
    }

    void seconds(int n)
    {
        for (int i = 0; i < 5 * n; ++i) {
            tick();
            if (HasFatalFailure())
                return;
        }
    }

    // The labels of the time axis with the second each names.
    std::vector<std::pair<std::string, double>> timeLabels() const
    {
        std::vector<std::pair<std::string, double>> labels;
        QCategoryAxis *axis = form->ReportTimeAxis;
        for (const QString &label : axis->categoriesLabels())
            labels.emplace_back(label.toStdString(), axis->endValue(label));
        return labels;
    }

    QTableWidget *results() const { return form->testReport.ReportResultMeasGrid; }
};

TEST_F(ReportRunWindow, OffLineThePageCanOnlyBeLookedAt)
{
    form->link.Connected = false;
    enterReportMode();
    auto &t = form->testReport;
    EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageTestReport);
    EXPECT_FALSE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageMeasure));
    EXPECT_FALSE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageSystemConfiguration));
    EXPECT_FALSE(form->ui.TestReportAction->isEnabled());
    EXPECT_FALSE(form->ReportMode);
    for (QWidget *w : std::initializer_list<QWidget *>{
             t.TestReportStartBtn, t.TestReportStopBtn, t.TestReportSaveBtn, t.TestReportClearBtn,
             t.TestReportPrintSetupbtn, t.TestReportConfigDefaultBtn, t.TestReportConfigLoadBtn,
             t.TestReportConfigSaveBtn, t.TestReportConfigTestReportPanel, t.TestReportConfigSysPanel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(t.TestReportToMainTestBtn->isEnabled());

    Press(t.TestReportToMainTestBtn);
    EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageMeasure);
    EXPECT_FALSE(form->ui.ZEMPage->isTabVisible(TZEMForm::PageTestReport));
    EXPECT_TRUE(form->ui.TestReportAction->isEnabled());
    EXPECT_TRUE(meter.lines().empty());
}

TEST_F(ReportRunWindow, OnLineTheTestCanStartAndLeavingGivesTheListBack)
{
    form->WarnRangeTimer->stop();
    enterReportMode();
    auto &t = form->testReport;
    EXPECT_TRUE(form->ReportMode);
    for (QWidget *w : std::initializer_list<QWidget *>{t.TestReportStartBtn, t.TestReportSaveBtn, t.TestReportClearBtn,
                                                       t.TestReportPrintSetupbtn, t.TestReportConfigDefaultBtn,
                                                       t.TestReportConfigLoadBtn, t.TestReportConfigSaveBtn,
                                                       t.TestReportToMainTestBtn})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(t.TestReportStopBtn->isEnabled());
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
    // A menu entry that is off does nothing while the page is in use.
    EXPECT_FALSE(form->ui.TestReportAction->isEnabled());

    stopTime("0", "0", "2");
    Press(t.TestReportStartBtn);
    seconds(2);
    ASSERT_FALSE(form->cycle.Measuring);

    const zem::SlotTable table = zem::BuildSlotTable(form->list.ListItemFunc, form->list.ListItemCount);
    answerHeaders(std::span(table.SlotFunc).subspan(1, static_cast<std::size_t>(table.SlotCount)));
    meter.clear();
    Press(t.TestReportToMainTestBtn);
    EXPECT_FALSE(form->ReportMode);
    EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageMeasure);
    // The list measure's items go back into the meter's list.
    // The last poll of the test may still be on its way to the meter: the list follows it.
    Lines sent = meter.lines();
    sent.erase(sent.begin(), std::find_if(sent.begin(), sent.end(), [](const std::string &line) {
                   return line.rfind(":NUMERIC:NUMBER", 0) == 0;
               }));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), ":NUMERIC:NUMBER " + std::to_string(table.SlotCount));
    EXPECT_EQ(sent.back(), ":NUMERIC:HEADER?");
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":NUMERIC:ITEM4 S"), sent.end()) << "VA takes the fourth slot";
    EXPECT_EQ(form->list.SentSlotFunc, table.SlotFunc);
    EXPECT_TRUE(form->link.Connected);
}

TEST_F(ReportRunWindow, StartSendsTheElevenItemsAndLocksTheConfiguration)
{
    enterReportMode();
    auto &t = form->testReport;
    stopTime("0", "0", "10");
    meter.clear();
    Press(t.TestReportStartBtn);

    Lines expected{":NUMERIC:NUMBER 11", ":NUMERIC:NUMBER?"};
    for (int slot = 1; slot <= 11; ++slot)
        expected.push_back(":NUMERIC:ITEM" + std::to_string(slot) + " "
                           + std::string(zem::FindMeasFunction(kSlotCodes[slot - 1])->InstrumentCode));
    expected.push_back(":NUMERIC:HEADER?");
    EXPECT_EQ(meter.lines(), expected);
    EXPECT_EQ(form->list.SlotCount, 11);
    EXPECT_TRUE(form->cycle.Measuring);
    EXPECT_FALSE(t.TestReportStartBtn->isEnabled());
    EXPECT_TRUE(t.TestReportStopBtn->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{
             t.TestReportSaveBtn, t.TestReportClearBtn, t.TestReportPrintSetupbtn, t.TestReportToMainTestBtn,
             t.TestReportConfigTestReportPanel, t.TestReportConfigSysPanel, t.TestReportConfigDefaultBtn,
             t.TestReportConfigLoadBtn, t.TestReportConfigSaveBtn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form->reportSet.MeasMode->property("markColour").toString(), QStringLiteral("#ff0000"));
    EXPECT_FALSE(form->WarnRangeTimer->isActive());

    // The first reading fills the average, written as every later one (without the meter's "+").
    tick();
    EXPECT_EQ(Cell(results(), 1, 4), QStringLiteral("300.00 mW"));
    EXPECT_EQ(Cell(results(), 2, 4), QStringLiteral("230.00 V"));
    EXPECT_TRUE(Cell(results(), 9, 4).endsWith(QStringLiteral(" S")));

    Press(t.TestReportStopBtn);
    EXPECT_TRUE(t.TestReportConfigTestReportPanel->isEnabled());
    EXPECT_EQ(form->reportSet.MeasMode->property("markColour").toString(), QStringLiteral("#00ff00"));
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
}

// Eight seconds, Average: labels at the first second, every second one and the last; the verdicts
// come when the stop time is reached.
TEST_F(ReportRunWindow, TheClockCountsFiveTicksASecondAndLabelsTheChart)
{
    enterReportMode();
    stopTime("0", "0", "8");
    Press(form->testReport.TestReportStartBtn);
    seconds(1);
    EXPECT_EQ(form->testReport.ReportTestSS->intValue(), 1);
    EXPECT_EQ(form->ReportPowerSeries->count(), 1);
    // Milliwatts are drawn in watts, under a watt title.
    EXPECT_DOUBLE_EQ(form->ReportPowerSeries->at(0).y(), 0.3);
    EXPECT_EQ(form->ReportPowerAxis->titleText(), QStringLiteral("(W)"));
    for (int tick = 0; tick < 4; ++tick)
        this->tick();
    EXPECT_EQ(form->ReportPowerSeries->count(), 1) << "four ticks are no second";
    seconds(7);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_FALSE(form->MeasTimer->isActive());
    EXPECT_EQ(form->ReportPowerSeries->count(), 8);
    const std::vector<std::pair<std::string, double>> expected{
        {"0000:00:01", 1}, {"0000:00:02", 2}, {"0000:00:04", 4}, {"0000:00:06", 6}, {"0000:00:08", 8}};
    EXPECT_EQ(timeLabels(), expected);
    const QTableWidget *header = form->testReport.ReportResultConfigGrid;
    EXPECT_EQ(Cell(header, 20, 3), QStringLiteral("0000:00:08"));
    EXPECT_TRUE(Cell(header, 18, 3).endsWith(QStringLiteral("300.00 mW"))) << Cell(header, 18, 3).toStdString();
    EXPECT_EQ(Cell(header, 18, 3), Cell(results(), 1, 4));
    EXPECT_EQ(Cell(form->testReport.TestReportTempGrid, 20, 3), QStringLiteral("0000:00:08"));
    EXPECT_EQ(Cell(header, 22, 3), QStringLiteral("Pass")); // every row n/a
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(Cell(results(), row, 7), QStringLiteral("n/a")) << row;
    EXPECT_TRUE(form->testReport.TestReportStartBtn->isEnabled());
    EXPECT_TRUE(form->testReport.TestReportSaveBtn->isEnabled());
}

// Sampling over nine seconds: the waiting phase ends at second 3; until then the extremes stay empty,
// and afterwards they hold only what the stable phase saw.
// The test time is the steady clock's: ticks delayed by the link's waits do not stretch a test, and
// a tick that comes late takes every second that passed, each with its chart point.
TEST_F(ReportRunWindow, TheTestTimeFollowsTheSteadyClockNotTheTicks)
{
    enterReportMode();
    stopTime("0", "0", "6");
    Press(form->testReport.TestReportStartBtn);
    // Ten ticks whose queries each held the main thread 400 ms: four seconds, not two.
    for (int i = 0; i < 10; ++i) {
        platform.advanceSteadyClock(200);
        tick();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(form->report.TestElapsed, 4U);
    EXPECT_EQ(form->testReport.ReportTestSS->intValue(), 4);
    EXPECT_EQ(form->ReportPowerSeries->count(), 4);
    // The main thread held for 2.5 s: the next tick counts both seconds and ends the test.
    platform.advanceSteadyClock(2300);
    tick();
    EXPECT_EQ(form->report.TestElapsed, 6U);
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_EQ(form->ReportPowerSeries->count(), 6);
    EXPECT_EQ(Cell(form->testReport.ReportResultConfigGrid, 20, 3), QStringLiteral("0000:00:06"));
}

TEST_F(ReportRunWindow, SamplingTracksTheExtremesOnlyInTheStablePhase)
{
    enterReportMode();
    auto &t = form->testReport;
    DoAction(t.TestReportMethodGroup->button(1), QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(t.TestReportMethodGroup->itemIndex(), 1);
    stopTime("0", "0", "9");
    readings("+900.00E-03");
    Press(t.TestReportStartBtn);
    EXPECT_EQ(form->report.ReportStableAt, 3U);
    seconds(2);
    EXPECT_FALSE(form->report.ReportStable);
    EXPECT_TRUE(Cell(results(), 1, 4).endsWith(QStringLiteral("900.00 mW")));
    for (int column : {5, 6})
        for (int row = 1; row <= 9; ++row)
            EXPECT_EQ(Cell(results(), row, column), QString()) << row << "," << column;
    readings("+300.00E-03");
    seconds(1);
    EXPECT_TRUE(form->report.ReportStable);
    seconds(6);
    ASSERT_FALSE(form->cycle.Measuring);
    // The waiting phase's 900 mW is no maximum of the stable phase.
    // The stable phase restarts every item, not only the first slot's, from its first reading: the
    // waiting phase's 900 mW is no maximum of the power.
    EXPECT_DOUBLE_EQ(form->tracking.MeasMaxValue[zem::PowerFunc], 300.0);
    EXPECT_DOUBLE_EQ(form->tracking.MeasMaxValue[zem::VoltFunc], 230.0);
    EXPECT_FALSE(Cell(results(), 1, 5).contains(QStringLiteral("900"))) << Cell(results(), 1, 5).toStdString();
    EXPECT_TRUE(Cell(results(), 1, 6).endsWith(QStringLiteral("300.00 mW"))) << Cell(results(), 1, 6).toStdString();
    EXPECT_TRUE(Cell(results(), 9, 5).endsWith(QStringLiteral(" S")));
}

TEST_F(ReportRunWindow, VerdictsForEachKindOfLimit)
{
    limit(1, "300.00", "mW", "n/a", "n/a");     // equal to the reading: Fail
    limit(2, "250.0000", "V", "200.0000", "V"); // inside both: Pass
    limit(3, "n/a", "n/a", "2.0000", "mA");     // 1.5 mA below the minimum: Fail
    limit(5, "n/a", "n/a", "0.5000", "");       // a bare number: Pass
    limit(6, "2.0000", "", "n/a", "n/a");       // Pass
    limit(8, "5.0000", "%", "n/a", "n/a");      // Pass
    limit(9, "10.0000", "S", "n/a", "n/a");     // the loopback answers at once: Pass
    enterReportMode();
    stopTime("0", "0", "3");
    Press(form->testReport.TestReportStartBtn);

    // The limits go into the result tables as the header shows them.
    EXPECT_EQ(Cell(results(), 1, 2), QStringLiteral("300.00 mW"));
    EXPECT_EQ(Cell(results(), 1, 3), QStringLiteral("n/a"));
    EXPECT_EQ(Cell(results(), 5, 3), QStringLiteral("0.5000"));
    EXPECT_EQ(Cell(form->testReport.TestReportTempGrid, 30, 2), QStringLiteral("300.00 mW"));
    EXPECT_EQ(Cell(form->testReport.ReportResultConfigGrid, 19, 3), QStringLiteral("Power<300.00 mW"));

    seconds(3);
    ASSERT_FALSE(form->cycle.Measuring);
    const char *verdicts[] = {"", "Fail", "Pass", "Fail", "n/a", "Pass", "Pass", "n/a", "Pass", "Pass"};
    for (int row = 1; row <= 9; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(results(), row, 7), QString::fromLatin1(verdicts[row]));
        EXPECT_EQ(Cell(form->testReport.ReportResultMeasGrid1, row, 7), QString::fromLatin1(verdicts[row]));
        EXPECT_EQ(Cell(form->testReport.TestReportTempGrid, row + 29, 7), QString::fromLatin1(verdicts[row]));
    }
    for (QTableWidget *grid : {form->testReport.ReportResultConfigGrid, form->testReport.TestReportTempGrid,
                               form->testReport.ReportResultConfigGrid1})
        EXPECT_EQ(Cell(grid, 22, 3), QStringLiteral("Fail"));

    struct Colours {
        int row;
        QColor background, text;
    };
    for (const Colours &c : {Colours{1, Qt::red, Qt::black}, Colours{2, QColor(0, 255, 0), Qt::black},
                             Colours{4, Qt::black, QColor(0, 255, 0)}}) {
        const QTableWidgetItem *item = results()->item(c.row, 7);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->background().color(), c.background) << c.row;
        EXPECT_EQ(item->foreground().color(), c.text) << c.row;
        EXPECT_EQ(item->textAlignment(), static_cast<int>(Qt::AlignCenter));
    }

    // Clear empties results and the chart with its time labels; the reference instrument's cells stay.
    form->testReport.TestReportTempGrid->item(9, 3)->setText(QStringLiteral("Valmora Instrument"));
    Press(form->testReport.TestReportClearBtn);
    EXPECT_EQ(Cell(results(), 1, 7), QString());
    EXPECT_EQ(Cell(results(), 1, 2), QString());
    EXPECT_EQ(Cell(form->testReport.ReportResultConfigGrid, 22, 3), QString());
    EXPECT_EQ(Cell(form->testReport.TestReportTempGrid, 9, 3), QStringLiteral("Valmora Instrument"));
    EXPECT_EQ(form->ReportPowerSeries->count(), 0);
    EXPECT_TRUE(timeLabels().empty());
    EXPECT_EQ(form->testReport.ReportTestSS->intValue(), 0);
    EXPECT_EQ(results()->item(1, 7)->background().color(), QColor(Qt::black));
}

// Rows without a number: voltage THD answered NAN all test long (harmonics off), and the power's last
// reply NAN after real readings. The first has nothing to sign for and fails; the second is judged by
// its last number, not by a 0 the meter never measured.
TEST_F(ReportRunWindow, RowsWithoutAReadingFailAndAFinalNanKeepsTheLastNumber)
{
    limit(1, "n/a", "n/a", "200.00", "mW");
    limit(8, "5.0000", "%", "n/a", "n/a");
    const auto reply = [this](const char *power) {
        const std::string fields[] = {"+230.00E+00", "+1.5000E-03", power,         "+0.8660E+00",
                                      "+1.4142E+00", "+3.0000E+00", "+50.000E+00", "NAN",
                                      "+300.00E+00", "+5.0000E-03", "0000"};
        std::string line;
        for (const std::string &f : fields)
            line += (line.empty() ? "" : ",") + f;
        meter.answer(":NUMERIC:VALUE?", line);
    };
    reply("+300.00E-03");
    enterReportMode();
    stopTime("0", "0", "3");
    Press(form->testReport.TestReportStartBtn);
    seconds(2);
    reply("NAN");
    seconds(1);
    ASSERT_FALSE(form->cycle.Measuring);
    EXPECT_EQ(Cell(results(), 8, 4), QStringLiteral("Error %"));
    EXPECT_EQ(Cell(results(), 8, 7), QStringLiteral("Fail"));
    EXPECT_EQ(Cell(results(), 1, 4), QStringLiteral("Error W"));
    EXPECT_EQ(Cell(results(), 1, 7), QStringLiteral("Pass"));
    EXPECT_DOUBLE_EQ(form->tracking.MeasValue[zem::PowerFunc], 300.0);
    EXPECT_EQ(form->tracking.MeasExp[zem::PowerFunc], -3);
    EXPECT_EQ(Cell(form->testReport.ReportResultConfigGrid, 22, 3), QStringLiteral("Fail"));
}

// The verdict rests on the limits the report prints, taken at Start, whatever the limit grid holds
// when the test ends.
TEST_F(ReportRunWindow, TheVerdictUsesTheLimitsTakenAtStart)
{
    limit(1, "1.0000", "W", "n/a", "n/a");
    enterReportMode();
    stopTime("0", "0", "2");
    Press(form->testReport.TestReportStartBtn);
    seconds(1);
    limit(1, "100.00", "mW", "n/a", "n/a");
    seconds(1);
    ASSERT_FALSE(form->cycle.Measuring);
    EXPECT_EQ(Cell(results(), 1, 2), QStringLiteral("1.0000 W"));
    EXPECT_EQ(Cell(form->testReport.ReportResultConfigGrid, 19, 3), QStringLiteral("Power<1.0000 W"));
    EXPECT_EQ(Cell(results(), 1, 7), QStringLiteral("Pass"));
}

// The result and history grids show what was measured and what the files hold: no keystroke and no
// accessible write turns a "Fail" into a "Pass".
TEST_F(ReportRunWindow, OutputGridsTakeNoTyping)
{
    limit(1, "100.00", "mW", "n/a", "n/a");
    enterReportMode();
    stopTime("0", "0", "1");
    Press(form->testReport.TestReportStartBtn);
    seconds(1);
    ASSERT_EQ(Cell(results(), 1, 7), QStringLiteral("Fail"));
    auto &t = form->testReport;
    const struct {
        QTableWidget *grid;
        int row, column;
    } cells[] = {{t.ReportResultMeasGrid, 1, 7},         {t.ReportResultMeasGrid1, 1, 7},
                 {t.TestReportTempGrid, 30, 7},          {t.ReportResultConfigGrid, 22, 3},
                 {t.ReportResultConfigGrid1, 22, 3},     {t.HistoryReportResultMeasGrid, 1, 7},
                 {t.HistoryReportResultConfigGrid, 3, 1}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        const QString before = Cell(c.grid, c.row, c.column);
        EXPECT_EQ(c.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(c.grid->item(c.row, c.column)->flags().testFlag(Qt::ItemIsEditable));
        c.grid->setCurrentCell(c.row, c.column);
        c.grid->editItem(c.grid->item(c.row, c.column));
        EXPECT_EQ(c.grid->indexWidget(c.grid->model()->index(c.row, c.column)), nullptr);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(c.grid);
        ASSERT_NE(grid->tableInterface(), nullptr);
        grid->tableInterface()->cellAt(c.row, c.column)->setText(QAccessible::Value, QStringLiteral("Pass"));
        EXPECT_EQ(Cell(c.grid, c.row, c.column), before);
    }
}

TEST_F(ReportRunWindow, StoppedEarlyTheTestShowsStopAndNoVerdict)
{
    limit(1, "1.0000", "W", "n/a", "n/a");
    enterReportMode();
    stopTime("0", "0", "20");
    Press(form->testReport.TestReportStartBtn);
    seconds(3);
    Press(form->testReport.TestReportStopBtn);
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_FALSE(form->MeasTimer->isActive());
    for (int row = 1; row <= 9; ++row) {
        EXPECT_EQ(Cell(results(), row, 7), QStringLiteral("Stop")) << row;
        EXPECT_EQ(Cell(form->testReport.TestReportTempGrid, row + 29, 7), QStringLiteral("Stop")) << row;
    }
    for (QTableWidget *grid : {form->testReport.ReportResultConfigGrid, form->testReport.TestReportTempGrid,
                               form->testReport.ReportResultConfigGrid1})
        EXPECT_EQ(Cell(grid, 22, 3), QStringLiteral("Stop"));
    EXPECT_EQ(results()->item(1, 7)->background().color(), QColor(Qt::black));
    EXPECT_EQ(results()->item(1, 7)->foreground().color(), QColor(0, 255, 0));
    EXPECT_TRUE(form->testReport.TestReportToMainTestBtn->isEnabled());
}

} // namespace

namespace {

// The power axis is fixed by the power limits at Start; every point is drawn in watts.
TEST_F(ReportRunWindow, PowerAxisFollowsTheLimitsAndTheReadingsUnit)
{
    struct Case {
        const char *max, *maxUnit, *min, *minUnit;
        const char *power;
        std::optional<double> low, high; // fixed ends; the others fit the points
        double y;
        const char *title;
    };
    const Case cases[] = {
        {"500.0000", "mW", "100.0000", "mW", "+300.00E-03", 0.1, 0.5, 0.3, "(W)"},
        {"n/a", "n/a", "200.0000", "mW", "+300.00E-03", 0.2, {}, 0.3, "(W)"},
        // Kilowatts are drawn in watts too, under the same title.
        {"2.0000", "kW", "n/a", "n/a", "+1.5000E+03", {}, 2000.0, 1500.0, "(W)"},
    };
    enterReportMode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.power);
        limit(1, c.max, c.maxUnit, c.min, c.minUnit);
        readings(c.power);
        stopTime("0", "0", "1");
        Press(form->testReport.TestReportStartBtn);
        if (c.low) {
            EXPECT_DOUBLE_EQ(form->ReportPowerAxis->min(), *c.low);
        }
        if (c.high) {
            EXPECT_DOUBLE_EQ(form->ReportPowerAxis->max(), *c.high);
        }
        seconds(1);
        ASSERT_FALSE(form->cycle.Measuring);
        ASSERT_EQ(form->ReportPowerSeries->count(), 1);
        EXPECT_DOUBLE_EQ(form->ReportPowerSeries->at(0).y(), c.y);
        EXPECT_EQ(form->ReportPowerAxis->titleText().toStdString(), c.title);
        // The point stays inside the axis, whichever ends were fixed.
        EXPECT_LE(form->ReportPowerAxis->min(), c.y);
        EXPECT_GE(form->ReportPowerAxis->max(), c.y);
        if (c.low) {
            EXPECT_DOUBLE_EQ(form->ReportPowerAxis->min(), *c.low);
        }
        if (c.high) {
            EXPECT_DOUBLE_EQ(form->ReportPowerAxis->max(), *c.high);
        }
    }
}

// A lost link halts the test: the clock stands still, no verdict or Stop mark follows, and only
// "Main Test Monitor" can be used.
// A PT ratio the meter does not confirm puts the window off-line during Start's entry checks; the
// test does not start and nothing more is sent on the link declared lost.
TEST_F(ReportRunWindow, AnUnconfirmedRatioAtStartSendsNothingMore)
{
    enterReportMode();
    stopTime("0", "0", "20");
    {
        const QSignalBlocker quiet(form->reportSet.PTEdit);
        form->reportSet.PTEdit->setText(QStringLiteral("2.000"));
    }
    meter.answer(":SCALING:PT:RATIO?", "9.000");
    meter.clear();
    Press(form->testReport.TestReportStartBtn);
    EXPECT_FALSE(form->link.Connected);
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_FALSE(form->MeasTimer->isActive());
    const Lines sent = meter.lines();
    ASSERT_FALSE(sent.empty());
    for (const std::string &line : sent)
        EXPECT_EQ(line.rfind(":SCALING:PT:RATIO", 0), 0U) << line;
}

// With the Measure page's graph boxes still ticked from an earlier run, a reply that times out during
// a test does not move the poll on to harmonics or waveforms: the test asks for numeric readings only.
TEST_F(ReportRunWindow, ATimedOutReplyKeepsTheTestOnNumericReadings)
{
    form->cycle.THDGraphOn = true;
    form->cycle.VoltCurrentGraphOn = true;
    form->cycle.HarmonicsOff = false;
    enterReportMode();
    stopTime("0", "0", "20");
    Press(form->testReport.TestReportStartBtn);
    seconds(1);
    for (int timeout = 0; timeout < 3; ++timeout) {
        form->cycle.PollReplyOwed = true;
        form->PollTimedOut(false, form->PollGeneration);
        EXPECT_EQ(form->cycle.PollPhase, 0);
    }
    meter.clear();
    seconds(1);
    ASSERT_FALSE(HasFatalFailure());
    for (const std::string &line : meter.lines())
        EXPECT_EQ(line.find(":RECALL:"), std::string::npos) << line;
    Press(form->testReport.TestReportStopBtn);
}

// A link lost during a test and made again while the report page is shown: the page is idle, its
// set-up captions are free again, and the menu entry of the shown page stays off.
TEST_F(ReportRunWindow, AReconnectionShowsAnIdlePage)
{
    enterReportMode();
    stopTime("0", "0", "20");
    Press(form->testReport.TestReportStartBtn);
    seconds(1);
    EXPECT_EQ(form->reportSet.MeasMode->property("markColour").toString(), QStringLiteral("#ff0000"));
    form->ReportOffLine();
    form->ResetConnectionState();
    form->link.Connected = true;
    form->UnlockOnLinePanels();
    for (QWidget *w :
         {static_cast<QWidget *>(form->reportSet.MeasMode), static_cast<QWidget *>(form->reportSet.PTEdit)})
        EXPECT_EQ(w->property("markColour").toString(), QStringLiteral("#00ff00")) << w->objectName().toStdString();
    EXPECT_FALSE(form->ui.TestReportAction->isEnabled());
    EXPECT_TRUE(form->testReport.TestReportStartBtn->isEnabled());
}

TEST_F(ReportRunWindow, ALostLinkHaltsTheTestAndLocksThePage)
{
    enterReportMode();
    stopTime("0", "0", "20");
    Press(form->testReport.TestReportStartBtn);
    seconds(2);
    form->ReportOffLine();
    EXPECT_FALSE(form->MeasTimer->isActive());
    auto &t = form->testReport;
    for (QWidget *w : std::initializer_list<QWidget *>{t.TestReportStartBtn, t.TestReportStopBtn, t.TestReportSaveBtn,
                                                       t.TestReportClearBtn, t.TestReportPrintSetupbtn,
                                                       t.TestReportConfigDefaultBtn, t.TestReportConfigSysPanel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(t.TestReportToMainTestBtn->isEnabled());
    EXPECT_EQ(form->report.TestElapsed, 2U);
    EXPECT_EQ(Cell(results(), 1, 7), QString());
    EXPECT_EQ(Cell(t.ReportResultConfigGrid, 22, 3), QString());
}

} // namespace
