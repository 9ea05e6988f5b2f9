// Printing the report and a loaded history result, to PDF: what the page says (read back with
// pdftotext), that the chart goes out as drawing and the history's graph as a picture, and what the
// page looks like in broad strokes (pdftoppm). Set ZEM_PRINT_OUT to a folder to keep the PDFs.

#include "report_files_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace report_files_test;

namespace {

// Runs a poppler tool and returns what it wrote on its output.
QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's text with runs of blanks made single, so that cell texts read as they were written.
QString PdfText(const QString &pdf)
{
    return Run("pdftotext", {"-layout", pdf, "-"}).simplified();
}

int PdfImageCount(const QString &pdf)
{
    // The listing has two head lines, then one line per image.
    return static_cast<int>(Run("pdfimages", {"-list", pdf}).trimmed().split('\n').size()) - 2;
}

// The first page at 60 dpi.
QImage PageImage(const QString &pdf)
{
    const QString base = QFileInfo(pdf).absolutePath() + "/page";
    Run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-singlefile", pdf, base});
    return QImage(base + ".png");
}

// How many pixels of a part of the page (given as fractions of it) are far from white.
int InkIn(const QImage &page, double left, double top, double right, double bottom)
{
    int ink = 0;
    for (int y = static_cast<int>(top * page.height()); y < static_cast<int>(bottom * page.height()); ++y)
        for (int x = static_cast<int>(left * page.width()); x < static_cast<int>(right * page.width()); ++x)
            ink += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    return ink;
}

// How many pixels of a part of the page show the power line's fuchsia.
int FuchsiaIn(const QImage &page, double left, double top, double right, double bottom)
{
    int seen = 0;
    for (int y = static_cast<int>(top * page.height()); y < static_cast<int>(bottom * page.height()); ++y)
        for (int x = static_cast<int>(left * page.width()); x < static_cast<int>(right * page.width()); ++x) {
            const QRgb c = page.pixel(x, y);
            seen += qRed(c) > qGreen(c) + 50 && qBlue(c) > qGreen(c) + 50 ? 1 : 0;
        }
    return seen;
}

void Keep(const QString &pdf, const QString &name)
{
    const QString out = qEnvironmentVariable("ZEM_PRINT_OUT");
    if (!out.isEmpty()) {
        QFile::remove(out + "/" + name);
        QFile::copy(pdf, out + "/" + name);
    }
}

class ReportPrint : public ReportFilesWindow {
protected:
    void SetUp() override
    {
        ReportFilesWindow::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "poppler-utils is not installed";
    }

