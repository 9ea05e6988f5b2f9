// Saving the System Configuration page's set-up to a file, and loading such a file back into the
// page and the meter. A file is read and checked whole before anything changes: a bad file leaves
// the page, the list and the meter as they were.

#include "app/platform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"
#include "files/sysconfig_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

using zem::RangeKind;
using namespace ranges_ui;

namespace {

// A configuration file is a few kilobytes; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;
// Screen items exist for the functions below the integration time.
constexpr int kScreenFunctionLimit = 19;

std::string Std(const QString &text)
{
    return text.toStdString();
}

void SetText(QLineEdit *edit, const std::string &text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(QString::fromStdString(text));
}

void SetTick(QCheckBox *box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

CheckGroup *ConfigGroup(TZEMForm &form, RangeKind kind)
{
    return kind == RangeKind::Volt ? form.skipUi.VoltRangeConfig : form.skipUi.CurrentRangeConfig;
}

// The range index of the selected range of a kind, whatever the list shows while skipping.
int SelectedRangeIndex(TZEMForm &form, RangeKind kind)
{
    const int item = RangeGroup(form.mainSet, kind)->itemIndex();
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

// Everything the file holds, from the System Configuration page's own controls (never their Test
// Report copies), the log options and graph boxes of the Measure page, the integrator tab and the
// list.
zem::SysConfig ConfigOfPage(TZEMForm &form)
{
    const SettingControls &s = form.mainSet;
    const Ui::MeasurePage &m = form.measure;
    zem::SysConfig c;
    c.LogOn = m.LogCheck->isChecked();
    c.LogTime = Std(m.LogTimeEdit->text());
    c.LogFileName = Std(m.LogFileNameEdit->text());
    c.MeasureMode = s.MeasMode->itemIndex();
    c.CrestFactor = SelectedCrestFactor(s);
    c.VoltAuto = s.VoltAutoCheckBox->isChecked();
    c.VoltRange = SelectedRangeIndex(form, RangeKind::Volt);
    c.CurrentAuto = s.CurrentAutoCheckBox->isChecked();
    c.CurrentRange = SelectedRangeIndex(form, RangeKind::Current);
    c.SyncSource = s.SyncSourceSetup->itemIndex();
    c.Filter = s.FilterSetup->itemIndex();
    c.AutoZero = s.AutoZeroSetup->itemIndex();
    c.Harmonics = s.THDSetup->itemIndex();
    c.Average = s.AVGSetup->itemIndex();
    c.PtOn = s.PTCheck->isChecked();
    c.PtRatio = Std(s.PTEdit->text());
    c.CtOn = s.CTCheck->isChecked();
    c.CtRatio = Std(s.CTEdit->text());
    c.Lcd = s.ShowLCDScreen->itemIndex();
    c.DisplayPage = s.DisplayPage->currentIndex();
    c.GraphVA = m.VoltCurrentGraph->isChecked();
    c.GraphHarmonics = m.THDGraph->isChecked();
    c.MaxHold = s.MaxHold->itemIndex();
    c.RangeSkipping = s.VAConfigCheckBox->isChecked();
    c.VoltConfig = ConfigTicks<6>(form, RangeKind::Volt);
    c.CurrentConfig = ConfigTicks<12>(form, RangeKind::Current);
    c.IntegMode = m.IntegModeStandard->isChecked() ? 1 : 0;
    c.IntegFunc = m.IntegFuncAmpere->isChecked() ? 1 : 0;
    c.SetTimeHH = Std(m.IntegSetTimeHHEdit->text());
    c.SetTimeMM = Std(m.IntegSetTimeMMEdit->text());
    c.SetTimeSS = Std(m.IntegSetTimeSSEdit->text());
    for (int row = 1; row <= m.ListMeasGrid->rowCount(); ++row)
        c.ListFunctions.push_back(Std(form.ListCell(row, 1)));
    return c;
}

// Ticks the ranges auto ranging may use as the file says; the ranges that cannot be skipped stay
// ticked. The flags follow the ticks as a user's ticking would set them.
template <std::size_t N> void ShowRangeConfig(TZEMForm &form, RangeKind kind, const std::array<bool, N> &ticks)
{
    CheckGroup *group = ConfigGroup(form, kind);
    int *on = kind == RangeKind::Volt ? form.ranges.VoltRangeOn.data() : form.ranges.CurrentRangeOn.data();
    for (std::size_t index = 0; index < N && static_cast<int>(index) < group->count(); ++index) {
        const bool ticked = ticks[index] || zem::IsFixedRange(kind, static_cast<int>(index));
        group->setChecked(static_cast<int>(index), ticked);
        on[index + 1] = ticked ? 1 : 0;
    }
}

QString NamePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

void TZEMForm::WireSysConfigFileHandlers()
{
    connect(sysConfig.SysConfigSaveBtn, &QPushButton::clicked, this, [this] { SysConfigSaveBtnClick(); });
    connect(sysConfig.SysConfigLoadBtn, &QPushButton::clicked, this, [this] { SysConfigLoadBtnClick(); });
}

void TZEMForm::SysConfigSaveBtnClick()
{
    // A rejected entry is still waiting to be corrected; this click only consumes it.
    if (EntryRejected)
        return;
    // The ratios are checked as if their edits were left, since the file stores them.
    for (void (TZEMForm::*exit)() : {&TZEMForm::PTEditExit, &TZEMForm::CTEditExit}) {
        (this->*exit)();
        if (EntryRejected) {
            EntryRejected = false;
            return;
        }
    }
    QFrame *panel = sysConfig.SysConfigPanel;
    const Platform::FileDialog dialog{QStringLiteral("Save System Configuration Data"),
                                      QString::fromStdString(folders.SystemConfigFolder), NamePart(LastSysConfigName),
                                      QStringLiteral("Text (*.txt)"), QStringLiteral("txt")};
    const QString chosen = platform_.saveFileName(isVisible() ? this : nullptr, dialog);
    if (chosen.isEmpty()) {
        panel->setFocus();
        return;
    }
    LastSysConfigName = chosen;
    const std::string path = zem::SysConfigSaveName(Std(chosen));
    // The name rule only lengthens the name; the file must stay in the folder the user chose.
    if (zem::FolderOf(path) != zem::FolderOf(Std(chosen))) {
        ShowWarning(QStringLiteral("File name format Error !"));
        panel->setFocus();
        return;
    }
    const auto mayOverwrite = [this](const QString &file) {
        if (!QFileInfo::exists(file))
            return true;
        if (!platform_.askOkCancel(isVisible() ? this : nullptr, WarningCaption,
                                   QStringLiteral("Overwrite the exists file !"), Platform::BoxIcon::Warning))
            return false;
        QFile::remove(file);
        return true;
    };
    if (!mayOverwrite(chosen) || !mayOverwrite(QString::fromStdString(path))) {
        panel->setFocus();
        return;
    }
    sysConfig.TempSysConfigGroupBox->setTitle(NamePart(QString::fromStdString(path)));
    WriteSystemConfigFile(path);
    panel->setFocus();
}

void TZEMForm::WriteSystemConfigFile(const std::string &path)
{
    const QDateTime now = platform_.currentDateTime();
    const zem::SysConfigHead head{Std(now.toString(QStringLiteral("yyyy/MM/dd"))),
                                  Std(now.toString(QStringLiteral("HH:mm:ss"))), path, SoftwareVersionText,
                                  ExeDateText};
    const std::string text = zem::WriteSysConfigText(head, ConfigOfPage(*this));
    QFile file(QString::fromStdString(path));
    // A file another program holds may come free a moment later; after three attempts the save is
    // given up without a word, like every data file.
    for (int attempt = 0; attempt < 3 && !file.isOpen(); ++attempt)
        (void)file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!file.isOpen())
        return;
    (void)file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
}

bool TZEMForm::ReadSystemConfigFile(const std::string &path)
{
    const QString name = QString::fromStdString(path);
    const auto refuse = [this, &name](const std::string &why) {
        ShowWarning(QStringLiteral("File content Error !\n%1\n%2").arg(name, QString::fromStdString(why)));
        return false;
    };
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return refuse("the file cannot be opened");
    if (file.size() > kMaxFileBytes)
        return refuse("the file is larger than 1 MB");
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    const zem::SysConfigRead read = zem::ReadSysConfigText(std::string_view(bytes.constData(), bytes.size()));
    if (!read.ok)
        return refuse(read.error);
    const zem::SysConfig &c = read.config;

    // The whole file is good: the page takes it. Setting the controls runs none of their handlers;
    // only the crest factor goes to the meter now, so that the range lists and the skipping panel
    // hold the ranges of the file's crest factor. The apply step sends the rest.
    const Ui::MeasurePage &m = measure;
    SettingControls &s = mainSet;
    SetTick(m.LogCheck, c.LogOn);
    SetText(m.LogTimeEdit, c.LogTime);
    SetText(m.LogFileNameEdit, c.LogFileName);
    s.MeasMode->setItemIndex(c.MeasureMode);
    s.CFSetup->setItemIndex(c.CrestFactor);
    SetCrestFactor();
    SetTick(s.VoltAutoCheckBox, c.VoltAuto);
    LoadedVoltRange = c.VoltAuto ? std::nullopt : std::optional<int>(c.VoltRange);
    SetTick(s.CurrentAutoCheckBox, c.CurrentAuto);
    LoadedCurrentRange = c.CurrentAuto ? std::nullopt : std::optional<int>(c.CurrentRange);
    s.SyncSourceSetup->setItemIndex(c.SyncSource);
    s.FilterSetup->setItemIndex(c.Filter);
    s.AutoZeroSetup->setItemIndex(c.AutoZero);
    s.THDSetup->setItemIndex(c.Harmonics);
    s.AVGSetup->setItemIndex(c.Average);
    SetTick(s.PTCheck, c.PtOn);
    SetText(s.PTEdit, c.PtRatio);
    SetTick(s.CTCheck, c.CtOn);
    SetText(s.CTEdit, c.CtRatio);
    s.ShowLCDScreen->setItemIndex(c.Lcd);
    {
        const QSignalBlocker quiet(s.DisplayPage);
        s.DisplayPage->setCurrentIndex(c.DisplayPage);
    }
    // The graph boxes are set with their signals: the polling worker's copy of them follows.
    m.VoltCurrentGraph->setChecked(c.GraphVA);
    m.THDGraph->setChecked(c.GraphHarmonics);
    s.MaxHold->setItemIndex(c.MaxHold);
    SetTick(s.VAConfigCheckBox, c.RangeSkipping);
    ShowRangeConfig(*this, RangeKind::Volt, c.VoltConfig);
    ShowRangeConfig(*this, RangeKind::Current, c.CurrentConfig);

    SelectIntegModeItem(c.IntegMode);
    SelectIntegFuncItem(c.IntegFunc);
    SetText(m.IntegSetTimeHHEdit, c.SetTimeHH);
    SetText(m.IntegSetTimeMMEdit, c.SetTimeMM);
    SetText(m.IntegSetTimeSSEdit, c.SetTimeSS);

    const int rows = static_cast<int>(c.ListFunctions.size());
    SetListRowCount(0);
    SetListRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        SetListCell(row, 1, QString::fromStdString(c.ListFunctions[static_cast<std::size_t>(row - 1)]));
        ReadListFunctions(row);
    }
    list.ListItemCount = rows;
    list.ListItemFunc[0] = rows;
    return true;
}

void TZEMForm::SysConfigLoadBtnClick()
{
    const Platform::FileDialog dialog{QStringLiteral("Open System Configuration Data"),
                                      QString::fromStdString(folders.SystemConfigFolder), QString(),
                                      QStringLiteral("Text (*.txt)"), QStringLiteral("txt")};
    const QString chosen = platform_.openFileName(isVisible() ? this : nullptr, dialog);
    if (chosen.isEmpty())
        return;
    if (!zem::IsSysConfigName(Std(chosen))) {
        ShowWarning(QStringLiteral("File name format Error !"));
        return;
    }
    loadPara.LoadParaLab->setText(QStringLiteral("Loading parameter .........."));
    LoadParaPanel->show();
    LoadParaPanel->raise();
    LoadParaPanel->repaint();
    ui.ZEMPage->setEnabled(false);
    if (!ReadSystemConfigFile(Std(chosen))) {
        LoadParaPanel->hide();
        ui.ZEMPage->setEnabled(true);
        sysConfig.SysConfigPanel->setFocus();
        return;
    }
    sysConfig.TempSysConfigGroupBox->setTitle(NamePart(chosen));
    EntryRejected = false;
    sysConfig.TempSysConfigGroupBox->repaint();

    // A lost link ends the load before the apply step: the file's ranges are not left for a later
    // apply to pick up.
    const auto abandon = [this] {
        LoadedVoltRange.reset();
        LoadedCurrentRange.reset();
    };
    if (measure.ListMeasItemScreenSync->isChecked()) {
        const int last = std::min(list.ListItemCount, 8);
        for (int row = 1; row <= last; ++row) {
            const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
            if (code < kScreenFunctionLimit && code != list.ScreenItemFunc[static_cast<std::size_t>(row)]
                && !MirrorScreenItem(row, code)) {
                abandon();
                return;
            }
        }
    }
    SendListSetup();
    if (link.RetryCount >= 3) {
        abandon();
        ReportOffLine();
        return;
    }
    InitEnlargeBox(0);
    ApplyAllSettings();
    CopySettingsToReport();
}
