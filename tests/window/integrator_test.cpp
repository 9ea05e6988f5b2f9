// The Integrator tab against a meter on a loopback link: its settings, the set-time entry and the
// Start / Stop / Reset run of an integration that polls its readings by itself.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/meter_window.h"
#include "measure/functions.h"
#include "measure/slot_table.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

QColor TextColour(QWidget *w)
{
    w->ensurePolished();
    return w->palette().color(QPalette::WindowText);
}

Lines IntegratorLines(const Lines &lines)
{
    Lines found;
    for (const std::string &line : lines)
        if (line.rfind(":INTEGRATE:", 0) == 0)
            found.push_back(line);
    return found;
}

bool Contains(const Lines &lines, const std::string &text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class IntegratorWindow : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        form->link.Connected = true;
        form->measure.MeasResultPage->setCurrentWidget(form->measure.IntegratortTab);

        // The meter's numeric list as the window sets it up, and its readings.
        const zem::SlotTable table = zem::BuildSlotTable(form->list.ListItemFunc, form->list.ListItemCount);
        slotCodes.assign(table.SlotFunc.begin() + 1, table.SlotFunc.begin() + table.SlotCount + 1);
        answerHeaders(slotCodes);
        meter.answer(":STATUS:ERROR?", "No Error");
        meter.answer(":RECALL:WARN?", "0000"); // the range warning's tick between runs
        reportElapsed(0);
    }

    // The meter's readings from now on, with the integrator's elapsed time.
    void reportElapsed(int seconds)
    {
        std::string reply;
        for (int code : slotCodes) {
            std::string field = "+1.0000E+00";
            if (code == zem::TimeFunc)
                field = std::to_string(seconds);
            else if (code >= 20 && code <= 22)
                field = code == 20 ? "+1.2345E+00" : code == 21 ? "+1.5000E+00" : "-0.2655E+00";
            else if (code >= 23 && code <= 25)
                field = "+5.0000E-03";
            else if (code == zem::WarnFunc)
                field = "0000";
            reply += (reply.empty() ? "" : ",") + field;
        }
        meter.answer(":NUMERIC:VALUE?", reply);
    }

    void typeInto(QLineEdit *edit, const QString &text)
    {
        DoAction(edit, QAccessibleActionInterface::setFocusAction());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
        ASSERT_EQ(edit->text(), text);
    }

    void pressEnter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

    std::vector<int> slotCodes;
};

