// Measurement log files of a run: the logging timer that counts seconds and writes records, the run's
// folder and names, and the list log, integrator log, waveform file, harmonics file and chart bitmaps.
// Every file is opened for each write and closed at once, so each record is on disk when written.

#include "app/platform.h"
#include "app/zemform.h"
#include "files/log_format.h"

#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

constexpr int kFileRecords = 36000; // records in one numbered file before the next one begins

std::tm LocalTm(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    std::tm tm{};
    tm.tm_year = d.year() - 1900;
    tm.tm_mon = d.month() - 1;
    tm.tm_mday = d.day();
    tm.tm_hour = t.hour();
    tm.tm_min = t.minute();
    tm.tm_sec = t.second();
    return tm;
}

enum class LogWrite { Done, Failed, Exists };

// Writes text to path, opened up to three times: appended, or into a new file that must not exist
// yet (a log never truncates a file, its own or an earlier run's). A write that does not go out
// whole (a full disk) is taken back, so no cut line stays in the file. why says what failed.
LogWrite WriteLogText(const std::string &path, const std::string &text, bool create, QString &why)
{
    QFile file(QString::fromStdString(path));
    // Unbuffered: a write that falls short says so at once, and the file can be cut back.
    const QIODevice::OpenMode mode =
        QIODevice::Unbuffered
        | (create ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly | QIODevice::Append);
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        open = file.open(mode);
        if (!open && create && file.exists())
            return LogWrite::Exists;
    }
    if (!open) {
        why = file.errorString();
        return LogWrite::Failed;
    }
    const qint64 start = file.size();
    const auto size = static_cast<qint64>(text.size());
    const bool whole = file.write(text.data(), size) == size && file.flush();
    if (!whole) {
        why = file.errorString();
        (void)file.resize(start);
    }
    file.close();
    return whole ? LogWrite::Done : LogWrite::Failed;
}

std::string Text(const QLineEdit *edit)
{
    return edit->text().toStdString();
}

} // namespace

// ---- names and heads ---------------------------------------------------------------------------------

void TZEMForm::WarnLogWrite(bool integratorSide, const std::string &path, const QString &why)
{
    // A log that cannot be written is reported once per run; the run goes on and tries every record.
    bool &warned = integratorSide ? logs.IntegLogWarned : logs.ListLogWarned;
    if (warned)
        return;
    warned = true;
    ShowWarning(
        QStringLiteral("File write Error !\n%1\n%2").arg(QDir::toNativeSeparators(QString::fromStdString(path)), why));
}

bool TZEMForm::AppendLog(bool integratorSide, const std::string &path, const std::string &text)
{
    QString why;
    if (WriteLogText(path, text, false, why) == LogWrite::Done)
        return true;
    WarnLogWrite(integratorSide, path, why);
    return false;
}

bool TZEMForm::CreateLogFile(bool integratorSide, std::string &path, int *fileNo,
                             const std::function<std::string(const std::string &)> &headOf)
{
    // A numbered log whose name is taken moves on to the next free number (its head names the file
    // it is in); any other file is never written over.
    for (int tries = 0; tries < 1000; ++tries) {
        QString why;
        switch (WriteLogText(path, headOf(path), true, why)) {
        case LogWrite::Done:
            return true;
        case LogWrite::Failed:
            WarnLogWrite(integratorSide, path, why);
            return false;
        case LogWrite::Exists:
            if (!fileNo) {
                WarnLogWrite(integratorSide, path, QStringLiteral("The file exists already."));
                return false;
            }
            *fileNo = zem::LogFileNumberOf(path) + 1;
            path = zem::NextNumberedLogPath(path, *fileNo);
            break;
        }
    }
    return false;
}

