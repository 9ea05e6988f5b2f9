// The integrator's part in the polling cycle: clearing readings before a run, the command timer that
// performs work deferred while polling runs, the end of a timed run and the integrated values and
// elapsed time shown after each reading.

#include "app/zemform.h"
#include "link/serial_port.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <cstring>

void TZEMForm::ClearReadings()
{
    cycle.TrackingRestartPending = false;
    for (int row = 1; row <= list.ListItemCount; ++row)
        for (int column = 2; column <= 4; ++column)
            SetListCell(row, column, QString());
    // While the integrator runs its readings stay; they belong to the run.
    if (!cycle.IntegRunning) {
        const std::uint32_t elapsed = tracking.IntegElapsedSeconds;
        tracking = zem::Tracking{};
        tracking.IntegElapsedSeconds = elapsed;
    }
    // The harmonics of the last run go too: the summary edits, the table's values and the texts kept
    // for the log.
    for (QLineEdit *edit :
         {measure.HarmFreqVEdit, measure.HarmTHDVEdit, measure.HarmTHDIEdit, measure.HarmPFEdit, measure.HarmFreqIEdit})
        edit->clear();
    QTableWidget *grid = measure.HarmonicsGrid;
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 1; column <= 4; ++column)
            if (QTableWidgetItem *item = grid->item(row, column))
                item->setText(QString());
    graphs.HarmVoltText = {};
    graphs.HarmCurrText = {};
}

void TZEMForm::IntegBtnTimerTimer()
{
    IntegBtnTimer->stop();
    if (!cycle.CommandPending)
        return;
    if (cycle.IntegRequestPending() && !SendWaitingIntegAction())
        return;
    if (cycle.ListSetupRequest) {
        // A measurement start handed over while the integrator polls: its list is set up now, unless
        // the measurement was stopped meanwhile.
        cycle.ListSetupRequest = false;
        if (cycle.Measuring && !PrepareListRun())
            return;
    }
    // QueryDue before CommandPending: the receiving side never sees the link free with no query out.
    cycle.QueryDue = true;
    cycle.NoReplyTicks = 0;
    cycle.CommandPending = false;
    cycle.CommandTimerArmed = false;
}

bool TZEMForm::SendWaitingIntegAction()
{
    const bool start = cycle.IntegStartRequest;
    const char *action = start ? "Start" : cycle.IntegStopRequest ? "Stop" : "Reset";
    cycle.IntegStartRequest = cycle.IntegStopRequest = cycle.IntegResetRequest = false;
    // A run started while a measurement polled: the tab's settings, where the meter holds others,
    // go first.
    if (start && !SendIntegSettings()) {
        ReportOffLine();
        return false;
    }
    SendIntegAction(action);
    return true;
}

void TZEMForm::CheckIntegTimeout()
{
    // Only a timed run ends by itself; the meter stops its integrator at the set time.
    if (!measure.IntegModeStandard->isChecked() || tracking.IntegElapsedSeconds < IntegSetSeconds
        || measure.IntegStateLab->text() == QLatin1String("Timeout"))
        return;
    measure.IntegStateLab->setText(QStringLiteral("Timeout"));
    SetIntegButtons("Timeout");
    cycle.IntegRunning = false;
    cycle.IntegStopped = true;
    if (!cycle.Measuring && !cycle.QueryDue)
        cycle.QueryDue = true;
}

void TZEMForm::ShowIntegTestTime()
{
    if (!cycle.IntegRunning && !(cycle.IntegStopped && cycle.IntegPostStopPolls <= cycle.IntegPostStopLimit))
        return;
    const std::uint32_t seconds = tracking.IntegElapsedSeconds;
    const std::uint32_t parts[] = {seconds / 3600, seconds % 3600 / 60, seconds % 60};
    QLCDNumber *numbers[] = {measure.IntegTestTimeHH, measure.IntegTestTimeMM, measure.IntegTestTimeSS};
    for (int i = 0; i < 3; ++i)
        numbers[i]->display(QStringLiteral("%1").arg(parts[i], 2, 10, QLatin1Char('0')));
}

void TZEMForm::ShowIntegReadings()
{
    const bool watt = measure.IntegFuncGroup->checkedButton() == measure.IntegFuncWatt;
    const int first = watt ? 20 : 23;
    QLabel *numbers[] = {measure.IntegMeas, measure.IntegMeas1, measure.IntegMeas2};
    QLabel *units[] = {measure.IntegMeasUnit, measure.IntegMeasUnit1, measure.IntegMeasUnit2};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::fromStdString(tracking.MeasText[static_cast<std::size_t>(first + i)]);
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0) {
            numbers[i]->clear();
            units[i]->clear();
        } else {
            numbers[i]->setText(text.left(blank));
            units[i]->setText(text.mid(blank + 1));
        }
    }
}
