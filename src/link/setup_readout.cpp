// Reading the meter's whole set-up and its calibration record at connection time. Both are long
// replies; the wait before reading grows with the record's length at the link's speed.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "link/setup_record.h"
#include "measure/functions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

std::optional<zem::SetupRecord> TZEMForm::AskSetupRecord()
{
    link.RetryCount = 0;
    SendCommand(":RECALL:FRAM?");
    WaitForBulkReply(zem::kSetupRecordLength);
    std::string reply = ReadResponse();
    while (reply.size() != static_cast<std::size_t>(zem::kSetupRecordLength)) {
        if (link.RetryCount > 2)
            return std::nullopt;
        SendCommand(":RECALL:FRAM?");
        WaitForBulkReply(zem::kSetupRecordLength);
        SleepMs(100);
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(reply.size() == static_cast<std::size_t>(zem::kSetupRecordLength));
    return zem::ParseSetupRecord(reply);
}

bool TZEMForm::ReadInstrumentSetup()
{
    const std::optional<zem::SetupRecord> record = AskSetupRecord();
    if (!record)
        return false;
    ApplySetupRecord(*record);
    return true;
}

namespace {
// Selects an item of a radio group without running its handler; a value outside the items selects
// none, as the meter's record is shown as it is.
void Select(RadioGroup *group, int item)
{
    group->setItemIndex(item);
}

void Tick(QCheckBox *box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

QString RatioText(int thousandths)
{
    return QString::asprintf("%d.%03d", thousandths / 1000, thousandths % 1000);
}
} // namespace

void TZEMForm::ApplySetupRecord(const zem::SetupRecord &record)
{
    const auto &f = record.field;
    using zem::RangeKind;

    // Range skipping and the ranges it leaves to auto ranging.
    ranges.RangeSkipEnabled = f[180] == 1;
    for (SettingControls *set : {&mainSet, &reportSet})
        Tick(set->VAConfigCheckBox, ranges.RangeSkipEnabled);
    SetRangeCaptions(ranges.RangeSkipEnabled);
    for (int n = 1; n <= 6; ++n)
        ranges.VoltRangeOn[static_cast<std::size_t>(n)] = ranges.KnownVoltRangeOn[static_cast<std::size_t>(n)] =
            f[static_cast<std::size_t>(180 + n)] == 1 ? 1 : 0;
    for (int n = 1; n <= 12; ++n)
        ranges.CurrentRangeOn[static_cast<std::size_t>(n)] = ranges.KnownCurrentRangeOn[static_cast<std::size_t>(n)] =
            f[static_cast<std::size_t>(186 + n)] == 1 ? 1 : 0;

    // Crest factor: it decides every range spelling below.
    Select(mainSet.CFSetup, f[42] - 1);
    const int cf = f[42] - 1 == 1 ? 1 : 0;
    settings.KnownCrestFactor = cf;
    ShowCrestFactorStatus(cf);
    RefillRangeConfigGroups();

    settings.KnownMode = f[72] - 1;
    settings.KnownModeRead = true;
    SelectMeasModeItem(f[72] - 1);
    ShowMeasModeStatus(f[72] - 1);
    FillEnlargeFunctions();

    // Ranges: auto, or the fixed range with its indicator.
    struct RangeSide {
        RangeKind kind;
        int field;
        QCheckBox *SettingControls::*autoBox;
        RadioGroup *SettingControls::*group;
        QLabel *StatusLabels::*autoLab;
        int SettingCache::*knownAuto;
        int SettingCache::*knownRange;
        int *rangeIndex;
    };
    const RangeSide sides[] = {
        {RangeKind::Volt, f[70], &SettingControls::VoltAutoCheckBox, &SettingControls::VoltRange,
         &StatusLabels::VoltRangeAutoLab, &SettingCache::KnownVoltAuto, &SettingCache::KnownVoltRange, &VoltRangeIndex},
        {RangeKind::Current, f[71], &SettingControls::CurrentAutoCheckBox, &SettingControls::CurrentRange,
         &StatusLabels::CurrentRangeAutoLab, &SettingCache::KnownCurrentAuto, &SettingCache::KnownCurrentRange,
         &CurrentRangeIndex},
    };
    for (const RangeSide &side : sides) {
        const bool automatic = side.field == 0;
        for (SettingControls *set : {&mainSet, &reportSet}) {
            Tick(set->*side.autoBox, automatic);
            (set->*side.group)->setEnabled(!automatic);
        }
        for (StatusLabels &labels : statusSets)
            (labels.*side.autoLab)->setVisible(automatic);
        if (automatic) {
            settings.*side.knownAuto = 1;
            continue;
        }
        const int index = side.field - 1;
        *side.rangeIndex = index;
        SetWaveScale(side.kind);
        settings.*side.knownAuto = 0;
        settings.*side.knownRange = index;
        if (side.kind == RangeKind::Current)
            Select(mainSet.CurrentRange, index);
        ShowTableRangeIndicator(side.kind, cf, index);
    }
    RebuildRangeLists();

    Select(mainSet.SyncSourceSetup, f[40] - 1);
    Select(mainSet.FilterSetup, f[41] - 1);
    Select(mainSet.AutoZeroSetup, f[43] - 1);
    Select(mainSet.THDSetup, f[45] - 1);
    Select(mainSet.AVGSetup, f[44] - 1);
    settings.KnownSync = f[40] - 1;
    settings.KnownFilter = f[41] - 1;
    settings.KnownAutoZero = f[43] - 1;
    settings.KnownThd = f[45] - 1;
    // The polling worker skips the harmonics query while the meter computes no harmonics.
    cycle.HarmonicsOff = f[45] == 3;
    settings.KnownAverage = f[44] - 1;
    ShowFilterStatus(f[41] - 1 == 0);
    ShowAverageStatus(f[44] - 1);

    // PT and CT scaling: state and ratio.
    struct Scaling {
        const char *kind;
        int stateField;
        int ratioField;
        QCheckBox *SettingControls::*check;
        QLineEdit *SettingControls::*edit;
        int SettingCache::*knownState;
        int SettingCache::*knownRatio;
    };
    const Scaling scalings[] = {
        {"PT", 46, 47, &SettingControls::PTCheck, &SettingControls::PTEdit, &SettingCache::KnownPtState,
         &SettingCache::KnownPtRatio},
        {"CT", 51, 52, &SettingControls::CTCheck, &SettingControls::CTEdit, &SettingCache::KnownCtState,
         &SettingCache::KnownCtRatio},
    };
    for (const Scaling &s : scalings) {
        const bool on = f[static_cast<std::size_t>(s.stateField)] == 1;
        Tick(mainSet.*s.check, on);
        settings.*s.knownState = on ? 1 : 0;
        ShowScalingStatus(s.kind, on);
        const int thousandths = record.ratioThousandths(s.ratioField);
        const QSignalBlocker quiet(mainSet.*s.edit);
        (mainSet.*s.edit)->setText(RatioText(thousandths));
        settings.*s.knownRatio = thousandths;
    }

    // The meter's eight screen items become the first eight list rows.
    for (int row = 1; row <= 8; ++row) {
        const int code = zem::ScreenCodeToFunction(f[static_cast<std::size_t>(72 + row)]);
        list.ListItemFunc[static_cast<std::size_t>(row)] = code;
        list.ScreenItemFunc[static_cast<std::size_t>(row)] = code;
        if (row <= measure.ListMeasGrid->rowCount())
            SetListName(row, code);
    }

    // Integrator: mode (the set time matters only to a standard run), function and set time.
    SelectIntegModeItem(f[60] - 1);
    settings.KnownIntegMode = f[60] - 1;
    settings.KnownIntegFunction = f[61] - 1;
    SelectIntegFuncItem(f[61] - 1);
    const int hours = f[62] * 256 + f[63];
    ShowIntegSetTime(hours, f[64], f[65]);
    IntegSetSeconds = hours * 3600 + f[64] * 60 + f[65];
    settings.KnownIntegTime = IntegSetSeconds;

    Select(mainSet.MaxHold, f[81] == 1 ? 0 : 1);
    settings.KnownMaxHold = f[81] == 1 ? 0 : 1;
    ShowMaxHoldStatus(f[81] == 1);

    SetChartUnits();
    CopySettingsToReport();
    if ((ReportMode && testReport.TestReportPage->currentIndex() == 0)
        || (!ReportMode && ui.ZEMPage->currentIndex() == PageMeasure))
        WarnRangeTimer->start();
}

std::string TZEMForm::AskScreenState()
{
    // A meter left dark by an earlier session stays dark until "On" is sent.
    SendCommand(":SYSTem:LCD?");
    std::string reply = ReadResponse();
    link.RetryCount = 0;
    return reply;
}

void TZEMForm::ShowScreenState(const std::string &lcdReply)
{
    // The handshake has just put the meter's screen on its measuring page.
    settings.KnownDisplayPage = 0;
    for (SettingControls *set : {&mainSet, &reportSet}) {
        const QSignalBlocker quiet(set->DisplayPage);
        set->DisplayPage->setCurrentIndex(0);
    }
    // A switch the meter does not state clearly is unknown, so either choice goes out.
    const int item = lcdReply == "1" ? 0 : lcdReply == "0" ? 1 : -1;
    settings.KnownLcd = item;
    for (SettingControls *set : {&mainSet, &reportSet})
        set->ShowLCDScreen->setItemIndex(item);
}

void TZEMForm::ReadCalibrationRecord()
{
    link.RetryCount = 0;
    SendCommand(":CAL:RECORD?");
    WaitForBulkReply(500);
    const std::string first = ReadResponse();
    // An unterminated first reply counts as empty.
    std::string text = link.LastReply.substr(0, first.size());
    while (zem::CountCalibrationFields(text) != 54) {
        if (link.RetryCount > 2)
            return;
        SendCommand(":CAL:RECORD?");
        WaitForBulkReply(600);
        text = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(zem::CountCalibrationFields(text) == 54);
    zem::StoreCalibrationRecord(text, calibration);
}
