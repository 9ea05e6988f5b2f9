// Running a standby power test: entering and leaving the report page, Start, Stop and Clear, and the
// locks that keep the configuration still while a test runs.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "measure/functions.h"
#include "report/run_cells.h"
#include "report/test_rules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>

// Connects the report menu entry, the page's buttons and the result grid to their handlers. Each
// lambda only forwards, so calling this twice would run every handler twice per signal.
void TZEMForm::WireReportRunHandlers()
{
    connect(ui.TestReportAction, &QAction::triggered, this, [this] { TestReportItem2Click(); });
    connect(testReport.TestReportToMainTestBtn, &QPushButton::clicked, this,
            [this] { TestReportToMainTestBtnClick(); });
    connect(testReport.TestReportStartBtn, &QPushButton::clicked, this, [this] { TestReportStartBtnClick(); });
    connect(testReport.TestReportStopBtn, &QPushButton::clicked, this, [this] { TestReportStopBtnClick(); });
    connect(testReport.TestReportClearBtn, &QPushButton::clicked, this, [this] { TestReportClearBtnClick(); });
    connect(testReport.ReportResultMeasGrid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { ReportResultMeasGridItemChanged(item); });
}

void TZEMForm::SetReportPageEnabled(bool enabled)
{
    // Turns the whole report page, its configuration panels and its action buttons on or off
    // together. The button back to the measure page is not in this list and keeps whatever state
    // it had.
    for (QWidget *w : std::initializer_list<QWidget *>{
             testReport.ReportResultPage, testReport.TestReportConfigTestReportPanel,
             testReport.TestReportConfigSysPanel, testReport.TestReportConfigDefaultBtn,
             testReport.TestReportConfigLoadBtn, testReport.TestReportConfigSaveBtn, testReport.TestReportStartBtn,
             testReport.TestReportSaveBtn, testReport.TestReportClearBtn, testReport.TestReportPrintSetupbtn})
        w->setEnabled(enabled);
    // Stop is off either way: a page just locked or just unlocked has no test running, and only
    // Start turns Stop on.
    testReport.TestReportStopBtn->setEnabled(false);
    if (!enabled)
        return;
    // A page unlocked by a new connection is idle, whatever a test lost with the old link left:
    // the set-up's captions show it free, and the menu entry stays off while the page is shown.
    MarkControls(reportSet, QColor(0x00, 0xff, 0x00));
    // The menu entry is switched off only while the report tab is the one shown. On any other tab
    // its state is left as it is.
    if (ui.ZEMPage->currentIndex() == PageTestReport)
        ui.TestReportAction->setEnabled(false);
}

void TZEMForm::LockReportPage()
{
    // Only the way back to the measure page stays usable, so a locked page can still be left.
    SetReportPageEnabled(false);
    testReport.TestReportToMainTestBtn->setEnabled(true);
}

void TZEMForm::TestReportItem2Click()
{
    // Entry is refused while a measurement or an integration is running or stopped, while an entry
    // is rejected, or while a range change is settling.
    if (cycle.Measuring || cycle.IntegRunning || cycle.IntegStopped || EntryRejected || RangeSettlePending)
        return;
    ui.ZEMPage->setTabVisible(PageTestReport, true);
    // The report tab becomes current before the measure and configuration tabs are hidden, so the
    // tab being hidden is never the current one.
    ui.ZEMPage->setCurrentIndex(PageTestReport);
    ui.ZEMPage->setTabVisible(PageMeasure, false);
    ui.ZEMPage->setTabVisible(PageSystemConfiguration, false);
    testReport.TestReportPage->setCurrentIndex(0);
    testReport.ReportResultPage->setCurrentIndex(0);
    testReport.TestReportConfigPage->setCurrentIndex(0);
    testReport.TestReportHistoryPage->setCurrentIndex(0);
    testReport.TestReportTempPage->setCurrentIndex(0);
    ui.TestReportAction->setEnabled(false);
    // No rejection from before entry can block leaving or starting later.
    EntryRejected = false;

    // Off-line, the page is shown but locked and report mode stays off. On-line, the page is
    // unlocked and the measure settings are copied into it.
    if (link.Connected) {
        ReportMode = true;
        SetReportPageEnabled(true);
        testReport.TestReportToMainTestBtn->setEnabled(true);
        CopySettingsToReport();
        // The warning-range timer is started only if it is idle. Its suspended flag is cleared
        // with it so both agree.
        if (!WarnRangeTimer->isActive()) {
            WarnRangeTimer->start();
            WarnTimerSuspended = false;
        }
    } else {
        ReportMode = false;
        SetReportPageEnabled(false);
    }
}

