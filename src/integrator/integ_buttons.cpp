// Start, Stop and Reset of the meter's integrator. An integration needs the polling cycle for its
// readings: Start starts polling when nothing polls yet, and while polling runs every button leaves
// its command to the command timer, which sends it between two polls.

#include "app/choice_groups.h"
#include "app/platform.h"
#include "app/zemform.h"
#include "integrator/integ_rules.h"
#include "link/serial_port.h"

#include <QAction>
#include <QCheckBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>

namespace {

bool StandardMode(const TZEMForm &form)
{
    return form.measure.IntegModeStandard->isChecked();
}

int EditValue(const QLineEdit *edit)
{
    return edit->text().toInt();
}

} // namespace

void TZEMForm::RequestIntegAction(bool CycleState::*request)
{
    // CommandPending first: the receiving side must not take the cleared QueryDue for a query sent.
    cycle.CommandPending = true;
    cycle.QueryDue = false;
    cycle.CommandTimerArmed = false;
    cycle.*request = true;
    // Until the command has gone out the tab still shows the state before it: a second button
    // pressed now would act on a state the meter is about to leave (a Start after a waiting Reset
    // would resume the old integration). The buttons wait with it; sending the command sets them
    // for the new state.
    measure.IntegStartBtn->setEnabled(false);
    measure.IntegStopBtn->setEnabled(false);
    measure.IntegResetBtn->setEnabled(false);
}

void TZEMForm::SendIntegAction(const std::string &action)
{
    link.RetryCount = 0;
    const zem::IntegAction a = zem::IntegActionFor(action);
    // The meter does not confirm an action: the line goes out once.
    SendCommand(std::string(a.command));
    measure.IntegStateLab->setText(QString::fromLatin1(a.stateText.data(), static_cast<qsizetype>(a.stateText.size())));
    SetIntegButtons(action);
}

void TZEMForm::SetIntegButtons(const std::string &state)
{
    const zem::IntegButtons buttons = zem::IntegButtonsFor(state);
    measure.IntegStartBtn->setEnabled(buttons.start);
    measure.IntegStopBtn->setEnabled(buttons.stop);
    measure.IntegResetBtn->setEnabled(buttons.reset);
}

void TZEMForm::IntegStartBtnClick()
{
    // The buttons are disabled while a command of theirs waits; a press that still arrives is not
    // taken either.
    if (cycle.IntegRequestPending())
        return;
    const bool resume = cycle.IntegRunning || cycle.IntegStopped;
    if (!resume && !cycle.Measuring) {
        // A value the user was told about on leaving its entry: this click only dismisses it.
        if (EntryRejected) {
            EntryRejected = false;
            return;
        }
        if (!CheckLogEntries() || !CheckIntegSetTime())
            return;
    }
    if (StandardMode(*this) && EditValue(measure.IntegSetTimeHHEdit) == 0 && EditValue(measure.IntegSetTimeMMEdit) == 0
        && EditValue(measure.IntegSetTimeSSEdit) == 0) {
        ShowWarning(QStringLiteral(" Setting time is not set !"));
        measure.MeasureIntegratorPanel->setFocus();
        return;
    }

    if (cycle.Measuring) {
        RequestIntegAction(&CycleState::IntegStartRequest);
    } else {
        ui.TestReportAction->setEnabled(false);
        WarnRangeTimer->stop();
        if (!measure.LogCheck->isChecked()
            && platform_.askOkCancel(this, WarningCaption, QStringLiteral("Will the parameters be recorded ?"),
                                     Platform::BoxIcon::Warning)) {
            {
                const QSignalBlocker quiet(measure.LogCheck);
                measure.LogCheck->setChecked(true);
            }
            // The entries follow the box as they do when the user ticks it.
            LogCheckClick();
        }
        // The meter's screen shows the integrator now, not the list.
        if (measure.ListMeasItemScreenSync->isChecked()) {
            const QSignalBlocker quiet(measure.ListMeasItemScreenSync);
            measure.ListMeasItemScreenSync->setChecked(false);
        }
        if (!resume) {
            SendListSetup();
            if (link.RetryCount > 2) {
                ReportOffLine();
                return;
            }
            SleepMs(100);
        } else if (MeasTimer->isActive()) {
            // The last readings after a stop are still being polled: the command waits its turn.
            RequestIntegAction(&CycleState::IntegStartRequest);
        }
    }
    // A fresh run makes sure the meter integrates what the tab shows (mode, function, a timed run's
    // set time); a start handed over does that in the command timer, off the polling cycle's link.
    if (!resume && !cycle.CommandPending && !SendIntegSettings()) {
        ReportOffLine();
        return;
    }
    if (measure.LogCheck->isChecked())
        StartIntegLog();
    if (!cycle.CommandPending)
        SendIntegAction("Start");

    cycle.IntegRunTicks = resume ? 1 : 0;
    cycle.IntegPostStopPolls = 0;
    cycle.IntegFinalRead = false;
    cycle.IntegRunning = true;
    cycle.IntegStopped = false;
    if (!cycle.CommandPending) {
        cycle.QueryDue = true;
        cycle.NoReplyTicks = 0;
    }
    StartPollingCycle();
    UpdateBusyControls();
    ShowIntegStatus();
}

