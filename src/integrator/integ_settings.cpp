// The integrator's settings on the Integrator tab: mode, function and the set time of a timed run.
// Each is sent when the user changes it and read back until the meter confirms it, like every
// setting of the meter; what the meter is known to have is not sent again.

#include "app/platform.h"
#include "app/zemform.h"
#include "config/status_lamp.h"
#include "integrator/integ_rules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

using zem::SetTimeField;

constexpr SetTimeField kFields[] = {SetTimeField::Hours, SetTimeField::Minutes, SetTimeField::Seconds};

QLineEdit *SetTimeEdit(TZEMForm &form, SetTimeField field)
{
    switch (field) {
    case SetTimeField::Hours:
        return form.measure.IntegSetTimeHHEdit;
    case SetTimeField::Minutes:
        return form.measure.IntegSetTimeMMEdit;
    default:
        return form.measure.IntegSetTimeSSEdit;
    }
}

bool StandardMode(const TZEMForm &form)
{
    return form.measure.IntegModeStandard->isChecked();
}

// The focus goes back into an edit the window rejected; the edit the focus leaves then was not left
// by the user, so its own check does not run.
void Refocus(TZEMForm &form, QLineEdit *edit)
{
    form.IntegSetTimeRefocus = true;
    edit->setFocus();
    form.IntegSetTimeRefocus = false;
}

// The three set times when all of them are ones the meter takes.
bool AcceptedSetTime(TZEMForm &form, int (&values)[3])
{
    for (int i = 0; i < 3; ++i)
        if (!zem::SetTimeValue(SetTimeEdit(form, kFields[i])->text().toStdString(), values[i])
            || !zem::SetTimeInRange(kFields[i], values[i]))
            return false;
    return true;
}

// A set-time edit left (leaving) or confirmed with Enter.
void SetTimeEntry(TZEMForm &form, SetTimeField field, bool leaving)
{
    QLineEdit *edit = SetTimeEdit(form, field);
    const std::string text = edit->text().toStdString();
    if (text.empty())
        return;
    int value = 0;
    if (!zem::SetTimeValue(text, value) || !zem::SetTimeInRange(field, value)) {
        form.platform().showWarning(form.isVisible() ? &form : nullptr, form.WarningCaption,
                                    QString::fromStdString(zem::SetTimeRangeWarning(field)));
        Refocus(form, edit);
        if (leaving)
            form.EntryRejected = true;
        return;
    }
    if (leaving)
        form.EntryRejected = false;
    // The range warning's timer stays off the link while the timer setting is exchanged.
    const bool suspend = !leaving || form.ui.ZEMPage->currentIndex() == TZEMForm::PageMeasure;
    if (suspend)
        form.WarnTimerSuspended = true;
    form.SetIntegTimer();
    if (form.link.RetryCount > 2) {
        form.ReportOffLine();
        return;
    }
    if (suspend)
        form.WarnTimerSuspended = false;
    if (!leaving)
        form.measure.MeasureIntegratorPanel->setFocus();
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A setting of the integrator: sent when it differs from what the meter is known to have, which is
// taken over before sending. True when the meter confirmed it.
bool SetAndVerify(TZEMForm &form, const std::string &command, const std::string &argument, int value, int &known)
{
    form.link.RetryCount = 0;
    if (value == known)
        return false;
    known = value;
    return form.ExchangeSetting(command + ' ' + argument, command + '?',
                                [&](const std::string &reply) { return reply == argument; });
}

} // namespace

void TZEMForm::SetIntegMode()
{
    const int item = StandardMode(*this) ? 1 : 0;
    if (!SetAndVerify(*this, ":INTEGRATE:MODE", zem::IntegModeArgument(item), item, settings.KnownIntegMode))
        return;
    // Only a timed run has a set time.
    measure.IntegSetTimeBox->setEnabled(item == 1);
    measure.IntegSetTimeBox->repaint();
}

void TZEMForm::SetIntegFunction()
{
    const int item = measure.IntegFuncAmpere->isChecked() ? 1 : 0;
    if (SetAndVerify(*this, ":INTEGRATE:FUNCTION", zem::IntegFunctionArgument(item), item, settings.KnownIntegFunction))
        ShowIntegValueNames(item);
}

void TZEMForm::SetIntegTimer()
{
    link.RetryCount = 0;
    // A set time the meter would refuse is not sent: its edit has already said why.
    int hms[3] = {};
    if (!AcceptedSetTime(*this, hms))
        return;
    const std::uint32_t seconds = zem::IntegSetTimeSeconds(hms[0], hms[1], hms[2]);
    if (SetAndVerify(*this, ":INTEGRATE:TIMER", zem::IntegTimerArgument(hms[0], hms[1], hms[2]),
                     static_cast<int>(seconds), settings.KnownIntegTime))
        IntegSetSeconds = seconds;
}

bool TZEMForm::CheckIntegSetTime()
{
    // Only a timed run uses the set time; in Manual mode its edits are locked and cannot be put right.
    if (!StandardMode(*this))
        return true;
    for (const SetTimeField field : kFields) {
        QLineEdit *edit = SetTimeEdit(*this, field);
        int value = 0;
        // An empty edit holds no time either: the refused Start says which edit and why.
        if (!zem::SetTimeValue(edit->text().toStdString(), value) || !zem::SetTimeInRange(field, value)) {
            ShowWarning(QString::fromStdString(zem::SetTimeRangeWarning(field)));
            Refocus(*this, edit);
            return false;
        }
    }
    return true;
}