void TZEMForm::BuildLogNames(bool integratorSide)
{
    // Both sides of one run share its folder: a side joins the folder of the other side's live run
    // when it has no file there yet. Otherwise the run gets a folder of its own, stamped with the
    // first second from now that names no folder yet, so an earlier run's files are never reused.
    const bool otherLive =
        integratorSide ? logs.ListLogTarget != 0 && logs.ListLogNamed : logs.IntegLogActive && logs.IntegLogNamed;
    const auto sideTaken = [&](const zem::LogNames &n) {
        return integratorSide ? QFileInfo::exists(QString::fromStdString(n.integLog))
                              : QFileInfo::exists(QString::fromStdString(n.listLog))
                                    || QFileInfo::exists(QString::fromStdString(n.waveLog));
    };
    zem::LogNames names;
    bool shared = false;
    if (otherLive) {
        names = zem::BuildLogNameSet(folders.MeasResultFolder, logs.LogRunName, logs.LogRunStamp, 1, 1);
        shared = !sideTaken(names);
    }
    if (!shared) {
        // The name becomes part of every path of the run. The entry refuses separators and the
        // characters Windows forbids, but whatever still slips through (a pasted control character,
        // a name of dots) must not put files anywhere but in the run's own folder below MeasResult.
        std::string name = Text(measure.LogFileNameEdit);
        if (!zem::SafeLogName(name))
            name = "Temp";
        const QDateTime built = platform_.currentDateTime();
        for (int second = 0; second < 3600; ++second) {
            logs.LogRunStamp = LocalTm(built.addSecs(second));
            names = zem::BuildLogNameSet(folders.MeasResultFolder, name, logs.LogRunStamp, 1, 1);
            if (!QFileInfo::exists(QString::fromStdString(names.folder)))
                break;
        }
        logs.LogRunName = name;
        if (!QDir().mkpath(QString::fromStdString(names.folder)))
            WarnLogWrite(integratorSide, names.folder, QStringLiteral("The folder cannot be made."));
    }
    logs.LogName = logs.LogRunName;
    if (integratorSide) {
        logs.IntegLogFileNo = 1;
        logs.IntegLogFile = names.integLog;
        logs.IntegLogNamed = true;
        return;
    }
    logs.ListLogFileNo = 1;
    logs.ListLogFile = names.listLog;
    logs.WaveLogFile = names.waveLog;
    logs.HarmLogFile = names.harmLog;
    logs.WaveVoltBmpFile = names.waveVoltBmp;
    logs.WaveCurrBmpFile = names.waveCurrBmp;
    logs.HarmVoltBmpFile = names.harmVoltBmp;
    logs.HarmCurrBmpFile = names.harmCurrBmp;
    logs.ListLogNamed = true;
}

namespace {
zem::LogHeadInfo HeadInfo(TZEMForm &form, const std::string &path)
{
    return {LocalTm(form.platform().currentDateTime()),
            QDir::toNativeSeparators(QString::fromStdString(path)).toStdString(), form.SoftwareVersionText,
            form.ExeDateText};
}
} // namespace

bool TZEMForm::CreateListLog(std::string &path)
{
    std::vector<std::string> columns;
    for (int row = 1; row <= list.ListItemCount; ++row)
        columns.push_back(ListCell(row, 1).toStdString() + '_' + std::to_string(row));
    return CreateLogFile(false, path, &logs.ListLogFileNo,
                         [&](const std::string &p) { return zem::ListLogHead(HeadInfo(*this, p), columns); });
}

bool TZEMForm::CreateIntegLog(std::string &path)
{
    zem::IntegLogSetup setup;
    setup.standard = measure.IntegModeStandard->isChecked();
    setup.ampere = measure.IntegFuncAmpere->isChecked();
    setup.setTime = Text(measure.IntegSetTimeHHEdit) + ':' + Text(measure.IntegSetTimeMMEdit) + ':'
                    + Text(measure.IntegSetTimeSSEdit);
    return CreateLogFile(true, path, &logs.IntegLogFileNo,
                         [&](const std::string &p) { return zem::IntegLogHead(HeadInfo(*this, p), setup); });
}

