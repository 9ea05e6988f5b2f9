// The integrator against zem-sim on every kind of link: a timed run on a scaled clock that ends by
// itself, and Start, Stop and Reset pressed while a measurement polls, whose commands must find the
// link between two polls.

#include "link/link_rules.h"
#include "measure/poll_rules.h"
#include "link/link_thread.h"
#include "rig.h"

#include <QKeyEvent>
#include <QLCDNumber>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

using Lines = std::vector<std::string>;

// 230 V and 1.5 A, 60 degrees apart, without harmonics or noise: 172.5 W. An hour of simulated
// time passes in a real second.
SimOptions IntegratorModel()
{
    SimOptions options;
    options.extraArgs = {"--set", "noise=0",  "--set", "volts=230", "--set", "amps=1.5",
                         "--set", "phase=60", "--set", "vh3=0",     "--set", "vh5=0",
                         "--set", "ih3=0",    "--set", "ih5=0",     "--set", "integ-scale=3600"};
    return options;
}

bool IsIntegratorAction(const std::string &line)
{
    return line == ":INTEGRATE:START" || line == ":INTEGRATE:STOP" || line == ":INTEGRATE:RESET";
}

Lines IntegratorActions(const Lines &lines)
{
    Lines actions;
    for (const std::string &line : lines)
        if (IsIntegratorAction(line))
            actions.push_back(line);
    return actions;
}

// The list set-up of a measurement start, sent from the main thread.
bool IsListSetupLine(const std::string &line)
{
    return line.rfind(":NUMERIC:", 0) == 0 && line != ":NUMERIC:VALUE?";
}

// A command of the main thread (an integrator command, unless told otherwise) never falls into an
// exchange of the polling cycle: when it reaches the meter, every query the meter heard before it has
// been answered, the error checks of the last poll included.
void ExpectNoInterleaving(const std::vector<WireEntry> &log,
                          bool (*fromMainThread)(const std::string &) = IsIntegratorAction)
{
    std::deque<std::string> unanswered;
    for (const WireEntry &e : log) {
        if (e.dir == '>' && !unanswered.empty()) {
            unanswered.pop_front();
        } else if (e.dir == '<' && fromMainThread(e.text)) {
            EXPECT_TRUE(unanswered.empty()) << e.text << " at " << e.seconds << " s while the meter still owed "
                                            << unanswered.size() << " replies, the first to " << unanswered.front();
        } else if (e.dir == '<' && !e.text.empty() && e.text.back() == '?') {
            unanswered.push_back(e.text);
        }
    }
}

void PressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class Integrator : public ::testing::TestWithParam<Link> {
protected:
    // Connected, then polling with the protocol's waits as they are.
    bool connect(Rig &rig)
    {
        if (!rig.start() || !rig.connect(GetParam()))
            return false;
        rig.platform.sleepScale = 1.0;
        return true;
    }
    // A timed run of half an hour, set on the integrator tab.
    void setHalfHourRun(Rig &rig)
    {
        auto &m = rig.form->measure;
        m.IntegModeStandard->click();
        m.IntegSetTimeMMEdit->setText(QStringLiteral("30"));
        PressEnter(m.IntegSetTimeMMEdit);
    }
    bool startMeasuring(Rig &rig)
    {
        rig.platform.answers = {false}; // do not record the parameters
        rig.form->measure.MeasItemStartBtn->click();
        return rig.form->cycle.Measuring && waitForReplies(rig, 2);
    }
    bool waitForReplies(Rig &rig, long more)
    {
        const long target = rig.form->cycle.NumericReplies + more;
        return rig.waitUntil([&] { return rig.form->cycle.NumericReplies >= target; }, 15000);
    }
    bool waitForState(Rig &rig, const QString &state, int timeoutMs = 10000)
    {
        return rig.waitUntil([&] { return rig.form->measure.IntegStateLab->text() == state; }, timeoutMs);
    }
    Lines received(const Rig &rig) const { return rig.received(GetParam()); }
    long countReceived(const Rig &rig, const std::string &line) const
    {
        const Lines lines = received(rig);
        return std::count(lines.begin(), lines.end(), line);
    }
    // The next reading is answered later than the worker waits for a reply in one go (over GPIB the
    // device time-out); returns once the meter has been asked for it.
    bool nextReadingAnsweredLate(Rig &rig)
    {
        if (!rig.sim->control(GetParam() == Link::GPIB ? "delay=4500@:NUMERIC:VALUE?#1"
                                                        : "delay=2500@:NUMERIC:VALUE?#1"))
            return false;
        const long asked = countReceived(rig, ":NUMERIC:VALUE?");
        return rig.waitUntil([&] { return countReceived(rig, ":NUMERIC:VALUE?") > asked; }, 5000);
    }
    // The wire log of the link from entry `from` on.
    std::vector<WireEntry> wireLog(const Rig &rig, std::size_t from = 0) const
    {
        std::vector<WireEntry> entries;
        for (const WireEntry &e : rig.sim->wireLog())
            if (e.link == WireName(GetParam()))
                entries.push_back(e);
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(from, entries.size())));
        return entries;
    }
};

