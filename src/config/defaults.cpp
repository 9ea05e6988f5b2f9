// The "Default" button of the System Configuration page: every setting, the list of measured items,
// the log options and the integrator go back to fixed defaults. Each setting is set on the page
// quietly and then sent through its own routine, so the meter is told only what it does not hold
// already; the integrator reset always goes out. The setting steps are the Test Report page's
// Default too, on its copies of the controls.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "config/range_controls.h"
#include "measure/functions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <span>
#include <utility>

using zem::RangeKind;
using namespace ranges_ui;

namespace {

constexpr int kDefaultItems = 8;
// The default list; under DC the first two read the direct values.
constexpr const char *kAcItemNames[kDefaultItems] = {"Vrms", "Irms", "P", "VA", "VHz", "PF", "VAR", "IHz"};
constexpr const char *kDcItemNames[2] = {"Vdc", "Idc"};

// The 600 V range and the 20 A range of crest factor 3, by range index.
constexpr int kDefaultVoltRange = 5;
constexpr int kDefaultCurrentRange = 11;

void Tick(QCheckBox *box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void SetText(QLineEdit *edit, const QString &text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

} // namespace

bool TZEMForm::LinkLost()
{
    if (link.RetryCount < 3)
        return false;
    ReportOffLine();
    return true;
}

bool TZEMForm::SendScaling(const char *kind)
{
    SetScalingState(kind);
    if (LinkLost())
        return false;
    // The ratio goes out with scaling off too, or the meter would keep one the page no longer shows
    // and apply it as soon as scaling is switched on at the meter.
    SetScalingRatio(kind);
    return !LinkLost();
}

bool TZEMForm::SendDefaultSettings(SettingControls &set, const SettingDefaults &values)
{
    // In the order the meter needs them: crest factor and mode before the ranges.
    set.CFSetup->setItemIndex(0);
    SetCrestFactor();
    if (LinkLost())
        return false;
    set.MeasMode->setItemIndex(1);
    SetMeasureMode();
    if (LinkLost())
        return false;
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        CheckGroup *group = kind == RangeKind::Volt ? skipUi.VoltRangeConfig : skipUi.CurrentRangeConfig;
        for (int index = 0; index < group->count(); ++index)
            group->setChecked(index, true);
        const std::span<int> on =
            kind == RangeKind::Volt ? std::span<int>(ranges.VoltRangeOn) : std::span<int>(ranges.CurrentRangeOn);
        std::fill(on.begin() + 1, on.end(), 1); // the flags count from entry 1
        SendRangeConfig(kind);
        if (LinkLost())
            return false;
    }
    Tick(set.VAConfigCheckBox, false);
    SetRangeSkipping();
    if (LinkLost())
        return false;
    RebuildRangeLists();
    // A fixed range, auto ranging off, on the page; the routines send what the meter lacks.
    for (const auto &[kind, index] :
         {std::pair{RangeKind::Volt, kDefaultVoltRange}, std::pair{RangeKind::Current, kDefaultCurrentRange}}) {
        Tick(AutoBox(set, kind), false);
        RangeGroup(set, kind)->setEnabled(true);
        if (kind == RangeKind::Current && values.RevealCurrentRange)
            RangeGroup(set, kind)->setVisible(!ranges.RangeSkipEnabled);
        for (StatusLabels &labels : statusSets)
            AutoLab(labels, kind)->setVisible(false);
        SetAutoRange(kind, "0");
        if (LinkLost())
            return false;
        RangeGroup(set, kind)->setItemIndex(index);
        SetRange(kind, index);
        if (LinkLost())
            return false;
    }
    const struct {
        RadioGroup *group;
        int item;
        void (TZEMForm::*send)();
    } plain[] = {{set.SyncSourceSetup, 0, &TZEMForm::SetSyncSource},
                 {set.FilterSetup, 1, &TZEMForm::SetFilter},
                 {set.AutoZeroSetup, 1, &TZEMForm::SetAutoZero},
                 {set.THDSetup, values.Harmonics, &TZEMForm::SetHarmonicsThd},
                 {set.AVGSetup, 1, &TZEMForm::SetAveraging}};
    for (const auto &step : plain) {
        step.group->setItemIndex(step.item);
        (this->*step.send)();
        if (LinkLost())
            return false;
    }
    // Scaling off with a ratio of 1.
    for (const char *kind : {"PT", "CT"}) {
        const bool pt = kind[0] == 'P';
        Tick(pt ? set.PTCheck : set.CTCheck, false);
        SetText(pt ? set.PTEdit : set.CTEdit, QStringLiteral("1.000"));
        if (!SendScaling(kind))
            return false;
    }
    set.ShowLCDScreen->setItemIndex(0);
    SetLcdDisplay();
    if (LinkLost())
        return false;
    {
        const QSignalBlocker quiet(set.DisplayPage);
        set.DisplayPage->setCurrentIndex(0);
    }
    SetDisplayPage();
    if (LinkLost())
        return false;
    set.MaxHold->setItemIndex(1);
    SetMaxHold();
    return !LinkLost();
}

void TZEMForm::ConfigDefaultBtnClick()
{
    // A value refused on leaving its entry is replaced by the defaults anyway.
    EntryRejected = false;
    loadPara.LoadParaLab->setText(QStringLiteral("The default parameters .........."));
    LoadParaPanel->show();
    LoadParaPanel->raise();
    LoadParaPanel->repaint();
    ui.ZEMPage->setEnabled(false);

    // Log options.
    Tick(measure.LogCheck, false);
    measure.LogFileNameEdit->setEnabled(false);
    measure.LogTimeEdit->setEnabled(false);
    SetText(measure.LogTimeEdit, QStringLiteral("1"));
    EntryRejected = false;

    // The list of measured items, named for the mode the page shows now.
    QTableWidget *grid = measure.ListMeasGrid;
    for (int row = 1; row <= grid->rowCount(); ++row)
        ClearListRow(row);
    list.ListItemFunc.fill(0);
    list.ListItemCount = kDefaultItems;
    list.ListItemFunc[0] = kDefaultItems;
    SetListRowCount(kDefaultItems);
    const bool dc = mainSet.MeasMode->itemIndex() == zem::DcMeasMode;
    for (int row = 1; row <= kDefaultItems; ++row) {
        const char *name = dc && row <= 2 ? kDcItemNames[row - 1] : kAcItemNames[row - 1];
        SetListCell(row, 1, QString::fromLatin1(name));
    }
    cycle.TrackingRestartPending = false;
    // The meter's screen shows the first eight items whether or not it follows the list.
    for (int row = 1; row <= kDefaultItems; ++row) {
        ReadListFunctions(row);
        if (!MirrorScreenItem(row, list.ListItemFunc[static_cast<std::size_t>(row)]))
            return;
    }
    tracking = zem::Tracking{};
    ListState start;
    start.reset();
    list.SlotCount = start.SlotCount;
    list.SlotFunc = start.SlotFunc;
    list.SentSlotFunc = start.SentSlotFunc;
    SendListSetup();
    if (link.RetryCount >= 3)
        return; // the list set-up has reported the link lost
    InitEnlargeBox(0);

    // A lost link ends the defaults at once and leaves the panel to the off-line state.
    if (!SendDefaultSettings(mainSet, {.Harmonics = 2}))
        return;
    // The graph tick boxes' handlers only tell the polling worker what to poll.
    measure.VoltCurrentGraph->setChecked(true);
    measure.THDGraph->setChecked(false);

    // The integrator: a manual run of watt-hours, reset, without a set time.
    SelectIntegModeItem(0);
    SetIntegMode();
    if (LinkLost())
        return;
    SelectIntegFuncItem(0);
    SetIntegFunction();
    if (LinkLost())
        return;
    cycle.IntegRunning = false;
    cycle.IntegStopped = false;
    cycle.IntegFinalRead = false;
    cycle.IntegPostStopPolls = 0;
    cycle.IntegRunTicks = 0;
    SendIntegAction("Reset");
    if (LinkLost())
        return;
    tracking.IntegElapsedSeconds = 0;
    for (QLCDNumber *number : {measure.IntegTestTimeHH, measure.IntegTestTimeMM, measure.IntegTestTimeSS})
        number->display(QStringLiteral("00"));
    ShowIntegSetTime(0, 0, 0);
    SetIntegTimer();
    if (LinkLost())
        return;

    LoadParaPanel->hide();
    ui.ZEMPage->setEnabled(true);
    CopySettingsToReport();
    sysConfig.SysConfigPanel->setFocus();
}

void TZEMForm::WireDefaultsHandlers()
{
    connect(sysConfig.ConfigDefaultBtn, &QPushButton::clicked, this, [this] { ConfigDefaultBtnClick(); });
}
