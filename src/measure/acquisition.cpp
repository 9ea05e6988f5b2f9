// Start and Stop of a list measurement and the polling timer that sends the next query, blinks the
// measuring lamp and counts time-outs.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/link_thread.h"
#include "measure/poll_rules.h"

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

    if (!cycle.Measuring && MeasTimer->isActive()) {
        // Polling already runs for the integrator (a run, or the last readings after its stop): the
        // list set-up waits for the command timer. CommandPending first: the tick must not take the
        // cleared QueryDue for a query to send.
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
    cycle.CommandPending = false;
    cycle.CommandTimerArmed = false;
    // What waited for the polling cycle is dropped with it (a lost link); a caller that must still
    // send a waiting command takes it first.
    cycle.IntegStartRequest = cycle.IntegStopRequest = cycle.IntegResetRequest = false;
    cycle.ListSetupRequest = false;
    cycle.PollReplyOwed = false;
    cycle.LampPhase = false;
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

    if (cycle.QueryDue && !cycle.PollReplyOwed) {
        // One query at a time: a question asked while a reply is still owed (the integrator's
        // time-out check asks for the readings after its stop) waits for that reply.
        cycle.NoReplyTicks = 0;
        if (ReportMode)
            report.PollSentTick = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(platform_.now().time_since_epoch()).count());
        // The link thread sends it and collects the reply; the reply comes back to this thread.
        cycle.PollReplyOwed = true;
        cycle.QueryDue = false;
        linkThread->requestQuery(NextPollQuery());
        if (cycle.IntegRunning && !cycle.IntegStopped && cycle.IntegRunTicks < 3)
            ++cycle.IntegRunTicks;
    } else if (cycle.CommandPending) {
        if (!cycle.CommandTimerArmed && !cycle.PollReplyOwed) {
            // The reply the meter still owes comes first: the commands never go out between a query
            // and its reply.
            SleepMs(150);
            IntegBtnTimer->start();
            cycle.CommandTimerArmed = true;
        }
        return;
    }

    // A standby power test's time is the steady clock's since Start, looked at on every tick.
    if (ReportMode && cycle.Measuring)
        AdvanceTestClock();

    if (cycle.TimeoutCount >= 4) {
        ReportOffLine();
        cycle.TimeoutCount = 0;
    }
}

std::string TZEMForm::NextPollQuery()
{
    cycle.RepeatPhase = false;
    switch (cycle.PollPhase) {
    case 0:
        if (cycle.IntegStopped && cycle.IntegPostStopPolls < cycle.IntegPostStopLimit + 1) {
            if (++cycle.IntegPostStopPolls == 2)
                cycle.IntegFinalRead = true;
        }
        return ":NUMERIC:VALUE?";
    case 1:
        return ":RECALL:THD:ALL?";
    default:
        // RS232 is slow enough to carry both halves in one reply; the faster links ask for them
        // one after the other.
        return link.LinkType == 1 ? ":RECALL:PROCESSOR:AD:ALL?" : ":RECALL:PROCESSOR:AD:VOLTAGE?";
    }
}

void TZEMForm::AdvancePollPhase()
{
    // A standby power test asks for numeric readings only: harmonics or waveform polls would slow
    // its replies and enter their transfer time into the Result Interval.
    if (ReportMode) {
        cycle.PollPhase = 0;
        return;
    }
    cycle.PollPhase =
        zem::NextPollPhase(cycle.PollPhase, cycle.HarmonicsOff, cycle.THDGraphOn, cycle.VoltCurrentGraphOn);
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