    // The power chart as the test run draws it: a fuchsia line over the test time, in watts.
    void drawChart()
    {
        auto *series = new QLineSeries;
        series->setColor(QColor(0xFF, 0x00, 0xFF));
        for (int second = 0; second <= 20; ++second)
            series->append(second, 0.3 + 0.01 * (second % 5));
        auto *view = new QChartView(form->testReport.ReportChartFrame);
        view->chart()->addSeries(series);
        auto *x = new QValueAxis;
        auto *y = new QValueAxis;
        y->setTitleText("(W)");
        y->setRange(0, 1);
        view->chart()->addAxis(x, Qt::AlignBottom);
        view->chart()->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        view->setGeometry(form->testReport.ReportChartFrame->rect());
        form->ReportChart = view;
    }
};

TEST_F(ReportPrint, ReportPageHasTitleHeaderLimitsVerdictsAndTheChartAsDrawing)
{
    FillPrintGrids(form->testReport.ReportResultConfigGrid1, form->testReport.ReportResultMeasGrid1);
    drawChart();
    Press(form->testReport.TestReportPrintSetupbtn);
    ASSERT_EQ(platform.printDialogs, 1);
    EXPECT_EQ(platform.copies, 1);
    Keep(platform.pdfPath, "report.pdf");

    const QString text = PdfText(platform.pdfPath);
    for (const char *seen : {"Standby Power Measurement", "Test Report No:", "Temp-20191004134512", "Durevided Edar Ad",
                             "5, Main Street, Taipei", "Valmora Instrument", "0.0000 mW<Power<1.0000 W", "0000:20:00",
                             "Test Status:", "Max.Limit", "1.0000 W", "50.000 mA", "60.5 Hz", "Result Interval",
                             "0.2100 S", "Fail", "Pass"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
    // The limits and verdict of a row stand in one line of the page, in the table's order.
    EXPECT_TRUE(text.contains("Power 1.0000 W 0.0000 mW 0.4500 W 1.2000 W 0.1000 W Fail")) << text.toStdString();
    // The chart went out as drawing: its axis title is text of the page, and no picture is embedded.
    EXPECT_TRUE(text.contains("(W)"));
    EXPECT_EQ(PdfImageCount(platform.pdfPath), 0);

    const QImage page = PageImage(platform.pdfPath);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.height(), page.width());                  // one portrait page
    EXPECT_GT(InkIn(page, 0.25, 0.01, 0.75, 0.06), 50);      // the title
    EXPECT_GT(InkIn(page, 0.10, 0.06, 0.94, 0.47), 500);     // the header grid's lines and texts
    EXPECT_GT(FuchsiaIn(page, 0.10, 0.68, 0.94, 0.97), 100); // the power line in the picture's place
    EXPECT_EQ(FuchsiaIn(page, 0.0, 0.0, 1.0, 0.66), 0);
    EXPECT_EQ(InkIn(page, 0.0, 0.0, 0.08, 1.0), 0); // the left margin stays clear
}

// How many pixel columns of a part of the page hold some of the power line's fuchsia.
int FuchsiaColumns(const QImage &page, double left, double top, double right, double bottom)
{
    int columns = 0;
    for (int x = static_cast<int>(left * page.width()); x < static_cast<int>(right * page.width()); ++x) {
        bool seen = false;
        for (int y = static_cast<int>(top * page.height()); !seen && y < static_cast<int>(bottom * page.height());
             ++y) {
            const QRgb c = page.pixel(x, y);
            seen = qRed(c) > qGreen(c) + 50 && qBlue(c) > qGreen(c) + 50;
        }
        columns += seen ? 1 : 0;
    }
    return columns;
}

// The usual path: Start, the test runs, Print, without the Graph tab ever shown. The window's own
// power chart is laid out at a fixed size for the page: its line runs across the picture's width, its
// title and axis titles are on the page.
TEST_F(ReportPrint, TheTestsOwnChartPrintsWholeWhenItsTabWasNeverShown)
{
    FillPrintGrids(form->testReport.ReportResultConfigGrid1, form->testReport.ReportResultMeasGrid1);
    ASSERT_NE(form->ReportChart, nullptr);
    ASSERT_FALSE(form->ReportChart->isVisible());
    for (int second = 1; second <= 20; ++second) {
        form->ReportPowerSeries->append(second, 0.3 + 0.01 * (second % 5));
        form->ReportTimeAxis->append(QString::asprintf("0000:00:%02d", second), second);
    }
    form->FitPowerAxis();
    const QSize shown = form->ReportChart->size();
    Press(form->testReport.TestReportPrintSetupbtn);
    ASSERT_EQ(platform.printDialogs, 1);
    Keep(platform.pdfPath, "report-own-chart.pdf");
    EXPECT_EQ(form->ReportChart->size(), shown);

    const QString text = PdfText(platform.pdfPath);
    for (const char *seen : {"Power Graph", "(W)", "(Time)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
    const QImage page = PageImage(platform.pdfPath);
    ASSERT_FALSE(page.isNull());
    // The picture's place spans 0.10 to 0.94 of the page's width; the plotted line takes most of it.
    const int width = static_cast<int>((0.94 - 0.10) * page.width());
    EXPECT_GT(FuchsiaColumns(page, 0.10, 0.68, 0.94, 0.97), width / 2);
    EXPECT_EQ(FuchsiaIn(page, 0.0, 0.0, 1.0, 0.66), 0);
}

TEST_F(ReportPrint, HistoryPageCarriesTheLoadedResultAndItsGraph)
{
    drawChart();
    const QString name = "Bench";
    Press(form->testReport.TestReportSaveBtn);
    Paste(form->reportSaveUi.ReportTestSaveFileNameEdit, name);
    Press(form->reportSaveUi.ReportTestSaveOkBtn);
    platform.fileNames.push_back(results + "/Bench-191004134512/Bench_TestReportMeas-191004134512.txt");
    Press(form->testReport.HistoryReportLoadBtn);
    ASSERT_FALSE(form->testReport.HistoryGraphImage->pixmap().isNull());

    Press(form->testReport.HistoryReportPrintBtn);
    ASSERT_EQ(platform.printDialogs, 1);
    Keep(platform.pdfPath, "history.pdf");
    const QString text = PdfText(platform.pdfPath);
    for (const char *seen : {"Standby Power Measurement", "Temp-20191004134512", "5, Main Street, Taipei",
                             "Taipei,Taiwan", "0.0000 mW<Power<1.0000 W", "1.0000 W", "0.2100 S", "Fail", "Pass"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(kTemperature)) << text.toStdString();
    // The graph is the saved bitmap.
    EXPECT_EQ(PdfImageCount(platform.pdfPath), 1);
    const QImage page = PageImage(platform.pdfPath);
    // The bitmap's thin line, shrunk to 60 dpi, leaves fewer coloured pixels than the drawn chart.
    EXPECT_GT(FuchsiaIn(page, 0.10, 0.68, 0.94, 0.97), 10);
}

TEST_F(ReportPrint, CancelledDialogPrintsNothing)
{
    platform.acceptPrint = false;
    Press(form->testReport.TestReportPrintSetupbtn);
    Press(form->testReport.HistoryReportPrintBtn);
    EXPECT_EQ(platform.printDialogs, 2);
    EXPECT_FALSE(QFileInfo::exists(platform.pdfPath));
}

} // namespace
