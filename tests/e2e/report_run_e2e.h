#pragma once
// A whole standby power test against zem-sim's standby load, on a time-scaled test clock (the
// polling timer ticks every 40 ms, so a test second lasts 0.2 s): the load starts with a transient
// of 10 W that decays in a fraction of a second and settles at 0.3 W. Averaged over the whole
// test its maximum breaks a 0.5 W limit; sampled in the stable phase it passes. Included by the
// serial-link tests and by the threaded LAN and GPIB tests.

#include "app/choice_groups.h"
#include "rig.h"

#include <QAction>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace report_e2e {

inline SimOptions StandbyModel()
{
    SimOptions options;
    options.extraArgs = {"--set", "standby-start=10", "--set", "standby-tau=0.4"};
    return options;
}

struct MethodCase {
    int method;                        // 0 Average, 1 Sampling
    std::vector<std::string> statuses; // rows 1 to 9
    std::string testStatus;
};

inline void PrintTo(const MethodCase &c, std::ostream *os)
{
    *os << (c.method == 0 ? "Average" : "Sampling");
}

class StandbyTest : public ::testing::TestWithParam<std::tuple<Link, MethodCase>> {
protected:
    // A limit row as a loaded configuration leaves it.
    void limit(Rig &rig, int row, const char *max, const char *maxUnit, const char *min, const char *minUnit)
    {
        QTableWidget *g = rig.form->testReport.ReportLimitGrid;
        const char *texts[] = {max, maxUnit, min, minUnit};
        for (int column = 2; column <= 5; ++column)
            rig.form->SetReportCell(g, row, column, QString::fromLatin1(texts[column - 2]));
        rig.form->RefreshReportLimitCells();
    }

    void run()
    {
        Rig rig(StandbyModel());
        run(rig);
    }

    // Runs the test on a rig made with StandbyModel(); shown puts the window on the screen first.
    void run(Rig &rig, bool shown = false)
    {
        const auto &[link, method] = GetParam();
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        if (shown) {
            rig.form->show();
            rig.form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(rig.form.get()));
        }
        ASSERT_TRUE(rig.connect(link));
        TZEMForm &form = *rig.form;
        form.ui.TestReportAction->trigger();
        ASSERT_TRUE(form.ReportMode);

        auto &t = form.testReport;
        // The method is chosen as a user does; choosing it also proposes a stop time, set after it.
        t.TestReportMethodGroup->button(method.method)->click();
        ASSERT_EQ(form.report.ReportMethod, method.method);
        t.ReportStopHHEdit->setText(QStringLiteral("0"));
        t.ReportStopMMEdit->setText(QStringLiteral("0"));
        t.ReportStopSSEdit->setText(QStringLiteral("30"));
        limit(rig, 1, "0.5000", "W", "100.0000", "mW");
        limit(rig, 2, "250.0000", "V", "210.0000", "V");
        limit(rig, 3, "n/a", "n/a", "n/a", "n/a");
        limit(rig, 4, "50.5000", "Hz", "49.5000", "Hz");
        limit(rig, 5, "n/a", "n/a", "0.5000", "");
        for (int row : {6, 7, 8})
            limit(rig, row, "n/a", "n/a", "n/a", "n/a");
        limit(rig, 9, "5.0000", "S", "n/a", "n/a");
        // Five times faster than real time: the polling timer and the test's steady clock alike.
        form.MeasTimer->setInterval(40);
        rig.platform.steadyScale = 5.0;

        // The device is switched on as the test starts: its transient comes first.
        ASSERT_TRUE(rig.sim->control("set standby=0.3"));
        t.TestReportStartBtn->click();
        ASSERT_TRUE(form.cycle.Measuring);
        ASSERT_TRUE(rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 60000))
            << "test second " << form.report.TestElapsed;
        EXPECT_TRUE(form.link.Connected);
        EXPECT_EQ(form.report.TestElapsed, 30U);

        std::vector<std::string> statuses;
        for (int row = 1; row <= 9; ++row)
            statuses.push_back(t.ReportResultMeasGrid->item(row, 7)->text().toStdString());
        EXPECT_EQ(statuses, method.statuses)
            << "maximum power " << t.ReportResultMeasGrid->item(1, 5)->text().toStdString();
        EXPECT_EQ(t.ReportResultConfigGrid->item(22, 3)->text().toStdString(), method.testStatus);
        EXPECT_EQ(t.TestReportTempGrid->item(22, 3)->text().toStdString(), method.testStatus);
        EXPECT_EQ(t.ReportResultConfigGrid->item(20, 3)->text(), QStringLiteral("0000:00:30"));
        EXPECT_EQ(t.ReportResultConfigGrid->item(21, 3)->text(),
                  method.method == 0 ? QStringLiteral("Average") : QStringLiteral("Sampling"));
        EXPECT_EQ(form.ReportPowerSeries->count(), 30);

        // Every poll of the test asked for the eleven items.
        const std::vector<std::string> lines = rig.received(link);
        EXPECT_NE(std::find(lines.begin(), lines.end(), ":NUMERIC:NUMBER 11"), lines.end());
    }
};

inline const MethodCase kAverage{0, {"Fail", "Pass", "n/a", "Pass", "Pass", "n/a", "n/a", "n/a", "Pass"}, "Fail"};
inline const MethodCase kSampling{1, {"Pass", "Pass", "n/a", "Pass", "Pass", "n/a", "n/a", "n/a", "Pass"}, "Pass"};

inline std::string CaseName(const ::testing::TestParamInfo<std::tuple<Link, MethodCase>> &info)
{
    return LinkName(std::get<0>(info.param)) + (std::get<1>(info.param).method == 0 ? "_Average" : "_Sampling");
}

} // namespace report_e2e
