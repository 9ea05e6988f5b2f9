// The "Log Data" group: the tick box, the name and interval entries and their checks, and the run
// boundaries the polling cycle and the integrator tell the logging about.

#include "app/form_hook.h"
#include "app/zemform.h"
#include "files/log_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>

namespace {

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A name the files of a run may carry. The Windows separator "\" is refused as well: it would put
// the files into another folder.
bool LogNameAccepted(const QString &text)
{
    const std::string name = text.toStdString();
    for (const char c : name)
        if (zem::ForbiddenLogNameChar(c))
            return false;
    return true;
}

// An interval the timer can count: 1 to 3600 seconds.
bool LogTimeAccepted(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 && value <= 3600;
}

const QString kLogNameWarning = QStringLiteral(" ''Log File Name'' Error! ");
const QString kLogTimeWarning = QStringLiteral(" ''Log Time'' over  range!  1 <= LogTime  <= 3600 !");

// Key presses, Enter and leaving of the two entries.
class LogEntryFilter : public FormEventHook {
public:
    explicit LogEntryFilter(TZEMForm &form) : FormEventHook(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool name = watched == form_.measure.LogFileNameEdit;
        if (!name && watched != form_.measure.LogTimeEdit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (name ? form_.LogFileNameEditKeyDown(key->key()) : form_.LogTimeEditKeyDown(key->key()))
                return true;
            return name && key->text().size() == 1 && form_.LogFileNameEditKeyPress(key->text().front());
        }
        if (event->type() == QEvent::FocusOut) {
            // Neither a box the window opens, nor the group being locked, nor the focus going back
            // into a rejected entry is the user leaving the entry.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || form_.logs.LogEntryRefocus
                || !static_cast<QWidget *>(watched)->isEnabled())
                return false;
            if (name)
                form_.LogFileNameEditExit();
            else
                form_.LogTimeEditExit();
        }
        return false;
    }
};

void Refocus(TZEMForm &form, QLineEdit *edit)
{
    form.logs.LogEntryRefocus = true;
    edit->setFocus();
    form.logs.LogEntryRefocus = false;
}

} // namespace

void TZEMForm::WireLogHandlers()
{
    connect(measure.LogCheck, &QCheckBox::toggled, this, [this] { LogCheckClick(); });
    connect(LogTimer, &QTimer::timeout, this, [this] { LogTimerTimer(); });
    // The interval entry takes digits only.
    measure.LogTimeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), measure.LogTimeEdit));
    auto *filter = new LogEntryFilter(*this);
    measure.LogFileNameEdit->installEventFilter(filter);
    measure.LogTimeEdit->installEventFilter(filter);
}

void TZEMForm::LogCheckClick()
{
    const bool on = measure.LogCheck->isChecked();
    measure.LogFileNameEdit->setEnabled(on);
    measure.LogTimeEdit->setEnabled(on);
}

bool TZEMForm::LogFileNameEditKeyPress(QChar character)
{
    if (character.unicode() >= 0x80 || !zem::ForbiddenLogNameChar(static_cast<char>(character.unicode())))
        return false;
    QApplication::beep();
    return true;
}

void TZEMForm::LogFileNameEditExit()
{
    if (LogNameAccepted(measure.LogFileNameEdit->text())) {
        EntryRejected = false;
        return;
    }
    ShowWarning(kLogNameWarning);
    Refocus(*this, measure.LogFileNameEdit);
    EntryRejected = true;
}

bool TZEMForm::LogFileNameEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    if (LogNameAccepted(measure.LogFileNameEdit->text())) {
        measure.LogGroupBox->setFocus();
    } else {
        ShowWarning(kLogNameWarning);
        Refocus(*this, measure.LogFileNameEdit);
    }
    return true;
}

void TZEMForm::LogTimeEditExit()
{
    const QString text = measure.LogTimeEdit->text();
    if (text.isEmpty())
        return;
    if (LogTimeAccepted(text)) {
        EntryRejected = false;
        return;
    }
    ShowWarning(kLogTimeWarning);
    Refocus(*this, measure.LogTimeEdit);
    EntryRejected = true;
}

bool TZEMForm::LogTimeEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    const QString text = measure.LogTimeEdit->text();
    if (text.isEmpty() || LogTimeAccepted(text)) {
        measure.LogGroupBox->setFocus();
    } else {
        ShowWarning(kLogTimeWarning);
        Refocus(*this, measure.LogTimeEdit);
    }
    return true;
}

bool TZEMForm::CheckLogEntries()
{
    // The Start buttons check both entries as if they had been left.
    LogFileNameEditExit();
    if (EntryRejected)
        return false;
    LogTimeEditExit();
    return !EntryRejected;
}

namespace {
// The interval the entry holds; an empty entry passes its check and logs every second.
int LogIntervalOf(const QLineEdit *edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok && value >= 1 && value <= 3600 ? value : 1;
}
} // namespace

