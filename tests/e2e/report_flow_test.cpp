// A standby power test from start to paper, against zem-sim over RS232: the test runs, its report is
// saved, the saved result is loaded into the history view and the report is printed to PDF. What
// each step leaves must say what the report page showed at the end of the test. Set
// ZEM_KEEP_REPORT_PDF to a file path to keep the printed report.

#include "report_paper.h"
#include "report_run_e2e.h"
#include "window/report_files_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtCharts/QChartView>

#include <utility>

namespace report_e2e {
namespace {

using report_files_test::Cell;
using report_files_test::Paste;
using report_files_test::Press;
using report_files_test::ReadAll;

// The result file of the test below. {H<row>C<column>} stands for a cell of the report's header grid
// and {R<row>C<column>} for one of its result table, as the page shows them; the other marks are
// filled in by Expected.
const char *const kResultFile = R"(Date:2019/10/04
Time:13:45:12
File_Name:{PATH}
Version:1.191004
Exe_DateTime:{EXE}
**********Standby_Power_Measurement**********
Test Report No:,{H0C1},"","","","","","",
"","","","","","","","",
Customer,"",Issuer,"","","","","",
Name:,Durevided Edar Ad,Name:,Rulo,"","","","",
Address:,"Taipei,Taiwan",Address:,"Taipei,Taiwan","","","","",
"",(null),"",(null),"","","","",
"","",Date of issue:,{H6C3},"","","","",
"","","","","","","","",
Unit Under Test,"",Reference Instrument,"","","","","",
Manufacturer:,Temp,Manufacturer:,Valmora Instrument,"","","","",
Description:,Temp USB Charger,Description:,Power Analyzer,"","","","",
Model:,Temp-USB,Model:,ZEM-4410,"","","","",
Serial Number:,Temp-0001,Serial Number:,{H12C3},"","","","",
Rated Voltage:,100-240V,Firmware Version:,{H13C3},"","","","",
Rated Frequency:,50/60Hz,Test Software:,Version:1.191004,"","","","",
Documentation Ref:,(null),"","","","","","",
"","","","","","","","",
Test Conditions,"",Test Summary,"","","","","",
Time of Test:,{H18C1},Average Power:,{H18C3},"","","","",
Test Voltage:,230V,Power Limit:,100.0000 mW<Power<0.5000 W,"","","","",
Test Frequency:,60Hz,Test Period:,0000:00:30,"","","","",
Voltage Distortion:,< 2% THC,Test Method:,{H21C3},"","","","",
Voltage Crest Factor:,1.39 < Vcf < 1.49,Test Status:,{H22C3},"","","","",
Temperature:,23{DEG}C {PM}3{DEG}C,"","","","","","",
Humidity:,< 75%,"","","","","","",
"","","","","","","","",
"","",Test Officer,"","","","","",
"","",Full Name:,Rulo,"","","","",
"","","","","","","","",
Item,Function,Max.Limit,Min.Limit,Average,Maximum,Minimum,Status,
1,Power,0.5000 W,100.0000 mW,{R1C4},{R1C5},{R1C6},{R1C7},
2,Voltage,250.0000 V,210.0000 V,{R2C4},{R2C5},{R2C6},{R2C7},
3,Current,n/a,n/a,{R3C4},{R3C5},{R3C6},{R3C7},
4,Frequency,50.5000 Hz,49.5000 Hz,{R4C4},{R4C5},{R4C6},{R4C7},
5,Power Factor,n/a,0.5000,{R5C4},{R5C5},{R5C6},{R5C7},
6,Voltage Crest Factor,n/a,n/a,{R6C4},{R6C5},{R6C6},{R6C7},
7,Current Crest Factor,n/a,n/a,{R7C4},{R7C5},{R7C6},{R7C7},
8,Voltage THD,n/a,n/a,{R8C4},{R8C5},{R8C6},{R8C7},
9,Result Interval,5.0000 S,n/a,{R9C4},{R9C5},{R9C6},{R9C7},
**********END**********
)";

// The text with its marks replaced: page cells and the named values.
std::string Expected(const QTableWidget *header, const QTableWidget *results,
                     const std::vector<std::pair<std::string, std::string>> &named)
{
    QString text = QString::fromLatin1(kResultFile);
    static const QRegularExpression cell(QStringLiteral("\\{([HR])(\\d+)C(\\d+)\\}"));
    for (QRegularExpressionMatch m = cell.match(text); m.hasMatch(); m = cell.match(text)) {
        const QTableWidget *grid = m.captured(1) == QLatin1String("H") ? header : results;
        text.replace(m.capturedStart(), m.capturedLength(), Cell(grid, m.captured(2).toInt(), m.captured(3).toInt()));
    }
    std::string out = text.toStdString();
    for (const auto &[mark, value] : named)
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    // On disk every line ends in CR LF.
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 2))
        out.insert(at, 1, '\r');
    return out;
}