void TZEMForm::IntegStopBtnClick()
{
    if (cycle.IntegRequestPending())
        return;
    // Stop is pressed only while a run polls: its command always waits for the command timer.
    RequestIntegAction(&CycleState::IntegStopRequest);
    cycle.IntegRunning = false;
    cycle.IntegStopped = true;
    cycle.IntegPostStopPolls = 0;
    cycle.IntegFinalRead = false;
}

void TZEMForm::IntegResetBtnClick()
{
    if (cycle.IntegRequestPending())
        return;
    const QString state = measure.IntegStateLab->text();
    if (state != QLatin1String("Stop") && state != QLatin1String("Timeout"))
        return;
    // Taken before the polling for them ends: the log writes what the last reading shows.
    const bool lastReadingsDue = cycle.IntegLastReadingsDue();
    if (cycle.Measuring) {
        RequestIntegAction(&CycleState::IntegResetRequest);
    } else if (MeasTimer->isActive()) {
        // Without a measurement the readings after the stop are all the polling was for; a reset
        // makes them pointless, so polling ends here and the command goes out at once.
        StopPolling();
        UpdateBusyControls();
    }
    cycle.IntegRunning = false;
    cycle.IntegStopped = false;
    ResetIntegLog(lastReadingsDue);
    if (!cycle.Measuring) {
        measure.MeasItemStartBtn->setEnabled(true);
        ui.TestReportAction->setEnabled(true);
    }
    if (!cycle.CommandPending)
        SendIntegAction("Reset");

    // A reset integrator averages over two periods again.
    mainSet.AVGSetup->setItemIndex(1);
    settings.KnownAverage = 1;
    ShowAverageStatus(1);

    ResetIntegratorReadings();
    if (!cycle.Measuring) {
        WarnRangeTimer->start();
        WarnTimerSuspended = false;
    }
    UpdateBusyControls();
    ShowIntegStatus();
}

void TZEMForm::ResetIntegratorReadings()
{
    cycle.IntegRunTicks = 0;
    cycle.IntegPostStopPolls = 0;
    tracking.IntegElapsedSeconds = 0;
    cycle.IntegFinalRead = false;
    for (QLCDNumber *number : {measure.IntegTestTimeHH, measure.IntegTestTimeMM, measure.IntegTestTimeSS})
        number->display(QStringLiteral("00"));
    const QString unit = measure.IntegFuncAmpere->isChecked() ? QStringLiteral("mAh") : QStringLiteral("mWh");
    for (QLabel *value : {measure.IntegMeas, measure.IntegMeas1, measure.IntegMeas2})
        value->setText(QStringLiteral("0.0000"));
    for (QLabel *label : {measure.IntegMeasUnit, measure.IntegMeasUnit1, measure.IntegMeasUnit2})
        label->setText(unit);
}