TEST_F(IntegratorWindow, ModeAndFunctionAreSentAndConfirmed)
{
    auto &m = form->measure;
    // A set time the meter does not have yet, shown while the run is manual.
    m.IntegSetTimeHHEdit->setText("0");
    m.IntegSetTimeMMEdit->setText("5");
    m.IntegSetTimeSSEdit->setText("30");
    EXPECT_FALSE(m.IntegSetTimeBox->isEnabled());

    struct Row {
        QRadioButton *radio;
        Lines sent;
        QString firstName; // of the three values
        bool setTimeBox;
    };
    const Row rows[] = {
        {m.IntegFuncAmpere, {":INTEGRATE:FUNCTION AMPERE", ":INTEGRATE:FUNCTION?"}, "q", false},
        {m.IntegModeStandard,
         {":INTEGRATE:MODE STAN", ":INTEGRATE:MODE?", ":INTEGRATE:TIMER 0,5,30", ":INTEGRATE:TIMER?"},
         "q",
         true},
        {m.IntegFuncWatt, {":INTEGRATE:FUNCTION WATT", ":INTEGRATE:FUNCTION?"}, "WP", true},
        {m.IntegModeManual, {":INTEGRATE:MODE MANU", ":INTEGRATE:MODE?"}, "WP", false},
        // The meter has the set time now: only the mode goes out.
        {m.IntegModeStandard, {":INTEGRATE:MODE STAN", ":INTEGRATE:MODE?"}, "WP", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.radio->objectName().toStdString());
        meter.clear();
        DoAction(row.radio, QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(meter.lines(), row.sent);
        EXPECT_EQ(m.IntegDisplay->text(), row.firstName);
        EXPECT_EQ(m.IntegSetTimeBox->isEnabled(), row.setTimeBox);
        EXPECT_TRUE(m.MeasureIntegratorPanel->hasFocus());
        EXPECT_FALSE(form->WarnTimerSuspended);
    }
    EXPECT_EQ(form->IntegSetSeconds, 330U);
    EXPECT_EQ(m.IntegDisplay1->text(), "WP+");
    EXPECT_EQ(m.IntegDisplay2->text(), "WP-");

    // A meter that never confirms: four tries, then the link counts as lost.
    meter.answer(":INTEGRATE:FUNCTION?", "WATT");
    meter.clear();
    DoAction(m.IntegFuncAmpere, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(meter.lines().size(), 8U);
    EXPECT_EQ(platform.messages(), Lines{kOffLine});
    EXPECT_FALSE(form->link.Connected);
    EXPECT_EQ(m.IntegDisplay->text(), "WP");
}

TEST_F(IntegratorWindow, SetTimeOutsideItsLimitsIsRejectedWithItsWarning)
{
    auto &m = form->measure;
    DoAction(m.IntegModeStandard, QAccessibleActionInterface::toggleAction());

    // Leaving minutes of 60 for the seconds: the warning, the focus back in minutes, nothing sent.
    meter.clear();
    typeInto(m.IntegSetTimeMMEdit, "60");
    DoAction(m.IntegSetTimeSSEdit, QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(platform.messages(), Lines{"Warning| ''MM'' over  range!  0 <= MM  < 60 !"});
    EXPECT_EQ(QApplication::focusWidget(), m.IntegSetTimeMMEdit);
    EXPECT_TRUE(form->EntryRejected);
    EXPECT_EQ(meter.lines(), Lines{});
    // The next Start only takes the rejection back.
    Press(m.IntegStartBtn);
    EXPECT_FALSE(form->EntryRejected);
    EXPECT_EQ(meter.lines(), Lines{});
    EXPECT_EQ(m.IntegStateLab->text(), "Reset");
    EXPECT_FALSE(form->MeasTimer->isActive());

    struct Row {
        QLineEdit *edit;
        const char *text;
        bool enter; // else left for the hours edit (or the seconds edit when it is the hours)
        const char *warning;
        Lines sent;
        bool rejected;
        QWidget *focus;
    };
    const Row rows[] = {
        {m.IntegSetTimeMMEdit,
         "5",
         false,
         nullptr,
         {":INTEGRATE:TIMER 0,5,0", ":INTEGRATE:TIMER?"},
         false,
         m.IntegSetTimeHHEdit},
        // Enter on a rejected value warns without marking the entry rejected.
        {m.IntegSetTimeSSEdit, "75", true, " ''SS'' over  range!  0 <= SS  < 60 !", {}, false, m.IntegSetTimeSSEdit},
        {m.IntegSetTimeSSEdit,
         "30",
         true,
         nullptr,
         {":INTEGRATE:TIMER 0,5,30", ":INTEGRATE:TIMER?"},
         false,
         m.MeasureIntegratorPanel},
        // The meter has this set time already.
        {m.IntegSetTimeMMEdit, "05", false, nullptr, {}, false, m.IntegSetTimeHHEdit},
        {m.IntegSetTimeHHEdit,
         "1",
         true,
         nullptr,
         {":INTEGRATE:TIMER 1,5,30", ":INTEGRATE:TIMER?"},
         false,
         m.MeasureIntegratorPanel},
        {m.IntegSetTimeHHEdit, "", false, nullptr, {}, false, m.IntegSetTimeSSEdit},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.edit->objectName().toStdString() + " " + row.text);
        platform.clearRecords();
        meter.clear();
        typeInto(row.edit, row.text);
        if (row.enter)
            pressEnter(row.edit);
        else
            DoAction(row.edit == m.IntegSetTimeHHEdit ? m.IntegSetTimeSSEdit : m.IntegSetTimeHHEdit,
                     QAccessibleActionInterface::setFocusAction());
        EXPECT_EQ(platform.messages(), row.warning ? Lines{std::string("Warning|") + row.warning} : Lines{});
        EXPECT_EQ(meter.lines(), row.sent);
        EXPECT_EQ(form->EntryRejected, row.rejected);
        EXPECT_EQ(QApplication::focusWidget(), row.focus);
    }
    EXPECT_EQ(form->IntegSetSeconds, 3930U);

    // An empty edit at a timed Start: the focus goes there and the user is told which edit holds
    // no time; nothing is sent.
    platform.clearRecords();
    meter.clear();
    Press(m.IntegStartBtn);
    EXPECT_EQ(QApplication::focusWidget(), m.IntegSetTimeHHEdit);
    EXPECT_EQ(platform.messages(), Lines{"Warning| ''HH'' over  range!  0 <= HH  < 10000 !"});
    EXPECT_EQ(meter.lines(), Lines{});
    // A timed run of no time at all is not started.
    typeInto(m.IntegSetTimeHHEdit, "0");
    typeInto(m.IntegSetTimeMMEdit, "0");
    typeInto(m.IntegSetTimeSSEdit, "0");
    platform.clearRecords();
    meter.clear();
    Press(m.IntegStartBtn);
    EXPECT_EQ(platform.messages(), Lines{"Warning| Setting time is not set !"});
    EXPECT_FALSE(Contains(meter.lines(), ":INTEGRATE:START"));
    EXPECT_FALSE(Contains(meter.lines(), ":NUMERIC:HEADER?"));
    EXPECT_TRUE(m.MeasureIntegratorPanel->hasFocus());
    EXPECT_EQ(m.IntegStateLab->text(), "Reset");

    // A set time the meter would refuse is never sent, also not when the mode asks for the timer.
    typeInto(m.IntegSetTimeMMEdit, "60");
    meter.clear();
    DoAction(m.IntegModeManual, QAccessibleActionInterface::toggleAction());
    DoAction(m.IntegModeStandard, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(meter.lines(),
              (Lines{":INTEGRATE:MODE MANU", ":INTEGRATE:MODE?", ":INTEGRATE:MODE STAN", ":INTEGRATE:MODE?"}));

    // A manual run has no set time: a set time left empty or out of range in Standard keeps
    // neither Start from starting once Manual is chosen.
    typeInto(m.IntegSetTimeHHEdit, "");
    DoAction(m.IntegModeManual, QAccessibleActionInterface::toggleAction());
    platform.answers = {false};
    platform.clearRecords();
    meter.clear();
    Press(m.IntegStartBtn);
    EXPECT_TRUE(TestPlatform::waitUntil([&] { return Contains(meter.lines(), ":INTEGRATE:START"); }, 5000));
    EXPECT_EQ(platform.messages(), Lines{"Warning|Will the parameters be recorded ?"});
    EXPECT_EQ(m.IntegStateLab->text(), "Running");
}

// Each state of a run: which buttons the user has, what each one sends, what the tab shows.
TEST_F(IntegratorWindow, StartStopAndResetRunTheStateMachine)
{
    auto &m = form->measure;
    const QString statusSheet = m.MeasIntegStatusLab->styleSheet();
    platform.answers = {false, false, false, false}; // the parameters are not recorded

    struct Step {
        QPushButton *press; // nullptr: the meter reports the elapsed time below
        int elapsed;
        Lines sent;     // integrator commands
        bool listSetUp; // the numeric list is set up before the start
        const char *state;
        bool start, stop, reset;
        bool busy; // the status lamp is lit and the settings are locked
    };
    const Step steps[] = {
        {m.IntegStartBtn, 0, {":INTEGRATE:START"}, true, "Running", false, true, false, true},
        {m.IntegStopBtn, 0, {":INTEGRATE:STOP"}, false, "Stop", true, false, true, true},
        // Resuming sends the start alone.
        {m.IntegStartBtn, 0, {":INTEGRATE:START"}, false, "Running", false, true, false, true},
        {m.IntegStopBtn, 0, {":INTEGRATE:STOP"}, false, "Stop", true, false, true, true},
        {m.IntegResetBtn, 0, {":INTEGRATE:RESET"}, false, "Reset", true, false, false, false},
        // A timed run of three seconds (set before the steps) ends by itself when the meter says so.
        {m.IntegStartBtn, 0, {":INTEGRATE:START"}, true, "Running", false, true, false, true},
        {nullptr, 3, {}, false, "Timeout", false, false, true, true},
        {m.IntegResetBtn, 0, {":INTEGRATE:RESET"}, false, "Reset", true, false, false, false},
    };
    const std::size_t timedFrom = 5;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step &step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " " + step.state);
        if (i == timedFrom) {
            DoAction(m.IntegModeStandard, QAccessibleActionInterface::toggleAction());
            typeInto(m.IntegSetTimeSSEdit, "3");
            pressEnter(m.IntegSetTimeSSEdit);
            ASSERT_EQ(form->IntegSetSeconds, 3U);
        }
        meter.clear();
        const long replies = form->cycle.NumericReplies;
        if (step.press)
            Press(step.press);
        else
            reportElapsed(step.elapsed);
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] {
                if (m.IntegStateLab->text() != step.state)
                    return false;
                // The meter's side of the link reads on a thread of its own, which a busy machine may
                // run a while after the window sent its line.
                if (IntegratorLines(meter.lines()).size() < step.sent.size())
                    return false;
                // A run shows its values from its second reading on; after a stop or time-out polling
                // ends by itself once the last readings are in.
                if (std::string(step.state) == "Running")
                    return form->cycle.NumericReplies >= replies + 2;
                return !form->MeasTimer->isActive();
            },
            5000));
        const Lines lines = meter.lines();
        EXPECT_EQ(IntegratorLines(lines), step.sent);
        EXPECT_EQ(Contains(lines, ":NUMERIC:HEADER?"), step.listSetUp);
        EXPECT_EQ(m.IntegStartBtn->isEnabled(), step.start);
        EXPECT_EQ(m.IntegStopBtn->isEnabled(), step.stop);
        EXPECT_EQ(m.IntegResetBtn->isEnabled(), step.reset);
        EXPECT_EQ(m.IntegMode->isEnabled(), !step.busy);
        EXPECT_EQ(m.IntegFunc->isEnabled(), !step.busy);
        EXPECT_EQ(TextColour(m.MeasIntegStatusLab), step.busy ? QColor(Qt::red) : QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(m.MeasIntegStatusLab->styleSheet(), statusSheet);

        if (std::string(step.state) == "Stop" || std::string(step.state) == "Timeout") {
            // The last readings of the run stay on the tab.
            EXPECT_EQ(m.IntegMeas->text(), "+1.2345");
            EXPECT_EQ(m.IntegMeasUnit->text(), "Wh");
            EXPECT_EQ(m.IntegMeas2->text(), "-0.2655");
            EXPECT_EQ(m.IntegTestTimeSS->intValue(), step.elapsed);
        }
        if (std::string(step.state) == "Reset") {
            for (QLabel *value : {m.IntegMeas, m.IntegMeas1, m.IntegMeas2})
                EXPECT_EQ(value->text(), "0.0000");
            EXPECT_EQ(m.IntegMeasUnit2->text(), "mWh");
            for (QLCDNumber *number : {m.IntegTestTimeHH, m.IntegTestTimeMM, m.IntegTestTimeSS})
                EXPECT_EQ(number->intValue(), 0);
            EXPECT_EQ(form->statusSets[0].AvgStatusLab->text(), "AVG-2");
            EXPECT_EQ(form->settings.KnownAverage, 1);
            EXPECT_TRUE(m.MeasItemStartBtn->isEnabled());
        }
    }
    // Each start asked whether to record the parameters, the resumed one too.
    const std::string question = "Warning|Will the parameters be recorded ?";
    EXPECT_EQ(platform.messages(), (Lines{question, question, question}));
}

