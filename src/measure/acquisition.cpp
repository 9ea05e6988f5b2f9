// Start and Stop of a list measurement and the polling timer that sends the next query, blinks the
// measuring lamp and counts time-outs.

#include "app/platform.h"
#include "app/zemform.h"
#include "measure/poll_rules.h"
#include "measure/poll_thread.h"

#include <QAction>
#include <QPalette>
#include <QTimer>

#include <chrono>
#include <cstring>

void TZEMForm::StartPollingCycle()
{
    // A measurement or an integration may already poll; the other one joins its cycle.
    if (MeasTimer->isActive())
        return;
    cycle.TimeoutCount = 0;
    cycle.Receiving = false;
    cycle.PendingWaitTicks = 0;
    cycle.PollReplyOwed = false;
    StartPollingThread();
    cycle.LampPhase = true;
    MeasTimer->start();
    link.CycleSend = false;
}

void TZEMForm::MeasItemStartBtnClick()
{
    if (!cycle.busy()) {
        if (EntryRejected) {
            EntryRejected = false;
            return;
        }
        if (!CheckLogEntries() || !CheckIntegSetTime())
            return;
    }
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
    if (!cycle.Measuring && !cycle.IntegRunning)
        ui.TestReportAction->setEnabled(false);

    measure.MeasGroupBox->setFocus();
    WarnRangeTimer->stop();
    ClearCharts();
    SetChartUnits();

    if (!cycle.Measuring && (MeasTimer->isActive() || cycle.WorkerOnLink)) {
        // Polling already runs for the integrator (a run, or the last readings after its stop), and
        // its worker may be on the link: the list set-up waits for the command timer. CommandPending
        // first: the receiving side must not take the cleared QueryDue for a query sent.
        cycle.CommandPending = true;
        cycle.QueryDue = false;
        cycle.CommandTimerArmed = false;
        cycle.ListSetupRequest = true;
    }
    if (!cycle.ListSetupRequest && !PrepareListRun())
        return;
    cycle.Measuring = true;
    cycle.PollPhase = 0;

    StartPollingCycle();
    measure.MeasItemStartBtn->setEnabled(false);
    measure.MeasItemStopBtn->setEnabled(true);
    UpdateBusyControls();
    if (measure.LogCheck->isChecked())
        StartListLog();
}

bool TZEMForm::PrepareListRun()
{
    ClearReadings();
    InitEnlargeBox(0);
    SendListSetup();
    if (link.RetryCount > 2) {
        ReportOffLine();
        return false;
    }
    cycle.TrackingRestartPending = true;
    cycle.QueryDue = true;
    cycle.NoReplyTicks = 0;
    return true;
}

void TZEMForm::MeasItemStopBtnClick()
{
    cycle.Measuring = false;
    // A start still waiting for its list set-up is called off with the measurement.
    cycle.ListSetupRequest = false;
    measure.MeasGroupBox->setFocus();
    // A stopped integrator's last readings (and a command of its still waiting) keep the cycle
    // going until they are in; it then ends by itself.
    const bool integratorPolls = cycle.IntegRunning || cycle.IntegLastReadingsDue();
    if (!integratorPolls) {
        // An integrator reset still waiting for the polling cycle goes out once polling has ended.
        const bool resetWaits = cycle.IntegResetRequest;
        StopPolling();
        if (resetWaits)
            SendIntegAction("Reset");
    }
    EndListLog();
    if (cycle.IntegRunning || cycle.IntegStopped) {
        measure.MeasItemStartBtn->setEnabled(false);
    } else {
        ui.TestReportAction->setEnabled(true);
        measure.MeasItemStartBtn->setEnabled(true);
    }
    measure.MeasItemStopBtn->setEnabled(false);
    if (!cycle.IntegRunning)
        logs.IntegLogNextFile = false;
    if (!integratorPolls) {
        WarnRangeTimer->start();
        WarnTimerSuspended = false;
    }
    UpdateBusyControls();
}

void TZEMForm::StopPolling()
{
    StopPollingThread();
    cycle.Receiving = false;
    cycle.CommandPending = false;
    cycle.CommandTimerArmed = false;
    // What waited for the polling cycle is dropped with it (a lost link); a caller that must still
    // send a waiting command takes it first.
    cycle.IntegStartRequest = cycle.IntegStopRequest = cycle.IntegResetRequest = false;
    cycle.ListSetupRequest = false;
    cycle.PollReplyOwed = false;
    cycle.LampPhase = false;
    cycle.PendingWaitTicks = 0;
    MeasTimer->stop();
    SetStatusLamp("Red");
    cycle.QueryDue = false;
    cycle.NoReplyTicks = 0;
    cycle.TimeoutCount = 0;
}

