#pragma once
// A window with the results of a finished standby power test in its grids, on a platform whose
// print dialog prints to a PDF file, for the save, history and printing tests.

#include "app/zemform.h"
#include "fixtures/file_text.h"
#include "fixtures/test_platform.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace report_files_test {

// Prints to a PDF file instead of showing the print dialog; can also cancel it.
class PdfPlatform : public TestPlatform {
public:
    bool printDialog(QWidget *, QPrinter &printer) override
    {
        ++printDialogs;
        copies = printer.copyCount();
        if (!acceptPrint)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    // The clock moves on by this much every time it is read, as a save running across a second
    // boundary sees it.
    QDateTime currentDateTime() const override
    {
        return TestPlatform::currentDateTime().addMSecs(clockStepMs * clockReads++);
    }
    qint64 clockStepMs = 0;
    mutable qint64 clockReads = 0;
    QString pdfPath;
    bool acceptPrint = true;
    int printDialogs = 0;
    int copies = 0;
};

inline void DoAction(QWidget *w, const QString &action)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(action)) << w->objectName().toStdString();
    a->actionInterface()->doAction(action);
}

// A press through the accessibility interface clicks the button a moment later, as it shows the
// button pressed first.
inline void Press(QPushButton *button)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    DoAction(button, QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(clicked.wait(2000)) << button->objectName().toStdString();
}

// Puts a whole text into a field as a screen reader (or a paste) does: no key presses.
inline void Paste(QLineEdit *edit, const QString &text)
{
    DoAction(edit, QAccessibleActionInterface::setFocusAction());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
    a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
    ASSERT_EQ(edit->text(), text);
}

using ::ReadAll;
using ::WriteAll;

inline void SetCell(QTableWidget *grid, int row, int column, const QString &text)
{
    if (!grid->item(row, column))
        grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setText(text);
}

inline QString Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline const QString kTemperature = QString::fromUtf8("23\u00B0C \u00B13\u00B0C");

// The header of the report, [row] = columns 0 to 3, as a finished test leaves it.
inline std::array<std::array<QString, 4>, 28> HeaderCells()
{
    std::array<std::array<QString, 4>, 28> h{};
    h[0] = {"Test Report No:", "Temp-20191004134512", "", ""};
    h[2] = {"Customer", "", "Issuer", ""};
    h[3] = {"Name:", "Durevided Edar Ad", "Name:", "Rulo"};
    h[4] = {"Address:", "5, Main Street, Taipei", "Address:", "Taipei,Taiwan"};
    h[6] = {"", "", "Date of issue:", "2019/10/04"};
    h[8] = {"Unit Under Test", "", "Reference Instrument", ""};
    h[9] = {"Manufacturer:", "Temp", "Manufacturer:", "Valmora Instrument"};
    h[10] = {"Description:", "Temp USB Charger", "Description:", "Power Analyzer"};
    h[11] = {"Model:", "Temp-USB", "Model:", "ZEM-4410"};
    h[12] = {"Serial Number:", "Temp-0001", "Serial Number:", "A1234567"};
    h[13] = {"Rated Voltage:", "100-240V", "Firmware Version:", "1.05"};
    h[14] = {"Rated Frequency:", "50/60Hz", "Test Software:", "Version:1.191004"};
    h[15] = {"Documentation Ref:", "", "", ""};
    h[17] = {"Test Conditions", "", "Test Summary", ""};
    h[18] = {"Time of Test:", "2019/10/04-13:25:12", "Average Power:", "0.4500 W"};
    h[19] = {"Test Voltage:", "230V", "Power Limit:", "0.0000 mW<Power<1.0000 W"};
    h[20] = {"Test Frequency:", "60Hz", "Test Period:", "0000:20:00"};
    h[21] = {"Voltage Distortion:", "< 2% THC", "Test Method:", "Average"};
    h[22] = {"Voltage Crest Factor:", "1.39 < Vcf < 1.49", "Test Status:", "Fail"};
    h[23] = {"Temperature:", kTemperature, "", ""};
    h[24] = {"Humidity:", "< 75%", "", ""};
    h[26] = {"", "", "Test Officer", ""};
    h[27] = {"", "", "Full Name:", "Rulo"};
    return h;
}

