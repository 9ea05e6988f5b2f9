// The two sets of setting controls (the System Configuration page and the Test Report page's
// "System" tab) and the two System Status areas: which widget is which, the items they offer, and
// the signals that reach the page handlers.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "config/range_table.h"
#include "config/setting_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

QStringList Captions(zem::PlainSetting setting)
{
    QStringList captions;
    for (const zem::SettingChoice &choice : zem::SettingSpec(setting).choices)
        captions << QString::fromUtf8(choice.caption.data(), static_cast<qsizetype>(choice.caption.size()));
    return captions;
}

void FillChoices(RadioGroup *group, zem::PlainSetting setting)
{
    group->setItems(Captions(setting));
    group->setItemIndex(zem::SettingSpec(setting).designItem);
}

// Until a meter has reported its crest factor the lists follow the page's start choice, CF3.
QStringList RangeItems(zem::RangeKind kind)
{
    QStringList items;
    for (int i = 0; i < zem::RangeCount(kind); ++i) {
        const std::string_view item = zem::RangeEntry(kind, 0, i)->item;
        items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    }
    return items;
}

void FillSet(SettingControls &set, bool localeUsesComma)
{
    using zem::PlainSetting;
    FillChoices(set.MeasMode, PlainSetting::MeasureMode);
    FillChoices(set.SyncSourceSetup, PlainSetting::SyncSource);
    FillChoices(set.FilterSetup, PlainSetting::Filter);
    FillChoices(set.AutoZeroSetup, PlainSetting::AutoZero);
    FillChoices(set.CFSetup, PlainSetting::CrestFactor);
    FillChoices(set.THDSetup, PlainSetting::Harmonics);
    FillChoices(set.AVGSetup, PlainSetting::Averaging);
    FillChoices(set.MaxHold, PlainSetting::MaxHold);
    FillChoices(set.ShowLCDScreen, PlainSetting::Lcd);
    set.VoltRange->setItems(RangeItems(zem::RangeKind::Volt));
    set.VoltRange->setItemIndex(0);
    set.CurrentRange->setItems(RangeItems(zem::RangeKind::Current));
    set.CurrentRange->setItemIndex(0);
    set.DisplayPage->addItems(Captions(PlainSetting::DisplayPage));
    set.DisplayPage->setCurrentIndex(zem::SettingSpec(PlainSetting::DisplayPage).designItem);

    // What a user may type into a ratio: digits with at most three decimals (a comma too where the
    // locale writes one). Whether the value is in range is checked when the entry is left.
    const QRegularExpression ratio(localeUsesComma ? QStringLiteral("[0-9]*([.,][0-9]{0,3})?")
                                                   : QStringLiteral("[0-9]*([.][0-9]{0,3})?"));
    for (QLineEdit *edit : {set.PTEdit, set.CTEdit})
        edit->setValidator(new QRegularExpressionValidator(ratio, edit));
}

} // namespace

