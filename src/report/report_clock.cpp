// The test clock of a standby power test (seconds of the steady clock since Start, looked at on every
// polling tick) and the power chart it feeds.

#include "app/platform.h"
#include "app/zemform.h"
#include "measure/chart_parts.h"
#include "measure/functions.h"
#include "report/test_rules.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

// Builds the power chart inside ReportChartFrame: one magenta series drawn against a category axis
// of test times at the bottom and a value axis in watts on the left, both starting at 0 to 1.
void TZEMForm::BuildReportChart()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Power Graph"));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    ReportChart = new QChartView(chart, testReport.ReportChartFrame);
    ReportChart->setObjectName(QStringLiteral("ReportChart"));
    ReportChart->setAccessibleName(QStringLiteral("Power Graph"));
    auto *layout = new QVBoxLayout(testReport.ReportChartFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ReportChart);

    ReportPowerSeries = new QLineSeries(chart);
    QPen pen(QColor(0xff, 0x00, 0xff));
    pen.setWidth(2);
    ReportPowerSeries->setPen(pen);
    // The series and both axes are added to the chart before attachAxis is called, as Qt needs
    // them in the chart to attach them.
    chart->addSeries(ReportPowerSeries);

    ReportTimeAxis = new QCategoryAxis(chart);
    ReportTimeAxis->setTitleText(QStringLiteral("(Time)"));
    ReportTimeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ReportTimeAxis->setLabelsAngle(-90);
    ReportTimeAxis->setRange(0, 1);
    chart->addAxis(ReportTimeAxis, Qt::AlignBottom);
    ReportPowerSeries->attachAxis(ReportTimeAxis);

    ReportPowerAxis = new QValueAxis(chart);
    ReportPowerAxis->setTitleText(QStringLiteral("(W)"));
    ReportPowerAxis->setLabelFormat(QStringLiteral("%.4g"));
    ReportPowerAxis->setRange(0, 1);
    chart->addAxis(ReportPowerAxis, Qt::AlignLeft);
    ReportPowerSeries->attachAxis(ReportPowerAxis);
}

// Resets the per-test counters and flags, records the start time, and plans the stop second and
// label spacing from the three stop-time fields and the method; AdvanceTestClock measures from the
// TestStartedAt set here.
void TZEMForm::StartTestClock()
{
    report.TestTickCount = 0;
    report.TestElapsed = 0;
    report.ChartLabelCount = 0;
    report.PollSentTick = 0;
    report.ReplyTick = 0;
    report.TestTimeText.clear();
    report.ReportStable = false;
    report.ReportStableSeen = false;
    TestStartedAt = platform_.now();
    const zem::TestClockPlan plan = zem::PlanTestClock(
        testReport.ReportStopHHEdit->text().toStdString(), testReport.ReportStopMMEdit->text().toStdString(),
        testReport.ReportStopSSEdit->text().toStdString(), report.ReportMethod);
    report.TestStopSeconds = plan.stopSeconds;
    report.ChartLabelEvery = plan.chartLabelEvery;
    // Only method 1 uses the stable second; TestClockSecond never checks it under method 0.
    if (report.ReportMethod == 1)
        report.ReportStableAt = plan.stableAt;
    // Time labels of the previous test are removed by name.
    for (const QString &label : ReportTimeAxis->categoriesLabels())
        ReportTimeAxis->remove(label);
}

void TZEMForm::AdvanceTestClock()
{
    const auto passed = std::chrono::duration_cast<std::chrono::seconds>(platform_.now() - TestStartedAt).count();
    // Each missed second is stepped through on its own, so a late tick still runs every second's
    // work. With TestElapsed at 5 and 8 seconds passed, seconds 6, 7 and 8 each run. Measuring is
    // checked before every second, so once it ends no further seconds are stepped. Under one whole
    // second passed gives 0 and nothing runs.
    while (cycle.Measuring && passed > 0 && report.TestElapsed < static_cast<std::uint64_t>(passed)) {
        ++report.TestElapsed;
        TestClockSecond();
    }
}

void TZEMForm::TestClockSecond()
{
    // The time is updated first, so TestTimeText is current when AddPowerPoint labels this
    // second's point.
    UpdateTestTime();
    // In method 1, reaching the planned stable second marks the report stable and clears both seen
    // flags.
    if (report.ReportMethod == 1 && report.TestElapsed == report.ReportStableAt) {
        report.ReportStable = true;
        report.ReportStableSeen = false;
        report.IntervalStableSeen = false;
    }
    // At the stop second the test is stopped and evaluated; the point for that second is still
    // added afterwards.
    if (report.TestElapsed == report.TestStopSeconds) {
        TestReportStopBtnClick();
        EvaluateTest();
    }
    AddPowerPoint();
    UpdatePowerAxisTitle();
}

