// The stability panel and the supply marks against zem-sim's standby load on a time-scaled test
// (the test's clock and the load's time both run five times faster): a fast start-up transient that
// has settled before the kept two thirds begin, and a slow one still falling through them, whose
// slope and halves are those of the load's own curve.

#include "report/readout_label.h"
#include "report/stability.h"
#include "rig.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Transient {
    const char *name;
    double startWatts; // added at switch-on
    double tau;        // s
    bool stable;
};

class StandbyStability : public ::testing::TestWithParam<Transient> {};

TEST_P(StandbyStability, SlopeAndHalvesFollowTheLoad)
{
    const Transient &c = GetParam();
    SimOptions options;
    options.extraArgs = {"--set", "standby-start=" + std::to_string(c.startWatts), "--set",
                         "standby-tau=" + std::to_string(c.tau), "--set", "integ-scale=5",
                         // A voltage of 1.4 % distortion (zem-sim's own default is 2.2 %).
                         "--set", "vh3=1"};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(Link::LAN));
    TZEMForm &form = *rig.form;
    auto &t = form.testReport;
    form.ui.TestReportAction->trigger();
    ASSERT_TRUE(form.ReportMode);
    form.SetReportCell(t.TestReportConfigGrid, 16, 1, QStringLiteral("230V"));
    form.SetReportCell(t.TestReportConfigGrid, 17, 1, QStringLiteral("50Hz"));
    t.ReportStopHHEdit->setText(QStringLiteral("0"));
    t.ReportStopMMEdit->setText(QStringLiteral("1"));
    t.ReportStopSSEdit->setText(QStringLiteral("0"));
    form.MeasTimer->setInterval(40);
    rig.platform.steadyScale = 5.0;

    ASSERT_TRUE(rig.sim->control("set standby=0.3"));
    t.TestReportStartBtn->click();
    ASSERT_TRUE(form.cycle.Measuring);
    ASSERT_TRUE(rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 60000))
        << "test second " << form.report.TestElapsed;

    // The load's curve read evenly over the test, as the polling reads it.
    std::vector<zem::PowerSample> model;
    for (double s = 0.0; s <= 60.0; s += 0.2)
        model.push_back({s, 0.3 + c.startWatts * std::exp(-s / c.tau)});
    const zem::StabilityFigures expected = zem::StabilityOf(model);
    const zem::StabilityFigures f = form.Stability.figures();
    ASSERT_TRUE(f.valid);
    EXPECT_GE(f.kept, 60U) << "a reading every test second or more often";
    EXPECT_NEAR(f.meanWatts, expected.meanWatts, 0.001);
    if (c.stable) {
        EXPECT_LT(std::fabs(f.slopeMilliwattsPerHour), 10.0);
        EXPECT_LT(std::fabs(f.halvesMilliwatts), 1.0);
    } else {
        EXPECT_NEAR(f.slopeMilliwattsPerHour, expected.slopeMilliwattsPerHour,
                    0.1 * std::fabs(expected.slopeMilliwattsPerHour));
        EXPECT_NEAR(f.halvesMilliwatts, expected.halvesMilliwatts, 0.1 * std::fabs(expected.halvesMilliwatts));
    }
    EXPECT_EQ(f.stable, c.stable) << f.slopeMilliwattsPerHour << " mW/h";
    EXPECT_EQ(t.ReportStabilityLab->value(), c.stable ? QStringLiteral("Stable") : QStringLiteral("Not stable"));
    // 230 V, 50 Hz, little distortion: every mark stays green.
    for (const ReadoutLabel *mark : {t.ReportVoltMark, t.ReportFreqMark, t.ReportThdMark, t.ReportCrestMark})
        EXPECT_EQ(mark->value(), QStringLiteral("OK"))
            << mark->caption().toStdString() << ": " << mark->toolTip().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Standby, StandbyStability,
                         ::testing::Values(Transient{"Settled", 10.0, 0.4, true},
                                           Transient{"StillFalling", 0.02, 100.0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