bool TZEMForm::CreateWaveLog(const std::string &path)
{
    std::string target = path;
    return CreateLogFile(false, target, nullptr,
                         [&](const std::string &p) { return zem::WaveLogHead(HeadInfo(*this, p)); });
}

bool TZEMForm::CreateHarmLog(const std::string &path)
{
    const zem::HarmEdits edits{Text(measure.HarmPFEdit), Text(measure.HarmFreqVEdit), Text(measure.HarmTHDVEdit),
                               Text(measure.HarmFreqIEdit), Text(measure.HarmTHDIEdit)};
    std::string target = path;
    return CreateLogFile(false, target, nullptr,
                         [&](const std::string &p) { return zem::HarmLogHead(HeadInfo(*this, p), edits); });
}

// ---- records -----------------------------------------------------------------------------------------

namespace {
std::string RecordTime(TZEMForm &form, const std::string &tickTime)
{
    if (const std::optional<std::tm> tick = zem::ReadTickTime(tickTime))
        return zem::RecordTimeText(*tick);
    return zem::RecordTimeText(LocalTm(form.platform().currentDateTime()));
}
} // namespace

void TZEMForm::WriteListRecord()
{
    if (logs.ListLogFileRecords >= kFileRecords) {
        WriteLogEnd(false);
        logs.ListLogFileRecords = 0;
        // The number follows the path, whatever the number was when the names were made.
        logs.ListLogFileNo = zem::LogFileNumberOf(logs.ListLogFile) + 1;
        logs.ListLogFile = zem::NextNumberedLogPath(logs.ListLogFile, logs.ListLogFileNo);
        CreateListLog(logs.ListLogFile);
    }
    std::vector<std::string> readings;
    for (int row = 1; row <= list.ListItemCount; ++row)
        readings.push_back(ListCell(row, 2).toStdString());
    const std::string record =
        zem::LogRecord(logs.ListLogRecordNo + 1, readings, RecordTime(*this, logs.ListLogTickTime));
    // A record that did not reach the file keeps its number for the next one.
    if (!AppendLog(false, logs.ListLogFile, record))
        return;
    ++logs.ListLogRecordNo;
    ++logs.ListLogFileRecords;
}

void TZEMForm::WriteIntegRecord()
{
    if (logs.IntegLogFileRecords >= kFileRecords) {
        WriteLogEnd(true);
        logs.IntegLogFileRecords = 0;
        logs.IntegLogFileNo = zem::LogFileNumberOf(logs.IntegLogFile) + 1;
        logs.IntegLogFile = zem::NextNumberedLogPath(logs.IntegLogFile, logs.IntegLogFileNo);
        CreateIntegLog(logs.IntegLogFile);
    }
    std::vector<std::string> readings;
    for (std::size_t f = 20; f <= 25; ++f)
        readings.push_back(tracking.MeasText[f]);
    const std::string record =
        zem::LogRecord(logs.IntegLogRecordNo + 1, readings, RecordTime(*this, logs.IntegLogTickTime));
    if (!AppendLog(true, logs.IntegLogFile, record))
        return;
    ++logs.IntegLogRecordNo;
    ++logs.IntegLogFileRecords;
}

void TZEMForm::WriteWaveData()
{
    AppendLog(
        false, logs.WaveLogFile,
        zem::WaveLogData(graphs.WaveVolt.data(), graphs.WaveCurr.data(), graphs.ChartVoltUnit, graphs.ChartCurrUnit));
}

void TZEMForm::WriteHarmData()
{
    std::vector<zem::HarmRowCells> orders;
    for (int n = 1; n <= zem::kHarmonicOrders; ++n)
        orders.push_back({HarmonicsCell(n + 1, 1).toStdString(), HarmonicsCell(n + 1, 2).toStdString(),
                          HarmonicsCell(n + 1, 3).toStdString(), HarmonicsCell(n + 1, 4).toStdString()});
    AppendLog(false, logs.HarmLogFile, zem::HarmLogData(orders));
}

