// Saving the results of a standby power test, and reloading a saved result into the history view.
// A saved result is a folder of its own (name and save time) with the report as text and the power
// chart as a bitmap; a result file is read and checked whole before the history changes.

#include "app/form_hook.h"
#include "app/platform.h"
#include "app/zemform.h"
#include "files/data_files.h"
#include "report/readout_label.h"
#include "report/result_file.h"
#include "report/run_cells.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QtCharts/QChartView>

namespace {

const QString kNameWarning = QStringLiteral(" ''File Name'' Error! ");

std::string Std(const QString &text)
{
    return text.toStdString();
}

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Key presses, Enter and leaving of the save panel's file-name field.
class SaveNameFilter : public FormEventHook {
public:
    explicit SaveNameFilter(TZEMForm &form) : FormEventHook(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != form_.reportSaveUi.ReportTestSaveFileNameEdit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (form_.ReportTestSaveFileNameEditKeyDown(key->key()))
                return true;
            return key->text().size() == 1 && form_.ReportTestSaveFileNameEditKeyPress(key->text().front());
        }
        if (event->type() == QEvent::FocusOut) {
            // A box the window opens, the panel closing and the focus going back into a rejected
            // name are not the user leaving the field.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || form_.SaveNameRefocus
                || !form_.ReportTestSavePanel->isVisible())
                return false;
            form_.ReportTestSaveFileNameEditExit();
        }
        return false;
    }
};

void Refocus(TZEMForm &form)
{
    form.SaveNameRefocus = true;
    form.reportSaveUi.ReportTestSaveFileNameEdit->setFocus();
    form.SaveNameRefocus = false;
}

// Closes the save panel without the field's exit check: the panel going away is not the user
// leaving the field.
void CloseSavePanel(TZEMForm &form)
{
    form.SaveNameRefocus = true;
    form.ReportTestSavePanel->hide();
    form.ui.ZEMPage->setEnabled(true);
    form.SaveNameRefocus = false;
}

} // namespace

void TZEMForm::WireReportFileHandlers()
{
    connect(testReport.TestReportSaveBtn, &QPushButton::clicked, this, [this] { TestReportSaveBtnClick(); });
    connect(reportSaveUi.ReportTestSaveOkBtn, &QPushButton::clicked, this, [this] { ReportTestSaveOkBtnClick(); });
    connect(reportSaveUi.ReportTestSaveCancelBtn, &QPushButton::clicked, this,
            [this] { ReportTestSaveCancelBtnClick(); });
    connect(testReport.HistoryReportLoadBtn, &QPushButton::clicked, this, [this] { HistoryReportLoadBtnClick(); });
    connect(testReport.HistoryReportClearBtn, &QPushButton::clicked, this, [this] { HistoryReportClearBtnClick(); });
    connect(testReport.HistoryReportPrintBtn, &QPushButton::clicked, this, [this] { HistoryReportPrintBtnClick(); });
    connect(testReport.TestReportPrintSetupbtn, &QPushButton::clicked, this,
            [this] { TestReportPrintSetupbtnClick(); });
    reportSaveUi.ReportTestSaveFileNameEdit->installEventFilter(new SaveNameFilter(*this));
    // A loaded result's columns share the width of the history view, so that its texts show whole.
    for (QTableWidget *grid : {testReport.HistoryReportResultConfigGrid, testReport.HistoryReportResultMeasGrid})
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ColourHistoryGrids();
}

// The history grids are white with black text; their section titles and the result table's
// labels stand out in white on black.
void TZEMForm::ColourHistoryGrids()
{
    const auto mark = [](QTableWidget *grid, int row, int column) {
        QTableWidgetItem *item = CellItem(grid, row, column);
        item->setBackground(Qt::black);
        item->setForeground(Qt::white);
    };
    QTableWidget *header = testReport.HistoryReportResultConfigGrid;
    for (int row : {0, 2, 8, 17})
        mark(header, row, 0);
    for (int row : {2, 8, 17, 26})
        mark(header, row, 2);
    QTableWidget *results = testReport.HistoryReportResultMeasGrid;
    for (int column = 0; column < results->columnCount(); ++column)
        mark(results, 0, column);
    for (int row = 1; row < results->rowCount(); ++row)
        mark(results, row, 0);
}