void TZEMForm::TestReportToMainTestBtnClick()
{
    // Off-line, leaving is never refused. On-line, it waits for a settling range or a running
    // measurement to finish, and a failed entry check keeps the page.
    if (link.Connected) {
        if (RangeSettlePending || cycle.Measuring)
            return;
        // A rejected entry keeps the page.
        if (!ReportEntriesAccepted())
            return;
    }
    ui.TestReportAction->setEnabled(true);
    ui.ZEMPage->setTabVisible(PageMeasure, true);
    ui.ZEMPage->setTabVisible(PageSystemConfiguration, true);
    ReportMode = false;
    // The measure tab becomes current before the report tab is hidden, for the same reason as on
    // entry.
    ui.ZEMPage->setCurrentIndex(PageMeasure);
    ui.ZEMPage->setTabVisible(PageTestReport, false);
    ui.ZEMPage->repaint();

    if (link.Connected) {
        // The meter's numeric list still holds the test's items: give it the list measure's back.
        SendListSetup();
        // If sending the list set-up ran the retries up to three or more, the settings are not
        // copied back and the timer is not restarted.
        if (link.RetryCount >= 3)
            return;
        InitEnlargeBox(0);
        CopySettingsFromReport();
        if (!WarnRangeTimer->isActive()) {
            WarnRangeTimer->start();
            WarnTimerSuspended = false;
        }
    }
}

bool TZEMForm::ReportEntriesAccepted()
{
    // A rejection already pending counts as a failure without running any check, and is consumed
    // here.
    if (EntryRejected) {
        EntryRejected = false;
        return false;
    }
    // The link state is taken before the checks run, so a check that drops the link is noticed.
    // Example: if the PT check takes the window off-line, false is returned and CT is never
    // checked.
    const bool connected = link.Connected;
    // The PT, CT and stop hour, minute and second checks run in this order. The first rejection
    // ends the run with its flag reset, so later checks are skipped.
    for (auto check : {&TZEMForm::PTEditExit, &TZEMForm::CTEditExit, &TZEMForm::ReportStopHHEditExit,
                       &TZEMForm::ReportStopMMEditExit, &TZEMForm::ReportStopSSEditExit}) {
        (this->*check)();
        if (EntryRejected) {
            EntryRejected = false;
            return false;
        }
        // A ratio the meter did not confirm has put the window off-line: nothing more goes out.
        if (connected && !link.Connected)
            return false;
    }
    return true;
}

void TZEMForm::TestReportStartBtnClick()
{
    if (!ReportEntriesAccepted())
        return;

    // Every reading, extreme and limit of an earlier test or measurement goes.
    tracking.MeasText.fill({});
    tracking.MeasMaxText.fill({});
    tracking.MeasMinText.fill({});
    tracking.MeasValue.fill(0.0);
    tracking.MeasMaxValue.fill(0.0);
    tracking.MeasMinValue.fill(0.0);
    tracking.MeasExp.fill(0);
    tracking.MeasMaxExp.fill(0);
    tracking.MeasMinExp.fill(0);
    tracking.HasReading.fill(false);
    tracking.ReportPrevValue.fill(0.0);
    tracking.ReportPrevExp.fill(0);
    list.SlotCount = 0;
    list.SlotFunc.fill(0);
    report.MaxLimitValue.fill(0.0);
    report.MinLimitValue.fill(0.0);
    report.MaxLimitExp.fill(0);
    report.MinLimitExp.fill(0);
    report.IntervalMaxText.clear();
    report.IntervalMinText.clear();
    report.IntervalStableSeen = false;
    report.IntervalValue = 0.0;
    report.IntervalMaxValue = 0.0;
    report.IntervalMinValue = 0.0;
    report.IntervalMaxLimit = 0.0;
    report.IntervalMinLimit = 0.0;

    // Only item 1 of the method group gives method 1. Any other index, including none selected,
    // gives 0.
    report.ReportMethod = testReport.TestReportMethodGroup->itemIndex() == 1 ? 1 : 0;
    ReportPowerSeries->clear();
    // The warning-range timer stays off for the whole test; Stop starts it again.
    WarnRangeTimer->stop();

    FillReportHeader();
    SetupTestItems();
    // When setting up the test items leaves three or more retries, the test ends off-line before
    // any limit, clock or supply is started.
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    LoadTestLimits();
    StartTestClock();
    StartSupplyAndStability();
    ScalePowerAxis();

    // The poll flags are set only after every set-up step, so polling begins at phase 0 with no
    // timeouts counted.
    cycle.TrackingRestartPending = true;
    cycle.QueryDue = true;
    cycle.Measuring = true;
    cycle.NoReplyTicks = 0;
    cycle.TimeoutCount = 0;
    cycle.PollPhase = 0;
    // The polling thread and the timer start only when the timer is idle, so a running timer never
    // gets a second thread.
    if (!MeasTimer->isActive()) {
        StartPollingThread();
        MeasTimer->start();
    }

    testReport.TestReportStartBtn->setEnabled(false);
    testReport.TestReportStopBtn->setEnabled(true);
    testReport.TestReportSaveBtn->setEnabled(false);
    testReport.TestReportClearBtn->setEnabled(false);
    testReport.TestReportPrintSetupbtn->setEnabled(false);
    testReport.TestReportToMainTestBtn->setEnabled(false);
    // This must come after Measuring is set, because the lock reads that flag.
    SetReportConfigLock();
}