void TZEMForm::IntegModeClick()
{
    WarnTimerSuspended = true;
    SetIntegMode();
    if (link.RetryCount <= 2 && StandardMode(*this))
        SetIntegTimer();
    if (link.RetryCount > 2) {
        ReportOffLine();
        return;
    }
    measure.MeasureIntegratorPanel->setFocus();
    WarnTimerSuspended = false;
}

bool TZEMForm::SendIntegSettings()
{
    // What the tab shows is what the meter integrates: each setting goes out when the meter is known
    // to hold another. A timed run's set time goes with its mode.
    SetIntegMode();
    if (link.RetryCount <= 2)
        SetIntegFunction();
    if (link.RetryCount <= 2 && StandardMode(*this))
        SetIntegTimer();
    return link.RetryCount <= 2;
}

void TZEMForm::IntegFuncClick()
{
    WarnTimerSuspended = true;
    SetIntegFunction();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    measure.MeasureIntegratorPanel->setFocus();
    WarnTimerSuspended = false;
}

void TZEMForm::IntegSetTimeHHEditExit()
{
    SetTimeEntry(*this, SetTimeField::Hours, true);
}
void TZEMForm::IntegSetTimeMMEditExit()
{
    SetTimeEntry(*this, SetTimeField::Minutes, true);
}
void TZEMForm::IntegSetTimeSSEditExit()
{
    SetTimeEntry(*this, SetTimeField::Seconds, true);
}

bool TZEMForm::IntegSetTimeHHEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    SetTimeEntry(*this, SetTimeField::Hours, false);
    return true;
}

bool TZEMForm::IntegSetTimeMMEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    SetTimeEntry(*this, SetTimeField::Minutes, false);
    return true;
}

bool TZEMForm::IntegSetTimeSSEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    SetTimeEntry(*this, SetTimeField::Seconds, false);
    return true;
}

bool TZEMForm::IntegSetTimeEditEvent(QObject *watched, QEvent *event)
{
    const int index = watched == measure.IntegSetTimeHHEdit   ? 0
                      : watched == measure.IntegSetTimeMMEdit ? 1
                      : watched == measure.IntegSetTimeSSEdit ? 2
                                                              : -1;
    if (index < 0)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return index == 0   ? IntegSetTimeHHEditKeyDown(key)
               : index == 1 ? IntegSetTimeMMEditKeyDown(key)
                            : IntegSetTimeSSEditKeyDown(key);
    }
    if (event->type() != QEvent::FocusOut)
        return false;
    // Neither a box the window opens, nor the tab being locked, nor the focus going back into a
    // rejected edit is the user leaving the entry.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || IntegSetTimeRefocus
        || !static_cast<QWidget *>(watched)->isEnabled())
        return false;
    if (index == 0)
        IntegSetTimeHHEditExit();
    else if (index == 1)
        IntegSetTimeMMEditExit();
    else
        IntegSetTimeSSEditExit();
    return false;
}

void TZEMForm::SetIntegSettingsLocked(bool locked)
{
    measure.IntegFunc->setEnabled(!locked);
    measure.IntegMode->setEnabled(!locked);
    // The set time of a timed run is locked with them; a manual run has none to change.
    if (StandardMode(*this))
        measure.IntegSetTimeBox->setEnabled(!locked);
}

void TZEMForm::SelectIntegModeItem(int item)
{
    {
        const QSignalBlocker quiet(measure.IntegModeGroup);
        // A mode the meter reports that the tab has no choice for selects neither.
        measure.IntegModeGroup->setExclusive(false);
        measure.IntegModeManual->setChecked(item == 0);
        measure.IntegModeStandard->setChecked(item == 1);
        measure.IntegModeGroup->setExclusive(true);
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
    {
        const QSignalBlocker quiet(measure.IntegFuncGroup);
        (item != 0 ? measure.IntegFuncAmpere : measure.IntegFuncWatt)->setChecked(true);
    }
    ShowIntegValueNames(item);
}

void TZEMForm::ShowIntegValueNames(int item)
{
    const auto names = zem::IntegValueNames(item != 0);
    QLabel *labels[] = {measure.IntegDisplay, measure.IntegDisplay1, measure.IntegDisplay2};
    for (int i = 0; i < 3; ++i)
        labels[i]->setText(QString::fromLatin1(names[static_cast<std::size_t>(i)].data(),
                                               static_cast<qsizetype>(names[static_cast<std::size_t>(i)].size())));
}

void TZEMForm::ShowIntegStatus()
{
    SetLamp(measure.MeasIntegStatusLab, cycle.IntegRunning || cycle.IntegStopped ? "red" : "grey");
}

void TZEMForm::BuildIntegratorControls()
{
    // The set times are whole numbers: the edits take digits only.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (const SetTimeField field : kFields) {
        QLineEdit *edit = SetTimeEdit(*this, field);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        edit->installEventFilter(this);
    }
    for (QLCDNumber *number : {measure.IntegTestTimeHH, measure.IntegTestTimeMM, measure.IntegTestTimeSS})
        number->display(QStringLiteral("00"));
    // A manual run, as the tab starts, has no set time.
    measure.IntegSetTimeBox->setEnabled(false);
    SetIntegButtons("Reset");
}

void TZEMForm::WireIntegratorHandlers()
{
    connect(measure.IntegModeGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool checked) {
        if (checked)
            IntegModeClick();
    });
    connect(measure.IntegFuncGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool checked) {
        if (checked)
            IntegFuncClick();
    });
    connect(measure.IntegStartBtn, &QPushButton::clicked, this, [this] { IntegStartBtnClick(); });
    connect(measure.IntegStopBtn, &QPushButton::clicked, this, [this] { IntegStopBtnClick(); });
    connect(measure.IntegResetBtn, &QPushButton::clicked, this, [this] { IntegResetBtnClick(); });
}
