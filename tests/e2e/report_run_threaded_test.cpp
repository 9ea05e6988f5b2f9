// The standby power test over LAN and GPIB, where the link's worker thread collects the replies and
// hands them to the test's handlers.

#include "report_run_e2e.h"
#include "window/report_files_fixture.h"

namespace report_e2e {
namespace {

using report_files_test::Cell;

TEST_P(StandbyTest, AWholeTestEndsWithItsVerdicts)
{
    run();
}

INSTANTIATE_TEST_SUITE_P(Threaded, StandbyTest,
                         ::testing::Combine(::testing::Values(Link::LAN, Link::GPIB),
                                            ::testing::Values(kAverage, kSampling)),
                         CaseName);

// Stop pressed while the meter still owes the reply to a poll, the worker having given up waiting for
// it: the reply comes afterwards. The next test must read its own replies; a GPIB meter keeps an
// unread reply until it is read or the device is cleared, and every exchange after it would take the
// reply before its own.
class StandbyRestart : public ::testing::TestWithParam<Link> {};

TEST_P(StandbyRestart, AReplyOwedAtStopIsNotTakenByTheNextTest)
{
    Rig rig(StandbyModel());
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(GetParam()));
    TZEMForm &form = *rig.form;
    auto &t = form.testReport;
    form.ui.TestReportAction->trigger();
    ASSERT_TRUE(form.ReportMode);
    form.MeasTimer->setInterval(40);
    rig.platform.steadyScale = 5.0;
    const auto stopTime = [&](const char *seconds) {
        t.ReportStopHHEdit->setText(QStringLiteral("0"));
        t.ReportStopMMEdit->setText(QStringLiteral("0"));
        t.ReportStopSSEdit->setText(QString::fromLatin1(seconds));
    };
    const auto count = [&](const std::string &what) {
        const std::vector<std::string> lines = rig.received(GetParam());
        return std::count(lines.begin(), lines.end(), what);
    };

    stopTime("30");
    ASSERT_TRUE(rig.sim->control("set standby=0.3"));
    t.TestReportStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return form.report.TestElapsed >= 1; }, 10000));
    // The next reading comes later than the link's time-out.
    ASSERT_TRUE(rig.sim->control("delay=3500@:NUMERIC:VALUE?#1"));
    const auto delayed = [&] {
        for (const WireEntry &e : rig.sim->wireLog())
            if (e.dir == '!' && e.text.find("fault delay") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(rig.waitUntil(delayed, 10000));
    t.TestReportStopBtn->click();
    ASSERT_FALSE(form.cycle.Measuring);
    EXPECT_EQ(Cell(t.ReportResultConfigGrid, 22, 3), QStringLiteral("Stop"));
    // The owed reply goes out now, to nobody.
    rig.waitUntil([] { return false; }, 2500);

    stopTime("3");
    const long setups = count(":NUMERIC:NUMBER 11");
    t.TestReportStartBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 30000));
    EXPECT_EQ(form.report.TestElapsed, 3U);
    EXPECT_TRUE(rig.platform.messages().empty()) << ::testing::PrintToString(rig.platform.messages());
    // The item list was taken at the first try, and the readings are the meter's.
    EXPECT_EQ(count(":NUMERIC:NUMBER 11"), setups + 1);
    for (int row = 1; row <= 8; ++row) {
        const QString average = Cell(t.ReportResultMeasGrid, row, 4);
        bool number = false;
        average.split(QLatin1Char(' ')).value(0).toDouble(&number);
        EXPECT_TRUE(number) << row << ": " << average.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Threaded, StandbyRestart, ::testing::Values(Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
} // namespace report_e2e