void TZEMForm::TestReportSaveBtnClick()
{
    ui.ZEMPage->setEnabled(false);
    ReportTestSavePanel->setGeometry(425, 190, 340, 170);
    ReportTestSavePanel->show();
    ReportTestSavePanel->raise();
    reportSaveUi.ReportTestSaveBox->setFocus();
}

bool TZEMForm::ReportTestSaveFileNameEditKeyPress(QChar character)
{
    if (!zem::IsRefusedNameKey(character.unicode()))
        return false;
    QApplication::beep();
    return true;
}

bool TZEMForm::ReportTestSaveFileNameEditKeyDown(int key)
{
    if (!IsEnter(key))
        return false;
    if (zem::IsValidResultName(Std(reportSaveUi.ReportTestSaveFileNameEdit->text()))) {
        reportSaveUi.ReportTestSaveBox->setFocus();
    } else {
        ShowWarning(kNameWarning);
        Refocus(*this);
    }
    return true;
}

void TZEMForm::ReportTestSaveFileNameEditExit()
{
    if (zem::IsValidResultName(Std(reportSaveUi.ReportTestSaveFileNameEdit->text())))
        return;
    ShowWarning(kNameWarning);
    SaveNameWarned = true;
    Refocus(*this);
}

void TZEMForm::ReportTestSaveOkBtnClick()
{
    QLineEdit *edit = reportSaveUi.ReportTestSaveFileNameEdit;
    // A pasted name can hold what typing refuses; the results never go outside their folder.
    if (!zem::IsValidResultName(Std(edit->text()))) {
        if (!SaveNameWarned)
            ShowWarning(kNameWarning);
        SaveNameWarned = false;
        Refocus(*this);
        return;
    }
    SaveNameWarned = false;
    // One reading of the clock names the folder and dates the file, so the two always agree.
    const QDateTime now = platform_.currentDateTime();
    const std::string stamp = zem::ResultStamp(Std(now.toString(QStringLiteral("yyyy/MM/dd"))),
                                               Std(now.toString(QStringLiteral("HH:mm:ss"))));
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("TestReport"));
    const zem::ResultPaths paths = zem::ResultPathsFor(folders.ReportResultFolder, Std(edit->text()), stamp);
    // Only the result's own folder is made: the results folder itself exists from start-up. A result
    // that could not be stored keeps the panel open, so that the user knows it and can try again.
    if (!QFileInfo(Q(paths.Folder)).isDir() && !QDir().mkdir(Q(paths.Folder))) {
        ShowWarning(QStringLiteral("File write Error !\n%1\n%2")
                        .arg(Q(paths.Folder), QStringLiteral("the folder cannot be created")));
        Refocus(*this);
        return;
    }
    if (!WriteTestResultFile(paths.Text, now) || !SaveReportPicture(paths.Picture)) {
        Refocus(*this);
        return;
    }
    CloseSavePanel(*this);
    testReport.TestReportGroupBox1->setFocus();
}

void TZEMForm::ReportTestSaveCancelBtnClick()
{
    SaveNameWarned = false;
    CloseSavePanel(*this);
}

bool TZEMForm::SaveReportPicture(const std::string &path)
{
    // Through a temporary file renamed over the target, as the text: never half a picture.
    QWidget *chart = ReportChart ? static_cast<QWidget *>(ReportChart) : testReport.ReportChartFrame;
    QSaveFile file(Q(path));
    if (file.open(QIODevice::WriteOnly) && chart->grab().toImage().save(&file, "BMP") && file.commit())
        return true;
    const QString why = file.errorString();
    file.cancelWriting();
    ShowWarning(QStringLiteral("File write Error !\n%1\n%2").arg(Q(path), why));
    return false;
}

