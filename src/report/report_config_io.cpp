// The report configuration's buttons: Default brings the page and the meter to the test's default
// set-up, New starts an empty report, Save and Load keep a configuration in a file. A file is read
// and checked whole before anything changes: a bad file leaves the page and the meter as they were.

#include "app/choice_groups.h"
#include "app/platform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"
#include "files/sysconfig_file.h"
#include "report/report_config_file.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <span>

using zem::RangeKind;
using namespace ranges_ui;

namespace {

// A configuration file is a few kilobytes; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

std::string Std(const QString &text)
{
    return text.toStdString();
}

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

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

CheckGroup *ConfigGroup(TZEMForm &form, RangeKind kind)
{
    return kind == RangeKind::Volt ? form.skipUi.VoltRangeConfig : form.skipUi.CurrentRangeConfig;
}

std::span<int> RangeOnFlags(TZEMForm &form, RangeKind kind)
{
    return kind == RangeKind::Volt ? std::span<int>(form.ranges.VoltRangeOn)
                                   : std::span<int>(form.ranges.CurrentRangeOn);
}

// The range index of the selected range of a kind, whatever the list shows while skipping.
int SelectedRangeIndex(TZEMForm &form, RangeKind kind)
{
    const int item = RangeGroup(form.reportSet, kind)->itemIndex();
    return form.ranges.RangeSkipEnabled ? form.RangeIndexOfItem(kind, item) : item;
}

template <std::size_t N> std::array<bool, N> ConfigTicks(TZEMForm &form, RangeKind kind)
{
    std::array<bool, N> ticks{};
    CheckGroup *group = ConfigGroup(form, kind);
    for (std::size_t index = 0; index < N && static_cast<int>(index) < group->count(); ++index)
        ticks[index] = group->isChecked(static_cast<int>(index));
    return ticks;
}

// Ticks the ranges auto ranging may use as the file says; the ranges that cannot be skipped stay
// ticked. The flags follow the ticks as a user's ticking would set them.
template <std::size_t N> void ShowRangeConfig(TZEMForm &form, RangeKind kind, const std::array<bool, N> &ticks)
{
    CheckGroup *group = ConfigGroup(form, kind);
    const std::span<int> on = RangeOnFlags(form, kind);
    for (std::size_t index = 0; index < N && static_cast<int>(index) < group->count(); ++index) {
        const bool ticked = ticks[index] || zem::IsFixedRange(kind, static_cast<int>(index));
        group->setChecked(static_cast<int>(index), ticked);
        on[index + 1] = ticked ? 1 : 0;
    }
}

// Everything the file holds, from the report page's controls and its System tab (the Test Report
// copies of the setting controls).
zem::ReportConfig ConfigOfPage(TZEMForm &form)
{
    const Ui::TestReportForm &t = form.testReport;
    const SettingControls &s = form.reportSet;
    zem::ReportConfig c;
    c.TestReportNo = Std(t.TestReportNoEdit->text());
    c.Stop = {zem::StopFieldValue(Std(t.ReportStopHHEdit->text())),
              zem::StopFieldValue(Std(t.ReportStopMMEdit->text())),
              zem::StopFieldValue(Std(t.ReportStopSSEdit->text()))};
    for (int row = 0; row < static_cast<int>(c.Config.size()); ++row)
        c.Config[static_cast<std::size_t>(row)] = Std(form.ReportCell(t.TestReportConfigGrid, row, 1));
    for (int row = 0; row < static_cast<int>(c.Config1.size()); ++row)
        c.Config1[static_cast<std::size_t>(row)] = Std(form.ReportCell(t.TestReportConfig1Grid, row, 1));
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        const QTableWidget *limits = t.ReportLimitGrid;
        c.Limits[static_cast<std::size_t>(row - 1)] = {
            Std(form.ReportCell(limits, row, 2)), Std(form.ReportCell(limits, row, 3)),
            Std(form.ReportCell(limits, row, 4)), Std(form.ReportCell(limits, row, 5))};
    }
    zem::ReportSystem &y = c.System;
    y.MeasureMode = s.MeasMode->itemIndex();
    y.CrestFactor = SelectedCrestFactor(s);
    y.VoltAuto = s.VoltAutoCheckBox->isChecked();
    y.VoltRange = SelectedRangeIndex(form, RangeKind::Volt);
    y.CurrentAuto = s.CurrentAutoCheckBox->isChecked();
    y.CurrentRange = SelectedRangeIndex(form, RangeKind::Current);
    y.SyncSource = s.SyncSourceSetup->itemIndex();
    y.Filter = s.FilterSetup->itemIndex();
    y.AutoZero = s.AutoZeroSetup->itemIndex();
    y.Harmonics = s.THDSetup->itemIndex();
    y.Average = s.AVGSetup->itemIndex();
    y.PtOn = s.PTCheck->isChecked();
    y.PtRatio = Std(s.PTEdit->text());
    y.CtOn = s.CTCheck->isChecked();
    y.CtRatio = Std(s.CTEdit->text());
    y.Lcd = s.ShowLCDScreen->itemIndex();
    y.DisplayPage = s.DisplayPage->currentIndex();
    y.MaxHold = s.MaxHold->itemIndex();
    y.RangeSkipping = s.VAConfigCheckBox->isChecked();
    y.VoltConfig = ConfigTicks<6>(form, RangeKind::Volt);
    y.CurrentConfig = ConfigTicks<12>(form, RangeKind::Current);
    return c;
}