// Two presses within the moment a command waits for the polling cycle: the waiting command still goes
// out. A second integrator button is not taken while one waits (it is shown disabled); a measurement
// Start or Stop beside a waiting integrator command runs as well.
struct HandOverRow {
    const char *name;
    bool measuring;      // a list measurement runs beforehand
    const char *integ;   // the integrator's state beforehand: "Running" or "Stop"
    const char *first;   // pressed through accessibility
    const char *second;  // pressed at once with the mouse (or the keyboard)
    bool keyboard;       // the second press is the space bar
    Lines sent;          // integrator commands that went out, in order
    bool listSetUp;      // the meter's list was set up for a measurement start
    const char *state;   // the integrator's state afterwards
    bool measuringAfter; // a measurement runs afterwards
};

void PrintTo(const HandOverRow &row, std::ostream *os)
{
    *os << row.name;
}

class IntegratorHandOver : public IntegratorWindow, public ::testing::WithParamInterface<HandOverRow> {};

TEST_P(IntegratorHandOver, ASecondPressNeverLosesTheWaitingCommand)
{
    const HandOverRow &row = GetParam();
    auto &m = form->measure;
    platform.answers = {false, false, false, false}; // the parameters are not recorded
    auto button = [&](const char *name) {
        auto *found = form->findChild<QPushButton *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    auto settled = [&] { return !form->cycle.CommandPending && form->cycle.NumericReplies > 0; };

    if (row.measuring) {
        Press(m.MeasItemStartBtn);
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->cycle.Measuring && settled(); }, 5000));
    }
    Press(m.IntegStartBtn);
    ASSERT_TRUE(TestPlatform::waitUntil(
        [&] { return m.IntegStateLab->text() == "Running" && !form->cycle.CommandPending; }, 5000));
    if (std::string(row.integ) == "Stop") {
        Press(m.IntegStopBtn);
        ASSERT_TRUE(TestPlatform::waitUntil(
            [&] { return m.IntegStateLab->text() == "Stop" && !form->cycle.CommandPending; }, 5000));
    }

    meter.clear();
    Press(button(row.first));
    ASSERT_TRUE(form->cycle.CommandPending) << "the first press waits for the polling cycle";
    if (std::string(row.first).rfind("Integ", 0) == 0) {
        // The user sees that the integrator takes no second command meanwhile.
        EXPECT_FALSE(m.IntegStartBtn->isEnabled());
        EXPECT_FALSE(m.IntegStopBtn->isEnabled());
        EXPECT_FALSE(m.IntegResetBtn->isEnabled());
    }
    QPushButton *second = button(row.second);
    if (row.keyboard)
        QTest::keyClick(second, Qt::Key_Space);
    else
        QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(TestPlatform::waitUntil(
        [&] { return !form->cycle.CommandPending && m.IntegStateLab->text() == row.state; }, 5000));
    // A moment more for anything that might still follow.
    QTest::qWait(400);

    const Lines lines = meter.lines();
    EXPECT_EQ(IntegratorLines(lines), row.sent);
    EXPECT_EQ(Contains(lines, ":NUMERIC:HEADER?"), row.listSetUp);
    EXPECT_EQ(m.IntegStateLab->text().toStdString(), row.state);
    EXPECT_EQ(static_cast<bool>(form->cycle.Measuring), row.measuringAfter);
    // The buttons are those of the state the tab shows.
    const std::string state = row.state;
    EXPECT_EQ(m.IntegStartBtn->isEnabled(), state != "Running");
    EXPECT_EQ(m.IntegStopBtn->isEnabled(), state == "Running");
    EXPECT_EQ(m.IntegResetBtn->isEnabled(), state == "Stop");
}

