// The report configuration's buttons: Default brings the page and the meter to the test's default
// set-up, New starts an empty report, Save and Load keep a configuration in a file. A file is read
// and checked whole before anything changes: a bad file leaves the page and the meter as they were.

#include "app/choice_groups.h"
#include "app/platform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"
#include "files/data_files.h"
#include "report/report_config_file.h"

#include <QComboBox>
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

std::string Std(const QString &text)
{
    return text.toStdString();
}

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

void SetText(QLineEdit *edit, const QString &text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

// Everything the file holds, from the report page's controls and its System tab (the Test Report
// copies of the setting controls).
zem::ReportConfig ConfigOfPage(TZEMForm &form)
{
    const Ui::TestReportForm &t = form.testReport;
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
    static_cast<zem::MeterSetup &>(c.System) = form.MeterSetupOf(form.reportSet);
    return c;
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
    // next Start to consume. The ratios and the stop time are checked as if their fields were left,
    // since the file stores them.
    QWidget *panel = testReport.TestReportConfigTestReportPanel;
    const std::optional<std::string> path = AskSetupSaveName({
        .exits = {&TZEMForm::PTEditExit, &TZEMForm::CTEditExit, &TZEMForm::ReportStopHHEditExit,
                  &TZEMForm::ReportStopMMEditExit, &TZEMForm::ReportStopSSEditExit},
        .title = QStringLiteral("Save Test Report Configuration Data"),
        .folder = folders.ReportConfigFolder,
        .lastName = &LastReportConfigName,
        .saveName = zem::ReportConfigSaveName,
        .panel = panel,
    });
    if (!path)
        return;
    WriteReportConfigFile(*path);
    panel->setFocus();
}

void TZEMForm::WriteReportConfigFile(const std::string &path)
{
    WriteDataFile(path, zem::CrLfLines(zem::WriteReportConfigText(DataFileHead(path, platform_.currentDateTime()),
                                                                  ConfigOfPage(*this))));
}

bool TZEMForm::ReadReportConfigFile(const std::string &path)
{
    const std::optional<zem::ReportConfigRead> read = ReadCheckedFile(*this, path, false, zem::ReadReportConfigText);
    if (!read)
        return false;
    const zem::ReportConfig &c = read->config;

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
    // The method row says what the test will do: a hand-written "sampling" runs an Average test,
    // and the row, the report and the printout say so.
    SetReportCell(t.TestReportConfig1Grid, 5, 1,
                  report.ReportMethod == 1 ? QStringLiteral("Sampling") : QStringLiteral("Average"));
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        const zem::LimitRowTexts &limit = c.Limits[static_cast<std::size_t>(row - 1)];
        SetReportCell(t.ReportLimitGrid, row, 2, Q(limit.max));
        SetReportCell(t.ReportLimitGrid, row, 3, Q(limit.maxUnit));
        SetReportCell(t.ReportLimitGrid, row, 4, Q(limit.min));
        SetReportCell(t.ReportLimitGrid, row, 5, Q(limit.minUnit));
    }
    RefreshReportLimitCells();

    ShowMeterSetup(reportSet, c.System);
    return true;
}

void TZEMForm::TestReportConfigLoadBtnClick()
{
    const QString chosen = AskDataFileName(QStringLiteral("Open Test Report Configuration Data"),
                                           folders.ReportConfigFolder, zem::IsReportConfigName);
    if (chosen.isEmpty())
        return;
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
