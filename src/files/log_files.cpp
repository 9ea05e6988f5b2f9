// Measurement log files of a run: the logging timer that counts seconds and writes records, the run's
// folder and names, and the list log, integrator log, waveform file, harmonics file and chart bitmaps.
// Every file is opened for each write and closed at once, so each record is on disk when written.

#include "app/platform.h"
#include "app/zemform.h"
#include "files/log_format.h"

#include <QChartView>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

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

// Opens path with mode, up to three times, writes text and closes it; false when no open succeeded,
// and then nothing is written.
bool WriteLogText(const std::string &path, const std::string &text, const char *mode)
{
    if (path.empty())
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::FILE *file = std::fopen(path.c_str(), mode);
        if (!file)
            continue;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return true;
    }
    return false;
}

bool AppendLogText(const std::string &path, const std::string &text)
{
    return WriteLogText(path, text, "a+");
}

std::string Text(const QLineEdit *edit)
{
    return edit->text().toStdString();
}

} // namespace

// ---- names and heads ---------------------------------------------------------------------------------

void TZEMForm::BuildLogNames()
{
    // The name becomes part of every path of the run. The entry refuses separators and the
    // characters Windows forbids, but whatever still slips through (a pasted control character, a
    // name of dots) must not put files anywhere but in the run's own folder below MeasResult.
    std::string name = Text(measure.LogFileNameEdit);
    if (!zem::SafeLogName(name))
        name = "Temp";
    logs.LogName = name;
    const zem::LogNames names = zem::BuildLogNameSet(
        folders.MeasResultFolder, name, LocalTm(platform_.currentDateTime()), logs.ListLogFileNo, logs.IntegLogFileNo);
    logs.ListLogFile = names.listLog;
    logs.IntegLogFile = names.integLog;
    logs.WaveLogFile = names.waveLog;
    logs.HarmLogFile = names.harmLog;
    logs.WaveVoltBmpFile = names.waveVoltBmp;
    logs.WaveCurrBmpFile = names.waveCurrBmp;
    logs.HarmVoltBmpFile = names.harmVoltBmp;
    logs.HarmCurrBmpFile = names.harmCurrBmp;
    const QString folder = QString::fromStdString(names.folder);
    if (!QDir(folder).exists())
        (void)QDir().mkpath(folder);
    logs.LogNamesBuilt = true;
}

namespace {
zem::LogHeadInfo HeadInfo(TZEMForm &form, const std::string &path)
{
    return {LocalTm(form.platform().currentDateTime()),
            QDir::toNativeSeparators(QString::fromStdString(path)).toStdString(), form.SoftwareVersionText,
            form.ExeDateText};
}
} // namespace

void TZEMForm::CreateListLog(const std::string &path)
{
    std::vector<std::string> columns;
    for (int row = 1; row <= list.ListItemCount; ++row)
        columns.push_back(ListCell(row, 1).toStdString() + '_' + std::to_string(row));
    WriteLogText(path, zem::ListLogHead(HeadInfo(*this, path), columns), "w+");
}

void TZEMForm::CreateIntegLog(const std::string &path)
{
    zem::IntegLogSetup setup;
    setup.standard = measure.IntegModeStandard->isChecked();
    setup.ampere = measure.IntegFuncAmpere->isChecked();
    setup.setTime = Text(measure.IntegSetTimeHHEdit) + ':' + Text(measure.IntegSetTimeMMEdit) + ':'
                    + Text(measure.IntegSetTimeSSEdit);
    WriteLogText(path, zem::IntegLogHead(HeadInfo(*this, path), setup), "w+");
}

void TZEMForm::CreateWaveLog(const std::string &path)
{
    WriteLogText(path, zem::WaveLogHead(HeadInfo(*this, path)), "w+");
}

void TZEMForm::CreateHarmLog(const std::string &path)
{
    const zem::HarmEdits edits{Text(measure.HarmPFEdit), Text(measure.HarmFreqVEdit), Text(measure.HarmTHDVEdit),
                               Text(measure.HarmFreqIEdit), Text(measure.HarmTHDIEdit)};
    WriteLogText(path, zem::HarmLogHead(HeadInfo(*this, path), edits), "w+");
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
        ++logs.ListLogFileNo;
        logs.ListLogFile = zem::NextNumberedLogPath(logs.ListLogFile, logs.ListLogFileNo);
        CreateListLog(logs.ListLogFile);
    }
    std::vector<std::string> readings;
    for (int row = 1; row <= list.ListItemCount; ++row)
        readings.push_back(ListCell(row, 2).toStdString());
    const std::string record =
        zem::LogRecord(logs.ListLogRecordNo + 1, readings, RecordTime(*this, logs.ListLogTickTime));
    if (!AppendLogText(logs.ListLogFile, record))
        return;
    ++logs.ListLogRecordNo;
    ++logs.ListLogFileRecords;
}