INSTANTIATE_TEST_SUITE_P(Rows, IntegratorHandOver,
                         ::testing::Values(
                             // The reset waits; a Start pressed meanwhile is not taken, and the meter is reset.
                             HandOverRow{"ResetThenStart",
                                         true,
                                         "Stop",
                                         "IntegResetBtn",
                                         "IntegStartBtn",
                                         false,
                                         {":INTEGRATE:RESET"},
                                         false,
                                         "Reset",
                                         true},
                             // The measurement ends while the reset waits: the reset still reaches the meter.
                             HandOverRow{"ResetThenMeasurementStop",
                                         true,
                                         "Stop",
                                         "IntegResetBtn",
                                         "MeasItemStopBtn",
                                         true,
                                         {":INTEGRATE:RESET"},
                                         false,
                                         "Reset",
                                         false},
                             // A measurement start waits for its list set-up; the integrator's Stop goes out beside it.
                             HandOverRow{"MeasurementStartThenStop",
                                         false,
                                         "Running",
                                         "MeasItemStartBtn",
                                         "IntegStopBtn",
                                         true,
                                         {":INTEGRATE:STOP"},
                                         true,
                                         "Stop",
                                         true},
                             HandOverRow{"StopThenMeasurementStart",
                                         false,
                                         "Running",
                                         "IntegStopBtn",
                                         "MeasItemStartBtn",
                                         false,
                                         {":INTEGRATE:STOP"},
                                         true,
                                         "Stop",
                                         true}),
                         [](const ::testing::TestParamInfo<HandOverRow> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