void TZEMForm::TestReportStopBtnClick()
{
    // Measuring is cleared first so that the lock call below unlocks the configuration.
    cycle.Measuring = false;
    StopPollingThread();
    MeasTimer->stop();
    cycle.QueryDue = false;
    cycle.NoReplyTicks = 0;
    cycle.TimeoutCount = 0;

    testReport.TestReportStartBtn->setEnabled(true);
    testReport.TestReportStopBtn->setEnabled(false);
    testReport.TestReportSaveBtn->setEnabled(true);
    testReport.TestReportClearBtn->setEnabled(true);
    testReport.TestReportPrintSetupbtn->setEnabled(true);
    testReport.TestReportToMainTestBtn->setEnabled(true);
    WarnRangeTimer->start();
    WarnTimerSuspended = false;
    SetReportConfigLock();

    // A test that ran to its set stop time keeps its verdicts. Example: stopping at 40 s of a 60 s
    // test writes Stop into column 7 of every test row and into summary cell 22.
    if (report.TestElapsed == report.TestStopSeconds)
        return;
    // Stopped by hand: the readings so far are no verdict.
    const QString stop = QStringLiteral("Stop");
    for (int row = 1; row <= zem::TestRowCount; ++row)
        WriteResultCell(row, 7, stop);
    WriteSummaryCell(22, stop);
}

void TZEMForm::TestReportClearBtnClick()
{
    ClearTestResults();
}

void TZEMForm::SetReportConfigLock()
{
    // The configuration is locked exactly while a measurement runs; this call is made from both
    // Start and Stop.
    const bool unlocked = !cycle.Measuring;
    for (QWidget *w :
         std::initializer_list<QWidget *>{testReport.TestReportConfigTestReportPanel,
                                          testReport.TestReportConfigSysPanel, testReport.TestReportConfigDefaultBtn,
                                          testReport.TestReportConfigLoadBtn, testReport.TestReportConfigSaveBtn})
        w->setEnabled(unlocked);
    // The state goes out as a word. Only "Enabled" gives green; any other word gives red.
    MarkSettingControls(unlocked ? "Enabled" : "No_Enabled");
}

void TZEMForm::MarkSettingControls(const std::string &state)
{
    MarkControls(ActiveSet(), state == "Enabled" ? QColor(0x00, 0xff, 0x00) : QColor(Qt::red));
}

// Recolours each setting control so its captions show whether it is free (green) or locked (red).
void TZEMForm::MarkControls(const SettingControls &set, const QColor &colour)
{
    for (QWidget *w : std::initializer_list<QWidget *>{set.MeasMode,         set.VoltCorrentRangeGroupBox,
                                                       set.VoltRange,        set.CurrentRange,
                                                       set.VoltAutoCheckBox, set.CurrentAutoCheckBox,
                                                       set.SyncSourceSetup,  set.FilterSetup,
                                                       set.AutoZeroSetup,    set.CFSetup,
                                                       set.THDSetup,         set.AVGSetup,
                                                       set.MaxHold,          set.ShowLCDScreen,
                                                       set.PTCheck,          set.CTCheck,
                                                       set.PTEdit,           set.CTEdit,
                                                       set.DisplayPage,      set.VAConfigCheckBox}) {
        // A control missing from this set is skipped rather than dereferenced.
        if (!w)
            continue;
        QPalette palette = w->palette();
        // Window, button and input text are all set, so captions, buttons and edit fields all take
        // the colour.
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::ButtonText, colour);
        palette.setColor(QPalette::Text, colour);
        w->setPalette(palette);
        // The colour is also kept as a name, for example "#00ff00" for green, so it can be read
        // back without going through the palette.
        w->setProperty("markColour", colour.name());
    }
}
