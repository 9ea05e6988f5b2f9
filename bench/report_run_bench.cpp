// Main-thread cost of the end of a standby power test: the last reply's readings into the result
// tables, every row judged against both of its limits, the statuses and their colours, the test
// status in the three header grids, the last chart point, all painted. It runs once per test, inside
// one tick of the polling timer; the budget is 5 ms.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QCoreApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

namespace {

void EvaluateAndFillResults(benchmark::State &state)
{
    TestPlatform platform;
    platform.sleepScale = 0.001; // the item list finds no meter; its retries need not wait
    TZEMForm form(platform);
    form.ReportMode = true;
    form.SetupTestItems(); // no link: only the slot table and the rows' functions are set
    const char *limits[10][4] = {
        {},
        {"0.5000", "W", "100.0000", "mW"},
        {"250.0000", "V", "210.0000", "V"},
        {"20.0000", "mA", "1.0000", "mA"},
        {"50.5000", "Hz", "49.5000", "Hz"},
        {"n/a", "n/a", "0.5000", ""},
        {"2.0000", "", "1.0000", ""},
        {"4.0000", "", "n/a", "n/a"},
        {"5.0000", "%", "n/a", "n/a"},
        {"5.0000", "S", "0.0100", "S"},
    };
    for (int row = 1; row <= 9; ++row)
        for (int column = 2; column <= 5; ++column)
            form.testReport.ReportLimitGrid->setItem(
                row, column, new QTableWidgetItem(QString::fromLatin1(limits[row][column - 2])));
    form.FillReportHeader();
    form.LoadTestLimits();
    form.cycle.Measuring = true;
    const std::string replies[] = {
        "+230.12E+00,+1.5012E-03,+301.25E-03,+0.8660E+00,+1.4142E+00,+3.0100E+00,+50.001E+00,+2.2300E+00,"
        "+300.00E+00,+5.0000E-03,0000",
        "+230.18E+00,+1.5008E-03,+300.75E-03,+0.8655E+00,+1.4140E+00,+3.0200E+00,+50.002E+00,+2.2100E+00,"
        "+300.00E+00,+5.0000E-03,0000",
    };
    form.show();
    QCoreApplication::processEvents();
    std::size_t i = 0;
    for (auto _ : state) {
        form.shownReply.Line = replies[i++ % 2];
        form.UpdateReportDisplay();
        form.EvaluateTest();
        form.AddPowerPoint();
        QCoreApplication::processEvents();
    }
    if (form.testReport.ReportResultConfigGrid->item(22, 3)->text().isEmpty())
        state.SkipWithError("no test status was written");
}
BENCHMARK(EvaluateAndFillResults)->Unit(benchmark::kMicrosecond);

} // namespace