void TZEMForm::SaveChartBitmaps()
{
    const std::pair<QChartView *, const std::string *> charts[] = {
        {measure.VoltChart, &logs.WaveVoltBmpFile},
        {measure.CurrentChart, &logs.WaveCurrBmpFile},
        {measure.HarmonicsVChart, &logs.HarmVoltBmpFile},
        {measure.HarmonicsIChart, &logs.HarmCurrBmpFile},
    };
    for (const auto &[view, path] : charts) {
        // A bitmap of an earlier run is never written over.
        const QString file = QString::fromStdString(*path);
        if (QFileInfo::exists(file))
            WarnLogWrite(false, *path, QStringLiteral("The file exists already."));
        else if (!view->grab().toImage().save(file, "BMP"))
            WarnLogWrite(false, *path, QStringLiteral("The bitmap cannot be written."));
    }
}

void TZEMForm::WriteLogEnd(bool integratorSide)
{
    // Only a file this run made takes its END.
    if (integratorSide) {
        if (logs.IntegLogActive && !logs.IntegLogNewFile)
            AppendLog(true, logs.IntegLogFile, zem::LogEndMarker());
        return;
    }
    const std::string *file = logs.ListLogTarget == 1   ? &logs.ListLogFile
                              : logs.ListLogTarget == 2 ? &logs.WaveLogFile
                              : logs.ListLogTarget == 3 ? &logs.HarmLogFile
                                                        : nullptr;
    if (file && !(logs.ListLogTarget == 1 && logs.ListLogNewFile))
        AppendLog(false, *file, zem::LogEndMarker());
}

void TZEMForm::WriteLogOffLine()
{
    // Only a log whose file exists is marked: a run cut before its first record has no file of its
    // own, and the name left from the run before must not get this run's markers. The marked log is
    // finished; nothing more goes into it.
    const std::string markers = zem::LogOffLineMarker() + zem::LogEndMarker();
    if (logs.IntegLogActive) {
        if (!logs.IntegLogNewFile)
            AppendLog(true, logs.IntegLogFile, markers);
        logs.IntegLogActive = false;
        logs.IntegLogEnded = false;
    }
    if (logs.ListLogTarget == 1) {
        if (!logs.ListLogNewFile)
            AppendLog(false, logs.ListLogFile, markers);
        logs.ListLogTarget = 0;
        logs.ListLogEnded = false;
    }
}

// ---- the logging timer -------------------------------------------------------------------------------

namespace {
// The tick's time as text; false when it does not read back after four tries.
bool TakeTickTime(TZEMForm &form, std::string &tickTime)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        tickTime = zem::TickTimeText(LocalTm(form.platform().currentDateTime()));
        if (zem::ReadTickTime(tickTime))
            return true;
    }
    return false;
}
} // namespace

void TZEMForm::CountLogSeconds(bool integratorSide)
{
    std::string &tick = integratorSide ? logs.IntegLogTickTime : logs.ListLogTickTime;
    const std::string &prev = integratorSide ? logs.IntegLogPrevTime : logs.ListLogPrevTime;
    int &gap = integratorSide ? logs.IntegLogGap : logs.ListLogGap;
    int &seconds = integratorSide ? logs.IntegLogSeconds : logs.ListLogSeconds;

    bool waited = false;
    if (zem::TickSecondsBetween(tick, prev) == 0) {
        // Two ticks in one second count that second once: wait for the next one. A clock that
        // stands still for two seconds is taken as having moved on.
        for (int step = 0; step < 200 && zem::TickSecondsBetween(tick, prev) == 0; ++step) {
            platform_.sleep(10);
            tick = zem::TickTimeText(LocalTm(platform_.currentDateTime()));
        }
        waited = true;
    }
    const zem::SecondsStep step = zem::CountLogSecondsStep(tick, prev, waited);
    gap = step.gap;
    seconds += step.add;
}

