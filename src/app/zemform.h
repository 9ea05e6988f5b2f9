#pragma once
// The one main window of the program. It owns every control, the links to the meter and all program
// state; its member functions are defined in the source folder of the subsystem they belong to
// (app, link, measure, config, integrator, files, report, console).

#include "form_state.h"

#include "config/range_rules.h"
#include "config/range_table.h"
#include "files/setup_text.h"
#include "link/gpib_library.h"
#include "link/setup_record.h"
#include "link/transcript.h"
#include "link/tcp_client.h"
#include "measure/decode.h"
#include "measure/graph_state.h"
#include "measure/list_state.h"
#include "report/stability.h"
#include "report/supply_marks.h"
#include "report/test_rules.h"

#include "ui_ConnectionPanel.h"
#include "ui_LoadParaPanel.h"
#include "ui_MainFrame.h"
#include "ui_MeasurePage.h"
#include "ui_ReportTestSavePanel.h"
#include "ui_SetEnlargeItemPanel.h"
#include "ui_SysConfigPage.h"
#include "ui_TestPage.h"
#include "ui_TestReportPage.h"
#include "ui_VASkippingEditPanel.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class Platform;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateTime;
class QLineEdit;
class QPushButton;
class QPrinter;
class QProgressBar;
class TranscriptWindow;
class QToolButton;
class QPicture;
class RadioGroup;
class CheckGroup;
class QGroupBox;
class QLabel;
class QTimer;
class LinkSession;
class LinkThread;
class SerialPort;
class QBarSet;
class QLineSeries;
class QValueAxis;
class QChartView;
class QLineSeries;
class QTableWidget;
namespace zem {
enum class WaveBlock;
}

// One set of the setting controls: the System Configuration page's, or their copies on the Test
// Report page's "System" tab. ReportMode chooses the set the setting routines read; both sets share
// every handler.
struct SettingControls {
    QWidget *Panel = nullptr; // SysConfigPanel or TestReportConfigSysPanel: takes the focus after a setting
    RadioGroup *MeasMode = nullptr;
    QGroupBox *VoltCorrentRangeGroupBox = nullptr;
    RadioGroup *VoltRange = nullptr;
    RadioGroup *CurrentRange = nullptr;
    QCheckBox *VoltAutoCheckBox = nullptr;
    QCheckBox *CurrentAutoCheckBox = nullptr;
    RadioGroup *SyncSourceSetup = nullptr;
    RadioGroup *FilterSetup = nullptr;
    RadioGroup *AutoZeroSetup = nullptr;
    RadioGroup *CFSetup = nullptr;
    RadioGroup *THDSetup = nullptr;
    RadioGroup *AVGSetup = nullptr;
    RadioGroup *MaxHold = nullptr;
    RadioGroup *ShowLCDScreen = nullptr;
    QCheckBox *PTCheck = nullptr;
    QCheckBox *CTCheck = nullptr;
    QLineEdit *PTEdit = nullptr;
    QLineEdit *CTEdit = nullptr;
    QComboBox *DisplayPage = nullptr;
    QCheckBox *VAConfigCheckBox = nullptr;
    QPushButton *SkipEditBtn = nullptr;
};

// Where the two Default buttons' set-ups part: the System page switches the harmonics' THD off, the
// standby test takes it by IEC and shows its current range list again unless skipping hides it.
struct SettingDefaults {
    int Harmonics = 0; // THDSetup item
    bool RevealCurrentRange = false;
};

// The System Status area of the Measure page (Meas...) or its twin on the Test Report page
// (ReportMeas...). A confirmed setting and a range or warning reading always write both.
struct StatusLabels {
    QLabel *MeasModeStatusLab = nullptr;
    QLabel *CFStatusLab = nullptr;
    QLabel *AvgStatusLab = nullptr;
    QLabel *FilterStatusLab = nullptr;
    QLabel *PTStatusLab = nullptr;
    QLabel *CTStatusLab = nullptr;
    QLabel *MaxHoldStatusLab = nullptr;
    QLabel *PVStatusLab = nullptr;
    QLabel *PIStatusLab = nullptr;
    QGroupBox *VoltRangeGroupBox = nullptr;
    QLabel *VoltRangeLab = nullptr;
    QLabel *VoltRangeUnitLab = nullptr;
    QLabel *VoltRangeAutoLab = nullptr;
    QGroupBox *CurrentRangeGroupBox = nullptr;
    QLabel *CurrentRangeLab = nullptr;
    QLabel *CurrentRangeUnitLab = nullptr;
    QLabel *CurrentRangeAutoLab = nullptr;
};

// The parts of the four charts that each reply changes.
struct ChartParts {
    QLineSeries *VoltSeries = nullptr;
    QLineSeries *CurrentSeries = nullptr;
    QValueAxis *VoltAxis = nullptr; // the vertical axes
    QValueAxis *CurrentAxis = nullptr;
    QBarSet *HarmVoltBars = nullptr;
    QBarSet *HarmCurrBars = nullptr;
    QValueAxis *HarmVoltAxis = nullptr;
    QValueAxis *HarmCurrAxis = nullptr;
};

class TZEMForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZEMForm(Platform &platform, QWidget *parent = nullptr);
    ~TZEMForm() override;

    Platform &platform() { return platform_; }

    // ---- application shell -------------------------------------------------------------------------
    void InitMainWindow();
    void ReadExeDate();
    void ResetConnectionState();
    void UpdateStatusBar();
    void ZEMPageChange(int index);
    QString statusText() const;
    void setStatusText(const QString &text);

    // ---- link ----------------------------------------------------------------------------------------
    void SendCommand(const std::string &command);
    std::string ReadResponse();
    void SetBaudIndex(int index);
    bool OpenSerialPort(int n);
    void OpenGpibDevice(int address);
    void GpibSetupFailed(int device, const std::string &message);
    void ZEMComDsr();
    void IdLANConnected();
    void IdLANDisconnected();
    // Connects the LAN link to host within the connect time-out; true when connected.
    bool ConnectLan(const std::string &host);
    void GoOffLine();
    void ReportOffLine();
    // Ends a set-and-verify loop: callers read RetryCount 3 or more as a lost link, so it says what
    // the last reply said, not how many repeats it took to get it.
    void SettleRetryCount(bool lastReplyRight);

    // ---- connection dialog, handshake, closing --------------------------------------------------------
    void SerialPortClick();
    bool ConnectionPanelKeyDown(int key);
    void IOType_RGClick(int index);
    void SetComPortChange();
    void BaudRateChange();
    void GPIBAddressChange();
    void LANIPAddressEditEnter();
    void SetComPortCancelBtnClick();
    // What the system says of the device behind each COM number: beside the number in the list, and
    // in full for the chosen one in a panel below the dialog, with the USB serial adapters plugged in.
    void BuildPortInfoPanel();
    void RefreshComPorts();
    void ShowComPortDetails();
    bool CheckIpAddress(const std::string &text);
    void SetConnectionOkBtnClick();
    // The handshake runs on the link thread in steps, each answered on the window thread; the window
    // keeps answering, shows the steps and can cancel.
    void BeginHandshake();
    void RunHandshakeStep(int step, std::function<void()> job, std::function<void()> answered);
    void HandshakeIdentify();
    void HandshakeReadSetup();
    void HandshakeSendList();
    void HandshakeReadCalibration();
    void FinishHandshake();
    void EndHandshake();
    void ConnectCancelBtnClick();
    bool Handshaking = false;
    bool HandshakeCancelRequested = false;
    unsigned HandshakeGeneration = 0;
    bool FormCloseQuery();

    // ---- set-up and calibration read-out -------------------------------------------------------------
    bool ReadInstrumentSetup();
    // Link thread: the set-up record, none when the meter never sent a whole one.
    std::optional<zem::SetupRecord> AskSetupRecord();
    void ReadCalibrationRecord();
    void WaitForBulkReply(int length);

    // ---- list measure --------------------------------------------------------------------------------
    void ReadListFunctions(int row);
    void SendListSetup();
    void SendScreenItem(int item, int code);
    void InsertItemBtnClick();
    void DelItemBtnClick();
    bool ListMeasGridKeyDown(int key);
    void ListMeasGridAutoInsertRow(int row);
    bool ListMeasGridCanDeleteRow(int row);
    void ListMeasGridAutoDeleteRow(int row);
    void ListMeasGridComboChange(int row, const QString &name);
    // A cell's text changed by the user other than through the drop-down.
    void ListMeasGridItemChanged(int row, int column, const QString &text);
    void ListMeasGridExit();
    void ListMeasItemScreenSyncClick(bool checked);
    void MeasResultPageChange(int index);
    // Text of a list cell; rows count from 1 like the items, columns from 0.
    QString ListCell(int row, int column) const;
    void SetListCell(int row, int column, const QString &text);
    int MeasModeItem() const;
    void SelectMeasModeItem(int item);

    // ---- enlarge view --------------------------------------------------------------------------------
    void Item1BoxClick();
    void Item2BoxClick();
    void Item3BoxClick();
    void Item4BoxClick();
    void EnlargeFunOkBtnClick();
    void EnlargeFunCancelBtnClick();
    void FillEnlargeFunctions();
    void InitEnlargeBox(int n);
    void RefreshEnlarge();

    // ---- acquisition cycle and numeric display ------------------------------------------------------
    void MeasItemStartBtnClick();
    void MeasItemStopBtnClick();
    void MeasTimerTimer();
    std::string NextPollQuery();
    void AdvancePollPhase();
    bool IsPollQuery() const;
    void CheckErrorStatus();
    void UpdateBusyControls();
    void SetStatusLamp(const char *colour);
    void UpdateMeasDisplay();
    void ShowIntegReadings();
    // The LAN or GPIB polling worker; tests look at it.
    LinkThread &pollingThread() { return *linkThread; }
    PollReply shownReply; // the polling reply being shown, the window thread's own copy
    // Counts the starts of the link thread: a reply posted before polling stopped is not taken for
    // one of a later start.
    std::atomic<unsigned> PollGeneration{0};

    // ---- integrator ----------------------------------------------------------------------------------
    void ClearReadings();
    void IntegBtnTimerTimer();
    void SetIntegMode();
    void SetIntegFunction();
    void SetIntegTimer();
    void IntegModeClick();
    void IntegFuncClick();
    void IntegSetTimeHHEditExit();
    void IntegSetTimeMMEditExit();
    void IntegSetTimeSSEditExit();
    // Enter in a set-time edit; true when the key was taken.
    bool IntegSetTimeHHEditKeyDown(int key);
    bool IntegSetTimeMMEditKeyDown(int key);
    bool IntegSetTimeSSEditKeyDown(int key);
    void IntegStartBtnClick();
    void IntegStopBtnClick();
    void IntegResetBtnClick();
    // Sends "Start", "Stop" or anything else (reset) once and shows the new state.
    void SendIntegAction(const std::string &action);
    // Enables the buttons for "Start", "Stop", "Timeout" or anything else (reset).
    void SetIntegButtons(const std::string &state);
    // Shows the integrator's function names (0 Watt: WP, WP+, WP-; 1 Ampere: q, q+, q-).
    void ShowIntegValueNames(int item);
    // The elapsed time in the three test-time numbers, while a run or its last readings come in.
    void ShowIntegTestTime();
    // Shows the meter's integrator function (0 Watt, 1 Ampere) in the radio and the value captions.
    void SelectIntegFuncItem(int item);
    // Shows the meter's integrator mode (0 Manual, 1 Standard) and set time.
    void SelectIntegModeItem(int item);
    void ShowIntegSetTime(int hours, int minutes, int seconds);
    bool CheckIntegSetTime();
    void CheckIntegTimeout();
    // Sends the tab's mode, function and (Standard) set time where the meter holds others; false
    // when the link was lost (not yet reported).
    bool SendIntegSettings();

    // ---- range indicators, integrator status ---------------------------------------------------------
    void ShowWarningCode(const std::string &code);
    void QueryWarning();
    // The meter's warning code, asked on the link (on the link thread from the idle tick).
    std::optional<std::string> AskWarning();
    void ShowRangeLabel(zem::RangeKind kind);
    void WarnRangeTimerTimer();
    // After the idle tick's answers: a range change's settling wait counts a tick and may end.
    void FinishRangeSettle();
    // Writes the range indicator of a kind on both pages: number and unit ("V", "mA" or "A").
    void WriteRangeIndicator(zem::RangeKind kind, const QString &number, const QString &unit);
    // Starts the settling wait after a range change: the page panel of the active set stays locked
    // until limit ticks of 1000 ms have passed.
    void StartRangeSettle(int limit);
    // A change of page calls a settling wait off: the range timer back to its 2000 ms, the set's
    // panel unlocked.
    void CancelRangeSettle(SettingControls &set);
    void ShowIntegStatus();

    // ---- setting commands and the System Configuration page ------------------------------------------
    // The controls the setting routines read: the Test Report copies in ReportMode, else the page's.
    SettingControls &ActiveSet() { return ReportMode ? reportSet : mainSet; }
    // The set-and-verify exchange of every setting: sends line and then query, reads the reply and
    // repeats the pair up to three times until confirms accepts a reply. firstReadWaitMs is a pause
    // before the first read only. True when confirmed; RetryCount is then 0, otherwise 3.
    bool ExchangeSetting(const std::string &line, const std::string &query,
                         const std::function<bool(const std::string &)> &confirms, int firstReadWaitMs = 0);
    void SetMeasureMode();
    void SetSyncSource();
    void SetFilter();
    void SetAutoZero();
    void SetCrestFactor();
    void SetHarmonicsThd();
    void SetAveraging();
    void SetMaxHold();
    void SetLcdDisplay();
    void SetDisplayPage();
    void SetScalingState(const std::string &kind);
    void SetScalingRatio(const std::string &kind);
    void SetRange(zem::RangeKind kind, int index);
    void QueryRange(zem::RangeKind kind);
    // The meter's present range, asked on the link, and shown from the answer on the window thread.
    zem::RangeAnswer AskRange(zem::RangeKind kind, int crestFactor);
    void ShowRange(zem::RangeKind kind, int crestFactor, const zem::RangeAnswer &answer);
    void SetAutoRange(zem::RangeKind kind, const std::string &value);
    int RangeIndexOfItem(zem::RangeKind kind, int item);
    int ItemOfRangeIndex(zem::RangeKind kind, int index);
    void MeasModeClick();
    void SyncSourceSetupClick();
    void FilterSetupClick();
    void AutoZeroSetupClick();
    void CFSetupClick();
    void THDSetupClick();
    void AVGSetupClick();
    void MaxHoldClick();
    void PTCheckClick();
    void CTCheckClick();
    void ShowLCDScreenClick();
    void DisplayPageChange();
    void VoltRangeClick();
    void CurrentRangeClick();
    void VoltAutoCheckBoxClick();
    void CurrentAutoCheckBoxClick();
    void PTEditExit();
    void CTEditExit();
    // Enter in the PT or CT edit; true when the key was taken.
    bool PTEditKeyDown(int key);
    bool CTEditKeyDown(int key);
    // Status labels of both pages (the Measure page's and their ReportMeas twins).
    void ShowMeasModeStatus(int item);
    void ShowCrestFactorStatus(int crestFactor);
    void ShowAverageStatus(int item);
    void ShowFilterStatus(bool on);
    void ShowScalingStatus(const std::string &kind, bool on);
    void ShowMaxHoldStatus(bool on);
    // Focus to the page panel of the active set, where it goes after every setting.
    void FocusSettingPanel();

    // ---- range skipping ------------------------------------------------------------------------------
    void SetRangeSkipping();
    void SendRangeConfig(zem::RangeKind kind);
    void RebuildRangeLists();
    // The skipping panel's check groups: items of the known crest factor, ticks from VoltRangeOn and
    // CurrentRangeOn, the ranges that cannot be skipped disabled.
    void RefillRangeConfigGroups();
    // Captions "V-Range"/"I-Range" or "V-Range-Config"/"I-Range-Config" on both pages.
    void SetRangeCaptions(bool skipping);
    bool VoltRangeConfigIsEnabled(int index) const;
    bool CurrentRangeConfigIsEnabled(int index) const;
    void VAConfigCheckBoxClick();
    void SkipEditBtnClick();
    void VoltRangeConfigCheckBoxClick(int index);
    void CurrentRangeConfigCheckBoxClick(int index);
    void SkipAllRangeCheckBoxClick();
    void SkippConfigOkBtnClick();
    void SkippConfigCancelBtnClick();
    // Connects the range controls of both sets, the skipping panel and WarnRangeTimer.
    void WireRangeHandlers();

    // ---- whole set-up ---------------------------------------------------------------------------------
    // Makes the Test Report page's setting copies equal to the System Configuration page's.
    void CopySettingsToReport();
    // Makes the System Configuration page's setting controls equal to their Test Report copies.
    void CopySettingsFromReport();
    // Sends the set-up of the active control set to the meter and starts the settling wait whose end
    // hides LoadParaPanel.
    void ApplyAllSettings();
    // True when the last exchange lost the link (RetryCount 3 or more); the link is then reported
    // off-line. Whole set-up procedures ask it after every exchange and end at once.
    bool LinkLost();
    // Scaling of "PT" or "CT": its state, then its ratio. False when the link was lost.
    bool SendScaling(const char *kind);
    // The setting steps both Default buttons take, crest factor to max hold: each control of the set
    // is set quietly and its routine sends what the meter lacks. False as soon as the link is lost
    // (reported off-line); nothing is sent after that.
    bool SendDefaultSettings(SettingControls &set, const SettingDefaults &values);
    void ConfigDefaultBtnClick();
    void WireDefaultsHandlers();

    // ---- measurement log files -----------------------------------------------------------------------
    void LogCheckClick();
    void LogFileNameEditExit();
    // Enter in the name or interval edit; true when the key was taken.
    bool LogFileNameEditKeyDown(int key);
    // A typed character; true when it was swallowed.
    bool LogFileNameEditKeyPress(QChar character);
    void LogTimeEditExit();
    bool LogTimeEditKeyDown(int key);
    void LogTimerTimer();
    // The run folder and the names of one side's files (list: list log, waveform and harmonics files,
    // bitmaps; integrator: its log).
    void BuildLogNames(bool integratorSide);
    void CountLogSeconds(bool integratorSide);
    // The Create... routines make a file that does not exist yet; a numbered log moves path on to
    // the next free number. False when nothing was made (the user has been told).
    bool CreateListLog(std::string &path);
    void WriteListRecord();
    bool CreateIntegLog(std::string &path);
    void WriteIntegRecord();
    bool CreateWaveLog(const std::string &path);
    void WriteWaveData();
    bool CreateHarmLog(const std::string &path);
    void WriteHarmData();
    void SaveChartBitmaps();
    void WriteLogEnd(bool integratorSide);
    void WriteLogOffLine();
    void WireLogHandlers();
    // Writing the logs: a write that fails is reported once per run of its side ("File write Error !").
    void WarnLogWrite(bool integratorSide, const std::string &path, const QString &why);
    bool AppendLog(bool integratorSide, const std::string &path, const std::string &text);
    bool CreateLogFile(bool integratorSide, std::string &path, int *fileNo,
                       const std::function<std::string(const std::string &)> &headOf);
    // The integrator's log still needs the logging timer: a run, or its last readings, to record.
    bool IntegLogNeedsTimer() const;
    // A new connection starts with no run: the integrator's counters, elapsed time and values as
    // after a reset, no log under way, and no load of a set-up still shown over the page.
    void ResetIntegratorReadings();
    void ResetLogsAndLoad();
    // Malformed harmonics replies in a row in this round; after kHarmonicsTries the round skips them.
    int HarmonicsRejects = 0;
    static constexpr int kHarmonicsTries = 3;

    // ---- system configuration file -------------------------------------------------------------------
    void SysConfigSaveBtnClick();
    void SysConfigLoadBtnClick();
    void WriteSystemConfigFile(const std::string &path);
    // False (with the warning shown) when the file could not be taken; the controls are then as
    // they were.
    bool ReadSystemConfigFile(const std::string &path);
    void WireSysConfigFileHandlers();

    // ---- data files: what the set-up files and the result file share ----------------------------------
    // The meter set-up from a set of setting controls (the System Configuration page's or their Test
    // Report copies), and back into them without their handlers. Only the crest factor goes to the
    // meter at once, so that the range lists and the skipping panel hold the ranges of the file's
    // crest factor; the apply step sends the rest.
    zem::MeterSetup MeterSetupOf(const SettingControls &set);
    void ShowMeterSetup(SettingControls &set, const zem::MeterSetup &setup);
    // The head lines of a data file written to path at the time given.
    zem::FileHead DataFileHead(const std::string &path, const QDateTime &time) const;
    // Writes a data file whole through a temporary file renamed over the target, so a full disk or a
    // cut-off write never leaves a half file in place of a good one. A file another program holds may
    // come free a moment later: the open is tried three times. A save that fails shows "File write
    // Error !" with the path and the reason; false.
    bool WriteDataFile(const std::string &path, std::string_view bytes);
    // The bytes of a data file to read (at most 1 MB); nullopt when it cannot be taken, with "File
    // content Error !" shown - except for a file that cannot be opened when quietWhenUnopened.
    std::optional<QByteArray> ReadDataFile(const std::string &path, bool quietWhenUnopened);
    // Shows "File content Error !" with the file's path and what is wrong with it; false.
    bool RefuseDataFile(const std::string &path, const std::string &why);
    // The save dialog of a set-up file kind and its name rule.
    struct SetupSaveDialog {
        // The exit checks of the entries the file stores, run as if the entries were left.
        std::vector<void (TZEMForm::*)()> exits;
        QString title;
        std::string folder;
        QString *lastName; // the path last chosen; the dialog proposes its name part again
        std::string (*saveName)(std::string_view chosen);
        QWidget *panel; // takes the focus when nothing is to be saved
    };
    // Asks for the file to save: the completed path, or nullopt when an entry is still rejected or an
    // exit check rejects one, when the user cancels, when the name rule would leave the chosen folder
    // ("File name format Error !") or when the user declines to overwrite the file that will be
    // written. No file is deleted: the save replaces the target in one step.
    std::optional<std::string> AskSetupSaveName(const SetupSaveDialog &dialog);
    // Asks for a data file to load: the chosen path, or empty when the user cancels or the name is
    // not one of the kind ("File name format Error !").
    QString AskDataFileName(const QString &title, const std::string &folder, bool (*isName)(std::string_view));

    // ---- standby power test: report configuration -----------------------------------------------------
    void BuildReportGrids();
    void FillReportDefaults();
    void NormalizeLimitEntry();
    void WriteReportConfigFile(const std::string &path);
    // False (with the warning shown) when the file could not be taken; nothing is then changed.
    bool ReadReportConfigFile(const std::string &path);
    void TestReportConfigDefaultBtnClick();
    void TestReportConfigNewBtnClick();
    void TestReportConfigLoadBtnClick();
    void TestReportConfigSaveBtnClick();
    void TestReportMethodGroupClick();
    void ReportStopHHEditExit();
    void ReportStopMMEditExit();
    void ReportStopSSEditExit();
    void TestReportConfigPageChange(int index);
    void TestReportPageChange(int index);
    void WireReportConfigHandlers();
    // (report configuration: further routines below this line)
    // The limit grid: a unit chosen, a value typed, a value entered (Enter or leaving its cell), a
    // click on the grid.
    void ReportLimitGridComboChange(int row, int column, const QString &unit);
    void ReportLimitGridSetEditText(int row, int column);
    void ReportLimitGridExit(int row, int column);
    void ReportLimitGridClick();
    // A value cell takes typing only while its side has a limit; the unit cells always do.
    bool ReportLimitCellEditable(int row, int column) const;
    void RefreshReportLimitCells();
    // Checks a stop-time field (0 hours, 1 minutes, 2 seconds) as leaving it or pressing Enter in it
    // does; true when the value is accepted.
    bool CheckReportStopEdit(int field, bool leaving);
    // Default, Load and Save talk to the meter or depend on its set-up: usable only on the report
    // page while a meter is connected.
    void EnableReportConfigButtons(bool enabled);
    void WriteReferenceInstrument();
    // Empties the report number, the stop time, the grids' values and the limits.
    void ClearReportConfig();
    void SetReportCell(QTableWidget *grid, int row, int column, const QString &text);
    QString ReportCell(const QTableWidget *grid, int row, int column) const;
    // Decimals the limit grid shows its numbers with; the last rewritten limit decides them.
    int LimitDisplayDecimals = 4;
    // The full path last chosen in the save dialog of the report configuration; the dialog proposes
    // its name part the next time.
    QString LastReportConfigName;

    // ---- standby power test: run and evaluation -------------------------------------------------------
    void TestReportItem2Click();
    void TestReportToMainTestBtnClick();
    void TestReportStartBtnClick();
    void TestReportStopBtnClick();
    void TestReportClearBtnClick();
    // The header labels of the result grids and the all-results grid, and the result tables' items.
    void BuildResultGrids();
    void FillReportHeader();
    void SetupTestItems();
    void LoadTestLimits();
    void StartTestClock();
    // The one-second step of the test clock, from the polling timer in report mode.
    void TestClockSecond();
    void ScalePowerAxis();
    void SetReportConfigLock();
    void MarkSettingControls(const std::string &state);
    void ClearTestResults();
    void UpdateTestTime();
    void AddPowerPoint();
    void UpdatePowerAxisTitle();
    void EvaluateTest();
    void WireReportRunHandlers();
    // (test run: further routines below this line)
    // The report page's panels and buttons: a page that can run a test (connected) or only be looked at.
    void SetReportPageEnabled(bool enabled);
    // The link is lost: everything but "Main Test Monitor" is locked.
    void LockReportPage();
    void BuildReportChart();
    // Applies the power axis' fixed ends and fits the automatic ones to the points drawn.
    void FitPowerAxis();
    // The Status column's colours follow its text.
    void ReportResultMeasGridItemChanged(class QTableWidgetItem *item);
    // Writes a result cell of limit row r into both result tables and the all-results grid.
    void WriteResultCell(int row, int column, const QString &text);
    // Writes a summary cell (column 3) into the three header grids.
    void WriteSummaryCell(int row, const QString &text);
    // Checks the entries a user may have left half-typed (the ratios and the stop time) as if they
    // were left. False when one is refused or a refusal is still waiting; the refusal is consumed.
    bool ReportEntriesAccepted();
    class QValueAxis *ReportPowerAxis = nullptr;
    class QCategoryAxis *ReportTimeAxis = nullptr;
    // How the power axis is scaled during this test: fixed ends, or fitted to the points.
    bool ReportAxisAuto = true;
    bool ReportAxisUnchanged = false;
    std::optional<double> ReportAxisMin;
    std::optional<double> ReportAxisMax;

    // ---- standby power test: limits, verdicts and the grids they show in --------------------------
    // The limits of rows 1 to 9 as taken at Start: the ones the report prints and the test is judged
    // by, whatever happens to the limit grid meanwhile.
    std::array<zem::RowLimits, zem::TestRowCount + 1> TestLimits{};
    // A limit cell written from outside the editors: normalised like a typed limit, or refused.
    void ReportLimitGridItemChanged(class QTableWidgetItem *item);
    // A test's time runs on the steady clock from Start: a "0:20:00" test lasts twenty minutes
    // whatever the polling timer and the link's waits do. Runs the one-second step for every test
    // second that has passed.
    std::chrono::steady_clock::time_point TestStartedAt{};
    void AdvanceTestClock();
    // Colours the captions of a set of setting controls (lime: free, red: locked by a test).
    void MarkControls(const SettingControls &set, const QColor &colour);
    // Saves the power chart as a bitmap; false after a warning when it could not be written.
    bool SaveReportPicture(const std::string &path);

    // ---- standby power test: stability of the power reading and the supply marks -------------------
    // Both follow the raw readings of the test (never the smoothed ones the report shows), and change
    // nothing the meter is asked or the report holds.
    zem::StabilityTrack Stability;
    std::uint32_t StabilityStartTick = 0; // steady clock at Start, ms
    std::array<zem::SupplyBound, 4> SupplyBounds{};
    std::array<zem::SupplyMark, 4> SupplyMarks{};
    // Start: the bounds from the report header, the marks waiting, the track empty.
    void StartSupplyAndStability();
    // Clear, and a new page: nothing judged.
    void ClearSupplyAndStability();
    // One field of a test reading.
    void TakeSupplyAndStability(int func, std::string_view field);
    void ShowSupplyAndStability();

    // ---- standby power test: result files, history, printing ------------------------------------------
    void TestReportSaveBtnClick();
    void ReportTestSaveOkBtnClick();
    void ReportTestSaveCancelBtnClick();
    void HistoryReportLoadBtnClick();
    void HistoryReportClearBtnClick();
    void HistoryReportPrintBtnClick();
    void TestReportPrintSetupbtnClick();
    // The Date and Time lines carry savedAt, the time the result's folder is named after.
    // False after a warning when the file could not be written.
    bool WriteTestResultFile(const std::string &path, const QDateTime &savedAt);
    // False when the file was not taken (a fault in it is shown); the history is then unchanged.
    bool ReadTestResultFile(const std::string &path);
    // Prints one report page: title, header grid, result table, and the picture that drawPicture
    // draws stretched into the rectangle it is given.
    void PrintTestReport(QPrinter &printer, QTableWidget *header, QTableWidget *results,
                         const std::function<void(class QPainter &, const class QRectF &)> &drawPicture);
    void WireReportFileHandlers();
    // (result files: further routines below this line)
    // True when the typed character is refused (dropped with a beep).
    bool ReportTestSaveFileNameEditKeyPress(QChar character);
    // True when the key was Enter and has been handled.
    bool ReportTestSaveFileNameEditKeyDown(int key);
    void ReportTestSaveFileNameEditExit();
    void ClearHistoryReport();
    void ColourHistoryGrids();
    // Draws the power chart as vector drawing stretched into a rectangle (the chart frame when no
    // chart has been made).
    void DrawReportChart(class QPainter &painter, const class QRectF &target);
    // The exit check has just warned about the name; the Ok click it came with does not warn again.
    bool SaveNameWarned = false;
    // The focus goes back into the rejected name: the field it leaves was not left by the user.
    bool SaveNameRefocus = false;
    void SetWaveScale(zem::RangeKind kind);
    void SetChartUnits();

    // ---- communication test console ------------------------------------------------------------------
    void SendButClick();
    void ReceiveBtnClick();
    void ClearBtnClick();
    void VrShadowButton2Click();
    void VrShadowButton1Click();

    // ---- shared state --------------------------------------------------------------------------------
    LinkState link;
    Identity identity;
    Folders folders;
    CycleState cycle;
    ListState list;
    SettingCache settings;
    RangeSkipState ranges;
    zem::CalibrationRecord calibration;
    GraphState graphs;
    LogState logs;
    ReportState report;
    int VoltRangeIndex = 0;
    int CurrentRangeIndex = 0;
    std::uint32_t IntegSetSeconds = 0;
    int EnlargeItemSel = 0;
    zem::Tracking tracking;
    bool EntryRejected = false;
    // The off-line warning has been shown since the last Ok in the connection dialog.
    bool OffLineReported = false;
    std::atomic<bool> ReportMode{false};
    bool LocaleUsesComma = false;
    QString WarningCaption;
    std::string SoftwareVersionText;
    std::string ExeDateText;
    // Set by the range indicators' timer logic; the page change clears them.
    bool WarnTimerSuspended = false;
    // The focus goes back into a rejected set-time edit: the edit it leaves was not left by the user.
    bool IntegSetTimeRefocus = false;
    bool RangeSettlePending = false;
    int RangeSettleTicks = 0;
    int RangeSettleLimit = 1;
    // ---- the configuration page in step with the meter across lost links ----
    // Going off-line ends what the configuration page had under way: the yellow default/loading bar
    // and the skipping panel leave the pages, and a settling wait is called off, so that nothing
    // swallows clicks or locks a page after reconnecting.
    void EndConfigWaits();
    // The crest factor a loaded file asked for was sent and never confirmed; the apply step that
    // follows the load reports the link lost instead of sending the rest.
    bool CrestFactorUnconfirmed = false;
    // The meter's screen switch and page are in no set-up record: the page shows the measuring page
    // the handshake chose and the switch as the meter reports it, neither choice when it says nothing
    // clear.
    std::string AskScreenState();
    void ShowScreenState(const std::string &lcdReply);
    // A range indicator of both pages written from the range table: the range's number and unit under
    // a crest factor.
    void ShowTableRangeIndicator(zem::RangeKind kind, int crestFactor, int index);
    // The list rows and enlarged view titles that name voltage or current by the measure mode.
    void RenameModeRows();
    // The range indices a loaded file asks for (voltage, current); the apply step selects them in
    // the active set and sends them, whatever the meter was last known to hold.
    std::optional<int> LoadedVoltRange;
    std::optional<int> LoadedCurrentRange;
    // The full path last chosen in the save dialog of the system configuration file; the dialog
    // proposes its name part the next time.
    QString LastSysConfigName;

    // ---- controls ------------------------------------------------------------------------------------
    Ui::MainFrame ui;
    Ui::MeasurePage measure;
    Ui::SysConfigPage sysConfig;
    Ui::TestReportForm testReport; // the page control inside is TestReportPage
    Ui::TestPage test;
    Ui::ConnectionPanel connection;
    Ui::LoadParaPanel loadPara;
    Ui::SetEnlargeItemPanel enlargeUi;
    Ui::VASkippingEditPanel skipUi;
    Ui::ReportTestSavePanel reportSaveUi;
    SettingControls mainSet;
    SettingControls reportSet;
    // [0] the Measure page's System Status area, [1] its twin on the Test Report page.
    std::array<StatusLabels, 2> statusSets{};
    QButtonGroup *EnlargeFunGroup = nullptr;
    struct EnlargeBoxWidgets {
        QGroupBox *box;
        QLabel *main, *mainUnit, *max, *maxUnit, *min, *minUnit;
    };
    std::array<EnlargeBoxWidgets, 4> enlargeBoxes{};
    ChartParts charts;
    // The standby test's power chart, made in code inside ReportChartFrame.
    QChartView *ReportChart = nullptr;
    QLineSeries *ReportPowerSeries = nullptr;
    QFrame *ConnectionPanel = nullptr;
    QFrame *PortInfoPanel = nullptr;
    QLabel *PortInfoLab = nullptr;
    QString PortAdaptersText;
    QFrame *LoadParaPanel = nullptr;
    QFrame *SetEnlargeItemPanel = nullptr;
    QFrame *VASkippingEditPanel = nullptr;
    QFrame *ReportTestSavePanel = nullptr;
    QLabel *StatusBarText = nullptr;
    // Every line to and from the meter, recorded while the transcript window is open.
    zem::Transcript transcript;
    TranscriptWindow *TranscriptWin = nullptr;
    void TranscriptActionClick();
    QProgressBar *ConnectProgress = nullptr;
    QToolButton *ConnectCancelBtn = nullptr;

    // ---- components ----------------------------------------------------------------------------------
    SerialPort *ZEMCom = nullptr;
    TcpClient IdLAN;
    GpibLibrary gpib;
    QTimer *MeasTimer = nullptr;
    QTimer *WarnRangeTimer = nullptr;
    QTimer *LogTimer = nullptr;
    QTimer *IntegBtnTimer = nullptr;

    static constexpr int PageMeasure = 0;
    static constexpr int PageSystemConfiguration = 1;
    static constexpr int PageTestReport = 2;
    static constexpr int PageTest = 3;

    // ---- routines the subsystems share --------------------------------------------------------------
    void CloseConnectionDialog();
    void UnlockOnLinePanels();
    void ApplySetupRecord(const zem::SetupRecord &record);
    void BuildSlotTable();
    void MarkChangedSlots();
    void SendSlotCount();
    void SendSlotItem(int slot);
    void CheckSlotHeaders();
    void StopPollingThread();
    void StartLinkThread();
    void StopLinkThread();
    // The idle tick's questions are with the link thread; the next tick asks only after their answers.
    bool IdleQueryPending = false;
    void BuildListGrid();
    void SetListName(int row, int code);
    void ClearListRow(int row);
    void RenumberList();
    void SetListRowCount(int count);
    void ResetList();
    std::optional<int> AskItemCount(const QString &caption);
    bool SendScreenItems(int first, int last, int step);
    // Sends a screen item and remembers it as sent; false when the link failed.
    bool MirrorScreenItem(int row, int code);
    // Clears the readings and sets the meter's list up for a new run; false when the link failed.
    bool PrepareListRun();
    void AddListItems(bool fromButton);
    int CurrentListRow() const;
    void BuildEnlargeBoxes();
    void EnlargeBoxClick(int item);
    void CloseEnlargeChooser();
    void StopPolling();
    // Starts the polling timer (and the LAN or GPIB worker) unless it already runs.
    void StartPollingCycle();
    void StartPollingThread();
    void AppendWaveBytes(const char *bytes, int count);
    zem::WaveBlock WaveState(const std::string &command) const;
    enum class Collected { Complete, TimeOut, SerialTimeOut, Stopped };
    bool TakeReplyBytes(const std::string &bytes);
    Collected CollectReply();
    void PollIteration();
    void TakePollReply(const PollReply &reply, unsigned generation);
    void PollTimedOut(bool serial, unsigned generation);
    // The reply shown last, as the link thread collected it; tests hand replies in here too.
    void PostProcessReply(const PollReply &reply);
    void PostProcessReply();
    void FinishIntegratorPolling();
    zem::TrackingFlags CurrentTrackingFlags() const;
    void SetIntegSettingsLocked(bool locked);
    void SetSettingControlsLocked(bool locked);
    // The range indicators and chart units follow the meter's ranges where the set has auto ranging on.
    void FollowAutoRanges(const SettingControls &set);
    bool CheckLogEntries();
    void StartListLog();
    void EndListLog();
    void EndIntegLog();
    void StartIntegLog();
    // lastReadingsDue: the reset came before the readings after the integrator's stop were all in.
    void ResetIntegLog(bool lastReadingsDue);
    // Leaves an integrator command to the command timer while polling runs.
    void RequestIntegAction(bool CycleState::*request);
    // Sends the integrator command that waited for the polling cycle; false when the link is lost.
    bool SendWaitingIntegAction();
    // The set-time edits' key and focus events; true when the event was taken.
    bool IntegSetTimeEditEvent(QObject *watched, QEvent *event);
    void BuildIntegratorControls();
    void WireIntegratorHandlers();
    void UpdateHarmonicsDisplay();
    void ShowHarmonics();
    void UpdateWaveformDisplay();
    void UpdateGpibWaveformDisplay();
    void ShowWaveform(const zem::WaveSamples &samples);
    // The calibration and count value of the present range of a kind.
    zem::WaveCalibration WaveCalibrationOf(zem::RangeKind kind) const;
    void ClearCharts();
    void BuildCharts();
    void BuildHarmonicsGrid();
    // Text of a harmonics table cell; row 1 is the total, rows 2 to 14 the orders 1 to 13.
    QString HarmonicsCell(int row, int column) const;
    void UpdateReportInterval(std::uint32_t replyTick);
    void UpdateReportDisplay();

    void BuildPanels();
    // Fills both sets of setting controls and both System Status areas, and their items.
    void BuildSettingControls();
    void WireHandlers();
    void WireSettingHandlers();
    void LockOffLinePanels();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs fn on the main thread: at once when called there, queued otherwise.
    void RunOnMainThread(std::function<void()> fn);
    bool onMainThread() const;
    void SleepMs(int ms);
    void ShowWarning(const QString &text);

    std::unique_ptr<LinkSession> linkSession; // every exchange with the meter goes through it
    std::unique_ptr<LinkThread> linkThread;
    // How long a serial meter has for a polling reply; set on the window thread at each start.
    std::atomic<int> SerialReplyMs{3200};
    QMetaObject::Connection focusWatch_;
    Platform &platform_;
    std::thread::id mainThread_;
};

// The one window of the program; the shared routines reach it through this pointer.
extern TZEMForm *ZEMForm;