void TZEMForm::MeasTimerTimer()
{
    if (cycle.LampPhase) {
        SetStatusLamp("Lime");
        cycle.LampPhase = false;
    } else {
        SetStatusLamp("Red");
        cycle.LampPhase = true;
    }

    if (cycle.QueryDue) {
        cycle.NoReplyTicks = 0;
        link.CycleSend = true;
        if (ReportMode)
            report.PollSentTick = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(platform_.now().time_since_epoch()).count());
        SendPollQuery();
        link.CycleSend = false;
        // The worker collects the reply, even once a command waits; serial replies arrive here.
        cycle.PollReplyOwed = !link.serial();
        cycle.QueryDue = false;
        if (cycle.IntegRunning && !cycle.IntegStopped && cycle.IntegRunTicks < 3)
            ++cycle.IntegRunTicks;
    } else if (cycle.CommandPending) {
        if (cycle.Receiving) {
            if (++cycle.PendingWaitTicks > 10) {
                cycle.PendingWaitTicks = 0;
                cycle.Receiving = false;
                AdvancePollPhase();
            }
        } else if (!cycle.CommandTimerArmed && !cycle.PollReplyOwed && !cycle.WorkerOnLink) {
            // A reply the meter still owes, and a worker that is still on the link (an error-status
            // check under way), come first: the commands never go out between a query and its
            // reply. The owed reply is looked at before the worker's flag, which the worker holds
            // while it clears the other.
            SleepMs(150);
            IntegBtnTimer->start();
            cycle.CommandTimerArmed = true;
        }
        return;
    } else if (link.serial()) {
        if (!cycle.Receiving && ++cycle.NoReplyTicks > 15) {
            // 3.2 s without a complete reply: ask the same question again.
            cycle.QueryDue = true;
            ++cycle.TimeoutCount;
        }
    }

    // A standby power test's time is the steady clock's since Start, looked at on every tick.
    if (ReportMode && cycle.Measuring)
        AdvanceTestClock();

    if (cycle.TimeoutCount >= 4) {
        ReportOffLine();
        cycle.TimeoutCount = 0;
    }
}

void TZEMForm::SendPollQuery()
{
    link.LastReply.clear();
    cycle.RepeatPhase = false;
    switch (cycle.PollPhase) {
    case 0:
        SendCommand(":NUMERIC:VALUE?");
        if (cycle.IntegStopped && cycle.IntegPostStopPolls < cycle.IntegPostStopLimit + 1) {
            if (++cycle.IntegPostStopPolls == 2)
                cycle.IntegFinalRead = true;
        }
        break;
    case 1:
        SendCommand(":RECALL:THD:ALL?");
        break;
    default:
        link.RxLength = 0;
        // RS232 is slow enough to carry both halves in one reply; the faster links ask for them
        // one after the other.
        SendCommand(link.LinkType == 1 ? ":RECALL:PROCESSOR:AD:ALL?" : ":RECALL:PROCESSOR:AD:VOLTAGE?");
        break;
    }
}

bool TZEMForm::IsPollQuery() const
{
    return zem::IsPollQuery(link.LastCommand);
}

void TZEMForm::AdvancePollPhase()
{
    // A standby power test asks for numeric readings only: harmonics or waveform polls would slow
    // its replies and enter their transfer time into the Result Interval.
    if (ReportMode) {
        cycle.PollPhase = 0;
        return;
    }
    const int next =
        zem::NextPollPhase(cycle.PollPhase, cycle.HarmonicsOff, cycle.THDGraphOn, cycle.VoltCurrentGraphOn);
    if (next == 2)
        std::memset(link.RxBuffer.data(), 0, 4096);
    cycle.PollPhase = next;
}

void TZEMForm::UpdateBusyControls()
{
    const bool measuring = cycle.Measuring;
    const bool running = cycle.IntegRunning;
    const bool stopped = cycle.IntegStopped;
    const bool none = !measuring && !running && !stopped;
    if (measuring || (running && !stopped))
        SetIntegSettingsLocked(true);
    else if (none)
        SetIntegSettingsLocked(false);
    if (measuring || running)
        SetSettingControlsLocked(true);
    else if (none)
        SetSettingControlsLocked(false);
    measure.ListMeasItemScreenSync->setEnabled(none);
    measure.EnlargePanel->setEnabled(!measuring);
    measure.ListMeasureDataPanel->setEnabled(!measuring);
    measure.GraphCheckGroup->setEnabled(!measuring);
    if (measuring || (running && !stopped))
        measure.LogGroupBox->setEnabled(false);
    else if (none)
        measure.LogGroupBox->setEnabled(true);
}

void TZEMForm::SetStatusLamp(const char *colour)
{
    // The lamp changes every 200 ms while polling runs: a palette change, not a restyle.
    const bool lime = std::strcmp(colour, "Lime") == 0;
    QPalette palette = measure.MeasStatusLed->palette();
    palette.setColor(QPalette::Window, lime ? QColor(0x00, 0xff, 0x00) : QColor(Qt::red));
    measure.MeasStatusLed->setPalette(palette);
    measure.MeasStatusLed->setProperty("lampColour", lime ? QStringLiteral("Lime") : QStringLiteral("Red"));
    if (!MeasTimer->isActive())
        measure.MeasStatusLed->repaint();
}