void TZEMForm::LogTimerTimer()
{
    // The first tick of each log only arms it.
    if (cycle.Measuring && logs.ListLogTarget == 1 && logs.ListLogArmed != 1) {
        logs.ListLogArmed = 1;
        return;
    }
    if (cycle.IntegRunning && logs.IntegLogActive && logs.IntegLogArmed != 1) {
        logs.IntegLogArmed = 1;
        return;
    }
    // No reading yet to start the list log with.
    if (cycle.Measuring && logs.ListLogTarget == 1 && logs.ListLogNewFile && ListCell(1, 2).isEmpty())
        return;

    if (logs.ListLogEnded && logs.ListLogNewFile && ListCell(1, 2).isEmpty()) {
        // Stopped before the first reading: the run has nothing to keep and makes no file.
        logs.ListLogTarget = 0;
        logs.ListLogEnded = false;
        logs.ListLogNewFile = false;
    }
    if ((cycle.Measuring && logs.ListLogTarget == 1) || logs.ListLogEnded) {
        if (!TakeTickTime(*this, logs.ListLogTickTime))
            return;
        if (logs.ListLogHasPrev)
            CountLogSeconds(false);
        logs.ListLogHasPrev = true;
        logs.ListLogPrevTime = logs.ListLogTickTime;
        if (logs.ListLogSeconds >= logs.LogInterval || logs.ListLogNewFile || logs.ListLogEnded) {
            logs.ListLogSeconds = 0;
            if (logs.ListLogNewFile) {
                if (!logs.ListLogNamed)
                    BuildLogNames(false);
                // A log that could not be made is tried again with the next record.
                if (CreateListLog(logs.ListLogFile))
                    logs.ListLogNewFile = false;
            }
            if (!logs.ListLogNewFile)
                WriteListRecord();
        }
        if (logs.ListLogEnded) {
            // The end of a measurement: close the log and keep the last waveform, harmonics table
            // and charts beside it.
            WriteLogEnd(false);
            logs.ListLogTarget = 2;
            if (CreateWaveLog(logs.WaveLogFile)) {
                WriteWaveData();
                WriteLogEnd(false);
            }
            logs.ListLogTarget = 3;
            if (CreateHarmLog(logs.HarmLogFile)) {
                WriteHarmData();
                WriteLogEnd(false);
            }
            SaveChartBitmaps();
            logs.ListLogTarget = 0;
            logs.ListLogEnded = false;
        }
    }

    if ((cycle.IntegRunning && logs.IntegLogActive) || logs.IntegLogEnded) {
        if (!TakeTickTime(*this, logs.IntegLogTickTime))
            return;
        if (logs.IntegLogHasPrev)
            CountLogSeconds(true);
        logs.IntegLogHasPrev = true;
        logs.IntegLogPrevTime = logs.IntegLogTickTime;
        if (logs.IntegLogSeconds >= logs.LogInterval || logs.IntegLogNewFile || logs.IntegLogEnded) {
            logs.IntegLogSeconds = 0;
            // The meter's first readings of a run are not yet its integration.
            if (cycle.IntegRunTicks < 3)
                return;
            if (logs.IntegLogNewFile) {
                if (!logs.IntegLogNamed)
                    BuildLogNames(true);
                if (CreateIntegLog(logs.IntegLogFile))
                    logs.IntegLogNewFile = false;
            }
            if (!logs.IntegLogNewFile)
                WriteIntegRecord();
            if (logs.IntegLogEnded) {
                // A timed run that ran out is finished now; one stopped by hand is closed at its
                // reset. A finished log takes nothing more, not even the reset's END.
                if (measure.IntegModeStandard->isChecked()
                    && measure.IntegStateLab->text() == QLatin1String("Timeout")) {
                    WriteLogEnd(true);
                    logs.IntegLogActive = false;
                }
                logs.IntegLogEnded = false;
            }
        }
    }

    if (logs.LogStopAfterFinal)
        LogTimer->stop();
}
