// Takes pictures of the window as a user sees it: off-line, the connection dialog, measuring
// against zem-sim with the list, the enlarged view, the harmonics table and the four charts, and the
// configuration pages. Run under a real display (Xvfb):
//   zem_screenshots OUTPUT_FOLDER [--standby | --ct10-microamps]
// With --ct10-microamps it only takes the measuring pictures of a meter with CT scaling at 10 and a
// load of 50 uA, to compare the charts' axis titles with the values they show.
// With --standby it then runs two standby power tests of 0:01:00 in real time, one per method, by
// mouse and keyboard as a user would, and saves each (the second with its stability line), reloads it
// into the history view and prints it to a PDF file beside the pictures.

#include "app/choice_groups.h"
#include "link/transcript_window.h"
#include "rig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Types a text into an edit as a user does: click into it, select what is there, type, Enter.
void Type(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Opens a cell of the limit grid for editing as a user does: the cell made current, then F2.
QWidget *OpenLimitCell(QTableWidget *grid, int row, int column)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    return grid->indexWidget(grid->model()->index(row, column));
}

// The power limits of a standby test (100 mW to 0.5 W, typed in mW); every other item without
// limits: "n/a", the first entry of its unit lists, taken with Home.
void TypeLimits(QTableWidget *grid)
{
    for (const int column : {2, 4})
        if (auto *edit = qobject_cast<QLineEdit *>(OpenLimitCell(grid, 1, column))) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, column == 2 ? QStringLiteral("500") : QStringLiteral("100"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    for (int row = 2; row <= 9; ++row)
        for (const int column : {3, 5})
            if (QWidget *combo = OpenLimitCell(grid, row, column)) {
                QTest::keyClick(combo, Qt::Key_Home); // choosing a unit closes the list and leaves the grid
                QCoreApplication::processEvents();    // as between a user's key presses
            }
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    const bool microAmps = argc > 2 && std::strcmp(argv[2], "--ct10-microamps") == 0;
    SimOptions options;
    if (microAmps)
        options.extraArgs = {"--set", "ct=10", "--set", "amps=0.00005", "--set", "noise=0"};
    Rig rig(options);
    if (!rig.start()) {
        std::fprintf(stderr, "zem-sim did not start\n");
        return 1;
    }
    TZEMForm &form = *rig.form;
    form.show();
    auto shoot = [&](const char *name) {
        QCoreApplication::processEvents();
        form.grab().save(out + QLatin1Char('/') + QLatin1String(name));
    };
    shoot("offline.png");
    form.ui.SerialPortAction->trigger();
    shoot("dialog.png");
    form.connection.SetComPortCancelBtn->click();
    form.ui.TranscriptAction->trigger(); // the command transcript records the whole session
    rig.beginConnect(Link::LAN);
    rig.waitUntil([&] { return form.ConnectProgress->value() >= 1; }, 10000);
    shoot("connecting.png");
    if (!rig.waitConnected()) {
        std::fprintf(stderr, "could not connect\n");
        return 1;
    }
    // Both graphs ticked: the cycle also asks for the harmonics and the waveform. Log Data ticked: the
    // run leaves its folder of files, copied beside the pictures.
    form.measure.VoltCurrentGraph->setChecked(true);
    form.measure.THDGraph->setChecked(true);
    form.measure.LogCheck->setChecked(true);
    form.measure.LogFileNameEdit->setText(QStringLiteral("Shots"));
    form.measure.MeasItemStartBtn->click();
    rig.waitUntil([&] { return form.cycle.NumericReplies >= 4; }, 20000);
    shoot("measuring-list.png");
    form.TranscriptWin->refresh();
    form.TranscriptWin->grab().save(out + QStringLiteral("/transcript.png"));
    form.TranscriptWin->close();
    form.measure.MeasResultPage->setCurrentIndex(1);
    rig.waitUntil([&] { return form.cycle.NumericReplies >= 6; }, 20000);
    shoot("measuring-enlarge.png");
    // The Harmonics tab beside the waveform charts, then the harmonics bar charts.
    form.measure.MeasResultPage->setCurrentIndex(3);
    rig.waitUntil([&] { return !form.HarmonicsCell(2, 1).isEmpty() && form.charts.VoltSeries->count() > 0; }, 20000);
    shoot("measuring-harmonics.png");
    form.measure.GraphPage->setCurrentIndex(1);
    shoot("measuring-harmonics-graph.png");
    form.measure.GraphPage->setCurrentIndex(0);
    if (microAmps) {
        // The waveform file of the run, to set beside the charts.
        rig.waitUntil([&] { return form.logs.ListLogRecordNo >= 2; }, 20000);
        form.measure.MeasItemStopBtn->click();
        rig.waitUntil([&] { return form.logs.ListLogTarget == 0 && !form.logs.ListLogEnded; }, 20000);
        QFile::copy(QString::fromStdString(form.logs.WaveLogFile), out + QStringLiteral("/ct10-waveform.txt"));
        QFile::copy(QString::fromStdString(form.logs.HarmLogFile), out + QStringLiteral("/ct10-harmonics.txt"));
        std::printf("screenshots in %s\n", qPrintable(out));
        return 0;
    }
    rig.waitUntil([&] { return form.logs.ListLogRecordNo >= 3; }, 20000);
    form.measure.MeasItemStopBtn->click();
    rig.waitUntil([&] { return form.logs.ListLogTarget == 0 && !form.logs.ListLogEnded; }, 20000);
    const QString runFolder = QFileInfo(QString::fromStdString(form.logs.ListLogFile)).absolutePath();
    QDir().mkpath(out + QStringLiteral("/logrun"));
    for (const QFileInfo &file : QDir(runFolder).entryInfoList(QDir::Files))
        QFile::copy(file.absoluteFilePath(), out + QStringLiteral("/logrun/") + file.fileName());
    // A keyboard user on the enlarged view: the focused box, then its chooser opened with Space.
    form.activateWindow();
    rig.waitUntil([&] { return form.isActiveWindow(); }, 2000);
    form.measure.Item2Box->setFocus(Qt::TabFocusReason);
    rig.waitUntil([&] { return form.measure.Item2Box->hasFocus(); }, 2000);
    shoot("enlarge-focus.png");
    form.measure.Item2Box->press();
    shoot("enlarge-chooser.png");
    form.enlargeUi.EnlargeFunCancelBtn->click();
    // Every warning mark lit: the range indicators keep their size.
    form.ShowWarningCode("1111");
    shoot("warning-marks.png");
    form.ShowWarningCode("0000");
    // An integration running by itself on its tab, its lamp lit in the status area.
    form.measure.MeasResultPage->setCurrentWidget(form.measure.IntegratortTab);
    rig.platform.answers = {false};
    form.measure.IntegStartBtn->click();
    rig.waitUntil([&] { return form.measure.IntegTestTimeSS->intValue() >= 3; }, 20000);
    shoot("integrator-running.png");
    form.measure.IntegStopBtn->click();
    rig.waitUntil([&] { return !form.MeasTimer->isActive(); }, 20000);
    form.measure.IntegResetBtn->click();
    form.measure.MeasResultPage->setCurrentIndex(0);
    // The System Configuration page mirroring the meter, the range-skipping panel over it, and the
    // Test Report page's copies of the settings.
    form.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    shoot("system-configuration.png");
    form.mainSet.SkipEditBtn->click();
    shoot("range-skipping.png");
    form.skipUi.SkippConfigCancelBtn->click();
    // Filter and maximum hold switched on from the page: their lamps light on the Measure page.
    form.mainSet.FilterSetup->button(0)->click();
    form.mainSet.MaxHold->button(0)->click();
    form.ui.ZEMPage->setCurrentIndex(TZEMForm::PageMeasure);
    shoot("status-lamps.png");
    // The Test Report page as the menu opens it: its configuration, then a short standby test (the
    // polling timer quickened, so that its 20 test seconds pass in a few) with its results and chart.
    form.ui.TestReportAction->trigger();
    auto &t = form.testReport;
    t.TestReportPage->setCurrentIndex(1);
    t.TestReportConfigPage->setCurrentIndex(0);
    shoot("report-config.png");
    t.TestReportConfigPage->setCurrentIndex(1);
    shoot("report-system.png");
    t.TestReportPage->setCurrentIndex(0);
    t.ReportStopMMEdit->setText(QStringLiteral("0"));
    t.ReportStopSSEdit->setText(QStringLiteral("20"));
    const int pollInterval = form.MeasTimer->interval();
    form.MeasTimer->setInterval(40);
    rig.platform.steadyScale = 5.0;
    t.TestReportStartBtn->click();
    rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 60000);
    shoot("report-results.png");
    t.ReportResultPage->setCurrentIndex(1);
    shoot("report-graph.png");
    if (argc > 2 && std::strcmp(argv[2], "--standby") == 0) {
        // The device under test switched on as each test starts: a 10 W transient settling at 0.3 W.
        form.MeasTimer->setInterval(pollInterval);
        rig.platform.steadyScale = 1.0;
        rig.sim->control("set standby-start=10");
        rig.sim->control("set standby-tau=2");
        const QString results = QString::fromStdString(form.folders.ReportResultFolder);
        t.TestReportPage->setCurrentIndex(1);
        t.TestReportConfigPage->setCurrentIndex(0);
        TypeLimits(t.ReportLimitGrid);
        shoot("standby-limits.png");
        for (const int method : {0, 1}) {
            const QString name = method == 0 ? QStringLiteral("Average") : QStringLiteral("Sampling");
            t.TestReportPage->setCurrentIndex(1);
            t.TestReportConfigPage->setCurrentIndex(0);
            QTest::mouseClick(t.TestReportMethodGroup->button(method), Qt::LeftButton);
            Type(t.ReportStopHHEdit, QStringLiteral("0"));
            Type(t.ReportStopMMEdit, QStringLiteral("1"));
            Type(t.ReportStopSSEdit, QStringLiteral("0"));
            t.TestReportPage->setCurrentIndex(0);
            rig.sim->control("set standby=0.3");
            QTest::mouseClick(t.TestReportStartBtn, Qt::LeftButton);
            rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 120000);
            std::printf("%s: test time %u s, test status %s\n", qPrintable(name), form.report.TestElapsed,
                        qPrintable(t.ReportResultConfigGrid->item(22, 3)->text()));
            t.ReportResultPage->setCurrentIndex(0);
            shoot(qPrintable(QStringLiteral("standby-%1-results.png").arg(name)));
            t.ReportResultPage->setCurrentIndex(1);
            shoot(qPrintable(QStringLiteral("standby-%1-graph.png").arg(name)));
            // Saved under the method's name, then loaded back into the history view; the Sampling test
            // with its stability after the report.
            if (method == 1)
                QTest::mouseClick(t.ReportStabilityFileCheck, Qt::LeftButton);
            const QStringList before = QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QTest::mouseClick(t.TestReportSaveBtn, Qt::LeftButton);
            QLineEdit *saveName = form.reportSaveUi.ReportTestSaveFileNameEdit;
            QTest::keyClick(saveName, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(saveName, QStringLiteral("Charger") + name);
            QTest::mouseClick(form.reportSaveUi.ReportTestSaveOkBtn, Qt::LeftButton);
            QString folder;
            for (const QString &entry : QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (!before.contains(entry))
                    folder = results + QLatin1Char('/') + entry;
            const QStringList texts = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
            if (texts.isEmpty()) {
                std::fprintf(stderr, "%s: the result was not saved\n", qPrintable(name));
                return 1;
            }
            QDir().mkpath(out + QStringLiteral("/results"));
            for (const QString &file : QDir(folder).entryList(QDir::Files))
                QFile::copy(folder + QLatin1Char('/') + file, out + QStringLiteral("/results/") + file);
            rig.platform.fileNames.push_back(folder + QLatin1Char('/') + texts.first());
            t.TestReportPage->setCurrentIndex(2);
            QTest::mouseClick(t.HistoryReportLoadBtn, Qt::LeftButton);
            shoot(qPrintable(QStringLiteral("standby-%1-history.png").arg(name)));
            const QString pdf = out + QStringLiteral("/standby-%1.pdf").arg(name);
            rig.platform.printAnswer = [&](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            };
            QTest::mouseClick(t.HistoryReportPrintBtn, Qt::LeftButton);
            std::printf("%s: saved %s, printed %s\n", qPrintable(name), qPrintable(texts.first()), qPrintable(pdf));
        }
    }
    std::printf("screenshots in %s\n", qPrintable(out));
    return 0;
}