TEST_P(Integrator, ATimedRunEndsInTimeoutWithTheMetersReadings)
{
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    auto &m = rig.form->measure;
    setHalfHourRun(rig);
    ASSERT_EQ(rig.form->IntegSetSeconds, 1800U);
    const std::size_t before = received(rig).size();

    rig.platform.answers = {false};
    m.IntegStartBtn->click();
    EXPECT_EQ(m.IntegStateLab->text(), QStringLiteral("Running"));
    EXPECT_TRUE(rig.form->MeasTimer->isActive());
    // Half an hour at an hour a second; polling ends by itself after the last readings.
    ASSERT_TRUE(rig.waitUntil(
        [&] { return m.IntegStateLab->text() == QStringLiteral("Timeout") && !rig.form->MeasTimer->isActive(); },
        15000));
    EXPECT_FALSE(rig.form->cycle.PollReplyOwed);
    EXPECT_EQ(m.IntegMeas->text(), QStringLiteral("+86.250"));
    EXPECT_EQ(m.IntegMeasUnit->text(), QStringLiteral("Wh"));
    EXPECT_EQ(m.IntegMeas1->text(), QStringLiteral("+86.250"));
    EXPECT_EQ(m.IntegMeas2->text(), QStringLiteral("+0.0000"));
    EXPECT_EQ(m.IntegTestTimeHH->intValue(), 0);
    EXPECT_EQ(m.IntegTestTimeMM->intValue(), 30);
    EXPECT_EQ(m.IntegTestTimeSS->intValue(), 0);
    EXPECT_FALSE(m.IntegStartBtn->isEnabled());
    EXPECT_FALSE(m.IntegStopBtn->isEnabled());
    EXPECT_TRUE(m.IntegResetBtn->isEnabled());
    // The meter stops a timed run itself: nothing but the start went out.
    Lines after = received(rig);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(IntegratorActions(after), Lines{":INTEGRATE:START"});

    m.IntegResetBtn->click();
    EXPECT_EQ(m.IntegStateLab->text(), QStringLiteral("Reset"));
    EXPECT_EQ(received(rig).back(), ":INTEGRATE:RESET");
    EXPECT_EQ(m.IntegMeas->text(), QStringLiteral("0.0000"));
    EXPECT_EQ(rig.platform.messages().size(), 1U); // the question whether to record
}

TEST_P(Integrator, ATimedRunStartedDuringAMeasurementEndsInTimeoutWhileTheMeasurementGoesOn)
{
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    auto &m = rig.form->measure;
    // The run's settings are made before the measurement starts; a run locks them.
    setHalfHourRun(rig);
    ASSERT_TRUE(startMeasuring(rig));
    const std::size_t before = received(rig).size();
    const std::size_t logBefore = wireLog(rig).size();

    m.IntegStartBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Running")));
    // Half an hour at an hour a second, read by the measurement's own polls.
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Timeout"), 30000));
    EXPECT_TRUE(rig.form->cycle.Measuring);
    EXPECT_TRUE(rig.form->MeasTimer->isActive());
    EXPECT_EQ(m.IntegMeas->text(), QStringLiteral("+86.250"));
    EXPECT_EQ(m.IntegMeasUnit->text(), QStringLiteral("Wh"));
    EXPECT_EQ(m.IntegTestTimeMM->intValue(), 30);
    EXPECT_EQ(m.IntegTestTimeSS->intValue(), 0);
    EXPECT_TRUE(m.IntegResetBtn->isEnabled());
    EXPECT_FALSE(m.IntegStartBtn->isEnabled());
    ASSERT_TRUE(waitForReplies(rig, 2));
    rig.form->measure.MeasItemStopBtn->click();

    Lines after = received(rig);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(IntegratorActions(after), Lines{":INTEGRATE:START"});
    ExpectNoInterleaving(wireLog(rig, logBefore));
    EXPECT_EQ(rig.platform.messages().size(), 1U); // the question whether to record
}

