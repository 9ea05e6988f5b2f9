// Saving the System Configuration page's set-up to a file, and loading such a file back into the
// page and the meter. A file is read and checked whole before anything changes: a bad file leaves
// the page, the list and the meter as they were.

#include "app/platform.h"
#include "app/zemform.h"
#include "files/data_files.h"
#include "files/sysconfig_file.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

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

// Everything the file holds, from the System Configuration page's own controls (never their Test
// Report copies), the log options and graph boxes of the Measure page, the integrator tab and the
// list.
zem::SysConfig ConfigOfPage(TZEMForm &form)
{
    const Ui::MeasurePage &m = form.measure;
    zem::SysConfig c;
    static_cast<zem::MeterSetup &>(c) = form.MeterSetupOf(form.mainSet);
    c.LogOn = m.LogCheck->isChecked();
    c.LogTime = Std(m.LogTimeEdit->text());
    c.LogFileName = Std(m.LogFileNameEdit->text());
    c.GraphVA = m.VoltCurrentGraph->isChecked();
    c.GraphHarmonics = m.THDGraph->isChecked();
    c.IntegMode = m.IntegModeStandard->isChecked() ? 1 : 0;
    c.IntegFunc = m.IntegFuncAmpere->isChecked() ? 1 : 0;
    c.SetTimeHH = Std(m.IntegSetTimeHHEdit->text());
    c.SetTimeMM = Std(m.IntegSetTimeMMEdit->text());
    c.SetTimeSS = Std(m.IntegSetTimeSSEdit->text());
    for (int row = 1; row <= m.ListMeasGrid->rowCount(); ++row)
        c.ListFunctions.push_back(Std(form.ListCell(row, 1)));
    return c;
}

} // namespace

void TZEMForm::WireSysConfigFileHandlers()
{
    connect(sysConfig.SysConfigSaveBtn, &QPushButton::clicked, this, [this] { SysConfigSaveBtnClick(); });
    connect(sysConfig.SysConfigLoadBtn, &QPushButton::clicked, this, [this] { SysConfigLoadBtnClick(); });
}

void TZEMForm::SysConfigSaveBtnClick()
{
    QFrame *panel = sysConfig.SysConfigPanel;
    // The ratios are checked as if their edits were left, since the file stores them.
    const std::optional<std::string> path = AskSetupSaveName({
        .exits = {&TZEMForm::PTEditExit, &TZEMForm::CTEditExit},
        .title = QStringLiteral("Save System Configuration Data"),
        .folder = folders.SystemConfigFolder,
        .lastName = &LastSysConfigName,
        .saveName = zem::SysConfigSaveName,
        .panel = panel,
    });
    if (!path)
        return;
    sysConfig.TempSysConfigGroupBox->setTitle(QFileInfo(QString::fromStdString(*path)).fileName());
    WriteSystemConfigFile(*path);
    panel->setFocus();
}

void TZEMForm::WriteSystemConfigFile(const std::string &path)
{
    WriteDataFile(path, zem::CrLfLines(
                            zem::WriteSysConfigText(DataFileHead(path, platform_.currentDateTime()), ConfigOfPage(*this))));
}

bool TZEMForm::ReadSystemConfigFile(const std::string &path)
{
    const std::optional<zem::SysConfigRead> read = ReadCheckedFile(*this, path, false, zem::ReadSysConfigText);
    if (!read)
        return false;
    const zem::SysConfig &c = read->config;

    // The whole file is good: the page takes it. Setting the controls runs none of their handlers;
    // only the crest factor goes to the meter now, so that the range lists and the skipping panel
    // hold the ranges of the file's crest factor. The apply step sends the rest.
    const Ui::MeasurePage &m = measure;
    SetTick(m.LogCheck, c.LogOn);
    LogCheckClick(); // the entries are usable exactly while the box is ticked
    SetText(m.LogTimeEdit, c.LogTime);
    SetText(m.LogFileNameEdit, c.LogFileName);
    ShowMeterSetup(mainSet, c);
    // The graph boxes are set with their signals: the polling worker's copy of them follows.
    m.VoltCurrentGraph->setChecked(c.GraphVA);
    m.THDGraph->setChecked(c.GraphHarmonics);

    SelectIntegModeItem(c.IntegMode);
    SelectIntegFuncItem(c.IntegFunc);
    SetText(m.IntegSetTimeHHEdit, c.SetTimeHH);
    SetText(m.IntegSetTimeMMEdit, c.SetTimeMM);
    SetText(m.IntegSetTimeSSEdit, c.SetTimeSS);

    const int rows = static_cast<int>(c.ListFunctions.size());
    SetListRowCount(0);
    SetListRowCount(rows);
    for (int row = 1; row <= rows; ++row) {
        const std::string &name = c.ListFunctions[static_cast<std::size_t>(row - 1)];
        if (name.empty()) {
            // A row saved without a name measures what a newly added row does.
            list.ListItemFunc[static_cast<std::size_t>(row)] = 0;
            SetListName(row, 0);
            continue;
        }
        SetListCell(row, 1, QString::fromStdString(name));
        ReadListFunctions(row);
    }
    list.ListItemCount = rows;
    list.ListItemFunc[0] = rows;
    return true;
}

void TZEMForm::SysConfigLoadBtnClick()
{
    const QString chosen = AskDataFileName(QStringLiteral("Open System Configuration Data"), folders.SystemConfigFolder,
                                           zem::IsSysConfigName);
    if (chosen.isEmpty())
        return;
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
    sysConfig.TempSysConfigGroupBox->setTitle(QFileInfo(chosen).fileName());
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
    // The integrator tab now shows the file's mode, function and set time: the meter takes them
    // too, before the settling wait of the apply step begins.
    if (!SendIntegSettings()) {
        abandon();
        ReportOffLine();
        return;
    }
    InitEnlargeBox(0);
    ApplyAllSettings();
    CopySettingsToReport();
}
