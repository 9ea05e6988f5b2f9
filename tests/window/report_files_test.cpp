// Saving the results of a standby power test and loading them into the history view: the file a
// save writes from the all-results grid, the save panel's name checks, and loads of good, bad and
// incomplete results.

#include "report_files_fixture.h"

#include "report/result_file.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTabWidget>

#include <tuple>

#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

using namespace report_files_test;

namespace {

constexpr const char *kStamp = "191004134512";

// The file the finished test above is saved as; {PATH} stands for the file's own path.
const char *const kGolden = R"(Date:2019/10/04
Time:13:45:12
File_Name:{PATH}
Version:1.191004
Exe_DateTime:2019/10/04 08:00:00
**********Standby_Power_Measurement**********
Test Report No:,Temp-20191004134512,"","","","","","",
"","","","","","","","",
Customer,"",Issuer,"","","","","",
Name:,Durevided Edar Ad,Name:,Rulo,"","","","",
Address:,"5, Main Street, Taipei",Address:,"Taipei,Taiwan","","","","",
"",(null),"",(null),"","","","",
"","",Date of issue:,2019/10/04,"","","","",
"","","","","","","","",
Unit Under Test,"",Reference Instrument,"","","","","",
Manufacturer:,Temp,Manufacturer:,Valmora Instrument,"","","","",
Description:,Temp USB Charger,Description:,Power Analyzer,"","","","",
Model:,Temp-USB,Model:,ZEM-4410,"","","","",
Serial Number:,Temp-0001,Serial Number:,A1234567,"","","","",
Rated Voltage:,100-240V,Firmware Version:,1.05,"","","","",
Rated Frequency:,50/60Hz,Test Software:,Version:1.191004,"","","","",
Documentation Ref:,(null),"","","","","","",
"","","","","","","","",
Test Conditions,"",Test Summary,"","","","","",
Time of Test:,2019/10/04-13:25:12,Average Power:,0.4500 W,"","","","",
Test Voltage:,230V,Power Limit:,0.0000 mW<Power<1.0000 W,"","","","",
Test Frequency:,60Hz,Test Period:,0000:20:00,"","","","",
Voltage Distortion:,< 2% THC,Test Method:,Average,"","","","",
Voltage Crest Factor:,1.39 < Vcf < 1.49,Test Status:,Fail,"","","","",
Temperature:,23{DEG}C {PM}3{DEG}C,"","","","","","",
Humidity:,< 75%,"","","","","","",
"","","","","","","","",
"","",Test Officer,"","","","","",
"","",Full Name:,Rulo,"","","","",
"","","","","","","","",
Item,Function,Max.Limit,Min.Limit,Average,Maximum,Minimum,Status,
1,Power,1.0000 W,0.0000 mW,0.4500 W,1.2000 W,0.1000 W,Fail,
2,Voltage,n/a,n/a,230.10 V,230.50 V,229.80 V,n/a,
3,Current,50.000 mA,n/a,12.500 mA,13.100 mA,12.000 mA,Pass,
4,Frequency,60.5 Hz,59.5 Hz,60.000 Hz,60.010 Hz,59.990 Hz,Pass,
5,Power Factor,n/a,n/a,0.1520,0.1600,0.1500,n/a,
6,Voltage Crest Factor,1.49,1.39,1.4140,1.4150,1.4130,Pass,
7,Current Crest Factor,n/a,n/a,(null),(null),(null),n/a,
8,Voltage THD,2.0000 %,n/a,0.5000 %,0.6000 %,0.4000 %,Pass,
9,Result Interval,1.0000 S,n/a,0.2100 S,0.3000 S,0.1500 S,Pass,
**********END**********
)";

std::string Golden(const QString &path)
{
    std::string text = kGolden;
    const auto put = [&text](const std::string &mark, const std::string &with) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
            text.replace(at, mark.size(), with);
    };
    put("{PATH}", path.toStdString());
    put("{DEG}", "\xA2X"); // the degree sign and the plus-minus sign in code page 950
    put("{PM}", "\xA1\xD3");
    // On disk every line ends in CR LF.
    put("\n", "\r\n");
    return text;
}

using ReportSave = ReportFilesWindow;