TEST_P(Integrator, ButtonsPressedWhileAMeasurementPollsWaitForTheirTurn)
{
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    ASSERT_TRUE(startMeasuring(rig));
    auto &m = rig.form->measure;
    const std::size_t before = received(rig).size();
    const std::size_t logBefore = wireLog(rig).size();

    const struct {
        QPushButton *button;
        const char *state;
    } presses[] = {{m.IntegStartBtn, "Running"},
                   {m.IntegStopBtn, "Stop"},
                   {m.IntegStartBtn, "Running"},
                   {m.IntegStopBtn, "Stop"},
                   {m.IntegResetBtn, "Reset"}};
    for (const auto &press : presses) {
        SCOPED_TRACE(press.state);
        const QString shown = m.IntegStateLab->text();
        press.button->click();
        // Nothing goes out at the click: the command waits for the polling cycle.
        EXPECT_TRUE(rig.form->cycle.CommandPending);
        EXPECT_EQ(m.IntegStateLab->text(), shown);
        ASSERT_TRUE(waitForState(rig, press.state));
        // The measurement goes on polling.
        ASSERT_TRUE(waitForReplies(rig, 2));
    }
    rig.form->measure.MeasItemStopBtn->click();

    Lines after = received(rig);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(IntegratorActions(after), (Lines{":INTEGRATE:START", ":INTEGRATE:STOP", ":INTEGRATE:START",
                                               ":INTEGRATE:STOP", ":INTEGRATE:RESET"}));
    ExpectNoInterleaving(wireLog(rig, logBefore));
    EXPECT_TRUE(m.MeasItemStartBtn->isEnabled());
    EXPECT_EQ(rig.platform.messages().size(), 1U);
}

TEST_P(Integrator, ACommandWaitsForAnErrorCheckThatTakesLong)
{
    if (GetParam() == Link::RS232)
        GTEST_SKIP() << "serial replies are collected on the main thread";
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    ASSERT_TRUE(startMeasuring(rig));
    const std::size_t before = received(rig).size();
    const std::size_t logBefore = wireLog(rig).size();
    // The next error check is answered late, so the worker asks again (over GPIB once its read has
    // waited out the device time-out), far longer than the polling timer waits for a reply in
    // progress.
    const auto checks = [&] {
        const Lines lines = received(rig);
        return std::count(lines.begin(), lines.end(), ":STATUS:ERROR?");
    };
    ASSERT_TRUE(
        rig.sim->control(GetParam() == Link::GPIB ? "delay=3500@:STATUS:ERROR?#1" : "delay=4000@:STATUS:ERROR?#1"));
    const auto asked = checks();
    ASSERT_TRUE(rig.waitUntil([&] { return checks() > asked; }, 5000));
    rig.form->measure.IntegStartBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Running"), 15000));
    // The poll after the command.
    const std::size_t started = received(rig).size();
    ASSERT_TRUE(rig.waitUntil([&] { return received(rig).size() > started + 1; }, 5000));
    rig.form->measure.MeasItemStopBtn->click();

    Lines after = received(rig);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(IntegratorActions(after), Lines{":INTEGRATE:START"});
    ExpectNoInterleaving(wireLog(rig, logBefore));
}