void TZEMForm::UpdateTestTime()
{
    // 3725 seconds shows 1, 2 and 5.
    const std::uint32_t seconds = report.TestElapsed;
    testReport.ReportTestHH->display(static_cast<int>(seconds / 3600));
    testReport.ReportTestMM->display(static_cast<int>(seconds % 3600 / 60));
    testReport.ReportTestSS->display(static_cast<int>(seconds % 60));
    // The text is built from what the displays hold, so it never shows another time than they do.
    const auto shown = [](const QLCDNumber *lcd) { return static_cast<std::uint32_t>(lcd->intValue()); };
    report.TestTimeText = zem::TestTimeText(shown(testReport.ReportTestHH) * 3600 + shown(testReport.ReportTestMM) * 60
                                            + shown(testReport.ReportTestSS));
    WriteSummaryCell(20, QString::fromStdString(report.TestTimeText));
    // Summary cell 18 copies row 1, column 4 of the measurement grid, or is emptied when that cell
    // has no item.
    WriteSummaryCell(18, testReport.ReportResultMeasGrid->item(1, 4)
                             ? testReport.ReportResultMeasGrid->item(1, 4)->text()
                             : QString());
}

void TZEMForm::AddPowerPoint()
{
    ++report.ChartLabelCount;
    const auto f = static_cast<std::size_t>(zem::PowerFunc);
    // Each point is the power function's reading, value with its exponent, at x equal to the
    // elapsed second; PowerPointLabelled decides from the point count and the planned spacing
    // whether it gets a time label.
    const double y = zem::PowerPointValue({tracking.MeasValue[f], tracking.MeasExp[f]});
    const bool labelled =
        zem::PowerPointLabelled(report.ChartLabelCount, report.ChartLabelEvery, report.TestElapsed, cycle.Measuring);
    const double x = report.TestElapsed;
    ReportPowerSeries->append(x, y);
    if (labelled) {
        const QString label = QString::fromStdString(report.TestTimeText);
        // A category label names one point; the same time cannot be labelled twice.
        if (!ReportTimeAxis->categoriesLabels().contains(label))
            ReportTimeAxis->append(label, x);
    }
    FitPowerAxis();
}

void TZEMForm::FitPowerAxis()
{
    const int count = ReportPowerSeries->count();
    // An empty series gives the time axis 0 to 1; otherwise it runs from 0, or an earlier first x,
    // to the last x. Points at seconds 1 to 120 give 0 to 120.
    const double lastX = count > 0 ? ReportPowerSeries->at(count - 1).x() : 1.0;
    const double firstX = count > 0 ? ReportPowerSeries->at(0).x() : 0.0;
    ReportTimeAxis->setStartValue(std::min(firstX, 0.0));
    ReportTimeAxis->setRange(std::min(firstX, 0.0), std::max(lastX, 1.0));
    // A plan marked unchanged leaves the power axis alone; only the time axis follows the points.
    if (ReportAxisUnchanged)
        return;
    double low = 0.0;
    double high = 1.0;
    if (count > 0) {
        // Both bounds start at the first reading, so they end as the lowest and highest readings
        // in the series.
        low = high = ReportPowerSeries->at(0).y();
        for (int i = 1; i < count; ++i) {
            low = std::min(low, ReportPowerSeries->at(i).y());
            high = std::max(high, ReportPowerSeries->at(i).y());
        }
    }
    if (ReportAxisAuto || (!ReportAxisMin && !ReportAxisMax)) {
        FitValueAxis(ReportPowerAxis, low, high);
        return;
    }
    // With only one limit set, the other side comes from the points but stays at least 1 away. A
    // maximum of 5 with a lowest point of 4.2 gives a range of 4 to 5.
    const double min = ReportAxisMin ? *ReportAxisMin : std::min(low, *ReportAxisMax - 1.0);
    const double max = ReportAxisMax ? *ReportAxisMax : std::max(high, *ReportAxisMin + 1.0);
    // Limits that leave no room, minimum not below maximum, keep the axis at its present range.
    if (min < max)
        ReportPowerAxis->setRange(min, max);
}

void TZEMForm::UpdatePowerAxisTitle()
{
    // Every point is drawn in watts, whatever prefix the meter reads in.
    if (ReportPowerAxis->titleText() != QStringLiteral("(W)"))
        ReportPowerAxis->setTitleText(QStringLiteral("(W)"));
}

void TZEMForm::ScalePowerAxis()
{
    const auto f = static_cast<std::size_t>(zem::PowerFunc);
    // A limit whose value is exactly zero counts as not set.
    const zem::Limit max{report.MaxLimitValue[f] != 0.0, report.MaxLimitValue[f], report.MaxLimitExp[f]};
    const zem::Limit min{report.MinLimitValue[f] != 0.0, report.MinLimitValue[f], report.MinLimitExp[f]};
    // The plan also sees the axis's current minimum; its four results are kept for every later
    // FitPowerAxis call.
    const zem::PowerAxisPlan plan = zem::PlanPowerAxis(max, min, ReportPowerAxis->min());
    ReportAxisAuto = plan.autoScale;
    ReportAxisUnchanged = plan.unchanged;
    ReportAxisMin = plan.minimum;
    ReportAxisMax = plan.maximum;
    FitPowerAxis();
}