TEST_F(ReportSave, EmptyNameSavesAsTestReportWithTheGoldenFileAndTheChart)
{
    // The chart the test run draws in its frame.
    auto *series = new QLineSeries;
    series->append(0, 0.2);
    series->append(1, 0.45);
    auto *chart = new QChartView(form->testReport.ReportChartFrame);
    chart->chart()->addSeries(series);
    chart->setGeometry(form->testReport.ReportChartFrame->rect());
    form->ReportChart = chart;

    Press(form->testReport.TestReportSaveBtn);
    EXPECT_EQ(form->ReportTestSavePanel->geometry(), QRect(425, 190, 340, 170));
    EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
    EXPECT_TRUE(form->reportSaveUi.ReportTestSaveBox->hasFocus());
    Paste(form->reportSaveUi.ReportTestSaveFileNameEdit, QString());
    Press(form->reportSaveUi.ReportTestSaveOkBtn);

    const QString folder = results + "/TestReport-" + kStamp;
    const QString text = folder + "/TestReport_TestReportMeas-" + kStamp + ".txt";
    EXPECT_EQ(ReadAll(text), Golden(text));
    const QImage bitmap(folder + "/TestReport_TestReportMeas-" + kStamp + ".bmp");
    EXPECT_EQ(bitmap.size(), chart->size());
    EXPECT_EQ(form->reportSaveUi.ReportTestSaveFileNameEdit->text(), "TestReport");
    EXPECT_FALSE(form->ReportTestSavePanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(ReportSave, NamedSaveAndCancel)
{
    saveAs("Bench 1");
    const QString folder = results + "/Bench 1-" + kStamp;
    EXPECT_TRUE(QFileInfo::exists(folder + "/Bench 1_TestReportMeas-" + kStamp + ".txt"));
    // Without a chart the frame it is drawn in is saved.
    EXPECT_FALSE(QImage(folder + "/Bench 1_TestReportMeas-" + kStamp + ".bmp").isNull());

    Press(form->testReport.TestReportSaveBtn);
    Paste(form->reportSaveUi.ReportTestSaveFileNameEdit, "Other");
    Press(form->reportSaveUi.ReportTestSaveCancelBtn);
    EXPECT_FALSE(form->ReportTestSavePanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_EQ(QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folder.section('/', -1)});
}

// A result that cannot be stored is never reported as saved: the folder cannot be made (a file of
// its name stands there), or the text cannot be written (a folder stands at its name). The warning
// names what failed, the panel stays open for another try, and nothing half-written is left.
TEST_F(ReportSave, AFailedSaveWarnsAndKeepsThePanelOpen)
{
    const QString blockedFolder = results + "/Blocked-" + kStamp;
    WriteAll(blockedFolder, "not a folder");
    const QString folder = results + "/Text-" + kStamp;
    const QString text = folder + "/Text_TestReportMeas-" + kStamp + ".txt";
    ASSERT_TRUE(QDir().mkpath(text));
    const struct {
        const char *name;
        QString path; // named in the warning
    } cases[] = {{"Blocked", blockedFolder}, {"Text", text}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform.clearRecords();
        saveAs(QString::fromLatin1(c.name));
        ASSERT_EQ(platform.messages().size(), 1U);
        EXPECT_EQ(platform.messages()[0].rfind("Warning|File write Error !\n" + c.path.toStdString() + "\n", 0), 0U)
            << platform.messages()[0];
        EXPECT_TRUE(form->ReportTestSavePanel->isVisible());
        EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
        Press(form->reportSaveUi.ReportTestSaveCancelBtn);
    }
    EXPECT_EQ(ReadAll(blockedFolder), "not a folder");
    EXPECT_TRUE(QFileInfo(text).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{});
    // Once the way is free the same name saves.
    ASSERT_TRUE(QDir(text).removeRecursively());
    platform.clearRecords();
    saveAs("Text");
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(form->ReportTestSavePanel->isVisible());
    EXPECT_EQ(ReadAll(text), Golden(text));
}

// A save that runs across a second boundary: the folder's name and the file's Date and Time lines
// still give the same save time.
TEST_F(ReportSave, FolderNameAndFileDateTellTheSameTime)
{
    platform.clockStepMs = 1000;
    saveAs("Bench");
    const QStringList folders = QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QString stamp = folders.front().section('-', -1);
    const std::string text = ReadAll(results + "/" + folders.front() + "/Bench_TestReportMeas-" + stamp + ".txt");
    ASSERT_GE(text.size(), 29u);
    EXPECT_EQ(text.substr(0, 17), "Date:2019/10/04\r\n");
    const std::string time = text.substr(17, 13);
    ASSERT_TRUE(time.starts_with("Time:")) << time;
    EXPECT_EQ(zem::ResultStamp("2019/10/04", time.substr(5)), stamp.toStdString());
}

// Names that would leave the results folder, or hold what the field refuses, are never saved,
// however they got into the field.
TEST_F(ReportSave, BadNamesAreRefused)
{
    const QString outside = QFileInfo(results).absolutePath();
    const QStringList before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString name :
         {"../escape", "..", "a/b", "a\\b", "C:evil", "x*", "what?", "say\"hi\"", "<a>", "a|b", "tab\there"}) {
        platform.clearRecords();
        saveAs(name);
        EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| ''File Name'' Error! "})
            << name.toStdString();
        EXPECT_TRUE(form->ReportTestSavePanel->isVisible());
        EXPECT_TRUE(form->reportSaveUi.ReportTestSaveFileNameEdit->hasFocus());
        Press(form->reportSaveUi.ReportTestSaveCancelBtn);
    }
    EXPECT_TRUE(QDir(results).isEmpty());
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_F(ReportSave, NameFieldKeysEnterAndLeaving)
{
    QLineEdit *edit = form->reportSaveUi.ReportTestSaveFileNameEdit;
    Press(form->testReport.TestReportSaveBtn);
    Paste(edit, QString());
    // Typed characters that a file name cannot hold are dropped.
    QTest::keyClicks(edit, "ab/:\\*?\"<>|cd");
    EXPECT_EQ(edit->text(), "abcd");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form->reportSaveUi.ReportTestSaveBox->hasFocus());
    EXPECT_TRUE(platform.messages().empty());

    // A pasted one is caught by Enter and by leaving the field, which keeps the focus.
    Paste(edit, "a:b");
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| ''File Name'' Error! "});
    EXPECT_TRUE(edit->hasFocus());
    platform.clearRecords();
    form->reportSaveUi.ReportTestSaveOkBtn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning| ''File Name'' Error! "});
    EXPECT_TRUE(edit->hasFocus());
    // Clicking Ok leaves the field (one more warning); the click itself adds none and saves nothing.
    QTest::mouseClick(form->reportSaveUi.ReportTestSaveOkBtn, Qt::LeftButton);
    EXPECT_EQ(platform.messages().size(), 2U);
    EXPECT_TRUE(form->ReportTestSavePanel->isVisible());
    EXPECT_TRUE(QDir(results).isEmpty());
}

using ReportHistory = ReportFilesWindow;

TEST_F(ReportHistory, SavedResultLoadsIntoTheHistory)
{
    saveAs("Bench");
    const QString text = results + "/Bench-" + kStamp + "/Bench_TestReportMeas-" + kStamp + ".txt";
    load(text);
    ASSERT_EQ(platform.fileDialogs.size(), 1U);
    EXPECT_EQ(platform.fileDialogs[0].caption, "Load Test Report History Data");
    EXPECT_EQ(platform.fileDialogs[0].folder, results);

    QTableWidget *header = form->testReport.HistoryReportResultConfigGrid;
    const auto h = HeaderCells();
    for (int row = 0; row < 28; ++row)
        for (int column : {1, 3}) {
            // Only the value cells of the layout are carried; the others stay empty.
            const bool value =
                column == 1
                    ? (row == 0 || (row >= 3 && row <= 5) || (row >= 9 && row <= 15) || (row >= 18 && row <= 24))
                    : ((row >= 3 && row <= 6) || (row >= 9 && row <= 14) || (row >= 18 && row <= 22) || row == 27);
            EXPECT_EQ(Cell(header, row, column), value ? h[row][column] : QString()) << row << "," << column;
        }
    EXPECT_EQ(Cell(header, 4, 1), "5, Main Street, Taipei");
    EXPECT_EQ(Cell(header, 23, 1), kTemperature);
    QTableWidget *table = form->testReport.HistoryReportResultMeasGrid;
    const auto r = ResultCells();
    for (int row = 1; row < 10; ++row)
        for (int column = 2; column < 8; ++column) {
            const QString expected = r[row][column].isEmpty() ? QStringLiteral("(null)") : r[row][column];
            EXPECT_EQ(Cell(table, row, column), expected) << row << "," << column;
        }
    EXPECT_FALSE(form->testReport.HistoryGraphImage->pixmap().isNull());
    EXPECT_TRUE(platform.messages().empty());

    Press(form->testReport.HistoryReportClearBtn);
    for (const QString &seen : history())
        EXPECT_TRUE(seen.isEmpty() || seen == "no graph") << seen.toStdString();
    EXPECT_TRUE(form->testReport.HistoryGraphImage->pixmap().isNull());
}

// A saved chart larger than the history's picture (the all-results page's 910 x 546 against the
// picture's 910 x 506) is shown whole, scaled to fit with its shape kept: its bottom edge is on screen.
TEST_F(ReportHistory, AGraphLargerThanThePictureIsScaledToFit)
{
    saveAs("Bench");
    const QString base = results + "/Bench-" + kStamp + "/Bench_TestReportMeas-" + kStamp;
    QImage chart(910, 546, QImage::Format_RGB32);
    chart.fill(Qt::white);
    for (int y = 506; y < 546; ++y)
        for (int x = 0; x < chart.width(); ++x)
            chart.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(chart.save(base + ".bmp", "BMP"));
    load(base + ".txt");
    QLabel *image = form->testReport.HistoryGraphImage;
    const QPixmap shown = image->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), image->width());
    EXPECT_LE(shown.height(), image->height());
    EXPECT_NEAR(static_cast<double>(shown.width()) / shown.height(), 910.0 / 546.0, 0.01);
    const QImage bottom = shown.toImage();
    EXPECT_EQ(qRed(bottom.pixel(bottom.width() / 2, bottom.height() - 2)), 255);
    EXPECT_EQ(qGreen(bottom.pixel(bottom.width() / 2, bottom.height() - 2)), 0);
}