QString NamePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

void ShowLoadPanel(TZEMForm &form, const QString &caption)
{
    form.loadPara.LoadParaLab->setText(caption);
    form.LoadParaPanel->show();
    form.LoadParaPanel->raise();
    form.LoadParaPanel->repaint();
    form.ui.ZEMPage->setEnabled(false);
}

void HideLoadPanel(TZEMForm &form)
{
    form.LoadParaPanel->hide();
    form.ui.ZEMPage->setEnabled(true);
}

} // namespace

void TZEMForm::TestReportConfigDefaultBtnClick()
{
    // A value refused on leaving its entry is replaced by the defaults anyway.
    EntryRejected = false;
    WarnRangeTimer->stop();
    ShowLoadPanel(*this, QStringLiteral("The default parameters .........."));
    ClearReportConfig();
    FillReportDefaults();

    // The test's set-up, one step after the other through the setting routines, which send what the
    // meter does not hold already. A lost link ends the sequence and leaves the panel to the off-line
    // state.
    if (!SendDefaultSettings(reportSet, {.Harmonics = 0, .RevealCurrentRange = true}))
        return;

    HideLoadPanel(*this);
    CopySettingsFromReport();
    testReport.TestReportConfigTestReportPanel->setFocus();
}

void TZEMForm::TestReportConfigNewBtnClick()
{
    Ui::TestReportForm &t = testReport;
    ClearReportConfig();
    SetText(t.ReportStopMMEdit, QStringLiteral("20"));
    t.TestReportMethodGroup->setItemIndex(0);
    report.ReportMethod = 0;
    SetReportCell(t.TestReportConfig1Grid, 5, 1, QStringLiteral("Average"));
    for (int row = 1; row <= zem::kLimitRows; ++row)
        for (int column = 2; column <= 5; ++column)
            SetReportCell(t.ReportLimitGrid, row, column,
                          column % 2 == 0 ? QStringLiteral("0.0000") : Q(std::string(zem::LimitStartUnit(row))));
    RefreshReportLimitCells();
}

void TZEMForm::TestReportConfigSaveBtnClick()
{
    // A rejected entry is still waiting to be corrected: the click does nothing and leaves it for the
    // next Start to consume.
    if (EntryRejected)
        return;
    // The ratios and the stop time are checked as if their fields were left, since the file stores them.
    for (void (TZEMForm::*exit)() : {&TZEMForm::PTEditExit, &TZEMForm::CTEditExit, &TZEMForm::ReportStopHHEditExit,
                                     &TZEMForm::ReportStopMMEditExit, &TZEMForm::ReportStopSSEditExit}) {
        (this->*exit)();
        if (EntryRejected) {
            EntryRejected = false;
            return;
        }
    }
    QWidget *panel = testReport.TestReportConfigTestReportPanel;
    const Platform::FileDialog dialog{QStringLiteral("Save Test Report Configuration Data"),
                                      Q(folders.ReportConfigFolder), NamePart(LastReportConfigName),
                                      QStringLiteral("Text (*.txt)"), QStringLiteral("txt")};
    const QString chosen = platform_.saveFileName(isVisible() ? this : nullptr, dialog);
    if (chosen.isEmpty()) {
        panel->setFocus();
        return;
    }
    LastReportConfigName = chosen;
    const std::string path = zem::ReportConfigSaveName(Std(chosen));
    // The name rule only lengthens the name; the file must stay in the folder the user chose.
    if (zem::FolderOf(path) != zem::FolderOf(Std(chosen))) {
        ShowWarning(QStringLiteral("File name format Error !"));
        panel->setFocus();
        return;
    }
    const QString file = Q(path);
    if (QFileInfo::exists(file)) {
        if (!platform_.askOkCancel(isVisible() ? this : nullptr, WarningCaption,
                                   QStringLiteral("Overwrite the exists file !"), Platform::BoxIcon::Warning)) {
            panel->setFocus();
            return;
        }
        QFile::remove(file);
    }
    WriteReportConfigFile(path);
    panel->setFocus();
}

void TZEMForm::WriteReportConfigFile(const std::string &path)
{
    const QDateTime now = platform_.currentDateTime();
    const zem::ReportConfigHead head{Std(now.toString(QStringLiteral("yyyy/MM/dd"))),
                                     Std(now.toString(QStringLiteral("HH:mm:ss"))), path, SoftwareVersionText,
                                     ExeDateText};
    const std::string bytes = zem::WriteReportConfigText(head, ConfigOfPage(*this));
    QFile file(Q(path));
    // A file another program holds may come free a moment later; after three attempts the save is
    // given up without a word, like every data file.
    for (int attempt = 0; attempt < 3 && !file.isOpen(); ++attempt)
        (void)file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!file.isOpen())
        return;
    (void)file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
}