// A measurement started while the last readings after an integrator stop are still polled waits
// until the worker is off the link: its list set-up never falls into a poll's exchange.
TEST_P(Integrator, AMeasurementStartedRightAfterAnIntegratorStopWaitsForTheWorker)
{
    if (GetParam() == Link::RS232)
        GTEST_SKIP() << "serial replies are collected on the main thread";
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    auto &m = rig.form->measure;
    rig.platform.answers = {false};
    m.IntegStartBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Running")));
    ASSERT_TRUE(waitForReplies(rig, 2));
    m.IntegStopBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Stop")));
    const std::size_t logBefore = wireLog(rig).size();

    // The error checks of the polls after the stop are answered late: Start is pressed while the
    // worker waits on the link for one.
    ASSERT_TRUE(rig.sim->control("delay=700@:STATUS:ERROR?"));
    const auto checks = [&] {
        const Lines lines = received(rig);
        return std::count(lines.begin(), lines.end(), ":STATUS:ERROR?");
    };
    const auto asked = checks();
    ASSERT_TRUE(rig.waitUntil([&] { return checks() > asked; }, 5000));
    ASSERT_TRUE(rig.form->MeasTimer->isActive());
    rig.platform.answers = {false};
    m.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.sim->control("clear"));
    ASSERT_TRUE(rig.form->cycle.Measuring);
    ASSERT_TRUE(waitForReplies(rig, 3));
    m.MeasItemStopBtn->click();

    const std::vector<WireEntry> log = wireLog(rig, logBefore);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const WireEntry &e) { return e.dir == '<' && e.text == ":NUMERIC:HEADER?"; }));
    ExpectNoInterleaving(log, IsListSetupLine);
    EXPECT_EQ(rig.platform.messages().size(), 2U); // the questions whether to record
}

// A button pressed while the meter still owes the reply to a poll: its command waits for that
// reply, so the reading is not lost and the command is not answered with it.
TEST_P(Integrator, AnIntegratorCommandWaitsForAReadingAnsweredLate)
{
    if (GetParam() == Link::RS232)
        GTEST_SKIP() << "serial replies are collected on the main thread";
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    ASSERT_TRUE(startMeasuring(rig));
    const std::size_t before = received(rig).size();
    const std::size_t logBefore = wireLog(rig).size();

    ASSERT_TRUE(nextReadingAnsweredLate(rig));
    rig.form->measure.IntegStartBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Running"), 15000));
    ASSERT_TRUE(waitForReplies(rig, 2));
    rig.form->measure.MeasItemStopBtn->click();

    Lines after = received(rig);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(IntegratorActions(after), Lines{":INTEGRATE:START"});
    ExpectNoInterleaving(wireLog(rig, logBefore));
    EXPECT_EQ(rig.platform.messages().size(), 1U); // the question whether to record
}

// A measurement started while the integrator's poll is answered late: the list set-up is read back
// from the meter only after that reading, so it is confirmed at the first try.
TEST_P(Integrator, AListSetUpWaitsForAReadingAnsweredLate)
{
    if (GetParam() == Link::RS232)
        GTEST_SKIP() << "serial replies are collected on the main thread";
    Rig rig(IntegratorModel());
    ASSERT_TRUE(connect(rig)) << rig.sim->lastError();
    auto &m = rig.form->measure;
    rig.platform.answers = {false};
    m.IntegStartBtn->click();
    ASSERT_TRUE(waitForState(rig, QStringLiteral("Running")));
    ASSERT_TRUE(waitForReplies(rig, 2));
    const long countChecks = countReceived(rig, ":NUMERIC:NUMBER?");
    const std::size_t logBefore = wireLog(rig).size();

    ASSERT_TRUE(nextReadingAnsweredLate(rig));
    rig.platform.answers = {false};
    m.MeasItemStartBtn->click();
    ASSERT_TRUE(rig.form->cycle.Measuring);
    ASSERT_TRUE(rig.waitUntil([&] { return countReceived(rig, ":NUMERIC:HEADER?") > 0; }, 15000));
    ASSERT_TRUE(waitForReplies(rig, 3));
    m.MeasItemStopBtn->click();

    EXPECT_EQ(countReceived(rig, ":NUMERIC:NUMBER?"), countChecks + 1);
    ExpectNoInterleaving(wireLog(rig, logBefore), IsListSetupLine);
    EXPECT_EQ(rig.platform.messages().size(), 2U); // the questions whether to record
    EXPECT_TRUE(rig.form->cycle.IntegRunning);
}

INSTANTIATE_TEST_SUITE_P(Links, Integrator, ::testing::Values(Link::RS232, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
