// The integrator's part in the polling cycle: clearing readings before a run, the command timer that
// performs work deferred while polling runs, and the integrated values shown after each reading.

#include "app/zemform.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QTimer>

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
}

void TZEMForm::IntegBtnTimerTimer()
{
    IntegBtnTimer->stop();
    if (!cycle.CommandPending)
        return;
    // A measurement start handed over while the integrator polls: set the list up now.
    if (!PrepareListRun())
        return;
    cycle.CommandPending = false;
    cycle.CommandTimerArmed = false;
}

// Timed runs and their set time are not offered yet, so every start is accepted and no run times out.
bool TZEMForm::CheckIntegSetTime() { return true; }
void TZEMForm::CheckIntegTimeout() {}

void TZEMForm::SetIntegSettingsLocked(bool locked)
{
    measure.IntegFunc->setEnabled(!locked);
    measure.IntegMode->setEnabled(!locked);
}

void TZEMForm::SelectIntegModeItem(int item)
{
    {
        const QSignalBlocker quiet(measure.IntegModeGroup);
        (item == 0 ? measure.IntegModeManual : measure.IntegModeStandard)->setChecked(true);
    }
    // Only a standard run stops at its set time.
    measure.IntegSetTimeBox->setEnabled(item != 0);
}

void TZEMForm::ShowIntegSetTime(int hours, int minutes, int seconds)
{
    measure.IntegSetTimeHHEdit->setText(QString::number(hours));
    measure.IntegSetTimeMMEdit->setText(QString::number(minutes));
    measure.IntegSetTimeSSEdit->setText(QString::number(seconds));
}

void TZEMForm::SelectIntegFuncItem(int item)
{
    const bool ampere = item != 0;
    {
        const QSignalBlocker quiet(measure.IntegFuncGroup);
        (ampere ? measure.IntegFuncAmpere : measure.IntegFuncWatt)->setChecked(true);
    }
    measure.IntegDisplay->setText(ampere ? QStringLiteral("q") : QStringLiteral("WP"));
    measure.IntegDisplay1->setText(ampere ? QStringLiteral("q+") : QStringLiteral("WP+"));
    measure.IntegDisplay2->setText(ampere ? QStringLiteral("q-") : QStringLiteral("WP-"));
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
