// Takes pictures of the window as a user sees it: off-line, the connection dialog, measuring
// against zem-sim with the list, the enlarged view, the harmonics table and the four charts, and the
// configuration pages. Run under a real display (Xvfb):
//   zem_screenshots OUTPUT_FOLDER

#include "app/choice_groups.h"
#include "rig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLCDNumber>
#include <QLineEdit>
#include <QTabWidget>
#include <QLineSeries>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    SimOptions options;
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
    if (!rig.connect(Link::LAN)) {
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
    form.MeasTimer->setInterval(40);
    t.TestReportStartBtn->click();
    rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); }, 60000);
    shoot("report-results.png");
    t.ReportResultPage->setCurrentIndex(1);
    shoot("report-graph.png");
    std::printf("screenshots in %s\n", qPrintable(out));
    return 0;
}