void TZEMForm::BuildSettingControls()
{
    // The controls are found by their names on each page; the report's copies carry "TestReport" in
    // front, its status twins "ReportMeas" in place of "Meas".
    auto &s = sysConfig;
    mainSet = SettingControls{
        .Panel = s.SysConfigPanel,
        .MeasMode = s.MeasMode,
        .VoltCorrentRangeGroupBox = s.VoltCorrentRangeGroupBox,
        .VoltRange = s.VoltRange,
        .CurrentRange = s.CurrentRange,
        .VoltAutoCheckBox = s.VoltAutoCheckBox,
        .CurrentAutoCheckBox = s.CurrentAutoCheckBox,
        .SyncSourceSetup = s.SyncSourceSetup,
        .FilterSetup = s.FilterSetup,
        .AutoZeroSetup = s.AutoZeroSetup,
        .CFSetup = s.CFSetup,
        .THDSetup = s.THDSetup,
        .AVGSetup = s.AVGSetup,
        .MaxHold = s.MaxHold,
        .ShowLCDScreen = s.ShowLCDScreen,
        .PTCheck = s.PTCheck,
        .CTCheck = s.CTCheck,
        .PTEdit = s.PTEdit,
        .CTEdit = s.CTEdit,
        .DisplayPage = s.DisplayPage,
        .VAConfigCheckBox = s.VAConfigCheckBox,
        .SkipEditBtn = s.SkipEditBtn,
    };
    auto &r = testReport;
    reportSet = SettingControls{
        .Panel = r.TestReportConfigSysPanel,
        .MeasMode = r.TestReportMeasMode,
        .VoltCorrentRangeGroupBox = r.TestReportVoltCorrentRangeGroupBox,
        .VoltRange = r.TestReportVoltRange,
        .CurrentRange = r.TestReportCurrentRange,
        .VoltAutoCheckBox = r.TestReportVoltAutoCheckBox,
        .CurrentAutoCheckBox = r.TestReportCurrentAutoCheckBox,
        .SyncSourceSetup = r.TestReportSyncSourceSetup,
        .FilterSetup = r.TestReportFilterSetup,
        .AutoZeroSetup = r.TestReportAutoZeroSetup,
        .CFSetup = r.TestReportCFSetup,
        .THDSetup = r.TestReportTHDSetup,
        .AVGSetup = r.TestReportAVGSetup,
        .MaxHold = r.TestReportMaxHold,
        .ShowLCDScreen = r.TestReportShowLCDScreen,
        .PTCheck = r.TestReportPTCheck,
        .CTCheck = r.TestReportCTCheck,
        .PTEdit = r.TestReportPTEdit,
        .CTEdit = r.TestReportCTEdit,
        .DisplayPage = r.TestReportDisplayPage,
        .VAConfigCheckBox = r.TestReportVAConfigCheckBox,
        .SkipEditBtn = r.TestReportSkipEditBtn,
    };
    auto &m = measure;
    statusSets[0] = StatusLabels{
        .MeasModeStatusLab = m.MeasMeasModeStatusLab,
        .CFStatusLab = m.MeasCFStatusLab,
        .AvgStatusLab = m.MeasAvgStatusLab,
        .FilterStatusLab = m.MeasFilterStatusLab,
        .PTStatusLab = m.MeasPTStatusLab,
        .CTStatusLab = m.MeasCTStatusLab,
        .MaxHoldStatusLab = m.MeasMaxHoldStatusLab,
        .PVStatusLab = m.MeasPVStatusLab,
        .PIStatusLab = m.MeasPIStatusLab,
        .VoltRangeGroupBox = m.MeasVoltRangeGroupBox,
        .VoltRangeLab = m.MeasVoltRangeLab,
        .VoltRangeUnitLab = m.MeasVoltRangeUnitLab,
        .VoltRangeAutoLab = m.MeasVoltRangeAutoLab,
        .CurrentRangeGroupBox = m.MeasCurrentRangeGroupBox,
        .CurrentRangeLab = m.MeasCurrentRangeLab,
        .CurrentRangeUnitLab = m.MeasCurrentRangeUnitLab,
        .CurrentRangeAutoLab = m.MeasCurrentRangeAutoLab,
    };
    statusSets[1] = StatusLabels{
        .MeasModeStatusLab = r.ReportMeasMeasModeStatusLab,
        .CFStatusLab = r.ReportMeasCFStatusLab,
        .AvgStatusLab = r.ReportMeasAvgStatusLab,
        .FilterStatusLab = r.ReportMeasFilterStatusLab,
        .PTStatusLab = r.ReportMeasPTStatusLab,
        .CTStatusLab = r.ReportMeasCTStatusLab,
        .MaxHoldStatusLab = r.ReportMeasMaxHoldStatusLab,
        .PVStatusLab = r.ReportMeasPVStatusLab,
        .PIStatusLab = r.ReportMeasPIStatusLab,
        .VoltRangeGroupBox = r.ReportMeasVoltRangeGroupBox,
        .VoltRangeLab = r.ReportMeasVoltRangeLab,
        .VoltRangeUnitLab = r.ReportMeasVoltRangeUnitLab,
        .VoltRangeAutoLab = r.ReportMeasVoltRangeAutoLab,
        .CurrentRangeGroupBox = r.ReportMeasCurrentRangeGroupBox,
        .CurrentRangeLab = r.ReportMeasCurrentRangeLab,
        .CurrentRangeUnitLab = r.ReportMeasCurrentRangeUnitLab,
        .CurrentRangeAutoLab = r.ReportMeasCurrentRangeAutoLab,
    };

    for (SettingControls *set : {&mainSet, &reportSet})
        FillSet(*set, LocaleUsesComma);
    for (const StatusLabels &status : statusSets) {
        status.VoltRangeAutoLab->hide();
        status.CurrentRangeAutoLab->hide();
    }
    // The status labels' text is grey until their setting lights them; the colour is each label's
    // palette, not the style sheet (see the status writers).
    for (QGroupBox *area : {measure.MeasStatusGroupBox, testReport.ReportMeasStatusGroupBox})
        for (QLabel *label : area->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(QLatin1String("grey")));
            label->setPalette(palette);
            label->setProperty("lamp", QLatin1String("grey"));
        }

    // The skipping panel lists the ranges of the start crest factor; the top voltage range and the
    // two top current ranges can never be skipped.
    skipUi.VoltRangeConfig->setItems(RangeItems(zem::RangeKind::Volt));
    skipUi.CurrentRangeConfig->setItems(RangeItems(zem::RangeKind::Current));

    // The report's "Temp" page holds the result file's layout; its tab is never shown.
    testReport.TestReportPage->setTabVisible(testReport.TestReportPage->indexOf(testReport.TestReportTempTab), false);
}
void TZEMForm::WireSettingHandlers()
{
    // Both sets share one handler per setting; the handler reads the set that ReportMode chooses.
    for (SettingControls *set : {&mainSet, &reportSet}) {
        connect(set->MeasMode, &RadioGroup::itemClicked, this, [this] { MeasModeClick(); });
        connect(set->SyncSourceSetup, &RadioGroup::itemClicked, this, [this] { SyncSourceSetupClick(); });
        connect(set->FilterSetup, &RadioGroup::itemClicked, this, [this] { FilterSetupClick(); });
        connect(set->AutoZeroSetup, &RadioGroup::itemClicked, this, [this] { AutoZeroSetupClick(); });
        connect(set->CFSetup, &RadioGroup::itemClicked, this, [this] { CFSetupClick(); });
        connect(set->THDSetup, &RadioGroup::itemClicked, this, [this] { THDSetupClick(); });
        connect(set->AVGSetup, &RadioGroup::itemClicked, this, [this] { AVGSetupClick(); });
        connect(set->MaxHold, &RadioGroup::itemClicked, this, [this] { MaxHoldClick(); });
        connect(set->ShowLCDScreen, &RadioGroup::itemClicked, this, [this] { ShowLCDScreenClick(); });
        connect(set->PTCheck, &QCheckBox::toggled, this, [this] { PTCheckClick(); });
        connect(set->CTCheck, &QCheckBox::toggled, this, [this] { CTCheckClick(); });
        connect(set->DisplayPage, &QComboBox::currentIndexChanged, this, [this] { DisplayPageChange(); });
        // Leaving a ratio entry and Enter in it reach the handlers through the window's event filter.
        set->PTEdit->installEventFilter(this);
        set->CTEdit->installEventFilter(this);
        // An assistive technology sets the text without the keyboard focus: no leaving or Enter
        // follows, so the change is checked as if the entry had been left. Code that fills an entry
        // blocks its signals; a locked page takes nothing.
        for (QLineEdit *edit : {set->PTEdit, set->CTEdit})
            connect(edit, &QLineEdit::textChanged, this, [this, edit, pt = edit == set->PTEdit] {
                if (edit->hasFocus() || !edit->isEnabled())
                    return;
                if (pt)
                    PTEditExit();
                else
                    CTEditExit();
            });
    }
}