bool TZEMForm::IntegLogNeedsTimer() const
{
    return logs.IntegLogActive && (cycle.IntegRunning || logs.IntegLogEnded || cycle.IntegLastReadingsDue());
}

void TZEMForm::StartListLog()
{
    logs.ListLogRecordNo = 0;
    logs.ListLogFileRecords = 0;
    logs.ListLogFileNo = 1;
    logs.ListLogNewFile = true;
    logs.ListLogEnded = false;
    logs.ListLogArmed = 0;
    logs.ListLogTarget = 1;
    logs.ListLogSeconds = 0;
    logs.ListLogTickTime.clear();
    logs.ListLogPrevTime.clear();
    logs.ListLogGap = 1;
    logs.ListLogHasPrev = false;
    // Every list run gets names of its own, made with its first file.
    logs.ListLogNamed = false;
    logs.ListLogWarned = false;
    // The interval is shared: a log the integrator writes keeps the one it began with.
    if (!IntegLogNeedsTimer())
        logs.LogInterval = LogIntervalOf(measure.LogTimeEdit);
    // This run needs the timer, whatever an earlier run's end asked of it.
    logs.LogStopAfterFinal = false;
    if (!LogTimer->isActive())
        LogTimer->start();
}

void TZEMForm::EndListLog()
{
    // Only a run that logs has a log to end.
    if (logs.ListLogTarget != 1)
        return;
    if (!IntegLogNeedsTimer())
        logs.LogStopAfterFinal = true;
    logs.ListLogEnded = true;
}

void TZEMForm::StartIntegLog()
{
    logs.IntegLogEnded = false;
    logs.LogStopAfterFinal = false;
    if (!LogTimer->isActive())
        LogTimer->start();
    // A resumed integration goes on with its log and numbering.
    if (cycle.IntegRunning || cycle.IntegStopped)
        return;
    if (logs.ListLogTarget == 0)
        logs.LogInterval = LogIntervalOf(measure.LogTimeEdit);
    if (!cycle.Measuring)
        logs.IntegLogNextFile = false;
    // A reset during this measurement moved on to the next numbered log: this integration begins
    // it. Any other integration gets names of its own, made with its first file.
    if (!logs.IntegLogNextFile) {
        logs.IntegLogNamed = false;
        logs.IntegLogFileNo = 1;
    }
    logs.IntegLogNextFile = false;
    logs.IntegLogNewFile = true;
    logs.IntegLogArmed = 0;
    logs.IntegLogRecordNo = 0;
    logs.IntegLogFileRecords = 0;
    logs.IntegLogActive = true;
    logs.IntegLogSeconds = 0;
    logs.IntegLogTickTime.clear();
    logs.IntegLogPrevTime.clear();
    logs.IntegLogGap = 1;
    logs.IntegLogHasPrev = false;
    logs.IntegLogWarned = false;
}

void TZEMForm::EndIntegLog()
{
    // Only a run that logs has a log to end.
    if (!logs.IntegLogActive)
        return;
    logs.IntegLogEnded = true;
    if (logs.ListLogTarget == 0)
        logs.LogStopAfterFinal = true;
}

void TZEMForm::ResetIntegLog(bool lastReadingsDue)
{
    if (!logs.IntegLogActive)
        return;
    // A run cut before its first record has no file to close.
    if (!logs.IntegLogNewFile) {
        // The last readings of a stopped run go in before END: their tick had not yet come, or the
        // reset came before they were all in.
        if (logs.IntegLogEnded || lastReadingsDue) {
            logs.IntegLogTickTime.clear();
            WriteIntegRecord();
        }
        WriteLogEnd(true);
    }
    logs.IntegLogActive = false;
    logs.IntegLogEnded = false;
    if (cycle.Measuring && logs.IntegLogNamed && !logs.IntegLogNewFile) {
        logs.IntegLogNextFile = true;
        logs.IntegLogFileNo = zem::LogFileNumberOf(logs.IntegLogFile) + 1;
        logs.IntegLogFile = zem::NextNumberedLogPath(logs.IntegLogFile, logs.IntegLogFileNo);
    }
    logs.IntegLogNewFile = false;
    // Nothing else logs: the timer has no more to do, and the next run starts it afresh.
    if (logs.ListLogTarget == 0) {
        LogTimer->stop();
        logs.LogStopAfterFinal = false;
    }
}

void TZEMForm::ResetLogsAndLoad()
{
    // Whatever the lost link cut off was closed with its markers; nothing of it goes on.
    LogTimer->stop();
    const int interval = logs.LogInterval;
    logs = LogState{};
    logs.LogInterval = interval;
    LoadParaPanel->hide();
    ui.ZEMPage->setEnabled(true);
}