bool TZEMForm::WriteTestResultFile(const std::string &path, const QDateTime &savedAt)
{
    zem::ResultTable table;
    const QTableWidget *grid = testReport.TestReportTempGrid;
    for (int row = 0; row < zem::kResultRows; ++row)
        for (int column = 0; column < zem::kResultColumns; ++column)
            table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Std(CellText(grid, row, column));
    std::string text = zem::WriteResultText(DataFileHead(path, savedAt), table);
    // Asked for: the stability as one line after the end, where readers of the report do not look.
    if (testReport.ReportStabilityFileCheck->isChecked())
        text += zem::StabilityLine(Stability.figures()) + '\n';
    return WriteDataFile(path, zem::CrLfLines(text));
}

bool TZEMForm::ReadTestResultFile(const std::string &path)
{
    // A file that cannot be opened is passed over in silence, as with every data file.
    const std::optional<zem::ResultRead> read = ReadCheckedFile(*this, path, true, zem::ReadResultText);
    if (!read)
        return false;
    // The grids keep their own labels; only the values come from the file.
    QTableWidget *header = testReport.HistoryReportResultConfigGrid;
    for (int row = 0; row < zem::kResultHeaderRows; ++row) {
        const auto &values = read->values.Header[static_cast<std::size_t>(row)];
        PutCell(header, row, 1, Q(values[0]));
        PutCell(header, row, 3, Q(values[1]));
    }
    QTableWidget *results = testReport.HistoryReportResultMeasGrid;
    for (int item = 0; item < zem::kResultItems; ++item)
        for (int column = 2; column < 8; ++column)
            PutCell(results, item + 1, column,
                    Q(read->values.Results[static_cast<std::size_t>(item)][static_cast<std::size_t>(column - 2)]));
    testReport.HistoryStabilityLab->setReadout(QStringLiteral("Stability:"), Q(read->values.Stability));
    testReport.HistoryStabilityLab->setVisible(!read->values.Stability.empty());
    return true;
}

void TZEMForm::HistoryReportLoadBtnClick()
{
    const QString chosen = AskDataFileName(QStringLiteral("Load Test Report History Data"), folders.ReportResultFolder,
                                           zem::IsResultFileName);
    if (chosen.isEmpty())
        return;
    EntryRejected = false;
    if (!ReadTestResultFile(Std(chosen)))
        return;
    // The chart is saved beside the text; without it the tables are still shown.
    QLabel *image = testReport.HistoryGraphImage;
    image->clear();
    const QString picture = Q(zem::ResultPictureName(Std(chosen)));
    QPixmap bitmap;
    // A picture larger than the view is scaled down whole, its shape kept, never cut.
    if (QFileInfo::exists(picture) && bitmap.load(picture))
        image->setPixmap(bitmap.width() > image->width() || bitmap.height() > image->height()
                             ? bitmap.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : bitmap);
    testReport.HistoryReportPanel->setFocus();
}

void TZEMForm::ClearHistoryReport()
{
    QTableWidget *header = testReport.HistoryReportResultConfigGrid;
    for (int row = 0; row < zem::kResultHeaderRows; ++row) {
        PutCell(header, row, 1, QString());
        PutCell(header, row, 3, QString());
    }
    QTableWidget *results = testReport.HistoryReportResultMeasGrid;
    for (int row = 1; row <= zem::kResultItems; ++row)
        for (int column = 2; column < 8; ++column)
            PutCell(results, row, column, QString());
    testReport.HistoryGraphImage->clear();
    testReport.HistoryStabilityLab->setReadout(QStringLiteral("Stability:"), QString());
    testReport.HistoryStabilityLab->hide();
}

void TZEMForm::HistoryReportClearBtnClick()
{
    ClearHistoryReport();
}