void TZEMForm::WriteIntegRecord()
{
    if (logs.IntegLogFileRecords >= kFileRecords) {
        WriteLogEnd(true);
        logs.IntegLogFileRecords = 0;
        ++logs.IntegLogFileNo;
        logs.IntegLogFile = zem::NextNumberedLogPath(logs.IntegLogFile, logs.IntegLogFileNo);
        CreateIntegLog(logs.IntegLogFile);
    }
    std::vector<std::string> readings;
    for (std::size_t f = 20; f <= 25; ++f)
        readings.push_back(tracking.MeasText[f]);
    const std::string record =
        zem::LogRecord(logs.IntegLogRecordNo + 1, readings, RecordTime(*this, logs.IntegLogTickTime));
    if (!AppendLogText(logs.IntegLogFile, record))
        return;
    ++logs.IntegLogRecordNo;
    ++logs.IntegLogFileRecords;
}

void TZEMForm::WriteWaveData()
{
    AppendLogText(logs.WaveLogFile, zem::WaveLogData(graphs.WaveVolt.data(), graphs.WaveCurr.data(),
                                                     graphs.ChartVoltUnit, graphs.ChartCurrUnit));
}

void TZEMForm::WriteHarmData()
{
    std::vector<zem::HarmRowCells> orders;
    for (int n = 1; n <= zem::kHarmonicOrders; ++n)
        orders.push_back({HarmonicsCell(n + 1, 1).toStdString(), HarmonicsCell(n + 1, 2).toStdString(),
                          HarmonicsCell(n + 1, 3).toStdString(), HarmonicsCell(n + 1, 4).toStdString()});
    AppendLogText(logs.HarmLogFile, zem::HarmLogData(orders));
}

void TZEMForm::SaveChartBitmaps()
{
    const std::pair<QChartView *, const std::string *> charts[] = {
        {measure.VoltChart, &logs.WaveVoltBmpFile},
        {measure.CurrentChart, &logs.WaveCurrBmpFile},
        {measure.HarmonicsVChart, &logs.HarmVoltBmpFile},
        {measure.HarmonicsIChart, &logs.HarmCurrBmpFile},
    };
    for (const auto &[view, path] : charts)
        (void)view->grab().toImage().save(QString::fromStdString(*path), "BMP");
}

void TZEMForm::WriteLogEnd(bool integratorSide)
{
    if (integratorSide) {
        if (logs.IntegLogActive)
            AppendLogText(logs.IntegLogFile, zem::LogEndMarker());
        return;
    }
    const std::string *file = logs.ListLogTarget == 1   ? &logs.ListLogFile
                              : logs.ListLogTarget == 2 ? &logs.WaveLogFile
                              : logs.ListLogTarget == 3 ? &logs.HarmLogFile
                                                        : nullptr;
    if (file)
        AppendLogText(*file, zem::LogEndMarker());
}

void TZEMForm::WriteLogOffLine()
{
    // Only a log whose file exists is marked: a run cut before its first record has no file of its
    // own, and the name left from the run before must not get this run's markers. The marked log is
    // finished; nothing more goes into it.
    const std::string markers = zem::LogOffLineMarker() + zem::LogEndMarker();
    if (logs.IntegLogActive) {
        if (!logs.IntegLogNewFile)
            AppendLogText(logs.IntegLogFile, markers);
        logs.IntegLogActive = false;
        logs.IntegLogEnded = false;
    }
    if (logs.ListLogTarget == 1) {
        if (!logs.ListLogNewFile)
            AppendLogText(logs.ListLogFile, markers);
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
                if (!logs.LogNamesBuilt)
                    BuildLogNames();
                CreateListLog(logs.ListLogFile);
                logs.ListLogNewFile = false;
            }
            WriteListRecord();
        }
        if (logs.ListLogEnded) {
            // The end of a measurement: close the log and keep the last waveform, harmonics table
            // and charts beside it.
            WriteLogEnd(false);
            logs.ListLogTarget = 2;
            CreateWaveLog(logs.WaveLogFile);
            WriteWaveData();
            WriteLogEnd(false);
            logs.ListLogTarget = 3;
            CreateHarmLog(logs.HarmLogFile);
            WriteHarmData();
            WriteLogEnd(false);
            SaveChartBitmaps();
            logs.ListLogTarget = 0;
            logs.ListLogEnded = false;
        }
    }

    if ((cycle.IntegRunning && logs.IntegLogActive) || logs.IntegLogEnded || logs.IntegLogNextFile) {
        if (!TakeTickTime(*this, logs.IntegLogTickTime))
            return;
        if (logs.IntegLogHasPrev)
            CountLogSeconds(true);
        logs.IntegLogHasPrev = true;
        logs.IntegLogPrevTime = logs.IntegLogTickTime;
        if (logs.IntegLogSeconds >= logs.LogInterval || logs.IntegLogNewFile || logs.IntegLogEnded
            || logs.IntegLogNextFile) {
            logs.IntegLogSeconds = 0;
            // The meter's first readings of a run are not yet its integration.
            if (cycle.IntegRunTicks < 3)
                return;
            if (logs.IntegLogNewFile) {
                if (!logs.LogNamesBuilt)
                    BuildLogNames();
                CreateIntegLog(logs.IntegLogFile);
                logs.IntegLogNewFile = false;
            }
            if (logs.IntegLogNextFile) {
                CreateIntegLog(logs.IntegLogFile);
                logs.IntegLogNextFile = false;
            }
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