class StandbyFlow : public StandbyTest {};

TEST_P(StandbyFlow, SavedLoadedAndPrintedReportSaysWhatThePageShowed)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils is not installed";
    Rig rig(StandbyModel());
    // Shown: the save panel takes the focus and the chart is saved as it is drawn.
    run(rig, true);
    if (HasFatalFailure())
        return;
    TZEMForm &form = *rig.form;
    auto &t = form.testReport;
    const QTableWidget *header = t.ReportResultConfigGrid;
    const QTableWidget *table = t.ReportResultMeasGrid;
    // The verdicts on the page were checked by the run.

    // Save under a name of the user's: a folder of the name and the save time, with the report's text
    // and the chart's bitmap.
    rig.platform.setClock(QDateTime(QDate(2019, 10, 4), QTime(13, 45, 12)));
    const QString resultsFolder = QString::fromStdString(form.folders.ReportResultFolder);
    ASSERT_TRUE(t.TestReportSaveBtn->isEnabled());
    Press(t.TestReportSaveBtn);
    ASSERT_TRUE(form.ReportTestSavePanel->isVisible());
    Paste(form.reportSaveUi.ReportTestSaveFileNameEdit, QStringLiteral("Charger"));
    Press(form.reportSaveUi.ReportTestSaveOkBtn);
    EXPECT_FALSE(form.ReportTestSavePanel->isVisible());
    EXPECT_EQ(QDir(resultsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Charger-191004134512")});
    const QString base = resultsFolder + "/Charger-191004134512/Charger_TestReportMeas-191004134512";
    const QString textPath = base + ".txt";
    const QImage bitmap(base + ".bmp");
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), form.ReportChart->size());

    // The file: 46 lines, the fixed texts and the page's cells.
    const std::string text = ReadAll(textPath);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 46);
    EXPECT_EQ(text, Expected(header, table,
                             {{"{PATH}", textPath.toStdString()},
                              {"{EXE}", form.ExeDateText},
                              {"{DEG}", "\xA2X"}, // the degree and plus-minus signs in code page 950
                              {"{PM}", "\xA1\xD3"}}));

    // The history view shows the saved values as the page did, and the chart's bitmap.
    rig.platform.clearRecords();
    rig.platform.fileNames.push_back(textPath);
    Press(t.HistoryReportLoadBtn);
    EXPECT_TRUE(rig.platform.messages().empty());
    for (int row = 0; row < 28; ++row)
        for (int column : {1, 3})
            EXPECT_EQ(Cell(t.HistoryReportResultConfigGrid, row, column), Cell(header, row, column))
                << row << "," << column;
    for (int row = 1; row <= 9; ++row)
        for (int column = 2; column <= 7; ++column) {
            const QString shown = Cell(table, row, column);
            EXPECT_EQ(Cell(t.HistoryReportResultMeasGrid, row, column),
                      shown.isEmpty() ? QStringLiteral("(null)") : shown)
                << row << "," << column;
        }
    // The saved chart shown whole: scaled to the picture's size when larger, its shape kept.
    EXPECT_EQ(t.HistoryGraphImage->pixmap().size(),
              bitmap.size().scaled(t.HistoryGraphImage->size(), Qt::KeepAspectRatio).boundedTo(bitmap.size()));

    // Printed: the title, every result row with its verdict, and the test's verdict.
    const QString pdf = rig.platform.dataRoot() + QStringLiteral("/report.pdf");
    int printDialogs = 0;
    rig.platform.printAnswer = [&](QPrinter &printer) {
        ++printDialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    Press(t.TestReportPrintSetupbtn);
    ASSERT_EQ(printDialogs, 1);
    const QString kept = qEnvironmentVariable("ZEM_KEEP_REPORT_PDF");
    if (!kept.isEmpty()) {
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Standby Power Measurement"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Test Status: ") + Cell(header, 22, 3))) << printed.toStdString();
    for (int row = 1; row <= 9; ++row) {
        QStringList cells;
        for (int column = 1; column <= 7; ++column)
            if (!Cell(table, row, column).isEmpty())
                cells << Cell(table, row, column);
        EXPECT_TRUE(printed.contains(cells.join(' '))) << cells.join(' ').toStdString() << "\n"
                                                       << printed.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Serial, StandbyFlow,
                         ::testing::Combine(::testing::Values(Link::RS232), ::testing::Values(kAverage, kSampling)),
                         CaseName);

} // namespace
} // namespace report_e2e