TEST_F(ReportHistory, ResultWithoutItsBitmapShowsTheTablesAndNoGraph)
{
    saveAs("Bench");
    const QString base = results + "/Bench-" + kStamp + "/Bench_TestReportMeas-" + kStamp;
    ASSERT_TRUE(QFile::remove(base + ".bmp"));
    load(base + ".txt");
    EXPECT_EQ(Cell(form->testReport.HistoryReportResultMeasGrid, 1, 7), "Fail");
    EXPECT_TRUE(form->testReport.HistoryGraphImage->pixmap().isNull());
}

// A refused name or a broken file leaves the loaded result as it was.
TEST_F(ReportHistory, BadNamesAndBadFilesChangeNothing)
{
    saveAs("Bench");
    const QString good = results + "/Bench-" + kStamp + "/Bench_TestReportMeas-" + kStamp + ".txt";
    load(good);
    const std::vector<QString> loaded = history();
    ASSERT_EQ(loaded[7], "Rulo"); // row 3, column 3: not a snapshot of an empty view

    const QString plain = results + "/abc.txt";
    WriteAll(plain, ReadAll(good));
    platform.clearRecords();
    load(plain);
    EXPECT_EQ(platform.messages(), std::vector<std::string>{"Warning|File name format Error !"});
    EXPECT_EQ(history(), loaded);

    const QString broken = results + "/X_TestReportMeas-" + kStamp + ".txt";
    struct Case {
        std::string bytes;
        std::string fault;
    };
    const std::string whole = ReadAll(good);
    const std::vector<Case> cases{
        {"not a report\n", "the line **********Standby_Power_Measurement********** is missing"},
        {whole.substr(0, whole.find("**********END")), "the line **********END********** is missing"},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "the file holds bytes that are not text"},
        {std::string((1 << 20) + 1, 'x'), "the file is larger than 1 MB"},
    };
    for (const Case &c : cases) {
        WriteAll(broken, c.bytes);
        platform.clearRecords();
        load(broken);
        EXPECT_EQ(platform.messages(),
                  std::vector<std::string>{"Warning|File content Error !\n" + broken.toStdString() + "\n" + c.fault});
        EXPECT_EQ(history(), loaded);
    }
    // A file that cannot be opened is passed over in silence.
    platform.clearRecords();
    load(results + "/Gone_TestReportMeas-" + kStamp + ".txt");
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_EQ(history(), loaded);
}

TEST_F(ReportHistory, SectionTitlesStandOutInTheHistoryGrids)
{
    QTableWidget *header = form->testReport.HistoryReportResultConfigGrid;
    QTableWidget *table = form->testReport.HistoryReportResultMeasGrid;
    for (const auto &[grid, row, column] : std::vector<std::tuple<QTableWidget *, int, int>>{
             {header, 0, 0}, {header, 17, 0}, {header, 26, 2}, {table, 0, 5}, {table, 9, 0}}) {
        ASSERT_NE(grid->item(row, column), nullptr);
        EXPECT_EQ(grid->item(row, column)->background().color(), QColor(Qt::black)) << row << "," << column;
        EXPECT_EQ(grid->item(row, column)->foreground().color(), QColor(Qt::white)) << row << "," << column;
    }
    EXPECT_TRUE(header->item(3, 1) == nullptr || header->item(3, 1)->background().style() == Qt::NoBrush);
}

} // namespace