// The result table, [row] = columns 0 to 7; row 0 holds the column titles.
inline std::array<std::array<QString, 8>, 10> ResultCells()
{
    return {{
        {"Item", "Function", "Max.Limit", "Min.Limit", "Average", "Maximum", "Minimum", "Status"},
        {"1", "Power", "1.0000 W", "0.0000 mW", "0.4500 W", "1.2000 W", "0.1000 W", "Fail"},
        {"2", "Voltage", "n/a", "n/a", "230.10 V", "230.50 V", "229.80 V", "n/a"},
        {"3", "Current", "50.000 mA", "n/a", "12.500 mA", "13.100 mA", "12.000 mA", "Pass"},
        {"4", "Frequency", "60.5 Hz", "59.5 Hz", "60.000 Hz", "60.010 Hz", "59.990 Hz", "Pass"},
        {"5", "Power Factor", "n/a", "n/a", "0.1520", "0.1600", "0.1500", "n/a"},
        {"6", "Voltage Crest Factor", "1.49", "1.39", "1.4140", "1.4150", "1.4130", "Pass"},
        {"7", "Current Crest Factor", "n/a", "n/a", "", "", "", "n/a"},
        {"8", "Voltage THD", "2.0000 %", "n/a", "0.5000 %", "0.6000 %", "0.4000 %", "Pass"},
        {"9", "Result Interval", "1.0000 S", "n/a", "0.2100 S", "0.3000 S", "0.1500 S", "Pass"},
    }};
}

// The all-results grid after the test: the header above, the result table from row 29.
inline void FillTempGrid(QTableWidget *grid)
{
    const auto header = HeaderCells();
    for (int row = 0; row < 28; ++row)
        for (int column = 0; column < 4; ++column)
            SetCell(grid, row, column, header[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    const auto results = ResultCells();
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 8; ++column)
            SetCell(grid, row + 29, column, results[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
}

// A header grid and a result table of the report's layout (the printable or the history pair).
inline void FillPrintGrids(QTableWidget *header, QTableWidget *results)
{
    const auto h = HeaderCells();
    for (int row = 0; row < 28; ++row)
        for (int column = 0; column < 4; ++column)
            SetCell(header, row, column, h[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    const auto r = ResultCells();
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 8; ++column)
            SetCell(results, row, column, r[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
}

class ReportFilesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.setClock(QDateTime(QDate(2019, 10, 4), QTime(13, 45, 12)));
        platform.pdfPath = platform.dataRoot() + QStringLiteral("/report.pdf");
        form = std::make_unique<TZEMForm>(platform);
        form->ExeDateText = "2019/10/04 08:00:00";
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        results = QString::fromStdString(form->folders.ReportResultFolder);
        ASSERT_TRUE(QDir(results).exists());
        // As after a finished test: the report page shown, Save and Print free.
        form->ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
        form->testReport.TestReportSaveBtn->setEnabled(true);
        form->testReport.TestReportPrintSetupbtn->setEnabled(true);
        FillTempGrid(form->testReport.TestReportTempGrid);
    }

    // Saves through the panel under the name given (pasted into the field).
    void saveAs(const QString &name)
    {
        Press(form->testReport.TestReportSaveBtn);
        ASSERT_TRUE(form->ReportTestSavePanel->isVisible());
        Paste(form->reportSaveUi.ReportTestSaveFileNameEdit, name);
        Press(form->reportSaveUi.ReportTestSaveOkBtn);
    }

    void load(const QString &path)
    {
        platform.fileNames.push_back(path);
        Press(form->testReport.HistoryReportLoadBtn);
    }

    // Every value of the history view, for telling whether a load changed anything.
    std::vector<QString> history() const
    {
        std::vector<QString> seen;
        for (int row = 0; row < 28; ++row)
            for (int column : {1, 3})
                seen.push_back(Cell(form->testReport.HistoryReportResultConfigGrid, row, column));
        for (int row = 1; row < 10; ++row)
            for (int column = 2; column < 8; ++column)
                seen.push_back(Cell(form->testReport.HistoryReportResultMeasGrid, row, column));
        seen.push_back(form->testReport.HistoryGraphImage->pixmap().isNull() ? "no graph" : "graph");
        return seen;
    }

    PdfPlatform platform;
    std::unique_ptr<TZEMForm> form;
    QString results;
};

} // namespace report_files_test