bool TZEMForm::ReadReportConfigFile(const std::string &path)
{
    const QString name = Q(path);
    const auto refuse = [this, &name](const std::string &why) {
        ShowWarning(QStringLiteral("File content Error !\n%1\n%2").arg(name, Q(why)));
        return false;
    };
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return refuse("the file cannot be opened");
    if (file.size() > kMaxFileBytes)
        return refuse("the file is larger than 1 MB");
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    const zem::ReportConfigRead read = zem::ReadReportConfigText(std::string_view(bytes.constData(), bytes.size()));
    if (!read.ok)
        return refuse(read.error);
    const zem::ReportConfig &c = read.config;

    // The whole file is good: the page takes it. Setting the controls runs none of their handlers;
    // only the crest factor goes to the meter now, so that the range lists and the skipping panel
    // hold the ranges of the file's crest factor. The apply step sends the rest.
    Ui::TestReportForm &t = testReport;
    ClearReportConfig();
    SetText(t.TestReportNoEdit, Q(c.TestReportNo));
    SetText(t.ReportStopHHEdit, QString::number(c.Stop.hours));
    SetText(t.ReportStopMMEdit, QString::number(c.Stop.minutes));
    SetText(t.ReportStopSSEdit, QString::number(c.Stop.seconds));
    for (int row = 0; row < t.TestReportConfigGrid->rowCount(); ++row)
        SetReportCell(t.TestReportConfigGrid, row, 1, Q(c.Config[static_cast<std::size_t>(row)]));
    for (int row = 0; row < t.TestReportConfig1Grid->rowCount(); ++row)
        SetReportCell(t.TestReportConfig1Grid, row, 1, Q(c.Config1[static_cast<std::size_t>(row)]));
    // The method follows the file without its handler: the stop time just read stays.
    report.ReportMethod = c.Config1[5] == "Sampling" ? 1 : 0;
    t.TestReportMethodGroup->setItemIndex(report.ReportMethod);
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        const zem::LimitCells &limit = c.Limits[static_cast<std::size_t>(row - 1)];
        SetReportCell(t.ReportLimitGrid, row, 2, Q(limit.max));
        SetReportCell(t.ReportLimitGrid, row, 3, Q(limit.maxUnit));
        SetReportCell(t.ReportLimitGrid, row, 4, Q(limit.min));
        SetReportCell(t.ReportLimitGrid, row, 5, Q(limit.minUnit));
    }
    RefreshReportLimitCells();

    const zem::ReportSystem &y = c.System;
    SettingControls &s = reportSet;
    s.MeasMode->setItemIndex(y.MeasureMode);
    s.CFSetup->setItemIndex(y.CrestFactor);
    SetCrestFactor();
    Tick(s.VoltAutoCheckBox, y.VoltAuto);
    LoadedVoltRange = y.VoltAuto ? std::nullopt : std::optional<int>(y.VoltRange);
    Tick(s.CurrentAutoCheckBox, y.CurrentAuto);
    LoadedCurrentRange = y.CurrentAuto ? std::nullopt : std::optional<int>(y.CurrentRange);
    s.SyncSourceSetup->setItemIndex(y.SyncSource);
    s.FilterSetup->setItemIndex(y.Filter);
    s.AutoZeroSetup->setItemIndex(y.AutoZero);
    s.THDSetup->setItemIndex(y.Harmonics);
    s.AVGSetup->setItemIndex(y.Average);
    Tick(s.PTCheck, y.PtOn);
    SetText(s.PTEdit, Q(y.PtRatio));
    Tick(s.CTCheck, y.CtOn);
    SetText(s.CTEdit, Q(y.CtRatio));
    s.ShowLCDScreen->setItemIndex(y.Lcd);
    {
        const QSignalBlocker quiet(s.DisplayPage);
        s.DisplayPage->setCurrentIndex(y.DisplayPage);
    }
    s.MaxHold->setItemIndex(y.MaxHold);
    Tick(s.VAConfigCheckBox, y.RangeSkipping);
    ShowRangeConfig(*this, RangeKind::Volt, y.VoltConfig);
    ShowRangeConfig(*this, RangeKind::Current, y.CurrentConfig);
    return true;
}

void TZEMForm::TestReportConfigLoadBtnClick()
{
    const Platform::FileDialog dialog{QStringLiteral("Open Test Report Configuration Data"),
                                      Q(folders.ReportConfigFolder), QString(), QStringLiteral("Text (*.txt)"),
                                      QStringLiteral("txt")};
    const QString chosen = platform_.openFileName(isVisible() ? this : nullptr, dialog);
    if (chosen.isEmpty())
        return;
    if (!zem::IsReportConfigName(Std(chosen))) {
        ShowWarning(QStringLiteral("File name format Error !"));
        return;
    }
    EntryRejected = false;
    ShowLoadPanel(*this, QStringLiteral("Loading parameter .........."));
    if (!ReadReportConfigFile(Std(chosen))) {
        HideLoadPanel(*this);
        testReport.TestReportConfigTestReportPanel->setFocus();
        return;
    }
    ApplyAllSettings();
    CopySettingsFromReport();
}
